// The sentence shuffle on texts of many sentences: each draw takes a sentence from the
// pool of those not yet placed.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/reorder.h"

namespace qinghe {
namespace {

// `n` sentences of two characters each, every one ended by "。".
void BM_ShuffleSentences(benchmark::State& state) {
  std::string text;
  for (auto i = state.range(0); i > 0; --i) text += "\xC8\xCB\xA1\xA3";  // 人。
  for (auto _ : state) benchmark::DoNotOptimize(ShuffleSentences(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ShuffleSentences)
    ->Name("shuffle")
    ->ArgName("sentences")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qinghe

BENCHMARK_MAIN();
