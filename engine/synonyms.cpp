/*
 * Implements the synonym exchange: word pairs are read through the cursor, then each pair swaps
 * its two words across the article. SwapWords does one row's single walk; ExchangeRowByRow applies
 * every row in turn to the whole text, while ExchangeIndexed passes the text to ExchangeInPieces
 * with the default piece size. ExchangeSynonyms chains reading and the indexed exchange.
 */
#include "engine/synonyms.h"

#include <algorithm>

#include "base/scramble.h"
#include "base/tables.h"
#include "engine/synonym_index.h"

namespace qinghe {

std::vector<SynonymPair> ReadSynonymPairs(CursorReader& cursor) {
  cursor.CloseTable();
  cursor.OpenTable(tables::kSynonyms);
  const int count = cursor.RecordCount();
  cursor.MoveToFirst();
  std::vector<SynonymPair> pairs;
  pairs.reserve(static_cast<std::size_t>(std::max(count, 0)));
  // Records are fetched by number, so the pair at index i-1 comes from the record numbered i.
  for (int i = 1; i <= count; ++i) {
    cursor.FindRecord(tables::Condition(tables::kSynonymNumber, i));
    GbkText a = Unscramble(cursor.ReadText(tables::kSynonymWordA));
    GbkText b = Unscramble(cursor.ReadText(tables::kSynonymWordB));
    pairs.emplace_back(std::move(a), std::move(b));
  }
  return pairs;
}

GbkText SwapWords(std::string_view text, std::string_view a, std::string_view b) {
  const RowWords words(a, b);
  // The size check keeps MatchesAt inside the text near its tail; an empty word never matches,
  // though it can still be written in place of the other.
  const auto matches = [&](std::size_t pos, std::string_view word) {
    return !word.empty() && text.size() - pos >= word.size() &&
           MatchesAt(text, pos, word, CaseRule::kIgnoreAsciiCase);
  };
  GbkText out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this position is already in `out`
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t len = CharLengthAt(text, pos);
    if (len == 0) break;  // a final lone lead byte stays as it is
    // Bytes that cannot begin either word skip both comparisons.
    if (words.may_start[static_cast<unsigned char>(text[pos])]) {
      std::string_view found, written;
      if (matches(pos, words.longer)) {
        found = words.longer;
        written = words.longer_out;
      } else if (matches(pos, words.shorter)) {
        found = words.shorter;
        written = words.shorter_out;
      }
      if (!found.empty()) {
        // Unchanged text is copied in runs; pos then jumps past the found word, so the written
        // word is not searched again.
        out.append(text.substr(copied, pos - copied));
        out.append(written);
        pos += found.size();
        copied = pos;
        continue;
      }
    }
    pos += len;
  }
  // The remainder includes any lone lead byte left by the break.
  out.append(text.substr(copied));
  return out;
}

GbkText ExchangeRowByRow(std::string_view text, const std::vector<SynonymPair>& pairs) {
  GbkText current(text);
  for (const auto& [a, b] : pairs) {
    // A later row sees the words earlier rows wrote and may swap them again.
    current = SwapWords(current, a, b);
    ProcessPendingEventsThrottled();
  }
  return current;
}

GbkText ExchangeIndexed(GbkText text, const std::vector<SynonymPair>& pairs) {
  return ExchangeInPieces(std::move(text), pairs, kExchangePieceBytes);
}

GbkText ExchangeSynonyms(std::string_view text, CursorReader& cursor) {
  return ExchangeIndexed(GbkText(text), ReadSynonymPairs(cursor));
}

}  // namespace qinghe
