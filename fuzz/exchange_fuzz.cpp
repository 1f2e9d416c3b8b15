// The synonym exchange: the indexed path, with its normal pieces and with tiny pieces
// whose seams the matches cross, gives exactly the row-by-row result for any text and any
// word list (words cut at a zero byte, as a stored word is).
#include <cstdint>
#include <vector>

#include "engine/synonym_index.h"
#include "engine/synonyms.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"

namespace {

// Rows stop being added once the text has grown past this, so that lists that keep
// expanding one-byte words stay fast.
constexpr std::size_t kMostTextBytes = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qinghe;
  FuzzInput input(data, size);
  std::vector<SynonymPair> pairs(input.ConsumeIntegralInRange<std::size_t>(0, 24));
  for (auto& [a, b] : pairs) {
    a = BytesToText(input.ConsumeRandomLengthString(6));
    b = BytesToText(input.ConsumeRandomLengthString(6));
  }
  const GbkText text = BytesToText(input.ConsumeRemainingBytesAsString());

  GbkText expected = text;
  for (std::size_t row = 0; row < pairs.size(); ++row) {
    expected = SwapWords(expected, pairs[row].first, pairs[row].second);
    if (expected.size() > kMostTextBytes) pairs.resize(row + 1);
  }
  QINGHE_FUZZ_CHECK(ExchangeRowByRow(text, pairs) == expected);
  QINGHE_FUZZ_CHECK(ExchangeIndexed(text, pairs) == expected);
  for (const std::size_t piece_bytes : {1u, 2u, 5u}) {
    QINGHE_FUZZ_CHECK(ExchangeInPieces(text, pairs, piece_bytes) == expected);
  }
  return 0;
}
