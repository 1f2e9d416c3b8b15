/*
 * Tests the careful exchanger through its public entry points. A parameterized table of UTF-8
 * cases is converted to code page 936 with Gbk and run against one shared word list. Single tests
 * then cover empty lists, moves, undecodable bytes, the pending-events hook, reuse across threads
 * and the exchange statistics. The statistics are also checked against CompareExchange and the
 * row-by-row mode. The hook set with SetPendingEventsHook is process-wide, so the test that sets
 * it clears it with nullptr before its last checks.
 */
#include "engine/careful_exchange.h"

#include <gtest/gtest.h>

#include <thread>

#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

// A word list written in UTF-8.
std::vector<SynonymPair> Pairs(const std::vector<std::pair<std::string, std::string>>& utf8) {
  // Order is kept because the exchanger lets the first pair that names a word decide what that
  // word becomes.
  std::vector<SynonymPair> pairs;
  for (const auto& [a, b] : utf8) pairs.emplace_back(Gbk(a), Gbk(b));
  return pairs;
}

std::vector<GbkText> Words(const std::vector<std::string>& utf8) {
  std::vector<GbkText> words;
  for (const std::string& word : utf8) words.push_back(Gbk(word));
  return words;
}

// Built once and shared by every case. The ASCII rows (nbsp, amp, p, class, color) exist so that
// the same words inside character references, tag names, attributes and style elements can be
// shown to stay, while in article text they change.
const std::vector<SynonymPair>& TestList() {
  static const std::vector<SynonymPair> pairs = Pairs({
      {"美丽", "漂亮"},
      {"漂亮", "好看"},  // 漂亮 is already taken by the row above
      {"生命", "性命"},
      {"研究生", "博士生"},
      {"大学", "学院"},
      {"天气", "气候"},
      {"今天", "明天"},
      {"中华人民共和国", "中国"},
      {"人民", "百姓"},
      {"apple", "pear"},
      {"nbsp", "space"},
      {"amp", "and"},
      {"p", "q"},
      {"class", "kind"},
      {"color", "colour"},
      {"带路", "引路"},
  });
  return pairs;
}

// `name` becomes the gtest test name through the lambda closing INSTANTIATE_TEST_SUITE_P, so each
// name must be unique and made only of letters, digits and underscores.
struct CarefulCase {
  const char* name;
  std::string text;  // UTF-8; bytes outside code page 936 are not used
  std::string expected;
  std::vector<std::string> protected_words = {};
};

// Lets gtest print a failing case by its name rather than as the raw bytes of its texts.
void PrintTo(const CarefulCase& c, std::ostream* os) { *os << c.name; }

class CarefulExchangeTest : public testing::TestWithParam<CarefulCase> {};

TEST_P(CarefulExchangeTest, ExchangesWholeWordsOfTheArticleTextOnce) {
  const CarefulCase& c = GetParam();
  const CarefulExchanger exchanger(TestList(), Words(c.protected_words));
  // Without ICU data Apply returns the text unchanged, so every case whose expected text equals
  // its input would pass silently; asserting Ready first makes that failure visible.
  ASSERT_TRUE(exchanger.Ready());
  EXPECT_EQ(exchanger.Apply(Gbk(c.text)), Gbk(c.expected));
}

