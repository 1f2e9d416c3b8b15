// The careful synonym exchange (精准模式): exchanges whole words of the article's text
// only, in one pass, leaving markup and protected words alone; and the statistics of an
// exchange ("替换 123 处 · 改动 8.2%").
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "exchange_stats.h"
#include "gbk_text.h"
#include "protected_words.h"
#include "synonyms.h"
#include "word_automaton.h"

namespace qinghe {

// A synonym exchange over a word list, built once and applied to any number of articles.
//
// - Only article text changes: tags with their attribute values, comments, script and
//   style elements and character references are copied as they are (see SplitHtml). A
//   word matches only within one stretch of text between two pieces of markup.
// - Both directions: a of a pair is exchanged for b and b for a. When a word appears in
//   several pairs (as a or as b), the first such pair in list order decides what it
//   becomes.
// - One pass, left to right: at each place the longest word of the list that may match
//   there wins and the walk goes on after it; a written word is never looked at again, so
//   nothing chains (美丽 → 漂亮 does not go on to 漂亮 → 好看).
// - Whole words: a match must begin and end on a word boundary that ICU's word break
//   iterator for Chinese finds in that stretch of text.
// - Exact bytes: ASCII letters match only in the list's own letter case.
// - A match that overlaps a protected place (ProtectedWords::Places of the stretch, ASCII
//   case ignored) is not made.
class CarefulExchanger {
 public:
  CarefulExchanger(const std::vector<SynonymPair>& pairs,
                   const std::vector<GbkText>& protected_words);
  ~CarefulExchanger();
  CarefulExchanger(CarefulExchanger&&) noexcept;
  CarefulExchanger& operator=(CarefulExchanger&&) noexcept;

  // False when ICU's word break iterator or code page 936 converter could not be made
  // (missing ICU data), and after a move; Apply then returns the text unchanged with zero
  // replacements.
  bool Ready() const;

  // The exchanged text; fills `stats` when given, and `written` with the places of the
  // result where a word differing from the one it replaced was written (ascending), and
  // `replaced` with the places in `text` of the words they replaced, one for each. Lets
  // the user interface handle its events now and then (ProcessPendingEventsThrottled).
  // Safe to call from several threads.
  GbkText Apply(std::string_view text, ExchangeStats* stats = nullptr,
                std::vector<TextSpan>* written = nullptr,
                std::vector<TextSpan>* replaced = nullptr) const;

 private:
  struct Breaker;

  std::vector<GbkText> replacements_;  // by word id: 2i is a of pair i, 2i + 1 is its b
  WordAutomaton words_;
  ProtectedWords protected_;
  std::unique_ptr<Breaker> breaker_;
};

// CarefulExchanger(pairs, protected_words).Apply(text), for a single article.
GbkText ExchangeCareful(std::string_view text, const std::vector<SynonymPair>& pairs,
                        const std::vector<GbkText>& protected_words = {});

}  // namespace qinghe
