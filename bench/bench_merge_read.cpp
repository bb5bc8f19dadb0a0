// Reading every node and element of a second database through the merge
// readers (opened beside another database, rolled in, walked, closed) beside
// the plain reference: opening that database directly and walking the same
// relations with the open database's engine. Model: an n x n QUAD4 mesh,
// (n + 1)^2 nodes and n^2 elements (n = 1000: a million of each).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/fem_bench_model.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbheap.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergeread.h"
#include "db/util/dbrel.h"
#include "db/util/dbsession.h"

namespace {

std::string modelPath(int n) { return "/tmp/bench_merge_model_" + std::to_string(n) + ".db"; }
const std::string kOtherPath = "/tmp/bench_merge_other.db";
int gModelSide = -1;

bool openDb(const std::string& path) {
  std::string buffer = path;
  return DbOpenDatabase(buffer.data()) == 0;
}

// Writes the model of side n (once per run) and leaves the other database open.
bool requestModel(int n) {
  if (gModelSide == n) return true;
  if (DbIsOpen()) DbCloseDatabase();
  if (!femBenchOpen(modelPath(n))) return false;
  if (!femBenchWriteQuadPlate(n)) return false;
  if (DbCommit() != 0 || DbCloseDatabase() != 0) return false;
  if (!femBenchOpen(kOtherPath)) return false;
  if (DbCommit() != 0) return false;
  gModelSide = n;
  return true;
}

// Sums of the walked rows, so that nothing is optimised away.
struct Sums {
  double x = 0;
  int64_t nodes = 0;
  int64_t elems = 0;
};

void BM_MergeReadNodesAndElements(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!requestModel(n)) {
    state.SkipWithError("model not written");
    return;
  }
  const std::string path = modelPath(n);
  Sums sums;
  for (auto _ : state) {
    if (DbOpenDatabaseMerge(path.c_str()) != 0) {
      state.SkipWithError("merge open failed");
      return;
    }
    (void)pdmMergeFirstNode();
    while (const void* rec = pdmMergeNextNode()) {
      sums.x += static_cast<const DbNodeRecord*>(rec)->x;
      ++sums.nodes;
    }
    (void)pdmMergeFirstElement();
    while (const void* rec = pdmMergeNextElement()) {
      sums.elems += static_cast<const int32_t*>(rec)[0] > 0 ? 1 : 0;
    }
    (void)DbCloseDatabaseMerge();
  }
  benchmark::DoNotOptimize(sums);
  state.counters["rows"] = static_cast<double>(sums.nodes + sums.elems) / static_cast<double>(state.iterations());
}

// Walks a relation's id index on the open database, addressing every record.
template <class Visit>
void walkOpen(int relation, Visit visit) {
  DbRelWalk walk{};
  int32_t id = 0;
  RecordKey ref{0, 0};
  for (int st = dbRelWalkFirst(&walk, relation, 0, 0, nullptr, &id, &ref); st == 0;
       st = dbRelWalkNext(&walk, &id, &ref)) {
    void* rec = nullptr;
    if (dbAddressForRead(ref, &rec) == 0) visit(rec);
  }
}

void BM_DirectOpenReadNodesAndElements(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!requestModel(n)) {
    state.SkipWithError("model not written");
    return;
  }
  const std::string path = modelPath(n);
  Sums sums;
  for (auto _ : state) {
    (void)DbCloseDatabase();
    if (!openDb(path)) {
      state.SkipWithError("open failed");
      return;
    }
    walkOpen(DB_REL_NODE, [&](void* rec) {
      sums.x += static_cast<const DbNodeRecord*>(rec)->x;
      ++sums.nodes;
    });
    walkOpen(DB_REL_ELEMENT, [&](void* rec) { sums.elems += static_cast<const int32_t*>(rec)[0] > 0 ? 1 : 0; });
    (void)DbCloseDatabase();
    state.PauseTiming();
    (void)openDb(kOtherPath);
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(sums);
  state.counters["rows"] = static_cast<double>(sums.nodes + sums.elems) / static_cast<double>(state.iterations());
}

// Size by size, so that each model is written once.
BENCHMARK(BM_MergeReadNodesAndElements)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DirectOpenReadNodesAndElements)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeReadNodesAndElements)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DirectOpenReadNodesAndElements)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
