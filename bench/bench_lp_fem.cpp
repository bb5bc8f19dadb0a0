// The finite-element list evaluators over a strip of 1M quadrilaterals (2M + 2
// nodes), for the first 100k and all 1M ids: the elements' Location (topology,
// node count and node list) and the nodes' Location evaluated from pick lists
// of 10,000 ids at a time, beside a plain walk that reads the same element
// and node records by id and copies their node ids and coordinates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_model.h"
#include "bench/fem_bench_model.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "lp/eval/lpstore.h"

namespace {

constexpr int kLpFemBatch = 10000;
constexpr int kLpFemModeLocation = 7;
constexpr int kLpFemElements = 1000000;

// Element e on nodes e, e + 1, n + 2 + e, n + 1 + e of two rows of n + 1
// nodes, made once for every benchmark.
bool lpFemModel() {
  static const bool made = [] {
    const int n = kLpFemElements;
    if (!femBenchOpen(benchmodel::scratchDb("bench_lp_fem", n))) return false;
    const int nodes = 2 * (n + 1);
    std::vector<int> ids(nodes), frames(nodes, 0);
    std::vector<double> xyz(3 * static_cast<size_t>(nodes));
    for (int k = 0; k < nodes; ++k) {
      ids[k] = k + 1;
      xyz[3 * k] = k % (n + 1);
      xyz[3 * k + 1] = k / (n + 1);
    }
    int existing = 0;
    if (DbCreateNodes(nodes, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &existing) != 0) return false;
    std::vector<int> elems(n), tops(n, 4), zeros(n, 0), conn(4 * static_cast<size_t>(n));
    for (int e = 0; e < n; ++e) {
      elems[e] = e + 1;
      conn[4 * e] = e + 1;
      conn[4 * e + 1] = e + 2;
      conn[4 * e + 2] = n + 3 + e;
      conn[4 * e + 3] = n + 2 + e;
    }
    int conflict = 0;
    return DbFCreateElems(n, 4, tops.data(), zeros.data(), zeros.data(), conn.data(), 0, elems.data(), &conflict) == 0;
  }();
  return made;
}

// Evaluates "<cls> a:b" for every batch of ids 1 .. count; the sublists made.
long long lpFemEvaluate(const char* cls, int count) {
  long long sublists = 0;
  for (int first = 1; first <= count; first += kLpFemBatch) {
    const int last = std::min(count, first + kLpFemBatch - 1);
    const std::string text = std::string(cls) + " " + std::to_string(first) + ":" + std::to_string(last);
    LpEvalStore* store = nullptr;
    if (LpEval(text.c_str(), kLpFemModeLocation, &store) != 0) return -1;
    sublists += LpListLength(store->head);
    LpEvalCleanup(store);
  }
  return sublists;
}

void BM_LpFemElementLocation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!lpFemModel()) return state.SkipWithError("model database");
  for (auto _ : state) {
    const long long made = lpFemEvaluate("Element", n);
    if (made != n) return state.SkipWithError("element evaluation");
    benchmark::DoNotOptimize(made);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_LpFemNodeLocation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!lpFemModel()) return state.SkipWithError("model database");
  for (auto _ : state) {
    const long long made = lpFemEvaluate("Node", n);
    if (made != n) return state.SkipWithError("node evaluation");
    benchmark::DoNotOptimize(made);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The plain reference: the same element records and their topology read by
// id and their node ids copied, then the node records read for coordinates.
void BM_LpFemPlainWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!lpFemModel()) return state.SkipWithError("model database");
  std::vector<int> nodeIds(4 * static_cast<size_t>(kLpFemBatch));
  std::vector<float> xyz(3 * static_cast<size_t>(kLpFemBatch));
  for (auto _ : state) {
    for (int first = 1; first <= n; first += kLpFemBatch) {
      const int last = std::min(n, first + kLpFemBatch - 1);
      for (int id = first; id <= last; ++id) {
        int record[70];
        record[0] = id;
        if (DbFGetElemRecord(record) != 0) return state.SkipWithError("element record");
        int code = record[67], dim = 0, order = 0, nodes = 0, shape = 0, degenerate = 0, corners = 0, e1 = 0, e2 = 0,
            e3 = 0, edges = 0, faces = 0, perFace = 0, faceNodes = 0, v1 = 0, v2 = 0;
        char name[64];
        int edgeTable[DB_ETOP_MAX_EDGE_VALUES], leading[DB_ETOP_MAX_FACE_VALUES], faceTable[DB_ETOP_MAX_FACE_VALUES];
        if (DbFGetElemTopDef(&code, name, &dim, &order, &nodes, &shape, &degenerate, &corners, &e1, &e2, &e3, &edges,
                             &faces, &perFace, &faceNodes, &v1, &v2, edgeTable, leading, faceTable, nullptr,
                             nullptr) != 0)
          return state.SkipWithError("topology");
        std::copy(record + 3, record + 7, nodeIds.begin() + 4 * (id - first));
        DbNodeQueryRecord node{};
        node.id = id;
        if (DbFGetNodeRecord(&node) != 0) return state.SkipWithError("node record");
        std::copy(node.xyz, node.xyz + 3, xyz.begin() + 3 * (id - first));
      }
      benchmark::DoNotOptimize(nodeIds.data());
      benchmark::DoNotOptimize(xyz.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_LpFemPlainWalk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LpFemElementLocation)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LpFemNodeLocation)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
