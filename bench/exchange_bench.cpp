// The synonym exchange on generated word lists and articles: the indexed path against
// the plain row-by-row path, and the careful exchange (built once per list, as a session
// keeps it, then applied to the article). Word lists are the shipped pairs topped up with generated
// two- and three-character words; articles are built from the shipped words, so that
// many rows really match. A second family of lists has a share of one-character second
// words, with articles in which nearly every character is such a word.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/exchange_inputs.h"
#include "engine/careful_exchange.h"
#include "engine/synonyms.h"

namespace qinghe {
namespace {

template <auto Exchange>
void BM_Exchange(benchmark::State& state) {
  const std::vector<SynonymPair> pairs = WordList(static_cast<std::size_t>(state.range(0)));
  const std::string article = Article(static_cast<std::size_t>(state.range(1)) * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(Exchange(article, pairs));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * article.size()));
}

void BM_Careful(benchmark::State& state) {
  const CarefulExchanger exchanger(WordList(static_cast<std::size_t>(state.range(0))), {});
  const std::string article = Article(static_cast<std::size_t>(state.range(1)) * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(exchanger.Apply(article));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * article.size()));
}

// Building the careful exchanger, once per word list.
void BM_CarefulBuild(benchmark::State& state) {
  const std::vector<SynonymPair> pairs = WordList(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CarefulExchanger(pairs, {}));
}

// The normal mode's statistics: comparing an article with its indexed exchange.
void BM_CompareExchange(benchmark::State& state) {
  const std::string article = Article(static_cast<std::size_t>(state.range(1)) * 1024);
  const std::string exchanged =
      ExchangeIndexed(article, WordList(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(CompareExchange(article, exchanged));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * article.size()));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int rows : {1000, 10000, 100000}) {
    for (int kb : {2, 20, 200}) b->Args({rows, kb});
  }
  b->ArgNames({"rows", "kb"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Exchange<ExchangeIndexed>)->Name("indexed")->Apply(Sizes);
BENCHMARK(BM_Careful)->Name("careful")->Apply(Sizes);
BENCHMARK(BM_CarefulBuild)
    ->Name("careful_build")
    ->ArgName("rows")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareExchange)->Name("compare")->Apply(Sizes);
BENCHMARK(BM_Exchange<ExchangeRowByRow>)->Name("row_by_row")->Apply(Sizes)->Iterations(1);

void BM_SingleCharacterWords(benchmark::State& state) {
  const std::vector<SynonymPair> pairs = SingleCharacterList(
      static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(2)));
  const std::string article =
      HanArticle(static_cast<std::size_t>(state.range(1)) * 1024, pairs, state.range(3) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(ExchangeIndexed(article, pairs));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * article.size()));
}

void SingleCharacterSizes(benchmark::internal::Benchmark* b) {
  for (int single : {5, 25}) {
    for (int ascii : {0, 1}) {
      for (int rows : {1000, 10000, 100000}) {
        for (int kb : {2, 20, 200}) b->Args({rows, kb, single, ascii});
      }
    }
  }
  b->ArgNames({"rows", "kb", "single", "ascii"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SingleCharacterWords)->Name("single")->Apply(SingleCharacterSizes);

}  // namespace
}  // namespace qinghe

BENCHMARK_MAIN();
