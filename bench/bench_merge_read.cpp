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
#include "db/util/dbmerge.h"
#include "db/util/dbmergeread.h"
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
  const int side = n + 1;
  std::vector<int> ids(static_cast<size_t>(side) * side), frames(ids.size(), 0);
  std::vector<double> xyz(3 * ids.size());
  for (size_t k = 0; k < ids.size(); ++k) {
    ids[k] = static_cast<int>(k) + 1;
    xyz[3 * k] = static_cast<double>(k % side);
    xyz[3 * k + 1] = static_cast<double>(k / side);
  }
  int dup = 0;
  if (DbCreateNodes(static_cast<int>(ids.size()), frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup) != 0)
    return false;
  const size_t elems = static_cast<size_t>(n) * n;
  std::vector<int> elemIds(elems), conn(4 * elems), tops(elems, 4), zero(elems, 0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const size_t e = static_cast<size_t>(i) + static_cast<size_t>(n) * j;
      elemIds[e] = static_cast<int>(e) + 1;
      const int b = 1 + i + side * j;
      conn[4 * e] = b, conn[4 * e + 1] = b + 1, conn[4 * e + 2] = b + 1 + side, conn[4 * e + 3] = b + side;
    }
  int conflict = 0;
  if (DbFCreateElems(static_cast<int>(elems), 4, tops.data(), zero.data(), zero.data(), conn.data(), -1, elemIds.data(),
                     &conflict) != 0)
    return false;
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
