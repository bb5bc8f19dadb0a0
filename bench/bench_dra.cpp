// Filling the results data store with a batch (one reservation for the
// records about to be added, then one insert each), dropping a file and
// freeing: at 1x, 10x and 100x the count the cost should grow linearly. The
// structural-solver client's ident list of a transient datablock beside a plain
// list walk.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/stvrequest.h"

namespace {

void BM_DraStoreFillDropFree(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DraDataStoreReserve(n, DRA_KIND_RESULT_TYPE);
    for (int i = 1; i <= n; ++i) {
      DraEntityRecord* r = DraEntityRecordNew(i);
      DraEntityRecordAddFile(r, 1 + i % 2, i);
      DraDataStoreInsert(DRA_KIND_RESULT_TYPE, r);
    }
    DraDataStoreDropFile(1);
    benchmark::DoNotOptimize(DraDataStoreUsedLength(DRA_KIND_RESULT_TYPE));
    DraDataStoreFreeAll();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_DraStoreFillDropFree)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

// The ident list of a transient output datablock with n time steps of one
// subcase: the client's build beside a plain walk of the list per ident
// (the reference that grows with n squared).
std::vector<DraStvKeyRow> transientRows(int n) {
  std::vector<DraStvKeyRow> rows(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    DraStvKeyRow& r = rows[static_cast<size_t>(k)];
    std::memset(r.words, 0, sizeof r.words);
    r.words[DRA_STV_KEY_ID1] = 60;
    r.words[DRA_STV_KEY_ID2] = 1;
    r.words[DRA_STV_KEY_ID4] = 1;
    const float t = 0.001f * static_cast<float>(k + 1);
    std::memcpy(&r.words[DRA_STV_KEY_ID5], &t, sizeof t);
  }
  return rows;
}

void BM_DraStvBuildIdentTable(benchmark::State& state) {
  const std::vector<DraStvKeyRow> rows = transientRows(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DraStvDatablock record;
    std::strcpy(record.name, "OUGV1");
    record.type = 12;
    record.tableCode = 1;
    record.approach = 6;
    DraStvBuildIdentTable(&record, rows);
    benchmark::DoNotOptimize(record.idents.size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DraStvBuildIdentTable)->Arg(1000)->Arg(10000)->Complexity();

void BM_PlainIdentListWalk(benchmark::State& state) {
  const std::vector<DraStvKeyRow> rows = transientRows(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::deque<DraStvSubcaseRecord> list;
    for (size_t j = 0; j < rows.size(); ++j) {
      DraStvSubcaseRecord s;
      s.ident = static_cast<int>(j) + 1;
      s.valueForm = 2;
      s.subcaseId = rows[j].words[DRA_STV_KEY_ID4];
      s.value.i = rows[j].words[DRA_STV_KEY_ID5];
      bool present = false;
      for (const DraStvSubcaseRecord& r : list)
        if (r.subcaseId == s.subcaseId && std::fabs(r.value.r - s.value.r) <= 0.00001f) {
          present = true;
          break;
        }
      if (!present) list.push_back(s);
    }
    benchmark::DoNotOptimize(list.size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlainIdentListWalk)->Arg(1000)->Arg(10000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
