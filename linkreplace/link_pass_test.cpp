// The pass on a real database file; the cases of the replacement rules themselves run
// through qinghe-cli links (cli/links_command_test.cpp).
#include "link_pass.h"

#include "gbk_literal.h"
#include "replacement_list.h"
#include "store_test_util.h"

namespace qinghe {
namespace {

TEST(LinkInsertionTest, JoinsTheAnchorWithoutEscapingOrTrimming) {
  EXPECT_EQ(LinkInsertion("SEO", ""), "SEO");
  EXPECT_EQ(LinkInsertion(Gbk("网站优化"), "/tag/1.html"),
            Gbk("<a href=\"/tag/1.html\" target=\"_blank\">网站优化</a>"));
  EXPECT_EQ(LinkInsertion(" <b>\"x\" ", " a\"b "),
            "<a href=\" a\"b \" target=\"_blank\"> <b>\"x\" </a>");
  EXPECT_EQ(LinkInsertion("", "/x"), "<a href=\"/x\" target=\"_blank\"></a>");
}

class LinkPassTest : public OpenStoreTest {
 protected:
};

TEST_F(LinkPassTest, LeavesTheCursorOpenOnThAtTheEnd) {
  ASSERT_TRUE(cursor_.OpenTable("ck"));
  ASSERT_TRUE(cursor_.OpenTable("th"));
  ASSERT_TRUE(AddReplacement(cursor_, {0, "a", "b", "", true}).ok());
  ASSERT_TRUE(AddReplacement(cursor_, {0, "b", "c", "", false}).ok());
  ASSERT_TRUE(cursor_.OpenTable("ck"));

  const Result<GbkText> result = ApplyLinkReplacements(cursor_, "abA");
  ASSERT_TRUE(result.ok()) << result.status().message();
  EXPECT_EQ(*result, "bbb");
  EXPECT_EQ(cursor_.RecordCount(), 2);      // open on th
  EXPECT_EQ(cursor_.ReadInteger("id"), 0);  // at the end
  EXPECT_FALSE(cursor_.MoveToNext());
}

TEST_F(LinkPassTest, TableThatCannotBeOpenedGivesTheStoresReason) {
  Sql(path_, "ALTER TABLE th RENAME TO th_away");
  const Result<GbkText> result = ApplyLinkReplacements(cursor_, "text");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.status().message(), path_ + ": table th: no such table: th");
  EXPECT_EQ(cursor_.RecordCount(), -1);
}

}  // namespace
}  // namespace qinghe
