/*
 * Tests protected-word places and the exchange around them. Places is checked directly for
 * merging, case folding and character boundaries. Each ProtectedCase is run through
 * ExchangeProtected with both the indexed and the row-by-row stage. Two stages that break or
 * record the placeholders show the fallback and what a stage is handed.
 */
#include "engine/protected_words.h"

#include <gtest/gtest.h>

#include "engine/synonyms.h"
#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

// Converts the UTF-8 literals to GBK, the encoding the texts are in.
std::vector<GbkText> Words(const std::vector<std::string>& utf8) {
  std::vector<GbkText> words;
  for (const std::string& word : utf8) words.push_back(Gbk(word));
  return words;
}

// Spans as pairs, so expected places can be written as brace lists and shown on failure.
std::vector<std::pair<std::size_t, std::size_t>> PlacesOf(const ProtectedWords& words,
                                                          std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (const TextSpan& span : words.Places(text)) out.emplace_back(span.begin, span.end);
  return out;
}

TEST(ProtectedWordsTest, PlacesMergeOverlappingAndTouchingOccurrences) {
  const ProtectedWords words({"ab", "bc", "EF", "x"});
  using Places = std::vector<std::pair<std::size_t, std::size_t>>;
  // ab [0,2) and bc [1,3) overlap into [0,3); EF matches ef and Ef since ASCII case is folded.
  EXPECT_EQ(PlacesOf(words, "abc-ef-Ef"), (Places{{0, 3}, {4, 6}, {7, 9}}));
  // ab [0,2) and ef [2,4) only touch, yet still merge into one place.
  EXPECT_EQ(PlacesOf(words, "abef"), (Places{{0, 4}}));
  EXPECT_EQ(PlacesOf(words, "xx-x"), (Places{{0, 2}, {3, 4}}));
  // A later, longer occurrence reaches back over two earlier places.
  EXPECT_EQ(PlacesOf(ProtectedWords({"b", "c", "abcd"}), "abcd"), (Places{{0, 4}}));
  // Never from the trail byte of a double-byte character.
  EXPECT_TRUE(PlacesOf(ProtectedWords({"a"}), "\xB0\x41").empty());
  // Neither the empty word nor a word ending in the lone lead byte B0 leaves anything to match.
  EXPECT_TRUE(ProtectedWords({"", "a\xB0"}).Empty());
}

using Stage = GbkText (*)(std::string_view, const std::vector<SynonymPair>&);

struct ProtectedCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> pairs;  // UTF-8
  std::vector<std::string> protected_words;
  std::string text, expected;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const ProtectedCase& c, std::ostream* os) { *os << c.name; }

class ExchangeProtectedTest
    : public testing::TestWithParam<std::tuple<ProtectedCase, std::pair<const char*, Stage>>> {};

TEST_P(ExchangeProtectedTest, HoldsEveryProtectedPlaceOutOfEveryRow) {
  const auto& [c, named_stage] = GetParam();
  std::vector<SynonymPair> pairs;
  for (const auto& [a, b] : c.pairs) pairs.emplace_back(Gbk(a), Gbk(b));
  const Stage exchange = named_stage.second;
  const auto stage = [&](std::string_view text) { return exchange(text, pairs); };
  EXPECT_EQ(ExchangeProtected(Gbk(c.text), ProtectedWords(Words(c.protected_words)), stage),
            Gbk(c.expected));
}

