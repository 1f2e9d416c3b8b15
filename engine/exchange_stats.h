// The statistics of a synonym exchange, shown as "替换 123 处 · 改动 8.2%": how many places
// were exchanged and what share of the article's text they make up.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/word_automaton.h"

namespace qinghe {

// What an exchange changed. Article text is what SplitHtml calls text plus the character
// references (one character each); its characters are code page 936 characters (one or
// two bytes each) other than ASCII white space.
struct ExchangeStats {
  int replacements = 0;           // places where a word was written in place of another
  std::size_t changed_chars = 0;  // characters of article text, in the original, of those places
  std::size_t text_chars = 0;     // characters of article text of the original

  // changed_chars / text_chars, 0 when there is no article text.
  double ChangedShare() const;
};

// The number of characters of article text in `html` (ExchangeStats::text_chars).
std::size_t CountArticleChars(std::string_view html);

// The statistics of any exchange, found by comparing its input with its result: for the
// normal mode, which may rewrite a place several times and also changes markup. The two
// texts are walked character by character together; where they differ, the walk looks
// for the nearest place (fewest characters skipped on both sides, at most 32 on each)
// where two characters in a row agree again, or both texts end, and takes what it skipped
// as one changed stretch (with no such place within reach, one character of each). A
// stretch counts as a replacement when it holds a character of article text of `before`
// or is an insertion inside article text; `changed_chars` are the characters of article
// text of `before` within the stretches. A character shared by a word and its synonym at
// the same spot (美丽 → 美好) counts as kept, and neighbouring exchanged words make one
// stretch, so the figures can be lower than the careful mode's own count. When
// `changed_places` is given it receives the places in `after` of the stretches counted as
// replacements that are not empty there (ascending, disjoint, on character boundaries), and
// `original_places` (when given too) the places in `before` of the same stretches.
// Lets the user interface handle its events now and then (ProcessPendingEventsThrottled).
ExchangeStats CompareExchange(std::string_view before, std::string_view after,
                              std::vector<TextSpan>* changed_places = nullptr,
                              std::vector<TextSpan>* original_places = nullptr);

// A changed stretch of CompareExchange's walk: the bytes `before` of the first text became
// the bytes `after` of the second.
struct ChangedStretch {
  TextSpan before;
  TextSpan after;
};

// The changed stretches of `after` against `before`, found by CompareExchange's walk, in
// order; between two of them (and before the first and after the last) the texts agree.
std::vector<ChangedStretch> ChangedStretches(std::string_view before, std::string_view after);

}  // namespace qinghe
