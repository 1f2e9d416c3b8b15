// Paragraph and sentence reordering: with a fixed seed a shuffle repeats itself exactly;
// its order is a permutation of the sentences, and the result holds each sentence once,
// followed by "。" and CR LF. The break normalisation, with and without reversing, runs on
// any text.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "gbk_text.h"
#include "reorder.h"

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
  return 0;
}
