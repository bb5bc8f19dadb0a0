// Sorting helpers beside std::sort on the same inputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "utilities/array/sort.h"
#include "utilities/blt/refarray.h"
#include "utilities/lm/lm.h"
#include "utilities/memory/mempool.h"

namespace {

// The fixed seed gives the same sequence for the same n on every call, so the sorts being compared
// start from equal keys. The generator's 32-bit values are cast to int, so the keys include
// negative ones.
std::vector<int> RandomInts(int n) {
  std::mt19937 rng(12345);
  std::vector<int> v(n);
  for (int& x : v) x = static_cast<int>(rng());
  return v;
}

void BM_SortIntInPlace(benchmark::State& state) {
  const std::vector<int> src = RandomInts(static_cast<int>(state.range(0)));
  std::vector<int> v;
  for (auto _ : state) {
    state.PauseTiming();
    // Restores the unsorted keys with the clock stopped. Without it, each iteration after the
    // first would time a sort of data already in order.
    v = src;
    state.ResumeTiming();
    int n = static_cast<int>(v.size());
    SortIntInPlace(v.data(), &n);
    benchmark::DoNotOptimize(v.data());
  }
  // Counts elements, not sorts: 10 iterations at n = 10000 report 100000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortInt(benchmark::State& state) {
  const std::vector<int> src = RandomInts(static_cast<int>(state.range(0)));
  std::vector<int> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = src;
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortIntQuickIndexed(benchmark::State& state) {
  const std::vector<int> src = RandomInts(static_cast<int>(state.range(0)));
  // index is sized once and carries its contents from one iteration to the next; only v is
  // restored.
  std::vector<int> v, index(src.size());
  for (auto _ : state) {
    state.PauseTiming();
    v = src;
    state.ResumeTiming();
    int n = static_cast<int>(v.size());
    SortIntQuick(v.data(), index.data(), &n);
    benchmark::DoNotOptimize(index.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The indexed sort's standard-library counterpart: sorting (key, index) pairs.
void BM_StdSortIntPairs(benchmark::State& state) {
  const std::vector<int> src = RandomInts(static_cast<int>(state.range(0)));
  std::vector<std::pair<int, int>> v(src.size());
  for (auto _ : state) {
    state.PauseTiming();
    // Indexes count from 1, so src[0] is paired with 1. The pairs are rebuilt untimed, because the
    // sort reorders them.
    for (size_t i = 0; i < src.size(); ++i) v[i] = {src[i], static_cast<int>(i) + 1};
    state.ResumeTiming();
    // Compares keys alone, so pairs with equal keys may end in any index order.
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// List manager: n inserts, lookups of every id, then deletes of every other
// item (which makes the blocks collect), on a fixed-size or variable-size type.
void LmRun(benchmark::State& state, int itemSize) {
  const int n = static_cast<int>(state.range(0));
  LM_Init();
  for (auto _ : state) {
    int type = 0, list = 0;
    // Type and list are made and torn down inside the timed loop, so their cost is part of the
    // result; only LM_Init and LM_Exit stay outside it.
    LM_RegisterType("bench", itemSize, 101, 0, &type);
    LM_NewList(&list, type);
    void* data = nullptr;
    int id = 0;
    // The sizes passed cycle through 16, 24, 32, 40 and 48, so the largest equals the magnitude of
    // itemSize.
    for (int i = 0; i < n; ++i) LM_Insert(list, &data, &id, 16 + (i % 5) * 8);
    // Counts ids from 1 to n instead of keeping those LM_Insert returns, so it relies on a new
    // list numbering its items that way.
    for (int i = 1; i <= n; ++i) LM_SeekById(list, i, 0, LM_MOVE_NONE, &data, nullptr, nullptr);
    // Deletes the odd ids, 5000 of them at n = 10000; the rest go with the list.
    for (int i = 1; i <= n; i += 2) LM_DeleteById(list, i, 0, LM_DELETE_NEXT);
    LM_KillList(list);
    LM_RemoveType(type);
  }
  LM_Exit();
  // One item here stands for an insert, a lookup and half a delete.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_LmFixed(benchmark::State& state) { LmRun(state, 48); }
void BM_LmVariable(benchmark::State& state) { LmRun(state, -48); }

// Zeroed work space of n words from the pool, written once and freed,
// beside the same through calloc.
void BM_PoolAllocZeroFree(benchmark::State& state) {
  // zero holds 1: it is the flag that asks for cleared words, passed by address like n.
  const int n = static_cast<int>(state.range(0)), zero = 1;
  for (auto _ : state) {
    MemWordIndex b = 0;
    if (MEM_ALLOC_REAL(&n, &zero, &b) != 0) state.SkipWithError("no memory");
    // The pool hands back an index, which must be turned into an address before the words can be
    // used; the index itself is kept for the free.
    int* words = MemElementAddress(b);
    words[n - 1] = 1;
    benchmark::DoNotOptimize(words);
    MEM_FREE_REAL(&b);
  }
  state.SetComplexityN(state.range(0));
}

void BM_CallocFree(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    int* words = static_cast<int*>(std::calloc(n, sizeof(int)));
    words[n - 1] = 1;
    benchmark::DoNotOptimize(words);
    std::free(words);
  }
  state.SetComplexityN(state.range(0));
}

// Opening a gap of 8 words at the front of an n-word array, beside
// std::vector::insert of the same.
void BM_ArrayCreateHole(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), p = 1, m = 8;
  // The m spare words take the tail that the gap pushes up. n never changes, so every iteration
  // works on the same n words and the array doesn't grow.
  std::vector<int> a(static_cast<size_t>(n) + m, 7);
  for (auto _ : state) {
    ARRAY_CREATE_HOLE(a.data(), &n, &p, &m);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetComplexityN(state.range(0));
}

void BM_VectorInsertGap(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<int> a(n, 7);
  // Room for the 8 extra words keeps the insert from reallocating, so only the move is timed.
  a.reserve(n + 8);
  for (auto _ : state) {
    a.insert(a.begin(), 8, 0);
    // Drops the last 8 words again: 10000 grows to 10008 and returns to 10000, which keeps the
    // next insert within the reserved room.
    a.resize(n);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_SortIntInPlace)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_StdSortInt)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_SortIntQuickIndexed)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_StdSortIntPairs)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_LmFixed)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_LmVariable)->Arg(10000)->Arg(100000)->Arg(1000000);
// Complexity fits the times of both sizes to a linear cost, using the n each run gives to
// SetComplexityN.
BENCHMARK(BM_PoolAllocZeroFree)->Arg(10000)->Arg(1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_CallocFree)->Arg(10000)->Arg(1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_ArrayCreateHole)->Arg(10000)->Arg(1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_VectorInsertGap)->Arg(10000)->Arg(1000000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
