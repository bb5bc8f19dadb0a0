// Pick-list text utilities at 10,000, 100,000 and 1,000,000 ids: the
// intersection of two texts, selection of the entities of one text whose
// parent occurs in another, and an id array written as text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lp/util/lptextutil.h"
#include "utilities/memory/mem.h"

namespace {

// Ids with gaps, so that the text holds many short ranges.
std::string lp2BenchText(const char* keyword, int ids, int offset) {
  std::string text = keyword;
  for (int first = 1 + offset; first <= ids + offset; first += 10)
    text += " " + std::to_string(first) + ":" + std::to_string(first + 6);
  return text;
}

void BM_LpStrIntersect(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string a = lp2BenchText("Node", n, 0), b = lp2BenchText("Node", n, 3);
  for (auto _ : state) {
    char* out = nullptr;
    LpStrIntersect(a.c_str(), b.c_str(), &out);
    benchmark::DoNotOptimize(out);
    MEM_FREE(MEM_APPL_APP, out);
  }
}
BENCHMARK(BM_LpStrIntersect)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LpStrSelIfExistParent(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string a = lp2BenchText("Element", n, 0);
  std::string b = "Element";
  for (int id = 1; id <= n; id += 2) b += " " + std::to_string(id) + ".1";
  for (auto _ : state) {
    char* out = nullptr;
    LpStrSelIfExist(a.c_str(), "parent", b.c_str(), &out);
    benchmark::DoNotOptimize(out);
    MEM_FREE(MEM_APPL_APP, out);
  }
}
BENCHMARK(BM_LpStrSelIfExistParent)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ArrInt1dToLpStr(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<int> ids;
  for (int i = n; i > 0; --i) ids.push_back(i % 7 == 0 ? 3 * i : i);
  for (auto _ : state) {
    std::vector<int> work = ids;
    char* out = nullptr;
    ArrInt1dToLpStr(4, 1, n, work.data(), &out);
    benchmark::DoNotOptimize(out);
    MEM_FREE(MEM_APPL_APP, out);
  }
}
BENCHMARK(BM_ArrInt1dToLpStr)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
