// Benchmarks of the in-memory database's B-tree engine: 1,000,000 entries of
// int keys with 8-byte data (record addresses) in 4096-byte pages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "db/util/btree/bTreeEngine.h"
#include "db/util/btree/bTreeScratchStore.h"

namespace {

constexpr int32_t kEntries = 1000000;

int benchCompareInt(const void* probe, const void* stored) {
  int32_t a, b;
  std::memcpy(&a, probe, 4);
  std::memcpy(&b, stored, 4);
  return a < b ? -1 : (a > b ? 1 : 0);
}

const std::vector<int32_t>& shuffledKeys() {
  static const std::vector<int32_t> keys = [] {
    std::vector<int32_t> k(kEntries);
    std::iota(k.begin(), k.end(), 0);
    std::shuffle(k.begin(), k.end(), std::mt19937(42));
    return k;
  }();
  return keys;
}

void benchSetUp(BTreeIndex* index, int selector) {
  bTreeScratchInstall(selector, selector == BTREE_STORE_MEMORY ? bTreeScratchMemoryConfig()
                                                               : bTreeScratchIndexHeapConfig());
  bTreeInitIndex(index, 4, 8, benchCompareInt, selector);
}

void benchFill(BTreeIndex* index, bool ascending) {
  RecordKey rk{1, 0};
  if (ascending) {
    for (int32_t k = 0; k < kEntries; ++k) bTreeAppend(index, &k, &rk);
  } else {
    for (int32_t k : shuffledKeys()) bTreeInsert(index, &k, &rk);
  }
}

void BM_BTreeInsertRandom(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, static_cast<int>(state.range(0)));
  const std::vector<int32_t>& keys = shuffledKeys();
  for (auto _ : state) {
    RecordKey rk{1, 0};
    for (int32_t k : keys)
      if (bTreeInsert(&index, &k, &rk) != 0) state.SkipWithError("insert failed");
    state.PauseTiming();
    bTreeClear(&index);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeScratchRemove(static_cast<int>(state.range(0)));
}
BENCHMARK(BM_BTreeInsertRandom)->Arg(BTREE_STORE_INDEX_HEAP)->Arg(BTREE_STORE_MEMORY)->Unit(benchmark::kMillisecond);

void BM_BTreeAppendAscending(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  for (auto _ : state) {
    RecordKey rk{1, 0};
    for (int32_t k = 0; k < kEntries; ++k)
      if (bTreeAppend(&index, &k, &rk) != 0) state.SkipWithError("append failed");
    state.PauseTiming();
    bTreeClear(&index);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeAppendAscending)->Unit(benchmark::kMillisecond);

void BM_BTreeFetchRandom(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  benchFill(&index, false);
  const std::vector<int32_t>& keys = shuffledKeys();
  RecordKey rk;
  for (auto _ : state) {
    for (int32_t k : keys)
      if (bTreeFetch(&index, &k, &rk) != 0) state.SkipWithError("fetch failed");
    benchmark::DoNotOptimize(rk);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeFetchRandom)->Unit(benchmark::kMillisecond);

// Ascending lookups profit from the cursor's leaf.
void BM_BTreeFetchAscending(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  benchFill(&index, true);
  RecordKey rk;
  for (auto _ : state) {
    for (int32_t k = 0; k < kEntries; ++k)
      if (bTreeFetch(&index, &k, &rk) != 0) state.SkipWithError("fetch failed");
    benchmark::DoNotOptimize(rk);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeFetchAscending)->Unit(benchmark::kMillisecond);

void BM_BTreeWalk(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  benchFill(&index, false);
  for (auto _ : state) {
    BTreeWalk walk;
    bTreeWalkStart(&walk, &index);
    void *key, *data;
    int32_t count = 0;
    while (bTreeWalkNext(&walk, &key, &data) == 0) ++count;
    if (count != kEntries) state.SkipWithError("walk incomplete");
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeWalk)->Unit(benchmark::kMillisecond);

void BM_BTreeNext(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  benchFill(&index, false);
  for (auto _ : state) {
    int32_t key;
    int32_t count = 0;
    if (bTreeFirst(&index, &key, nullptr) == 0) {
      BTreePosition pos = *bTreeGetPageStore(BTREE_STORE_INDEX_HEAP)->currentPosition();
      ++count;
      while (bTreeNext(&index, &pos, &key, nullptr) == 0) ++count;
    }
    if (count != kEntries) state.SkipWithError("next incomplete");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeNext)->Unit(benchmark::kMillisecond);

void BM_BTreeDeleteRandom(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  const std::vector<int32_t>& keys = shuffledKeys();
  for (auto _ : state) {
    state.PauseTiming();
    benchFill(&index, true);
    state.ResumeTiming();
    for (int32_t k : keys)
      if (bTreeDelete(&index, &k) != 0) state.SkipWithError("delete failed");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeDeleteRandom)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
