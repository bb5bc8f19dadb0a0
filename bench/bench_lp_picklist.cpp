// Pick-list text in both directions at 10,000, 100,000 and 1,000,000 ids:
// decoding text into pick records, writing records back as compressed text,
// and reading the text into an evaluation store (one sublist per id).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lp/eval/lpstore.h"
#include "lp/main/lppick.h"
#include "utilities/memory/mem.h"

namespace {

// Ids with gaps, so that the text holds many short ranges.
std::string lpBenchText(int ids) {
  std::string text = "Node";
  for (int first = 1; first <= ids; first += 10) text += " " + std::to_string(first) + ":" + std::to_string(first + 6);
  return text;
}

void BM_LpStringToPicklist(benchmark::State& state) {
  const std::string text = lpBenchText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    LpPickRecord* records = nullptr;
    int count = 0;
    LpStringToPicklist(text.c_str(), &records, &count);
    benchmark::DoNotOptimize(count);
    MEM_FREE(MEM_APPL_LP, records);
  }
}
BENCHMARK(BM_LpStringToPicklist)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LpPicklistToString(benchmark::State& state) {
  const std::string text = lpBenchText(static_cast<int>(state.range(0)));
  LpPickRecord* records = nullptr;
  int count = 0;
  LpStringToPicklist(text.c_str(), &records, &count);
  for (auto _ : state) {
    char* out = nullptr;
    int length = 0;
    LpPicklistToString(records, count, 1, &out, &length);
    benchmark::DoNotOptimize(length);
    MEM_FREE(MEM_APPL_LP, out);
  }
  MEM_FREE(MEM_APPL_LP, records);
}
BENCHMARK(BM_LpPicklistToString)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LpEvalPicklist(benchmark::State& state) {
  const std::string text = lpBenchText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    LpEvalStore* store = nullptr;
    LpEval(text.c_str(), 2, &store);
    benchmark::DoNotOptimize(store);
    LpEvalCleanup(store);
  }
}
BENCHMARK(BM_LpEvalPicklist)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
