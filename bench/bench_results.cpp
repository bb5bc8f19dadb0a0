// Principal values of stress tensors at 1,000,000 and 10,000,000 tensors:
// the results numerics (the Mohr circle in plane, cyclic Jacobi rotations in
// 3D) beside plain loops over the same tensors that compute the same way
// inline (the Mohr circle; the same rotations and stopping rules; both with
// the single-precision rule of the stored values), and, for
// scale, the trigonometric solution of the cubic characteristic equation.
//
// P-element value groups over 90,000 and 900,000 grid points beside a plain
// sort of the same grid points (see BM_PElemValueGroups).
//
// The model entity index at 100,000 and 1,000,000 quadrilaterals: a rebuild
// (marked modified, then validated) beside a plain walk of the same element
// and node records that reads every element's node slots and node ids, the
// reads that any index of the model must make. The rebuild reads each node
// record twice: in the node walk and again for every element slot naming it
// (its id, then found among the sorted ids). The third variant reads every
// node record once: the node walk keeps the record addresses with their
// positions in address order and the element slots are resolved through
// them; it is the slower of the two, so the index keeps the second read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "bench/fem_bench_model.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbheap.h"
#include "db/util/dbresdisp.h"
#include "db/util/dbsession.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drpelem.h"
#include "results/DataRegister/drpelemavg.h"
#include "results/DataRegister/drprincipal.h"
#include "results/DataRegister/drsingle.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"

