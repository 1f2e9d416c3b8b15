/*
 * Builds the online pages and their addresses. The about page is unscrambled from a stored byte
 * array, with the version filled in. The help address joins a host to a fixed path, and the
 * fallback page shows that address escaped. IsHostWithPort lets HostFromEnvironment accept an
 * environment value only when it is a bare host name with an optional numeric port.
 */
#include "online/pages.h"

#include <algorithm>
#include <cstdlib>

#include "base/scramble.h"
#include "qinghe_version.h"

namespace qinghe {
namespace {

constexpr char kVersionPlaceholder[] = "\xB0\xE6\xB1\xBE\xBA\xC5";  // 版本号 in code page 936
constexpr char kHelpPath[] = "/archiver/?fid-14.html";

}  // namespace

GbkText AboutPageHtml() {
  const std::string_view stored(reinterpret_cast<const char*>(kScrambledAboutPage.data()),
                                kScrambledAboutPage.size());
  // Each call rebuilds the page from the stored bytes; nothing is cached, so every call does the
  // same work and gives the same text.
  return ReplaceAll(Unscramble(BytesToText(stored)), kVersionPlaceholder, kVersion,
                    CaseRule::kExact);
}

std::string HelpPageUrl(std::string_view help_host) {
  return "http://" + std::string(help_host) + kHelpPath;
}

// The same escaped text goes into both the href attribute and the link text, so quotes and angle
// brackets in the address cannot end the attribute or open a tag.
std::string HelpUnavailableHtml(std::string_view url) {
  std::string escaped;
  for (const char c : url) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped.push_back(c);
    }
  }
  return "<html><head><title>在线帮助</title></head><body>"
         "<h3>无法打开在线帮助</h3>"
         "<p>帮助页面现在无法载入，请检查网络连接，稍后再试。</p>"
         "<p>帮助页面的地址：<a href=\"" +
         escaped + "\">" + escaped +
         "</a></p>"
         "</body></html>";
}

bool IsHostWithPort(std::string_view text) {
  // Without a colon, find gives npos and substr keeps the whole text as the name. For "host:80:81"
  // the name is "host", but the port "80:81" holds a colon and fails. ":80" fails on its empty
  // name.
  const std::size_t colon = text.find(':');
  const std::string_view name = text.substr(0, colon);
  const auto is_name_byte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
  };
  if (name.empty() || !std::all_of(name.begin(), name.end(), is_name_byte)) return false;
  if (colon == std::string_view::npos) return true;
  const std::string_view port = text.substr(colon + 1);
  return !port.empty() &&
         std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string HostFromEnvironment(const char* variable, std::string_view build_host,
                                std::string& rejected) {
  const char* value = std::getenv(variable);
  // An unset or empty variable is no override and leaves `rejected` untouched; it is written only
  // when a value is refused.
  if (value == nullptr || *value == '\0') return std::string(build_host);
  if (IsHostWithPort(value)) return value;
  rejected = std::string(variable) + " is not a host name with an optional port; using " +
             std::string(build_host);
  return std::string(build_host);
}

}  // namespace qinghe