// Traced example for AWordNotWholeKeepsItsSentence: the first 大学 lies inside 大学生 and does not
// stand whole, so the sentence records it as kept. The second 大学 in that sentence follows and is
// kept too. After 。 the sentence record is cleared, so the third 大学 becomes 学院.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarefulExchangeTest,
    testing::Values(
        CarefulCase{"BothDirections", "美丽的花很漂亮", "漂亮的花很美丽"},
        CarefulCase{"FirstPairDecidesAndNothingChains", "漂亮", "美丽"},
        CarefulCase{"WrittenWordIsNotExchangedAgain", "美丽", "漂亮"},
        CarefulCase{"LongestWordWins", "中华人民共和国成立了", "中国成立了"},
        CarefulCase{"ShorterWordAlone", "人民的生活", "百姓的生活"},
        CarefulCase{"WholeWordsOnly", "研究生命起源", "研究性命起源"},
        CarefulCase{"NotInsideALongerWord", "北京大学生前来应聘", "北京大学生前来应聘"},
        CarefulCase{"AWordNotWholeKeepsItsSentence", "北京大学生和大学。大学",
                    "北京大学生和大学。学院"},
        CarefulCase{"NoMatchAcrossAWordBoundary", "今天气", "今气候"},
        // ICU splits 宽带路由器 into single characters, which mark no word boundary.
        CarefulCase{"NotInsideUnknownHanText", "使用宽带路由器的", "使用宽带路由器的"},
        CarefulCase{"NextToAKnownWord", "他给我们带路", "他给我们引路"},
        CarefulCase{"TagsAndAttributesStay", "<p class=\"美丽\">美丽 p</p>",
                    "<p class=\"美丽\">漂亮 q</p>"},
        CarefulCase{"QuotedGreaterThanInAttribute", "<span title='x>美丽'>美丽</span>",
                    "<span title='x>美丽'>漂亮</span>"},
        CarefulCase{"LinkTextStays", "美丽<A href='x'>美丽<b>天气</b></a >美丽<a/>天气",
                    "漂亮<A href='x'>美丽<b>天气</b></a >漂亮<a/>天气"},
        CarefulCase{"TagsThatOnlyBeginWithAAreNoLinks", "<abbr>美丽</abbr><area>天气",
                    "<abbr>漂亮</abbr><area>气候"},
        CarefulCase{"UnclosedLinkKeepsTheRest", "天气<a href=x>美丽的天气",
                    "气候<a href=x>美丽的天气"},
        CarefulCase{"CommentsStay", "<!-- 美丽 -->美丽<!---->", "<!-- 美丽 -->漂亮<!---->"},
        CarefulCase{"ScriptsStay", "<SCRIPT>s='美丽</p>'</Script >美丽",
                    "<SCRIPT>s='美丽</p>'</Script >漂亮"},
        CarefulCase{"StylesStay", "<style>p { color: red }</style><p>color</p>",
                    "<style>p { color: red }</style><p>colour</p>"},
        CarefulCase{"CharacterReferencesStay", "a&nbsp;b&amp;c&#x7F8E;nbsp",
                    "a&nbsp;b&amp;c&#x7F8E;space"},
        CarefulCase{"NoMatchAcrossMarkup", "美<b>丽</b>美&amp;丽", "美<b>丽</b>美&amp;丽"},
        CarefulCase{"LessThanAsText", "美丽 < 漂亮", "漂亮 < 美丽"},
        CarefulCase{"AsciiCaseIsExact", "Apple apple APPLE", "Apple pear APPLE"},
        CarefulCase{"AsciiWholeWords", "pineapple apple", "pineapple pear"},
        CarefulCase{"ProtectedWordStays", "美丽的花很漂亮", "美丽的花很美丽", {"美丽"}},
        CarefulCase{"OverlappingProtectedWordStops", "美丽的花", "美丽的花", {"丽的"}},
        CarefulCase{"ProtectedWordsIgnoreAsciiCase", "apple pie", "apple pie", {"APPLE"}},
        CarefulCase{
            "ProtectedLongerWordHoldsItsParts", "中华人民共和国", "中华人民共和国", {"人民共和国"}},
        CarefulCase{"QuotedTitlesStay", "“美丽的天气”与「今天」、『美丽』和《天气》里的美丽",
                    "“美丽的天气”与「今天」、『美丽』和《天气》里的漂亮"},
        CarefulCase{"QuoteAcrossMarkupStays", "见“<b>美丽</b>天气”，天气",
                    "见“<b>美丽</b>天气”，气候"},
        CarefulCase{"MarksOfDifferentKindsDoNotClose", "“美丽」天气", "“漂亮」气候"},
        CarefulCase{"UnclosedQuoteKeepsNothing", "“美丽的花", "“漂亮的花"},
        CarefulCase{"QuoteClosedFarAwayKeepsNothing", "“美丽" + std::string(200, 'x') + "”",
                    "“漂亮" + std::string(200, 'x') + "”"},
        CarefulCase{"UnclosedTagAtTheEnd", "美丽<p class=\"美丽", "漂亮<p class=\"美丽"},
        CarefulCase{"UnclosedCommentAtTheEnd", "美丽<!-- 美丽", "漂亮<!-- 美丽"},
        CarefulCase{"UnclosedScriptAtTheEnd", "美丽<script>美丽", "漂亮<script>美丽"}),
    [](const testing::TestParamInfo<CarefulCase>& param_info) { return param_info.param.name; });

