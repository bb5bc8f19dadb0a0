// Element locations and local axes of batches of QUAD4 elements: 1,000,
// 10,000 and 100,000 elements of a strip mesh, read and located in one call.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/fem_bench_model.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbsession.h"
#include "elementprops/EpElemLoc.h"
#include "platform/kdb/kdb.h"
#include "utilities/sys/app.h"

namespace {

// Times EP_GET_ELEM_LOC and, separately, the element reads that feed it, on a strip of QUAD4
// elements. Each benchmark builds its model in a temporary database, sizes an ElemLocBenchBatch
// for it and then loops. The location benchmark reads the batch once before timing, so only the
// location call is measured, while the other repeats the read inside the loop. Both close the
// database before they remove its file. The process id in the path keeps two processes running at
// once from sharing a file.
std::string elemLocBenchPath() { return "/tmp/krv_bench_elemloc_" + std::to_string(::getpid()) + ".db"; }

// A fresh model database, group 1 active, the QUAD4 topology and a strip of
// n QUAD4 elements on 2 (n + 1) nodes; the element ids in *elems.
bool elemLocBenchModel(const std::string& path, int n, std::vector<int>* elems) {
  if (!femBenchOpen(path)) return false;
  const int nodes = 2 * (n + 1);
  // Ids go in as zeros; the connectivity further down is built from what DbCreateNodes leaves in
  // the array, not from assumed numbers.
  std::vector<int> ids(static_cast<size_t>(nodes), 0), frames(static_cast<size_t>(nodes), 0);
  std::vector<double> xyz(3 * static_cast<size_t>(nodes));
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j < 2; ++j) {
      const size_t k = 2 * static_cast<size_t>(i) + j;
      // Both nodes of a column get the same z, so each element stays flat while its tilt varies
      // along the strip: z climbs by 0.01 a column to 0.06 and drops back to 0 at i = 7.
      xyz[3 * k] = i, xyz[3 * k + 1] = j, xyz[3 * k + 2] = 0.01 * (i % 7);
    }
  int dup = 0;
  if (DbCreateNodes(nodes, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup) != 0) return false;
  std::vector<int> tops(static_cast<size_t>(n), 4), table(4 * static_cast<size_t>(n));
  elems->assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    // The corners run round the element: element 0 takes entries 0, 2, 3 and 1 of ids, at (0,0),
    // (1,0), (1,1) and (0,1).
    const int a = ids[2 * static_cast<size_t>(i)], b = ids[2 * static_cast<size_t>(i) + 2];
    const int c = ids[2 * static_cast<size_t>(i) + 3], d = ids[2 * static_cast<size_t>(i) + 1];
    table[4 * static_cast<size_t>(i)] = a, table[4 * static_cast<size_t>(i) + 1] = b;
    table[4 * static_cast<size_t>(i) + 2] = c, table[4 * static_cast<size_t>(i) + 3] = d;
  }
  int conflict = 0;
  return DbFCreateElems(n, 4, tops.data(), nullptr, nullptr, table.data(), 0, elems->data(), &conflict) == 0;
}

// The batch arrays of the angle routines: topology, node ids, shapes and
// node counts of the elements, read in one call each.
struct ElemLocBenchBatch {
  // maxn is passed as the node slots per element, so it must agree with the factor 4 that sizes
  // nodes.
  int n = 0, maxn = 4;
  std::vector<int> nodes, tops, geo, shapes, counts;
  explicit ElemLocBenchBatch(int count)
      : n(count),
        nodes(4 * static_cast<size_t>(count)),
        tops(static_cast<size_t>(count)),
        geo(static_cast<size_t>(count)),
        shapes(static_cast<size_t>(count)),
        counts(static_cast<size_t>(count)) {}
  void read(std::vector<int>& elems) {
    DbFGetElems(n, maxn, elems.data(), tops.data(), geo.data(), geo.data(), nodes.data());
    // Needs the topology ids that the call above has just put in tops, so the two calls cannot
    // change places.
    DbFGetElemTopologyData(n, tops.data(), shapes.data(), counts.data());
  }
};

void BM_ElemLocation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = elemLocBenchPath();
  std::vector<int> elems;
  if (!elemLocBenchModel(path, n, &elems)) {
    state.SkipWithError("setup failed");
    return;
  }
  ElemLocBenchBatch batch(n);
  batch.read(elems);
  // Allocated once outside the loop, so the timing holds no allocation; axes has nine floats per
  // element.
  std::vector<float> loc(3 * static_cast<size_t>(n)), axes(9 * static_cast<size_t>(n)), v12(3 * static_cast<size_t>(n));
  for (auto _ : state) {
    const int st = EP_GET_ELEM_LOC(&batch.n, &batch.maxn, batch.nodes.data(), batch.shapes.data(), batch.counts.data(),
                                   loc.data(), axes.data(), v12.data());
    benchmark::DoNotOptimize(st);
    benchmark::DoNotOptimize(loc.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  (void)DbCloseDatabase();
  std::remove(path.c_str());
}
BENCHMARK(BM_ElemLocation)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The element reads that come before the location.
void BM_ElemLocationReads(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = elemLocBenchPath();
  std::vector<int> elems;
  if (!elemLocBenchModel(path, n, &elems)) {
    state.SkipWithError("setup failed");
    return;
  }
  ElemLocBenchBatch batch(n);
  for (auto _ : state) {
    // Each pass overwrites the same arrays, so no allocation is timed here either.
    batch.read(elems);
    benchmark::DoNotOptimize(batch.nodes.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  (void)DbCloseDatabase();
  std::remove(path.c_str());
}
BENCHMARK(BM_ElemLocationReads)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
