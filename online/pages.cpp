#include "pages.h"

#include "qinghe_version.h"
#include "synonyms.h"

namespace qinghe {
namespace {

constexpr char kVersionPlaceholder[] = "\xB0\xE6\xB1\xBE\xBA\xC5";  // 版本号 in code page 936
constexpr char kHelpPath[] = "/archiver/?fid-14.html";

}  // namespace

GbkText AboutPageHtml() {
  const std::string_view stored(reinterpret_cast<const char*>(kScrambledAboutPage.data()),
                                kScrambledAboutPage.size());
  return ReplaceAll(Unscramble(BytesToText(stored)), kVersionPlaceholder, kVersion,
                    CaseRule::kExact);
}

std::string HelpPageUrl() { return std::string("http://") + kHelpHost + kHelpPath; }

}  // namespace qinghe
