// The solver client's result index: registering the (load case, result type,
// layer position) entries of a scan, building the sorted index and finding
// every entry again, beside a plain sorted vector of the same keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvresulttype.h"

namespace {

// Times one full index cycle per pass: empty the store, add a database and make it current,
// register the keys, build, then look each key up again. The reference runs the same three nested
// loops over tuples with std::sort and std::binary_search. Both sides count their hits and hand
// the count to DoNotOptimize, so the lookups cannot be optimised away.
constexpr int kTypes = 50;
constexpr int kLayers = 4;

void BM_StvResultIndex(benchmark::State& state) {
  const int loadCases = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Starting from an empty store keeps the keys of one pass from piling up in the next; this
    // release is timed too.
    DraStvReleaseAllDatabases();
    int db = 0;
    DraStvAddDatabase("/bench/index.db", &db);
    DraStvSetCurrentDatabase(db);
    for (int lc = 1; lc <= loadCases; ++lc)
      for (int rt = 1; rt <= kTypes; ++rt)
        for (int lp = 1; lp <= kLayers; ++lp) DraStvAddResultIndex(lc, 0, rt, lp, lc, rt);
    DraStvBuildResultIndex();
    // A return of 0 from the lookup counts as a hit.
    int found = 0;
    for (int lc = 1; lc <= loadCases; ++lc)
      for (int rt = 1; rt <= kTypes; ++rt)
        for (int lp = 1; lp <= kLayers; ++lp) found += DraStvHasResultIndex(lc, 0, rt, lp) == 0;
    benchmark::DoNotOptimize(found);
  }
  DraStvReleaseAllDatabases();
  // An item is one key, registered and looked up: 10 load cases give 10 * 50 * 4 = 2000 per pass.
  state.SetItemsProcessed(state.iterations() * loadCases * kTypes * kLayers);
}

void BM_PlainSortedKeys(benchmark::State& state) {
  const int loadCases = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<std::tuple<int, int, int, int>> keys;
    for (int lc = 1; lc <= loadCases; ++lc)
      for (int rt = 1; rt <= kTypes; ++rt)
        for (int lp = 1; lp <= kLayers; ++lp) keys.emplace_back(lc, 0, rt, lp);
    // The loops already emit the keys in ascending order, so the sort gets sorted input;
    // binary_search relies on that order.
    std::sort(keys.begin(), keys.end());
    int found = 0;
    for (int lc = 1; lc <= loadCases; ++lc)
      for (int rt = 1; rt <= kTypes; ++rt)
        for (int lp = 1; lp <= kLayers; ++lp)
          found += std::binary_search(keys.begin(), keys.end(), std::make_tuple(lc, 0, rt, lp));
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * loadCases * kTypes * kLayers);
}

BENCHMARK(BM_StvResultIndex)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSortedKeys)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
