/*
 * Tests the online pages and host checks: the about page against its source asset, the help
 * address and its escaped fallback page, which host texts are accepted, and how an environment
 * variable may replace the build's update host.
 */
#include "online/pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/scramble.h"
#include "online/http_request.h"
#include "qinghe_version.h"
#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

// Reads in binary so the asset's code page 936 bytes reach the comparison unchanged. A missing
// file gives an empty string, which the size assertion below then reports.
std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(QINGHE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(AboutPageTest, IsTheAssetWithTheVersionFilledIn) {
  const std::string page = Gbk(ReadSourceFile("assets/about_page.html"));
  ASSERT_EQ(page.size(), kAboutPageSize);
  const std::string placeholder = Gbk("版本号");
  ASSERT_NE(page.find(placeholder), std::string::npos);
  EXPECT_EQ(AboutPageHtml(), ReplaceAll(page, placeholder, kVersion, CaseRule::kExact));
  EXPECT_EQ(AboutPageHtml().find(placeholder), std::string::npos);
  EXPECT_NE(AboutPageHtml().find(Gbk("青禾文章改写器 ") + kVersion), std::string::npos);
}

// The stored array must not read as plain HTML, and each decoding step must keep its length at
// kAboutPageSize.
TEST(AboutPageTest, IsStoredScrambledWithoutCuts) {
  const std::string stored(kScrambledAboutPage.begin(), kScrambledAboutPage.end());
  EXPECT_EQ(stored.find("<html"), std::string::npos);
  EXPECT_EQ(BytesToText(stored).size(), kAboutPageSize);  // no zero byte
  EXPECT_EQ(Unscramble(stored).size(), kAboutPageSize);   // no key byte
}

TEST(AboutPageTest, SameOnEveryCall) { EXPECT_EQ(AboutPageHtml(), AboutPageHtml()); }

TEST(HelpPageTest, IsTheForumPathOnTheHelpHost) {
  const UrlParts parts = SplitUrl(HelpPageUrl());
  EXPECT_TRUE(HelpPageUrl().starts_with("http://"));
  EXPECT_EQ(parts.host_part, kHelpHost);
  EXPECT_EQ(parts.object, "/archiver/?fid-14.html");
}

TEST(HelpPageTest, IsOnTheHostGiven) {
  EXPECT_EQ(HelpPageUrl("127.0.0.1:8080"), "http://127.0.0.1:8080/archiver/?fid-14.html");
}

TEST(HelpPageTest, UnavailablePageSaysSoAndGivesTheAddress) {
  const std::string page = HelpUnavailableHtml("http://h/a?b=1&c=<2>");
  EXPECT_NE(page.find("无法打开在线帮助"), std::string::npos);
  // The ampersand and both angle brackets of the query are escaped inside href, and the raw "<2>"
  // appears nowhere, so the link text is escaped as well.
  EXPECT_NE(page.find("<a href=\"http://h/a?b=1&amp;c=&lt;2&gt;\">"), std::string::npos) << page;
  EXPECT_EQ(page.find("<2>"), std::string::npos);
}

TEST(OnlineHostsTest, AHostIsWhatTheBuildAccepts) {
  for (const char* host : {"update.qinghe.app", "127.0.0.1:8080", "a-b.example", "x:1"}) {
    EXPECT_TRUE(IsHostWithPort(host)) << host;
  }
  // Refused: an empty name or port, a non-digit port, characters outside letters, digits, dot and
  // hyphen, a scheme, a second colon, and non-ASCII bytes.
  for (const char* host : {"", ":80", "host:", "host:8a", "user@host", "host/path", "h st",
                           "http://host", "host:80:81", "\xE4\xB8\xAD.cn"}) {
    EXPECT_FALSE(IsHostWithPort(host)) << host;
  }
}

// Sets an environment variable for as long as it lives.
class ScopedVariable {
 public:
  // A null value sets nothing, so that case relies on the variable being unset beforehand. The
  // destructor unsets it either way, so each loop case starts without it. `name` is kept as a
  // pointer and must outlive the object.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (value != nullptr) setenv(name, value, 1);
  }
  ~ScopedVariable() { unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

TEST(OnlineHostsTest, TheEnvironmentOverridesTheBuildWithAValidHost) {
  struct Case {
    const char* value;  // nullptr: not set
    std::string host;
    bool rejected;
  };
  const Case cases[] = {
      {nullptr, kUpdateHost, false},
      {"", kUpdateHost, false},
      {"mirror.example:8080", "mirror.example:8080", false},
      {"mirror.example/x", kUpdateHost, true},
      {"evil.example\r\nX: 1", kUpdateHost, true},
  };
  for (const Case& c : cases) {
    ScopedVariable variable(kUpdateHostVariable, c.value);
    // Fresh for each case, because HostFromEnvironment writes it only on rejection.
    std::string rejected;
    EXPECT_EQ(HostFromEnvironment(kUpdateHostVariable, kUpdateHost, rejected), c.host);
    // A message is expected exactly for the refused values: a path or a CR/LF pair.
    EXPECT_EQ(!rejected.empty(), c.rejected) << rejected;
    if (c.rejected) {
      EXPECT_TRUE(rejected.starts_with("QINGHE_UPDATE_HOST is not a host")) << rejected;
    }
  }
}

}  // namespace
}  // namespace qinghe