// A pair of two empty words is skipped by the constructor, leaving the automaton empty, so Apply
// returns early. The early return still fills stats: text_chars is 4, for 美丽的花 without the tags.
TEST(CarefulExchangerTest, EmptyListChangesNothing) {
  const std::string text = Gbk("<p>美丽的花</p>");
  EXPECT_EQ(ExchangeCareful(text, {}), text);
  EXPECT_EQ(ExchangeCareful(text, {{"", ""}}), text);
  ExchangeStats stats;
  EXPECT_EQ(CarefulExchanger({}, {}).Apply(text, &stats), text);
  EXPECT_EQ(stats.replacements, 0);
  EXPECT_EQ(stats.text_chars, 4u);
}

// Moving takes breaker_ along with the lists, so the moved-from exchanger reports not Ready and
// its Apply returns the text unchanged.
TEST(CarefulExchangerTest, MovesWithItsWordList) {
  CarefulExchanger first(TestList(), {});
  const CarefulExchanger second(std::move(first));
  const std::string text = Gbk("美丽");
  EXPECT_EQ(second.Apply(text), Gbk("漂亮"));
  EXPECT_FALSE(first.Ready());  // NOLINT(bugprone-use-after-move): the moved-from state
  EXPECT_EQ(first.Apply(text), text);
}

TEST(CarefulExchangerTest, BytesThatAreNotCharactersSurvive) {
  // The euro sign (0x80), a lone lead byte at the end and a byte pair that code page 936
  // does not assign (0x81 0x7F) go through unchanged next to exchanged words.
  const CarefulExchanger exchanger(TestList(), {});
  EXPECT_EQ(exchanger.Apply("\x80" + Gbk("美丽") + "\x81\x7F" + Gbk("，美丽") + "\xB0"),
            "\x80" + Gbk("漂亮") + "\x81\x7F" + Gbk("，漂亮") + "\xB0");
}

// A long article lets the window handle its events on the way; a hook that ends the work
// (the window's cancel) leaves the exchanger as good as before.
TEST(CarefulExchangerTest, LetsTheWindowHandleEventsAndCanBeEnded) {
  // 20000 paragraphs make the article long enough that the throttled hook is reached at least
  // once.
  const CarefulExchanger exchanger(TestList(), {});
  GbkText article;
  for (int i = 0; i < 20000; ++i) article += Gbk("<p>美丽的天气，今天很好。</p>");
  int calls = 0;
  SetPendingEventsHook([&] { ++calls; });
  const GbkText whole = exchanger.Apply(article);
  EXPECT_GT(calls, 0);
  struct Ended {};
  // The throw leaves Apply partway through a piece. Apply keeps all its working state in locals
  // (the cloned iterator, candidate and turn vectors), so the calls after it must give the same
  // output as before.
  SetPendingEventsHook([] { throw Ended(); });
  EXPECT_THROW(exchanger.Apply(article), Ended);
  SetPendingEventsHook(nullptr);
  EXPECT_EQ(exchanger.Apply(article), whole);
  EXPECT_EQ(exchanger.Apply(Gbk("美丽")), Gbk("漂亮"));
}

TEST(CarefulExchangerTest, IsReusableAcrossArticlesAndThreads) {
  // Each Apply clones the break iterator and builds its own working vectors. The four threads
  // therefore share only the const word lists, and every result must equal the single-threaded
  // one.
  const CarefulExchanger exchanger(TestList(), {});
  const std::string text = Gbk("<p>美丽的花很漂亮</p>");
  const std::string expected = Gbk("<p>漂亮的花很美丽</p>");
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::string& result : results) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) result = exchanger.Apply(text);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, expected);
}

// An article with markup, a reference and white space, for the statistics.
class ExchangeStatsTest : public testing::Test {
 protected:
  // The title attribute is markup and is not counted. The \r\n is white space and is not counted.
  // &nbsp; counts as one character. That gives 8 article characters: 美丽的花很漂亮 plus the reference.
  const std::string article_ = Gbk("<p title=\"美丽\">美丽的花\r\n很漂亮&nbsp;</p>");
  const std::vector<SynonymPair> pairs_ = Pairs({{"美丽", "漂亮"}});
};

