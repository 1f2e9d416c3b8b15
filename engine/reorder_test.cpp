/*
 * Tests the reordering functions of reorder.h. NormalizeBreaks runs through a table of named
 * cases. ShuffleSentences is checked on empty, one-sentence and two-sentence texts, reading the
 * per-thread RandomOrder after each call. FillRandomOrder is checked as a permutation, as
 * reproducible under a fixed tick source, and against a plain pool draw that starts from the same
 * seed. Each test that fixes the tick source restores it with SetTickSource(nullptr) before it
 * ends.
 */
#include "engine/reorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

struct BreakCase {
  const char* name;
  std::string text;
  bool reverse;
  std::string expected;
};

// Makes gtest print a failing case by its name instead of its bytes.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class NormalizeBreaksTest : public testing::TestWithParam<BreakCase> {};

TEST_P(NormalizeBreaksTest, GivesExpectedText) {
  const BreakCase& c = GetParam();
  EXPECT_EQ(NormalizeBreaks(c.text, c.reverse), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeBreaksTest,
    testing::Values(
        BreakCase{"Empty", "", false, ""}, BreakCase{"EmptyReversed", "", true, ""},
        BreakCase{"LowerBrAndCrLf", "a<br>b\r\nc", false, "a<BR>b<BR>c"},
        BreakCase{"OtherFormsStay", "a<Br>b<br/>c<br />d\re\nf", false,
                  "a<Br>b<br/>c<br />d\re\nf"},
        BreakCase{"Reversed", "p1<BR>p2<BR>p3", true, "p3<BR>p2<BR>p1<BR>"},
        BreakCase{"TrailingBreakGivesNoEmptyPiece", "p1<BR>p2<BR>", true, "p2<BR>p1<BR>"},
        BreakCase{"LeadingBreakEndsLast", "<BR>p1", true, "p1<BR><BR>"},
        BreakCase{"DoubleBreakKeepsEmptyPiece", "p1<BR><BR>p2", true, "p2<BR><BR>p1<BR>"},
        BreakCase{"NoBreakGetsOne", "<P>a</P><P>b</P>", true, "<P>a</P><P>b</P><BR>"},
        BreakCase{"CrLfAndBrSplitParagraphs", "<P>a</P>\r\n<P>b</P>", true,
                  "<P>b</P><BR><P>a</P><BR>"}),
    [](const testing::TestParamInfo<BreakCase>& param_info) { return param_info.param.name; });

const std::string kStop = Gbk("。");
const std::string kCrLf = "\r\n";

TEST(ShuffleSentencesTest, EmptyAndSingleSentence) {
  EXPECT_EQ(ShuffleSentences(""), "");
  // Shuffling a text with no sentences leaves the order empty.
  EXPECT_TRUE(RandomOrder().empty());
  // A text without "。" is one sentence: it still gets "。" and CR LF appended, and the order is
  // {1}.
  EXPECT_EQ(ShuffleSentences(Gbk("没有句号")), Gbk("没有句号") + kStop + kCrLf);
  EXPECT_EQ(RandomOrder(), std::vector<std::int32_t>{1});
  // Other full-stop forms do not end a sentence.
  EXPECT_EQ(ShuffleSentences("a.b" + Gbk("．") + "c"), "a.b" + Gbk("．") + "c" + kStop + kCrLf);
}

TEST(ShuffleSentencesTest, GivesEachSentenceOnceInSomeOrder) {
  const std::string a = Gbk("甲"), b = Gbk("乙");
  std::set<std::string> seen;
  // Two sentences have only two orders, so 60 runs must produce both outputs and nothing else.
  for (int i = 0; i < 60; ++i) seen.insert(ShuffleSentences(a + kStop + b + kStop));
  EXPECT_EQ(seen, (std::set<std::string>{a + kStop + kCrLf + b + kStop + kCrLf,
                                         b + kStop + kCrLf + a + kStop + kCrLf}));
  // An empty sentence comes out as the full stop alone, wherever it lands; markup is cut
  // like any text.
  const std::string shuffled = kCrLf + ShuffleSentences(a + kStop + kStop + b);
  EXPECT_NE(shuffled.find(kCrLf + kStop + kCrLf), std::string::npos) << shuffled;
  // "<P>甲。乙。</P>" is cut into "<P>甲", "乙" and "</P>", each given "。" and CR LF. The order is
  // random, so only the length is compared.
  EXPECT_EQ(
      ShuffleSentences("<P>" + a + kStop + b + kStop + "</P>").size(),
      std::string("<P>" + a + kStop + kCrLf + b + kStop + kCrLf + "</P>" + kStop + kCrLf).size());
}

TEST(FillRandomOrderTest, IsAPermutationAndReproducibleWithFixedTicks) {
  FillRandomOrder(500);
  std::vector<std::int32_t> sorted = RandomOrder();
  std::sort(sorted.begin(), sorted.end());
  for (std::int32_t i = 1; i <= 500; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i - 1)], i);
  // With 500 numbers, an unshuffled result would mean no shuffle took place.
  EXPECT_FALSE(std::is_sorted(RandomOrder().begin(), RandomOrder().end()));

  // The same tick gives the same seed, so both draws of 50 must match.
  SetTickSource([] { return 7u; });
  FillRandomOrder(50);
  const std::vector<std::int32_t> first = RandomOrder();
  SetTickSource([] { return 7u; });
  FillRandomOrder(50);
  EXPECT_EQ(RandomOrder(), first);
  SetTickSource(nullptr);

  FillRandomOrder(0);
  EXPECT_TRUE(RandomOrder().empty());
}

// The plain pool: draw a position among the numbers left and remove it, the later ones
// moving down a place.
std::vector<std::int32_t> DrawWithPlainPool(std::int32_t n) {
  // Example for n = 3: positions 2, 2, 1 take 2 from {1,2,3}, then 3 from {1,3}, then 1, giving
  // {2,3,1}.
  std::vector<std::int32_t> pool, order;
  for (std::int32_t i = 1; i <= n; ++i) pool.push_back(i);
  SeedRandom();
  for (std::int32_t j = 1; j <= n; ++j) {
    // The drawn position ranges over the numbers still left, n + 1 - j of them, down to a single
    // choice at j = n.
    const auto at = pool.begin() + (RandomInRange(1, n + 1 - j) - 1);
    order.push_back(*at);
    pool.erase(at);
  }
  return order;
}

TEST(FillRandomOrderTest, DrawsTheSamePermutationAsThePlainPool) {
  // Several sizes, each with ticks 0, 12345 and the largest 32-bit value.
  for (std::int32_t n : {1, 2, 3, 7, 8, 9, 64, 1000, 4097}) {
    for (std::uint32_t tick : {0u, 12345u, 4294967295u}) {
      // The tick is set again before each draw, so the pool and FillRandomOrder start from the
      // same seed.
      SetTickSource([tick] { return tick; });
      const std::vector<std::int32_t> expected = DrawWithPlainPool(n);
      SetTickSource([tick] { return tick; });
      FillRandomOrder(n);
      ASSERT_EQ(RandomOrder(), expected) << n << " sentences, tick " << tick;
    }
  }
  SetTickSource(nullptr);
}

}  // namespace
}  // namespace qinghe
