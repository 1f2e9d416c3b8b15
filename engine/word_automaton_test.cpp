#include "engine/word_automaton.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

using Match = std::tuple<std::size_t, std::size_t, std::size_t>;  // begin, end, id

std::vector<Match> Matches(const WordAutomaton& automaton, std::string_view text) {
  std::vector<Match> out;
  automaton.ForEachMatch(text, [&](std::size_t begin, std::size_t end, std::size_t id) {
    out.emplace_back(begin, end, id);
  });
  return out;
}

// Every occurrence by the plain definition: at each character boundary, each word that
// matches there (MatchesAt) and ends on a character boundary, with the lowest id among
// equal words, in ascending order of end and longest first.
std::vector<Match> PlainMatches(const std::vector<std::string_view>& words, std::string_view text,
                                CaseRule rule) {
  std::set<Match> found;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = CharLengthAt(text, pos);
    if (length == 0) break;
    for (std::size_t id = 0; id < words.size(); ++id) {
      const std::string_view word = words[id];
      if (word.empty() || word.size() > text.size() - pos || !MatchesAt(text, pos, word, rule))
        continue;
      bool boundary = false;  // does the match end on a character boundary of the text?
      for (std::size_t at = pos; at <= pos + word.size();) {
        if (at == pos + word.size()) boundary = true;
        const std::size_t step = at < text.size() ? CharLengthAt(text, at) : 0;
        if (step == 0) break;
        at += step;
      }
      bool first_of_equals = true;
      for (std::size_t other = 0; other < id; ++other)
        first_of_equals &= CompareText(words[other], word, rule) != 0;
      if (boundary && first_of_equals) found.emplace(pos, pos + word.size(), id);
    }
    pos += length;
  }
  std::vector<Match> out(found.begin(), found.end());
  std::sort(out.begin(), out.end(), [](const Match& x, const Match& y) {
    return std::get<1>(x) != std::get<1>(y) ? std::get<1>(x) < std::get<1>(y)
                                            : std::get<0>(x) < std::get<0>(y);
  });
  return out;
}

TEST(WordAutomatonTest, FindsEveryOccurrenceOfEveryWord) {
  const std::vector<std::string_view> words = {"he", "she", "his", "hers", "s", "e"};
  const WordAutomaton automaton(words, false);
  EXPECT_EQ(Matches(automaton, "ushers"),
            (std::vector<Match>{{1, 2, 4}, {1, 4, 1}, {2, 4, 0}, {3, 4, 5}, {2, 6, 3}, {5, 6, 4}}));
}

TEST(WordAutomatonTest, KeepsTheFirstOfEqualWordsAndSkipsWordsThatCannotMatch) {
  const std::vector<std::string_view> words = {"", "ab", "AB", "ab", "b\xB0"};
  EXPECT_EQ(Matches(WordAutomaton(words, true), "xAbab\xB0\x41"),
            (std::vector<Match>{{1, 3, 1}, {3, 5, 1}}));
  EXPECT_EQ(Matches(WordAutomaton(words, false), "xAbab\xB0\x41"), (std::vector<Match>{{3, 5, 1}}));
  EXPECT_TRUE(WordAutomaton({"", "a\xB0"}, false).Empty());
}

TEST(WordAutomatonTest, DoubleByteCharactersAreWholeSymbols) {
  // The letter A is the trail byte of B0 41 and never matches there, in either case rule;
  // a word of two double-byte characters does not match one shifted by a byte.
  const std::vector<std::string_view> words = {"a", "\x41\xB0"};
  EXPECT_TRUE(Matches(WordAutomaton(words, true), "\xB0\x41\xB0\x41").empty());
  const std::string text = Gbk("美丽的花");
  const std::vector<std::string_view> shifted = {std::string_view(text).substr(1, 2)};
  EXPECT_TRUE(Matches(WordAutomaton(shifted, false), text).empty());
}

TEST(WordAutomatonTest, AgreesWithThePlainDefinitionOnRandomTexts) {
  // A small alphabet with ASCII letters in both cases, a lead byte whose trail bytes are
  // letters, 0x80 and 0xFF, so that words overlap and nest often.
  const std::vector<std::string> alphabet = {"a",        "A",    "b",    "\xB0\x41", "\xB0\x61",
                                             "\xC3\xC0", "\x80", "\xFF", "\xB0"};
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  const auto random_text = [&](std::size_t max_chars) {
    std::string out;
    for (std::size_t n = std::uniform_int_distribution<std::size_t>(0, max_chars)(random); n > 0;
         --n)
      out += alphabet[pick(random)];
    return out;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> owned;
    for (int i = 0; i < 8; ++i) owned.push_back(random_text(4));
    const std::vector<std::string_view> words(owned.begin(), owned.end());
    const std::string text = random_text(40);
    for (const bool fold : {false, true}) {
      const CaseRule rule = fold ? CaseRule::kIgnoreAsciiCase : CaseRule::kExact;
      ASSERT_EQ(Matches(WordAutomaton(words, fold), text), PlainMatches(words, text, rule))
          << "round " << round << " fold " << fold;
    }
  }
}

}  // namespace
}  // namespace qinghe
