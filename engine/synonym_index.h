// The parts of the indexed synonym exchange: the order in which a row's words are tried,
// and the working text kept as small pieces with an index from word keys to pieces, so
// that a row visits only the pieces where its words occur.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "base/gbk_text.h"

namespace qinghe {

// One row's words in the order a walk tries them at each character boundary: the longer
// word first (a first when both are equally long), each with the word written in its place.
struct RowWords {
  RowWords(std::string_view a, std::string_view b);

  std::string_view longer, longer_out, shorter, shorter_out;
  // True for every byte that can start a match of either word, in both ASCII cases.
  std::array<bool, 256> may_start{};
};

// True when the character walk of `word` ends exactly at its end, that is the word does
// not end with a lead byte that would take the next byte of the text as its trail byte.
// A match of such a word ends on a character boundary of the text, and writing it keeps
// every later boundary where it was.
bool WalksToEnd(std::string_view word);

// The piece size of ExchangeIndexed: small enough that a row's walk over a piece that
// holds its words is short.
inline constexpr std::size_t kExchangePieceBytes = 64;

// ExchangeIndexed with pieces of about `piece_bytes` bytes (at least one character each).
// Every piece starts on a character boundary of the whole text; a match may run on into
// the following pieces. Each word is found through its key (its first character when it
// has only one, else its first two, ASCII letters folded); the index lists, for every key
// that a later row looks for, the pieces where that key starts at a character boundary.
// A row whose word does not walk to its end may move the boundaries of the rest of the
// text: it is applied to the joined text, and the pieces and index are built anew. The
// text is released as soon as the pieces hold it, and the result is joined in place.
GbkText ExchangeInPieces(GbkText text, const std::vector<std::pair<GbkText, GbkText>>& pairs,
                         std::size_t piece_bytes);

}  // namespace qinghe
