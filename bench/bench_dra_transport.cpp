// An element read through the results-access transport: n elements of four
// value sets each, the ids mapped to the file and the position ids mapped
// back, at two sizes beside a plain copy of the same values. The cost should
// grow linearly with n.
#include <benchmark/benchmark.h>

#include <vector>

#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/dratransport.h"
#include "utilities/memory/mem.h"

namespace {

int benchList(int, DraListRequest* r) {
  int set = 0;
  for (int i = 0; i < r->entityCount; ++i) {
    r->setsPerEntity[i] = 4;
    for (int k = 0; k < 4; ++k, ++set) {
      r->positionIds[set] = 100 + k;
      r->values[set] = static_cast<float>(r->entityIds[i] + k);
    }
  }
  r->setCount = set;
  return 0;
}

void benchPair(int kind, int dbId, int nativeId) {
  DraDataStoreReserve(1, kind);
  DraEntityRecord* rec = DraEntityRecordNew(dbId);
  DraEntityRecordAddFile(rec, 1, nativeId);
  DraDataStoreInsert(kind, rec);
}

void BM_DraTransportElementRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DraDataStoreFreeAll();
  benchPair(DRA_KIND_RESULT_CASE, 7, 70);
  benchPair(DRA_KIND_RESULT_TYPE, 8, 80);
  for (int k = 0; k < 4; ++k) benchPair(DRA_KIND_ELEMENT_POSITION, -k, 100 + k);
  DraPlugin p;
  p.listResults = benchList;
  DataTransport t(1, 9, p, 1);
  std::vector<int> positions(static_cast<size_t>(4 * n));
  std::vector<float> values(static_cast<size_t>(4 * n));
  for (auto _ : state) {
    auto* ids = static_cast<int*>(MEM_ALLOC(MEM_APPL_POST, sizeof(int) * static_cast<size_t>(n + 1)));
    for (int i = 0; i < n; ++i) ids[i] = i + 1;
    DraListRequest r;
    r.resultCaseId = 7;
    r.resultTypeId = 8;
    r.entityCount = n;
    r.entityIds = ids;
    r.positionIds = positions.data();
    r.values = values.data();
    benchmark::DoNotOptimize(t.DraGetListResults(&r));
    MEM_FREE(MEM_APPL_POST, r.entityIds);
  }
  DraDataStoreFreeAll();
  state.SetComplexityN(n);
}
BENCHMARK(BM_DraTransportElementRead)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

// The reference: the same values and position ids written by a plain loop.
void BM_PlainElementCopy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<int> positions(static_cast<size_t>(4 * n)), ids(static_cast<size_t>(4 * n + 1));
  std::vector<float> values(static_cast<size_t>(4 * n));
  for (auto _ : state) {
    int set = 0;
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 4; ++k, ++set) {
        ids[static_cast<size_t>(set)] = i + 1;
        positions[static_cast<size_t>(set)] = -k;
        values[static_cast<size_t>(set)] = static_cast<float>(i + 1 + k);
      }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_PlainElementCopy)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