// Every case runs with both stages. The expected texts show each pair exchanged both ways: in
// ProtectedWordStays only the unprotected 漂亮 turns into 美丽. In OverlappingWordsHoldOnePlace, 天气
// and 气候 merge into one place in 天气候, so neither pair matches there, while 天时 after the comma is
// rewritten.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExchangeProtectedTest,
    testing::Combine(
        testing::Values(
            ProtectedCase{"NoProtectedWords", {{"美丽", "漂亮"}}, {}, "美丽的花", "漂亮的花"},
            ProtectedCase{"ProtectedWordStays",
                          {{"美丽", "漂亮"}},
                          {"美丽"},
                          "美丽的花很漂亮",
                          "美丽的花很美丽"},
            ProtectedCase{
                "NoMatchStraddlesAPlace", {{"今天", "明天"}}, {"天气"}, "今天气", "今天气"},
            ProtectedCase{"TextBesideAPlaceIsStillExchanged",
                          {{"今天", "明天"}, {"今", "现"}},
                          {"天气"},
                          "今天气",
                          "现天气"},
            ProtectedCase{
                "NoMatchContainsAPlace", {{"今天气好", "晴"}}, {"天气"}, "今天气好", "今天气好"},
            ProtectedCase{
                "NoMatchAcrossAPlace", {{"美丽", "漂亮"}}, {"天气"}, "美天气丽", "美天气丽"},
            ProtectedCase{"LetterCaseIgnored",
                          {{"apple", "pear"}},
                          {"APPLE"},
                          "Apple pie, pear",
                          "Apple pie, apple"},
            ProtectedCase{
                "WrittenWordsAreNotPlaces", {{"晴天", "天气"}}, {"天气"}, "晴天 天气", "天气 天气"},
            ProtectedCase{"OverlappingWordsHoldOnePlace",
                          {{"气候", "天时"}, {"天气", "晴雨"}},
                          {"天气", "气候"},
                          "天气候，天时",
                          "天气候，气候"},
            ProtectedCase{"HoldByteInTheArticle",
                          {{"美丽", "漂亮"}},
                          {"天气"},
                          "美丽\x1F天气\x1F漂亮",
                          "漂亮\x1F天气\x1F美丽"},
            ProtectedCase{"PlacesInMarkupToo",
                          {{"美丽", "漂亮"}},
                          {"美丽"},
                          "<img alt=\"美丽\">漂亮",
                          "<img alt=\"美丽\">美丽"}),
        testing::Values(std::pair<const char*, Stage>{"Indexed",
                                                      [](std::string_view text,
                                                         const std::vector<SynonymPair>& pairs) {
                                                        // A lambda without captures, so that it converts to
                                                        // the Stage pointer; ExchangeIndexed takes a
                                                        // GbkText, built here from the view.
                                                        return ExchangeIndexed(GbkText(text),
                                                                               pairs);
                                                      }},
                        std::pair<const char*, Stage>{"RowByRow", ExchangeRowByRow})),
    [](const auto& param_info) {
      // Test names join the case and stage names, e.g. NoMatchAcrossAPlace_RowByRow.
      return std::string(std::get<0>(param_info.param).name) + "_" +
             std::get<1>(param_info.param).first;
    });

TEST(ExchangeProtectedFailureTest, AStageThatLosesAHoldByteLeavesTheTextAlone) {
  const ProtectedWords words(Words({"天气"}));
  const std::string text = Gbk("今天天气很好");
  const auto drop_hold_bytes = [](std::string_view held) {
    GbkText out(held);
    // Losing the placeholder leaves a place with nothing to restore, so the original text must
    // come back.
    std::erase(out, '\x1F');
    return out;
  };
  EXPECT_EQ(ExchangeProtected(text, words, drop_hold_bytes), text);
  const auto add_hold_byte = [](std::string_view held) { return GbkText(held) + '\x1F'; };
  // An extra placeholder breaks the count by one just as well.
  EXPECT_EQ(ExchangeProtected(text, words, add_hold_byte), text);
}

TEST(ExchangeProtectedFailureTest, TheStageSeesOneHoldBytePerPlace) {
  const ProtectedWords words(Words({"天气", "很"}));
  std::string seen;
  const auto record = [&](std::string_view held) {
    seen = held;
    return GbkText(held);
  };
  const std::string text = Gbk("今天天气很好");
  EXPECT_EQ(ExchangeProtected(text, words, record), text);
  // 天气 and 很 touch, so they merge into one place and the stage sees a single placeholder between
  // 今天 and 好.
  EXPECT_EQ(seen, Gbk("今天") + "\x1F" + Gbk("好"));
}

}  // namespace
}  // namespace qinghe
