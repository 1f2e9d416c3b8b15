// The pass on a real database file; the cases of the replacement rules themselves run
// through qinghe-cli links (cli/links_command_test.cpp).
#include "linkreplace/link_pass.h"

#include "linkreplace/replacement_list.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/store_test_util.h"

namespace qinghe {
namespace {

// An empty link gives the replacement alone; any other link, even with an empty replacement, gives
// the anchor form, with quotes and markup copied into it verbatim.
TEST(LinkInsertionTest, JoinsTheAnchorWithoutEscapingOrTrimming) {
  EXPECT_EQ(LinkInsertion("SEO", ""), "SEO");
  EXPECT_EQ(LinkInsertion(Gbk("网站优化"), "/tag/1.html"),
            Gbk("<a href=\"/tag/1.html\" target=\"_blank\">网站优化</a>"));
  // The link's inner quote and the spaces at both of its ends reach the href as given, and the
  // tags and quotes of the replacement stay in the anchor's text.
  EXPECT_EQ(LinkInsertion(" <b>\"x\" ", " a\"b "),
            "<a href=\" a\"b \" target=\"_blank\"> <b>\"x\" </a>");
  EXPECT_EQ(LinkInsertion("", "/x"), "<a href=\"/x\" target=\"_blank\"></a>");
}

// A record changes the article's text only, never its markup, and a second run changes
// nothing more.
TEST(ApplyLinkRecordTest, ReplacesOnlyInTheArticlesText) {
  // The insertion the Debian record makes, used inside the expected texts of the first two cases.
  const std::string link = "<a href=\"https://www.debian.org\" target=\"_blank\">德比安</a>";
  // One record and one article per case: `what` names the case in failure messages, and `places`
  // is the count the first run must report.
  const struct Case {
    const char* what;
    std::string find, replacement, link, article, expected;
    int places;
  } cases[] = {
      {"text around markup", "Debian", "德比安", "https://www.debian.org",
       "<p class=\"debian\">Debian 和 debian</p>",
       "<p class=\"debian\">" + link + " 和 " + link + "</p>", 2},
      {"never inside an attribute, nor in an existing link's text", "Debian", "德比安",
       "https://www.debian.org",
       "<a href=\"https://www.debian.org/\" title='Debian > x'>Debian 项目</a> Debian",
       "<a href=\"https://www.debian.org/\" title='Debian > x'>Debian 项目</a> " + link, 1},
      {"never in a comment, a script or a style", "seo", "SEO", "",
       "<!-- seo --><script>var seo = '<b>seo</b>';</script><STYLE>.seo {}</STYLE>seo",
       "<!-- seo --><script>var seo = '<b>seo</b>';</script><STYLE>.seo {}</STYLE>SEO", 1},
      {"never in a character reference", "amp", "和", "", "A&amp;B amp", "A&amp;B 和", 1},
      {"a '<' that starts no tag is text", "x", "y", "", "1 < 2 x", "1 < 2 y", 1},
      {"a match does not run into markup", "ab", "c", "", "a<b>b</b> ab", "a<b>b</b> c", 1},
      {"ASCII case is ignored, b is put in as stored", "seo", "SEO", "", "Seo seo SEO",
       "SEO SEO SEO", 2},
      {"b holding a is not replaced again", "优化", "网站优化", "", "网站优化和优化",
       "网站优化和网站优化", 1},
      {"characters are whole: no match on a trail byte", "@", "!", "", "丂@", "丂!", 1},
      {"an empty find text changes nothing", "", "x", "/y", "文章", "文章", 0},
  };
  // Each case runs twice: the second run, on the first run's output, must give that output back
  // unchanged and report no places.
  for (const Case& c : cases) {
    int places = 0;
    const GbkText once =
        ApplyLinkRecord(Gbk(c.article), Gbk(c.find), Gbk(c.replacement), c.link, &places);
    EXPECT_EQ(once, Gbk(c.expected)) << c.what;
    EXPECT_EQ(places, c.places) << c.what;
    int again = 0;
    EXPECT_EQ(ApplyLinkRecord(once, Gbk(c.find), Gbk(c.replacement), c.link, &again), once)
        << c.what;
    EXPECT_EQ(again, 0) << c.what;
  }
}

class LinkPassTest : public OpenStoreTest {
 protected:
};

TEST_F(LinkPassTest, LeavesTheCursorOpenOnThAtTheEnd) {
  ASSERT_TRUE(cursor_.OpenTable("ck"));
  ASSERT_TRUE(cursor_.OpenTable("th"));
  ASSERT_TRUE(AddReplacement(cursor_, {0, "a", "b", "", true}).ok());
  ASSERT_TRUE(AddReplacement(cursor_, {0, "b", "c", "", false}).ok());
  // The cursor stands on ck again, so the pass itself has to close it and open th.
  ASSERT_TRUE(cursor_.OpenTable("ck"));

  // Only the enabled record runs: "a" matches both a and A, giving "bbb"; the disabled b-to-c
  // record, had it run, would have made "ccc".
  const Result<GbkText> result = ApplyLinkReplacements(cursor_, "abA");
  ASSERT_TRUE(result.ok()) << result.status().message();
  EXPECT_EQ(*result, "bbb");
  EXPECT_EQ(cursor_.RecordCount(), 2);      // open on th
  EXPECT_EQ(cursor_.ReadInteger("id"), 0);  // at the end
  EXPECT_FALSE(cursor_.MoveToNext());
}

// Renaming th makes the pass's own open fail, so the result carries the store's message and the
// cursor is left with no table open (count -1).
TEST_F(LinkPassTest, TableThatCannotBeOpenedGivesTheStoresReason) {
  Sql(path_, "ALTER TABLE th RENAME TO th_away");
  const Result<GbkText> result = ApplyLinkReplacements(cursor_, "text");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.status().message(), path_ + ": table th: no such table: th");
  EXPECT_EQ(cursor_.RecordCount(), -1);
}

}  // namespace
}  // namespace qinghe
