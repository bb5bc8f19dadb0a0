// Resolved LBC table from marker records at two sizes, in memory and through
// the scratch file, beside a plain reference: the same records in a vector,
// sorted, and each entry given the distinct variables of its run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "db/fem/util/lbcrecarray.h"
#include "interlib/dbi/model/dbiresolvedlbcs.h"
#include "utilities/memory/mem.h"

namespace {

using Db24Record = std::array<char, LBC_RECORD_BYTES>;

// Three variables act on each entity; entities come in a scattered order.
void db24Record(char* r, int i, int n) {
  std::memset(r, 0, LBC_RECORD_BYTES);
  const int entity = static_cast<int>((static_cast<long long>(i / 3) * 7919) % (n / 3 + 1));
  const int variable = 1 + i % 3, type = 1, count = 2;
  const float value[3] = {1.0f, 0.0f, 0.0f};
  std::memcpy(r + 4, &entity, 4);
  std::memcpy(r + 4 * 7, value, sizeof value);
  std::memcpy(r + 4 * 22, &type, 4);
  std::memcpy(r + 4 * 23, &variable, 4);
  std::memcpy(r + 4 * 26, &count, 4);
}

int db24Word(const char* r, int w) {
  int v;
  std::memcpy(&v, r + 4 * w, 4);
  return v;
}

void BM_Db24ResolvedLbcTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const char mode = state.range(1) ? 'F' : 'M';
  for (auto _ : state) {
    LbcRecordArray a(mode, n);
    for (int i = 0; i < n; ++i) db24Record(a.at(i), i, n);
    int count = 0;
    DbiResolvedLbc* table = nullptr;
    DbiResolvedLbcsTableFromRecords(n, a, 0, &count, &table);
    benchmark::DoNotOptimize(count);
    if (table) MEM_FREE(MEM_APPL_TRANS, table);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Reference: vector of records, std::sort by the table's key, one walk over
// the runs counting their distinct variables into plain entries.
void BM_Db24PlainTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<Db24Record> records(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) db24Record(records[static_cast<std::size_t>(i)].data(), i, n);
    std::sort(records.begin(), records.end(),
              [](const Db24Record& a, const Db24Record& b) { return DbiCompareLbcRecordA(a.data(), b.data()) < 0; });
    std::vector<DbiResolvedLbc> entries(static_cast<std::size_t>(n));
    std::size_t written = 0;
    for (std::size_t begin = 0; begin < records.size();) {
      std::size_t end = begin + 1;
      while (end < records.size() && DbiCompareLbcRecordA(records[begin].data(), records[end].data()) == 0) ++end;
      int ids[DBI_MAX_RUN_VARIABLES], listed = 0;
      for (std::size_t k = begin; k < end && listed < DBI_MAX_RUN_VARIABLES; ++k) {
        const int v = db24Word(records[k].data(), 23);
        if (v != 0 && std::find(ids, ids + listed, v) == ids + listed) ids[listed++] = v;
      }
      for (std::size_t k = begin; k < end; ++k) {
        DbiResolvedLbc& e = entries[written++];
        std::memset(&e, 0, sizeof e);
        e.markerType = db24Word(records[k].data(), 22);
        e.key1 = db24Word(records[k].data(), 1);
        e.variableId = db24Word(records[k].data(), 23);
        e.variables = listed;
      }
      begin = end;
    }
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void db24Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {100000, 1000000})
    for (int file : {0, 1}) b->Args({n, file});
}

BENCHMARK(BM_Db24ResolvedLbcTable)->Apply(db24Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Db24PlainTable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