namespace {

// Deterministic tensors with components in [-500, 500).
const std::vector<float>& brTensors(long n) {
  static std::vector<float> tensors;
  if (static_cast<long>(tensors.size()) < 6 * n) {
    tensors.resize(6 * static_cast<size_t>(n));
    uint32_t x = 12345u;
    for (float& t : tensors) {
      x = x * 1664525u + 1013904223u;
      t = static_cast<float>(x >> 8) / 16777216.0f * 1000.0f - 500.0f;
    }
  }
  return tensors;
}

void BM_Principal3DValues(benchmark::State& state) {
  const long n = state.range(0);
  const float* t = brTensors(n).data();
  std::vector<float> out(3 * static_cast<size_t>(n));
  for (auto _ : state) {
    for (long i = 0; i < n; ++i) MathPrincipal3DValues(t + 6 * i, 0, &out[3 * i], nullptr);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The same cyclic rotations written inline on the symmetric matrix.
void BM_PlainJacobi3D(benchmark::State& state) {
  const long n = state.range(0);
  const float* t = brTensors(n).data();
  std::vector<float> out(3 * static_cast<size_t>(n));
  for (auto _ : state) {
    for (long e = 0; e < n; ++e) {
      const float* s = t + 6 * e;
      double a[3][3] = {{s[0], s[3], s[5]}, {s[3], s[1], s[4]}, {s[5], s[4], s[2]}};
      const double big =
          std::fmax(1e-15, std::fmax(std::fabs(a[0][0]), std::fmax(std::fabs(a[1][1]), std::fabs(a[2][2]))));
      const double tol = 1e-15 * big;
      for (int sweep = 0; sweep < 100; ++sweep) {
        bool rotated = false;
        for (int i = 0; i < 2; ++i)
          for (int j = i + 1; j < 3; ++j) {
            const double u = a[i][j], d = a[i][i] - a[j][j], w = 4 * u * u + d * d;
            if (w < tol * tol) continue;
            const double v = std::sqrt(w);
            double c, sn;
            if (d >= 0) {
              if (std::fabs(u) < tol) continue;
              c = std::sqrt((v + d) / (2 * v));
              sn = u / (c * v);
              if (std::fabs(sn) < 1e-15) continue;
            } else {
              sn = std::copysign(std::sqrt((v - d) / (2 * v)), u);
              c = u / (sn * v);
            }
            rotated = true;
            for (int k = 0; k < 3; ++k) {
              const double ri = a[i][k], rj = a[j][k];
              a[i][k] = c * ri + sn * rj, a[j][k] = c * rj - sn * ri;
            }
            for (int k = 0; k < 3; ++k) {
              const double ci = a[k][i], cj = a[k][j];
              a[k][i] = c * ci + sn * cj, a[k][j] = c * cj - sn * ci;
            }
          }
        if (!rotated) break;
      }
      out[3 * e] = DrSingle(a[0][0]), out[3 * e + 1] = DrSingle(a[1][1]), out[3 * e + 2] = DrSingle(a[2][2]);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The characteristic cubic solved by its trigonometric form.
void BM_PlainCubic3D(benchmark::State& state) {
  const long n = state.range(0);
  const float* t = brTensors(n).data();
  std::vector<float> out(3 * static_cast<size_t>(n));
  for (auto _ : state) {
    for (long i = 0; i < n; ++i) {
      const float* s = t + 6 * i;
      const double xx = s[0], yy = s[1], zz = s[2], xy = s[3], yz = s[4], zx = s[5];
      const double p1 = xy * xy + yz * yz + zx * zx;
      const double q = (xx + yy + zz) / 3.0;
      const double p2 = (xx - q) * (xx - q) + (yy - q) * (yy - q) + (zz - q) * (zz - q) + 2.0 * p1;
      const double p = std::sqrt(p2 / 6.0);
      float* v = &out[3 * i];
      if (p == 0.0) {
        v[0] = v[1] = v[2] = static_cast<float>(q);
        continue;
      }
      const double bxx = (xx - q) / p, byy = (yy - q) / p, bzz = (zz - q) / p, bxy = xy / p, byz = yz / p, bzx = zx / p;
      const double r =
          0.5 * (bxx * (byy * bzz - byz * byz) - bxy * (bxy * bzz - byz * bzx) + bzx * (bxy * byz - byy * bzx));
      const double phi = std::acos(std::fmax(-1.0, std::fmin(1.0, r))) / 3.0;
      const double l1 = q + 2.0 * p * std::cos(phi), l3 = q + 2.0 * p * std::cos(phi + 2.0943951023931953);
      v[0] = static_cast<float>(l1), v[1] = static_cast<float>(3.0 * q - l1 - l3), v[2] = static_cast<float>(l3);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Principal2DValues(benchmark::State& state) {
  const long n = state.range(0);
  const float* t = brTensors(n).data();
  std::vector<float> out(2 * static_cast<size_t>(n));
  for (auto _ : state) {
    for (long i = 0; i < n; ++i) MathPrincipal2DValues(t + 6 * i, 0, &out[2 * i], nullptr);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainMohr2D(benchmark::State& state) {
  const long n = state.range(0);
  const float* t = brTensors(n).data();
  std::vector<float> out(2 * static_cast<size_t>(n));
  for (auto _ : state) {
    for (long i = 0; i < n; ++i) {
      const float* s = t + 6 * i;
      const double c = 0.5 * (double(s[0]) + s[1]), x = s[0] - c, y = s[3];
      const double r = std::sqrt(x * x + y * y);
      out[2 * i] = DrSingle(c + r);
      out[2 * i + 1] = DrSingle(c - r);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// An n x n mesh of QUAD4 elements (the topology that the fresh model gets)
// on (n + 1)^2 nodes; the
// model stays open until another size is asked for.
bool brQuadModel(int n) {
  static int current = -1;
  if (current == n) return true;
  current = -1;
  FEMIndexFree();
  if (DbIsOpen()) DbCloseDatabase();
  if (!femBenchOpen("/tmp/bench_results_index_" + std::to_string(n) + ".db")) return false;
  if (!femBenchWriteQuadPlate(n)) return false;
  current = n;
  return true;
}

// Element slots resolved to node positions with one read of each node record.
long brSingleReadWalk() {
  std::vector<std::pair<uintptr_t, int>> addresses;
  DbMemCursor nodes{};
  DbMemFirstRecord(&nodes);
  int position = 0;
  while (void* a = DbMemNextRecord(&nodes)) addresses.emplace_back(reinterpret_cast<uintptr_t>(a), position++);
  if (!std::is_sorted(addresses.begin(), addresses.end())) std::sort(addresses.begin(), addresses.end());
  long sum = 0;
  DbElemCursor cursor{};
  const DbElemRecord* e = nullptr;
  for (int st = mDbFirstElement(&cursor, &e); st == 0 && e; st = mDbNextElement(&cursor, &e)) {
    const RecordKey* slots = nullptr;
    if (dbAddressForRead(e->nodes, &slots) != 0) continue;
    for (int k = 0; k < e->nodeCount; ++k) {
      void* node = nullptr;
      if (dbAddressForRead(slots[k], &node) != 0) continue;
      const auto at =
          std::lower_bound(addresses.begin(), addresses.end(), reinterpret_cast<uintptr_t>(node),
                           [](const std::pair<uintptr_t, int>& entry, uintptr_t key) { return entry.first < key; });
      if (at != addresses.end()) sum += at->second;
    }
  }
  return sum;
}

// Arguments: mesh side, then 0 for the index rebuild, 1 for the plain walk
// or 2 for the walk that reads each node record once.
void BM_EntityIndex(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!brQuadModel(n)) {
    state.SkipWithError("the model could not be made");
    return;
  }
  const bool plain = state.range(1) == 1, single = state.range(1) == 2;
  state.SetLabel(single ? "one read per node record" : plain ? "plain walk" : "index rebuild");
  for (auto _ : state) {
    if (single) {
      benchmark::DoNotOptimize(brSingleReadWalk());
    } else if (plain) {
      long sum = 0;
      DbMemCursor nodes{};
      DbMemFirstRecord(&nodes);
      while (void* a = DbMemNextRecord(&nodes)) sum += static_cast<const DbNodeRecord*>(a)->id;
      DbElemCursor cursor{};
      const DbElemRecord* e = nullptr;
      for (int st = mDbFirstElement(&cursor, &e); st == 0 && e; st = mDbNextElement(&cursor, &e)) {
        const RecordKey* slots = nullptr;
        if (dbAddressForRead(e->nodes, &slots) != 0) continue;
        for (int k = 0; k < e->nodeCount; ++k) {
          const DbNodeRecord* node = nullptr;
          if (dbAddressForRead(slots[k], &node) == 0) sum += node->id;
        }
      }
      benchmark::DoNotOptimize(sum);
    } else {
      FEMIndexMarkModified(0);
      if (FEMIndexValidate() != 0) state.SkipWithError("the index failed");
      benchmark::DoNotOptimize(FEMIndexGet()->elemCount);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n) * n);
}

// P-element value groups on an n x n quadrilateral plate with 3 x 3 grids
// (9 n^2 grid points): the grid points of all elements averaged over
// coincident locations, beside a plain loop that places the same grid
// points by bilinear interpolation of the node coordinates, sorts them by
// location and averages runs of equal locations.
struct BrPElemCase {
  std::unique_ptr<FEMEntityList> list;
  std::unique_ptr<DrElDataObject> object;
  std::vector<float> dst;
};

BrPElemCase& brPElemCase(int n) {
  static BrPElemCase c;
  static int made = -1;
  if (made == n) return c;
  c = BrPElemCase{};
  made = -1;
  if (!brQuadModel(n) || FEMIndexValidate() != 0) return c;
  c.list.reset(ElemEntityListNew());
  c.list->SetAll();
  const int res[3] = {3, 3, 3};
  DrDataPattern* pattern = DrStvPElemPatternGet(4, 4, 0, 0, res);
  const int count = c.list->Count();
  std::vector<int> offsets(static_cast<size_t>(count));
  std::vector<DrDataPattern*> patterns(static_cast<size_t>(count), pattern);
  std::vector<float> values(9 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) offsets[static_cast<size_t>(i)] = 9 * i;
  uint32_t x = 777u;
  for (float& v : values) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<float>(x >> 8) / 16777216.0f;
  }
  c.object.reset(dynamic_cast<DrElDataObject*>(DrNewDataObject(5, 0, 0, nullptr, c.list.get(), nullptr, c.list.get(),
                                                               static_cast<int>(values.size()), values.data(), nullptr,
                                                               nullptr, offsets.data(), patterns.data())));
  c.dst.assign(values.size(), 0.0f);
  if (c.object) made = n;
  return c;
}

long brPlainGroupAverage(const DrElDataObject& o, std::vector<float>& dst) {
  const FEMIndex* x = FEMIndexGet();
  const int count = o.dataEntCount;
  struct Point {
    float x, y, z;
    int at;
  };
  std::vector<Point> points;
  points.reserve(9 * static_cast<size_t>(count));
  const std::vector<int> positions = o.DataPositions();
  for (int i = 0; i < count; ++i) {
    const int e = positions[static_cast<size_t>(i)];
    double corner[4][3];
    for (int k = 0; k < 4; ++k) {
      const int p = FEMIndexGetElemNodePosition(e, k);
      for (int d = 0; d < 3; ++d) corner[k][d] = x->nodeXyz[3 * static_cast<size_t>(p) + d];
    }
    for (int g = 0; g < 9; ++g) {
      const double r = (g % 3) / 2.0, s = (g / 3) / 2.0;
      const double w[4] = {(1 - r) * (1 - s), r * (1 - s), r * s, (1 - r) * s};
      double at[3] = {};
      for (int k = 0; k < 4; ++k)
        for (int d = 0; d < 3; ++d) at[d] += w[k] * corner[k][d];
      points.push_back(
          {static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2]), o.offsets[i] + g});
    }
  }
  std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
    return a.z != b.z ? a.z < b.z : a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  for (size_t i = 0; i < points.size();) {
    size_t j = i + 1;
    while (j < points.size() && points[j].x == points[i].x && points[j].y == points[i].y && points[j].z == points[i].z)
      ++j;
    float sum = 0.0f;
    for (size_t k = i; k < j; ++k) sum += o.values[points[k].at];
    for (size_t k = i; k < j; ++k) dst[static_cast<size_t>(points[k].at)] = sum / static_cast<float>(j - i);
    i = j;
  }
  return static_cast<long>(points.size());
}

// Arguments: mesh side, then 0 for the value groups or 1 for the plain loop.
void BM_PElemValueGroups(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BrPElemCase& c = brPElemCase(n);
  if (!c.object) {
    state.SkipWithError("the model could not be made");
    return;
  }
  const bool plain = state.range(1) == 1;
  state.SetLabel(plain ? "plain sort" : "value groups");
  for (auto _ : state) {
    if (plain)
      benchmark::DoNotOptimize(brPlainGroupAverage(*c.object, c.dst));
    else
      benchmark::DoNotOptimize(
          DrPElemVGAverage(c.list.get(), c.object.get(), nullptr, 1, c.object->values, c.dst.data(), nullptr, 0));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 9 * static_cast<int64_t>(n) * n);
}

BENCHMARK(BM_PElemValueGroups)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({316, 0})
    ->Args({316, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_EntityIndex)
    ->Args({316, 0})
    ->Args({316, 1})
    ->Args({316, 2})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Principal3DValues)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJacobi3D)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCubic3D)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Principal2DValues)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMohr2D)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
