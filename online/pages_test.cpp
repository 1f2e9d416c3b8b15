#include "pages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "gbk_literal.h"
#include "http_request.h"
#include "qinghe_version.h"
#include "synonyms.h"

namespace qinghe {
namespace {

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

}  // namespace
}  // namespace qinghe