TEST_F(ExchangeStatsTest, ArticleCharactersLeaveOutMarkupAndWhiteSpace) {
  // 美丽的花很漂亮 and one for the reference.
  EXPECT_EQ(CountArticleChars(article_), 8u);
  EXPECT_EQ(CountArticleChars("a b\t&amp;<b>c</b>"), 4u);
  EXPECT_EQ(CountArticleChars(""), 0u);
}

// Two words of two characters each change, 美丽 and 漂亮, so changed_chars is 4. With 8 article
// characters, ChangedShare is 4 / 8 = 0.5.
TEST_F(ExchangeStatsTest, CarefulModeCountsItsOwnPlaces) {
  ExchangeStats stats;
  const std::string result = CarefulExchanger(pairs_, {}).Apply(article_, &stats);
  EXPECT_EQ(result, Gbk("<p title=\"美丽\">漂亮的花\r\n很美丽&nbsp;</p>"));
  EXPECT_EQ(stats.replacements, 2);
  EXPECT_EQ(stats.changed_chars, 4u);
  EXPECT_EQ(stats.text_chars, 8u);
  EXPECT_DOUBLE_EQ(stats.ChangedShare(), 0.5);
  // Comparing the texts finds the same.
  const ExchangeStats compared = CompareExchange(article_, result);
  EXPECT_EQ(compared.replacements, 2);
  EXPECT_EQ(compared.changed_chars, 4u);
  EXPECT_EQ(compared.text_chars, 8u);
}

TEST_F(ExchangeStatsTest, AWordWrittenAsItselfIsNoReplacement) {
  ExchangeStats stats;
  // The constructor still adds the partner 美丽 as the choice, but Apply skips counting whenever the
  // written replacement equals the original bytes.
  CarefulExchanger(Pairs({{"美丽", "美丽"}}), {}).Apply(article_, &stats);
  EXPECT_EQ(stats.replacements, 0);
  EXPECT_EQ(stats.changed_chars, 0u);
}

// The expected output shows that the row-by-row mode also rewrites the attribute value. The
// comparison still counts only the 2 words of article text.
TEST_F(ExchangeStatsTest, ComparingTheNormalModeLeavesMarkupOut) {
  // The normal mode also changes the attribute; only the article text counts.
  const std::string result = ExchangeRowByRow(article_, pairs_);
  EXPECT_EQ(result, Gbk("<p title=\"漂亮\">漂亮的花\r\n很美丽&nbsp;</p>"));
  const ExchangeStats stats = CompareExchange(article_, result);
  EXPECT_EQ(stats.replacements, 2);
  EXPECT_EQ(stats.changed_chars, 4u);
  EXPECT_EQ(stats.text_chars, 8u);
}

// These expectations pin CompareExchange's counting. A character kept in place (美 in 美好) is not
// counted. Adjacent changed words join into one replacement of 4 characters. An insertion is one
// replacement with 0 changed characters. A deletion counts the characters it removed.
TEST_F(ExchangeStatsTest, ComparingKeepsSharedCharactersAndJoinsNeighbours) {
  const std::string before = Gbk("美丽的花");
  EXPECT_EQ(CompareExchange(before, before).replacements, 0);
  ExchangeStats shared = CompareExchange(before, Gbk("美好的花"));
  EXPECT_EQ(shared.replacements, 1);
  EXPECT_EQ(shared.changed_chars, 1u);
  ExchangeStats joined = CompareExchange(Gbk("美丽花朵很香"), Gbk("漂亮鲜花很香"));
  EXPECT_EQ(joined.replacements, 1);
  EXPECT_EQ(joined.changed_chars, 4u);
  ExchangeStats longer = CompareExchange(before, Gbk("非常美丽的花"));
  EXPECT_EQ(longer.replacements, 1);
  EXPECT_EQ(longer.changed_chars, 0u);
  ExchangeStats deleted = CompareExchange(before, Gbk("的花"));
  EXPECT_EQ(deleted.replacements, 1);
  EXPECT_EQ(deleted.changed_chars, 2u);
}

}  // namespace
}  // namespace qinghe
