// Paged LBC record array and resolved LBC table at 1x, 10x and 100x size,
// beside a plain vector of records filled, walked and sorted the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "db/fem/util/lbcrecarray.h"
#include "interlib/dbi/model/dbiresolvedlbcs.h"
#include "utilities/memory/mem.h"

namespace {

using BenchLbcRecord = std::array<char, LBC_RECORD_BYTES>;

// The records differ in entity (word 1) and variable (word 23). For the even sizes used here, i *
// 7919 % n takes each value 0..n-1 once and keeps the parity of i, so halving it gives each entity
// twice, once with variable 1 and once with 2. With n = 10000, i = 1 gives 7919 and entity 3959,
// variable 2.
void benchLbcRecord(char* r, int i, int n) {
  std::memset(r, 0, LBC_RECORD_BYTES);
  // The product needs 64 bits: at n = 1000000 it comes near 7.9e9, past the range of int.
  const int entity = static_cast<int>((static_cast<long long>(i) * 7919) % n) / 2;
  const int variable = 1 + i % 2, type = 1, count = 2;
  std::memcpy(r + 4, &entity, 4);
  std::memcpy(r + 4 * 22, &type, 4);
  std::memcpy(r + 4 * 23, &variable, 4);
  std::memcpy(r + 4 * 26, &count, 4);
}

// Sums the entity of each record in walk order until the array returns null. The sum gives the
// caller a result to keep, so the walk cannot be dropped.
long long benchWalk(LbcRecordArray& a) {
  long long sum = 0;
  a.rewind(true);
  for (const char* r = a.current(); r; r = a.next()) {
    int v;
    std::memcpy(&v, r + 4, 4);
    sum += v;
  }
  a.rewind(false);
  return sum;
}

// Building and destroying the array are part of the timed work, once per iteration. The second
// argument picks mode 'F' (1) or 'M' (0).
void BM_LbcArrayFillWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const char mode = state.range(1) ? 'F' : 'M';
  for (auto _ : state) {
    LbcRecordArray a(mode, n);
    for (int i = 0; i < n; ++i) benchLbcRecord(a.at(i), i, n);
    benchmark::DoNotOptimize(benchWalk(a));
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_LbcArrayFillSortWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const char mode = state.range(1) ? 'F' : 'M';
  for (auto _ : state) {
    LbcRecordArray a(mode, n);
    for (int i = 0; i < n; ++i) benchLbcRecord(a.at(i), i, n);
    // The sort is given the same comparison function as the plain reference, so both order the
    // records by one rule.
    a.sort(n, &DbiCompareLbcRecordA, true);
    benchmark::DoNotOptimize(benchWalk(a));
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Reference: the same records in a vector, sorted by std::sort.
void BM_PlainRecordsFillSortWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<BenchLbcRecord> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) benchLbcRecord(v[static_cast<std::size_t>(i)].data(), i, n);
    std::sort(v.begin(), v.end(), [](const BenchLbcRecord& a, const BenchLbcRecord& b) {
      // The comparison returns a signed result, while std::sort wants a strict "less", hence the
      // test against 0; equal records must give false.
      return DbiCompareLbcRecordA(a.data(), b.data()) < 0;
    });
    long long sum = 0;
    for (const BenchLbcRecord& r : v) {
      int e;
      std::memcpy(&e, r.data() + 4, 4);
      sum += e;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ResolvedLbcTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const char mode = state.range(1) ? 'F' : 'M';
  for (auto _ : state) {
    LbcRecordArray a(mode, n);
    for (int i = 0; i < n; ++i) benchLbcRecord(a.at(i), i, n);
    int count = 0;
    DbiResolvedLbc* table = nullptr;
    DbiResolvedLbcsTableFromRecords(n, a, 0, &count, &table);
    benchmark::DoNotOptimize(table);
    // The table comes back through a pointer and is released here in each iteration, with the same
    // memory class, or the runs would pile up tables.
    if (table) MEM_FREE(MEM_APPL_TRANS, table);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Six runs: each of the three sizes with file 0 and then file 1, read back as range(0) and
// range(1).
void benchLbcSizes(benchmark::internal::Benchmark* b) {
  for (int n : {10000, 100000, 1000000})
    for (int file : {0, 1}) b->Args({n, file});
}

BENCHMARK(BM_LbcArrayFillWalk)->Apply(benchLbcSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LbcArrayFillSortWalk)->Apply(benchLbcSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRecordsFillSortWalk)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolvedLbcTable)->Apply(benchLbcSizes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
