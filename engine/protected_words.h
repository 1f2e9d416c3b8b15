// Protected words: words of the article that no synonym exchange may change, touch or
// match across.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/gbk_text.h"
#include "engine/word_automaton.h"

namespace qinghe {

// The byte that stands for a protected place while a synonym stage runs: a control byte
// that no word of the word database holds (db build refuses such words), so that no word
// matches inside a held place, into it or across it.
inline constexpr char kProtectedPlaceholder = 0x1F;

// A list of protected words, ready to find their places in any number of texts.
class ProtectedWords {
 public:
  // Empty words, and words that end in a lone lead byte, protect nothing.
  explicit ProtectedWords(const std::vector<GbkText>& words);

  // The protected places of `text`: every occurrence of every word, starting and ending on
  // character boundaries, ASCII letter case ignored; overlapping and touching occurrences
  // are merged, so the places are disjoint, not adjacent and in ascending order.
  std::vector<TextSpan> Places(std::string_view text) const;

  bool Empty() const { return automaton_.Empty(); }

 private:
  WordAutomaton automaton_;
};

// Runs a synonym stage (ExchangeIndexed, ExchangeRowByRow, …) with every protected place
// of `text` held out and puts the places back afterwards. Each place is replaced by one
// kProtectedPlaceholder, so no word can match inside a place, across one of its ends or
// across it: the text between places is exchanged as if each place were a separator, and a
// word that straddles a place's end in `text` (protected 天气, word 今天 in 今天气) is not
// matched. Words the stage writes are not protected places, even when they form a
// protected word. A placeholder byte already in the text is held out as a place of its
// own. The stage must keep the number of placeholder bytes (true for any stage whose words
// lack the byte); when it does not, the places cannot be put back and `text` is returned
// unchanged.
GbkText ExchangeProtected(std::string_view text, const ProtectedWords& protected_words,
                          const std::function<GbkText(std::string_view)>& stage);

}  // namespace qinghe
