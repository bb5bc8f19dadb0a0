// Evaluation locations of the elements of a strip of quadrilaterals (four
// node locations with their normals per element) at 10k and 100k elements:
// through LBC_FEM_LOCS, through LBC_EVAL_ELEM_LOCS with the corner nodes at
// hand, and a plain loop over the same map on node arrays in memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_model.h"
#include "bench/fem_bench_model.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "fem/paramlayout.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/femeval/LbcEvalElemLocs.h"
#include "loadsbcs/femeval/LbcFemLocs.h"

namespace {

// Measures three ways to get the four corner locations, normals and derivatives of each
// quadrilateral in a row. Every benchmark first calls elemLocsModel, which opens a scratch
// database and creates topology 41, the nodes and the elements, then fills an ElemLocsOutputs
// again on each pass. LBC_FEM_LOCS starts from element ids alone, LBC_EVAL_ELEM_LOCS gets corner
// nodes fetched before the loop, and the reference loop works on node coordinates already in
// memory. The database has to stay open until the loop ends, and each benchmark closes it
// afterwards.
constexpr int kElemLocsQuad = 41;

// n quadrilaterals in a row: element e on nodes e, e + 1, n + 2 + e, n + 1 + e
// of two rows of n + 1 nodes, the upper row lifted by a slight wave.
bool elemLocsModel(int n) {
  if (!femBenchOpen(benchmodel::scratchDb("bench_elemlocs", n))) return false;
  // Corner coordinates in the unit square, in the order the connectivity lists the nodes; the
  // reference loop repeats this order in its corner table.
  const float quadNat[] = {0, 0, 1, 0, 1, 1, 0, 1};
  // Pairs of corner numbers counted from 1, one pair per edge, closing the ring with 4 to 1.
  const int quadEdges[] = {1, 2, 2, 3, 3, 4, 4, 1};
  if (DbFCreateElemTopology(kElemLocsQuad, "QUADNAT", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 2, 4, 4, quadEdges, nullptr,
                            nullptr, nullptr, quadNat) != 0)
    return false;
  const int nodes = 2 * (n + 1);
  std::vector<int> ids(nodes), frames(nodes, 0);
  std::vector<double> xyz(3 * static_cast<size_t>(nodes));
  for (int k = 0; k < nodes; ++k) {
    ids[k] = k + 1;
    // The lower row is numbered first, then the upper: with n = 10, k = 12 is column 1 of row 1
    // and has id 13.
    const int column = k % (n + 1), row = k / (n + 1);
    xyz[3 * k] = column;
    xyz[3 * k + 1] = row;
    // The lower row stays at z = 0 and only the upper one waves, so the quadrilaterals are
    // slightly twisted and the normal can differ from corner to corner.
    xyz[3 * k + 2] = row * 0.1 * std::sin(0.01 * column);
  }
  int existing = 0;
  if (DbCreateNodes(nodes, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &existing) != 0) return false;
  std::vector<int> elems(n), tops(n, kElemLocsQuad), zeros(n, 0), conn(4 * static_cast<size_t>(n));
  for (int e = 0; e < n; ++e) {
    elems[e] = e + 1;
    const int first = e + 1;
    conn[4 * e] = first;
    conn[4 * e + 1] = first + 1;
    // The upper row's ids start n + 1 after the lower row's. With n = 10, element 1 gets nodes 1,
    // 2, 13 and 12, which runs round the quadrilateral.
    conn[4 * e + 2] = n + 2 + first;
    conn[4 * e + 3] = n + 1 + first;
  }
  int conflict = 0;
  if (DbFCreateElems(n, 4, tops.data(), zeros.data(), zeros.data(), conn.data(), 0, elems.data(), &conflict) != 0)
    return false;
  FemParamLayoutReset();
  return true;
}

// Output arrays sized for four locations per element: 12 floats hold four xyz triples and 36 hold
// four blocks of nine derivatives. In the reference loop, location i of element e is entry 4e + i.
// One object serves all passes, so its allocation is not timed.
struct ElemLocsOutputs {
  std::vector<int> counts, positions, nodeIds;
  std::vector<float> xyz, vectors, derivatives;
  explicit ElemLocsOutputs(int n)
      : counts(n),
        positions(4 * static_cast<size_t>(n)),
        nodeIds(4 * static_cast<size_t>(n)),
        xyz(12 * static_cast<size_t>(n)),
        vectors(12 * static_cast<size_t>(n)),
        derivatives(36 * static_cast<size_t>(n)) {}
};

// The call is given only a type, an id and a sub id per element, so whatever it has to look up
// from them falls inside the timed loop.
void BM_ElemLocsFemLocs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!elemLocsModel(n)) {
    state.SkipWithError("model database");
    return;
  }
  std::vector<int> types(n, 124), ids(n), subs(n, 0);
  for (int e = 0; e < n; ++e) ids[e] = e + 1;
  ElemLocsOutputs out(n);
  const int mode = 3, normals = -1, unused = 0;
  for (auto _ : state) {
    if (LBC_FEM_LOCS(&mode, &normals, &n, types.data(), ids.data(), subs.data(), out.counts.data(), out.xyz.data(),
                     out.vectors.data(), out.positions.data(), out.nodeIds.data(), out.derivatives.data(),
                     &unused) != 0) {
      state.SkipWithError("locations");
      break;
    }
    benchmark::DoNotOptimize(out.xyz.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

// Corner node ids and positions are fetched once before timing and handed to every call, which
// keeps that read out of the measured time, unlike in BM_ElemLocsFemLocs.
void BM_ElemLocsEvalElemLocs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!elemLocsModel(n)) {
    state.SkipWithError("model database");
    return;
  }
  std::vector<int> tops(n, kElemLocsQuad), ids(n), faces(n, 0), given(n);
  std::vector<int> givenIds(4 * static_cast<size_t>(n)), givenPositions(4 * static_cast<size_t>(n));
  for (int e = 0; e < n; ++e) ids[e] = e + 1;
  const int element = 0;
  if (LBC_GET_ELEM_CRN_NODE_INFO(&n, &element, ids.data(), faces.data(), tops.data(), given.data(), givenIds.data(),
                                 givenPositions.data()) != 0) {
    state.SkipWithError("corner nodes");
    // The model is already open at this point, so leaving early has to close it too.
    DbCloseDatabase();
    return;
  }
  ElemLocsOutputs out(n);
  const int mode = 1, normals = -1, unused = 0;
  for (auto _ : state) {
    if (LBC_EVAL_ELEM_LOCS(&mode, &n, tops.data(), ids.data(), &element, faces.data(), given.data(), givenIds.data(),
                           givenPositions.data(), &normals, out.counts.data(), out.xyz.data(), out.vectors.data(),
                           out.nodeIds.data(), out.positions.data(), out.derivatives.data(), &unused) != 0) {
      state.SkipWithError("locations");
      break;
    }
    benchmark::DoNotOptimize(out.xyz.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

// The same locations, normals and derivatives from node arrays read once:
// the bilinear map of each quadrilateral at its four corners.
void BM_ElemLocsReference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!elemLocsModel(n)) {
    state.SkipWithError("model database");
    return;
  }
  std::vector<int> ids(n), conn(4 * static_cast<size_t>(n));
  for (int e = 0; e < n; ++e) ids[e] = e + 1;
  // Coordinates are stored per element corner, not per node: a node shared by two elements is read
  // twice. That gives each element 12 consecutive floats and spares the timed loop any lookup by
  // node id.
  std::vector<int> refs(conn.size()), anal(conn.size());
  std::vector<float> nodeXyz(3 * conn.size());
  // The first call fills conn, which the second uses as its list of node ids; if the first fails,
  // the second is not made.
  if (DbFGetNodesForElems(n, 4, ids.data(), conn.data()) != 0 ||
      DbFGetNodes(static_cast<int>(conn.size()), conn.data(), refs.data(), anal.data(), nodeXyz.data()) != 0) {
    state.SkipWithError("node arrays");
    DbCloseDatabase();
    return;
  }
  ElemLocsOutputs out(n);
  const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (auto _ : state) {
    for (int e = 0; e < n; ++e) {
      const float* p = &nodeXyz[12 * static_cast<size_t>(e)];
      for (int i = 0; i < 4; ++i) {
        const float u = corner[i][0], v = corner[i][1];
        const size_t at = 4 * static_cast<size_t>(e) + i;
        float du[3], dv[3], normal[3];
        for (int c = 0; c < 3; ++c) {
          // The four weights add up to 1, and at a corner just one of them is not zero: at u = 1,
          // v = 0 only the second is, so the result is the second node itself.
          out.xyz[3 * at + c] =
              (1 - u) * (1 - v) * p[c] + u * (1 - v) * p[3 + c] + u * v * p[6 + c] + (1 - u) * v * p[9 + c];
          // Blends the two edges that run along u: at v = 0 it is node 2 minus node 1, at v = 1
          // node 3 minus node 4.
          du[c] = (1 - v) * (p[3 + c] - p[c]) + v * (p[6 + c] - p[9 + c]);
          dv[c] = (1 - u) * (p[9 + c] - p[c]) + u * (p[6 + c] - p[3 + c]);
        }
        // Cross product of du and dv. For a flat unit square, (1,0,0) and (0,1,0) give (0,0,1).
        normal[0] = du[1] * dv[2] - du[2] * dv[1];
        normal[1] = du[2] * dv[0] - du[0] * dv[2];
        normal[2] = du[0] * dv[1] - du[1] * dv[0];
        const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        for (int c = 0; c < 3; ++c) {
          // On this mesh du has the form (1, 0, a) and dv the form (0, 1, b), so the normal's z is
          // 1 and the length cannot be zero.
          out.vectors[3 * at + c] = normal[c] / length;
          // Each coordinate c owns three slots: its derivative along u, along v, and a zero, as a
          // surface element has no third parameter.
          out.derivatives[9 * at + 3 * c] = du[c];
          out.derivatives[9 * at + 3 * c + 1] = dv[c];
          out.derivatives[9 * at + 3 * c + 2] = 0;
        }
        out.nodeIds[at] = conn[at];
        // Positions count from 1, while i counts from 0.
        out.positions[at] = i + 1;
      }
    }
    benchmark::DoNotOptimize(out.xyz.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

}  // namespace

BENCHMARK(BM_ElemLocsFemLocs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElemLocsEvalElemLocs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElemLocsReference)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
