// Connector projection search: the candidate elements of a connector's
// grids fetched from the database and projected nearest grid first, beside
// a projection onto every element of the mesh, over flat meshes of 100 x 100
// and 1000 x 1000 (100 times as many) unit quadrilaterals.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/fem_bench_model.h"
#include "db/fem/node/dbnode.h"
#include "fem/connector/util/conncandidates.h"
#include "fem/connector/util/connproject.h"
#include "utilities/memory/mem.h"

namespace {

struct ConnBenchMesh {
  int n = 0;  // quadrilaterals per side
  std::string path;
  std::vector<double> points;  // query points above the mesh
};

ConnBenchMesh connBenchMesh;

int connBenchNode(int n, int i, int j) { return 1 + i + (n + 1) * j; }

// Builds (once per size) a database holding the n x n mesh at z = 0.
bool connBenchOpen(int n) {
  if (connBenchMesh.n == n) return true;
  if (connBenchMesh.n != 0) {
    DbCloseDatabase();
    std::remove(connBenchMesh.path.c_str());
  }
  connBenchMesh = ConnBenchMesh{};
  connBenchMesh.path = "/tmp/bench_conn_projection_" + std::to_string(n) + ".db";
  if (!femBenchOpen(connBenchMesh.path)) return false;
  const int side = n + 1;
  std::vector<int> ids, frames;
  std::vector<double> xyz;
  for (int j = 0; j < side; ++j) {
    ids.clear();
    xyz.clear();
    for (int i = 0; i < side; ++i) {
      ids.push_back(connBenchNode(n, i, j));
      xyz.insert(xyz.end(), {double(i), double(j), 0.0});
    }
    frames.assign(ids.size(), 0);
    int dup = 0;
    if (DbCreateNodes(side, frames.data(), frames.data(), xyz.data(), 1, ids.data(), &dup) != 0) return false;
  }
  std::vector<int> tops(static_cast<size_t>(n), 4), zero(static_cast<size_t>(n), 0), eids, nodes;
  for (int j = 0; j < n; ++j) {
    eids.clear();
    nodes.clear();
    for (int i = 0; i < n; ++i) {
      eids.push_back(1 + i + n * j);
      nodes.insert(nodes.end(), {connBenchNode(n, i, j), connBenchNode(n, i + 1, j), connBenchNode(n, i + 1, j + 1),
                                 connBenchNode(n, i, j + 1)});
    }
    int conflict = 0;
    if (DbFCreateElems(n, 4, tops.data(), zero.data(), zero.data(), nodes.data(), 1, eids.data(), &conflict) != 0)
      return false;
  }
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> coord(1.0, n - 1.0);
  for (int p = 0; p < 64; ++p) connBenchMesh.points.insert(connBenchMesh.points.end(), {coord(rng), coord(rng), 0.3});
  connBenchMesh.n = n;
  return true;
}

// The 4 x 4 grids around the cell under a point, ascending.
std::vector<int> connBenchGrids(int n, const double* p) {
  std::vector<int> grids;
  const int ci = static_cast<int>(p[0]), cj = static_cast<int>(p[1]);
  for (int j = cj - 1; j <= cj + 2; ++j)
    for (int i = ci - 1; i <= ci + 2; ++i)
      if (i >= 0 && j >= 0 && i <= n && j <= n) grids.push_back(connBenchNode(n, i, j));
  return grids;
}

void BM_ConnCandidateSearch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!connBenchOpen(n)) {
    state.SkipWithError("model not built");
    return;
  }
  // The node-element lists are built on the first query; that is not timed.
  {
    std::vector<int> grids = connBenchGrids(n, &connBenchMesh.points[0]);
    FemConnPair* pairs = nullptr;
    FemConnNodeRec* recs = nullptr;
    int pairCount = 0, recCount = 0, elems = 0;
    FemConnUProjectNodesFetch(static_cast<int>(grids.size()), grids.data(), &pairs, &pairCount, &recs, &recCount,
                              &elems);
    if (pairs) MEM_FREE(MEM_APPL_FEM, pairs);
    if (recs) MEM_FREE(MEM_APPL_FEM, recs);
  }
  int found = 0;
  for (auto _ : state) {
    for (size_t p = 0; p < connBenchMesh.points.size(); p += 3) {
      const double* pt = &connBenchMesh.points[p];
      std::vector<int> grids = connBenchGrids(n, pt);
      FemConnPair* pairs = nullptr;
      FemConnNodeRec* recs = nullptr;
      int pairCount = 0, recCount = 0, elems = 0;
      FemConnUProjectNodesFetch(static_cast<int>(grids.size()), grids.data(), &pairs, &pairCount, &recs, &recCount,
                                &elems);
      FemConnProjWork work = {};
      if (FemConnUProjectOntoCandidates(pt, 1, pairs, pairCount, recs, recCount, nullptr, &work) == 0) ++found;
      if (pairs) MEM_FREE(MEM_APPL_FEM, pairs);
      if (recs) MEM_FREE(MEM_APPL_FEM, recs);
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(connBenchMesh.points.size() / 3));
}

// Reference: every element's corners read once, then each point projected
// onto the elements in id order until one takes it.
void BM_ConnBruteForce(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!connBenchOpen(n)) {
    state.SkipWithError("model not built");
    return;
  }
  std::vector<double> corners;
  corners.reserve(static_cast<size_t>(n) * n * 12);
  for (int e = 1; e <= n * n; ++e) {
    int count = 0, slots[64];
    DbFGetElemNodes(e, &count, slots);
    for (int k = 0; k < 4; ++k) {
      double xyz[3] = {};
      DbFGetNodeXyz(slots[k], xyz);
      corners.insert(corners.end(), xyz, xyz + 3);
    }
  }
  const int sizeMode = 0, mode = CONN_PROJ_CLOSEST, four = 4;
  const float tol = 0.04f;
  // Points far down the id order, so that the scan is not cut short at once.
  std::vector<double> points;
  for (size_t p = 0; p < 8 * 3; p += 3)
    points.insert(points.end(), {connBenchMesh.points[p], n - 1.5 + 0.1 * static_cast<double>(p / 3) / 8.0, 0.3});
  for (auto _ : state) {
    for (size_t p = 0; p < points.size(); p += 3) {
      int hit = 0;
      for (int e = 0; e < n * n && hit == 0; ++e) {
        int status = 0;
        double x[3], dir[3] = {}, tr[3], ts[3], shape[4], sizeTol = 0;
        FEM_CONN_PROJECT_SOLVE(&status, &sizeMode, &mode, &four, &tol, &corners[static_cast<size_t>(e) * 12],
                               &points[p], x, dir, tr, ts, shape, &sizeTol);
        if (status == 0) hit = e + 1;
      }
      benchmark::DoNotOptimize(hit);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size() / 3));
}

}  // namespace

BENCHMARK(BM_ConnCandidateSearch)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConnBruteForce)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
