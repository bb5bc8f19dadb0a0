// The forward writer's numbering tables at 100,000 and 1,000,000 ids beside a plain array
// indexed by id: every id numbered, then every number looked up in id order and in a shuffled
// order. Elements numbered in id order take runs; nodes numbered in the order of the elements
// that use them take a number a slot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "trans/krv7zep/writer/numbering.h"

namespace {

// The numbers of ids 1 .. n: in id order, or the order of a plate's nodes under its elements.
std::vector<int32_t> numBenchNumbers(int n, bool inIdOrder) {
  std::vector<int32_t> numbers(static_cast<size_t>(n));
  std::iota(numbers.begin(), numbers.end(), 1);
  if (!inIdOrder) std::shuffle(numbers.begin(), numbers.end(), std::mt19937(3));
  return numbers;
}

std::vector<int32_t> numBenchLookups(int n, bool shuffled) {
  std::vector<int32_t> ids(static_cast<size_t>(n));
  std::iota(ids.begin(), ids.end(), 1);
  if (shuffled) std::shuffle(ids.begin(), ids.end(), std::mt19937(5));
  return ids;
}

// Arguments: ids, numbers in id order (1) or shuffled (0), lookups shuffled (1) or in id order (0).
void BM_NumberingTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int32_t> numbers = numBenchNumbers(n, state.range(1) != 0);
  const std::vector<int32_t> lookups = numBenchLookups(n, state.range(2) != 0);
  const std::vector<int32_t> ids = numBenchLookups(n, false);
  int64_t sum = 0;
  for (auto _ : state) {
    ElementTable table(n);
    table.addIds(n, ids.data());
    for (int i = 0; i < n; ++i) table.setNumber(ids[static_cast<size_t>(i)], numbers[static_cast<size_t>(i)]);
    for (int32_t id : lookups) sum += table.number(id);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainArray(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int32_t> numbers = numBenchNumbers(n, state.range(1) != 0);
  const std::vector<int32_t> lookups = numBenchLookups(n, state.range(2) != 0);
  int64_t sum = 0;
  for (auto _ : state) {
    std::vector<int32_t> table(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) table[static_cast<size_t>(i) + 1] = numbers[static_cast<size_t>(i)];
    for (int32_t id : lookups) sum += table[static_cast<size_t>(id)];
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * n);
}

void numBenchArgs(benchmark::internal::Benchmark* b) {
  for (int64_t n : {100000, 1000000})
    for (int64_t inIdOrder : {1, 0})
      for (int64_t shuffled : {0, 1}) b->Args({n, inIdOrder, shuffled});
  b->ArgNames({"ids", "inIdOrder", "shuffledLookups"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_NumberingTable)->Apply(numBenchArgs);
BENCHMARK(BM_PlainArray)->Apply(numBenchArgs);

}  // namespace

BENCHMARK_MAIN();
