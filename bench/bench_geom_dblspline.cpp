// Evaluation of a double-precision bicubic spline surface blob with first
// and second derivatives at 10^4 points, on nets of 4 x 4 and 61 x 61 poles,
// beside the modelling library's evaluation of the same surface (same poles
// and knots) at the same points. Items are points.
#include <benchmark/benchmark.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/numerics/dblspline.h"

namespace {

// One pole net feeds both sides: dblBlob packs it into a blob, and dblKernel reads the knots back
// out of that blob to build the Open CASCADE surface, so the two cannot differ in parametrization.
// Both benchmarks then walk the same grid of cell midpoints, 0.005 to 0.995 in each direction.
// Surfaces are built once, ahead of the timing loop.
constexpr int kDblGrid = 100;

// i runs fastest, so pole (i, j) starts at 3 * (j * n + i); dblKernel relies on this order.
std::vector<double> dblNet(int n) {
  std::vector<double> p;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) p.insert(p.end(), {1.0 * i, 1.0 * j, std::sin(0.3 * i) * std::cos(0.2 * j)});
  return p;
}

std::vector<int32_t> dblBlob(int n) {
  const std::vector<double> p = dblNet(n);
  std::vector<int32_t> blob(facerefit::SplineSurfaceDblMaxWords(n, n, 4, 4, 0));
  facerefit::SPLINE_SURFACE_BUILD_DBL(1, n, n, 4, 4, 0, nullptr, p.data(), 0, nullptr, 0, nullptr, blob.data());
  return blob;
}

// The same surface in the modelling library, from the blob's knots.
Handle(Geom_BSplineSurface) dblKernel(const std::vector<int32_t>& blob, int n) {
  // Words 33 and 34 hold the numbers of distinct u and v knots. The doubles start at word first
  // with the u knots, directly followed by the v knots.
  const int first = 28 + 13 + blob[38], nbu = blob[33], nbv = blob[34];
  std::vector<double> d((blob[1] - first) / 2);
  // The doubles lie in an array of 32-bit words, so they are copied out instead of being read
  // through a cast pointer.
  std::memcpy(d.data(), blob.data() + first, sizeof(double) * d.size());
  TColgp_Array2OfPnt poles(1, n, 1, n);
  const std::vector<double> p = dblNet(n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double* q = &p[3 * (j * n + i)];
      poles.SetValue(i + 1, j + 1, gp_Pnt(q[0], q[1], q[2]));
    }
  auto knots = [&](const double* b, int nb, TColStd_Array1OfReal& k, TColStd_Array1OfInteger& m) {
    // End knots count 4 times and inner ones 3 times, so nb knots fit 3 * nb - 2 poles: 2 knots
    // for n = 4 and 21 for n = 61. A net size not of the form 3m + 1 cannot satisfy the
    // constructor.
    for (int i = 0; i < nb; ++i) k.SetValue(i + 1, b[i]), m.SetValue(i + 1, i == 0 || i == nb - 1 ? 4 : 3);
  };
  TColStd_Array1OfReal uk(1, nbu), vk(1, nbv);
  TColStd_Array1OfInteger um(1, nbu), vm(1, nbv);
  knots(d.data(), nbu, uk, um);
  knots(d.data() + nbu, nbv, vk, vm);
  return new Geom_BSplineSurface(poles, uk, vk, um, vm, 3, 3);
}

void BM_DblSplineBlob(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int32_t> blob = dblBlob(n);
  double out[21];
  int st = 0;
  for (auto _ : state)
    for (int j = 0; j < kDblGrid; ++j)
      for (int i = 0; i < kDblGrid; ++i) {
        facerefit::SPLINE_SURFACE_EVAL_DBL(blob.data(), (i + 0.5) / kDblGrid, (j + 0.5) / kDblGrid, 3, out, &st);
        benchmark::DoNotOptimize(out);
      }
  state.SetItemsProcessed(state.iterations() * kDblGrid * kDblGrid);
}

void BM_DblSplineKernel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Handle(Geom_BSplineSurface) s = dblKernel(dblBlob(n), n);
  gp_Pnt p;
  gp_Vec su, sv, suu, svv, suv;
  for (auto _ : state)
    for (int j = 0; j < kDblGrid; ++j)
      for (int i = 0; i < kDblGrid; ++i) {
        // Open CASCADE returns the mixed derivative last, after both pure second derivatives.
        s->D2((i + 0.5) / kDblGrid, (j + 0.5) / kDblGrid, p, su, sv, suu, svv, suv);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(suv);
      }
  state.SetItemsProcessed(state.iterations() * kDblGrid * kDblGrid);
}

}  // namespace

BENCHMARK(BM_DblSplineBlob)->Arg(4)->Arg(61)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DblSplineKernel)->Arg(4)->Arg(61)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
