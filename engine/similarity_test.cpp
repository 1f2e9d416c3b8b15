#include "engine/similarity.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

struct SimilarityCase {
  const char* name;
  std::string before, after;  // UTF-8, converted to code page 936
  std::size_t shared, either;
};

void PrintTo(const SimilarityCase& c, std::ostream* os) { *os << c.name; }

class CompareShinglesTest : public testing::TestWithParam<SimilarityCase> {};

TEST_P(CompareShinglesTest, CountsSharedShinglesOfTheArticleText) {
  const SimilarityCase& c = GetParam();
  const ShingleOverlap overlap = CompareShingles(Gbk(c.before), Gbk(c.after));
  EXPECT_EQ(overlap.shared, c.shared);
  EXPECT_EQ(overlap.either, c.either);
  // The comparison is symmetric.
  const ShingleOverlap back = CompareShingles(Gbk(c.after), Gbk(c.before));
  EXPECT_EQ(back.shared, c.shared);
  EXPECT_EQ(back.either, c.either);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareShinglesTest,
    testing::Values(
        // 12 characters, so 8 shingles each (starting at characters 0..7). 啼 (character 9)
        // → 鸣 changes the shingles that start at 5, 6 and 7: 5 shared, 8 + 8 − 5 = 11.
        SimilarityCase{"OneCharacterChanged", "<p>春眠不觉晓，处处闻啼鸟。</p>",
                       "<p>春眠不觉晓，处处闻鸣鸟。</p>", 5, 11},
        // Tags, a comment, a script element and white space are no article text.
        SimilarityCase{"MarkupAndSpaceLeftOut",
                       "<p>春眠<b>不觉</b>晓<!-- 注释文字 -->，处处<script>var s = '闻啼';</script>"
                       "闻啼鸟。</p>",
                       "<div class=\"正文\">春眠不觉晓，\r\n处处 闻 啼鸟。<BR><BR></div>", 8, 8},
        // A reference is the character it names, in any of its forms: &#26149; and
        // &#x6625; are 春, &amp; is "&", &nbsp; is white space.
        SimilarityCase{"ReferencesDecoded", "&#26149;眠不觉晓&amp;处&nbsp;处",
                       "&#x6625;眠不觉晓&处处", 4, 4},
        // An unknown name is a character of its own: 春眠不&foo;觉 against 春眠不觉 (one
        // shingle of four characters) shares nothing.
        SimilarityCase{"UnknownNameIsItsOwnCharacter", "春眠不&foo;觉", "春眠不觉", 0, 2},
        // Fewer than five characters make one shingle of all of them.
        SimilarityCase{"ShortTextsEqual", "春眠", "<b>春眠</b>", 1, 1},
        SimilarityCase{"ShortTextsDiffer", "春眠", "春睡", 0, 2},
        // A repeated shingle counts once: 哈×6 and 哈×5 both have the one shingle 哈哈哈哈哈.
        SimilarityCase{"RepeatsCountOnce", "哈哈哈哈哈哈", "哈哈哈哈哈", 1, 1},
        // Reversed order: abcdef has abcde, bcdef; fedcba has fedcb, edcba; none shared.
        SimilarityCase{"OrderMatters", "abcdef", "fedcba", 0, 4},
        SimilarityCase{"BothEmpty", "<p> </p>", "", 0, 0},
        SimilarityCase{"OneEmpty", "<p></p>", "春眠不觉晓", 0, 1}));

TEST(ShingleOverlapTest, PercentIsTruncatedAndFullOnlyForEqualSets) {
  // 5 of 11: 45.45… → 45; 2 of 3: 66.6… → 66; 999 of 1000: 99.9 → 99, never 100.
  EXPECT_EQ((ShingleOverlap{5, 11}.Percent()), 45);
  EXPECT_EQ((ShingleOverlap{2, 3}.Percent()), 66);
  EXPECT_EQ((ShingleOverlap{999, 1000}.Percent()), 99);
  EXPECT_EQ((ShingleOverlap{4, 4}.Percent()), 100);
  EXPECT_EQ((ShingleOverlap{0, 0}.Percent()), 100);
  EXPECT_DOUBLE_EQ((ShingleOverlap{0, 0}.Resemblance()), 1.0);
  EXPECT_DOUBLE_EQ((ShingleOverlap{1, 4}.Resemblance()), 0.25);
}

}  // namespace
}  // namespace qinghe
