// Paragraph and sentence reordering: with a fixed seed a shuffle repeats itself exactly;
// its order is a permutation of the sentences, and the result holds each sentence once,
// followed by "。" and CR LF. The break normalisation, with and without reversing, runs on
// any text. The careful mode's stages only move bytes of an article with markup: its
// result holds the same bytes, and a shuffle with a fixed seed repeats itself.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "base/gbk_text.h"
#include "engine/article_structure.h"
#include "engine/reorder.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qinghe;
  FuzzInput input(data, size);
  const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
  const GbkText text = BytesToText(input.ConsumeRemainingBytesAsString());

  NormalizeBreaks(text, false);
  NormalizeBreaks(text, true);

  SetTickSource([seed] { return seed; });
  const GbkText first = ShuffleSentences(text);
  const std::vector<std::int32_t> order = RandomOrder();
  RestartRandomSequence();
  QINGHE_FUZZ_CHECK(ShuffleSentences(text) == first);
  QINGHE_FUZZ_CHECK(RandomOrder() == order);

  std::vector<std::int32_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::int32_t> numbers(order.size());
  std::iota(numbers.begin(), numbers.end(), 1);
  QINGHE_FUZZ_CHECK(sorted == numbers);
  const TextList sentences = SplitText(text, "\xA1\xA3");  // 。
  QINGHE_FUZZ_CHECK(sentences.size() == order.size());
  std::size_t bytes = 0;
  for (const GbkText& sentence : sentences) bytes += sentence.size() + 4;
  QINGHE_FUZZ_CHECK(first.size() == bytes);

  const auto same_bytes = [&text](GbkText result) {
    GbkText original = text;
    std::sort(original.begin(), original.end());
    std::sort(result.begin(), result.end());
    return result == original;
  };
  if (HasMarkup(text)) {
    QINGHE_FUZZ_CHECK(CarefulBreaks(text, false) == text);
    QINGHE_FUZZ_CHECK(same_bytes(CarefulBreaks(text, true)));
  } else {
    CarefulBreaks(text, true);
  }
  RestartRandomSequence();
  const GbkText careful = CarefulShuffleSentences(text);
  QINGHE_FUZZ_CHECK(same_bytes(careful));
  RestartRandomSequence();
  QINGHE_FUZZ_CHECK(CarefulShuffleSentences(text) == careful);
  return 0;
}
