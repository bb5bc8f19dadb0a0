// The loops of a face carried into its surface's parameter square, as the
// fit conversion of a CAD face does it: a 20 x 20 plate with 4 and with 16
// circular holes, each loop a piecewise cubic fitted through its circle.
// Beside it, the modelling library projects the same number of points of
// the same circles onto the same plane (one projection per segment end).
#include <benchmark/benchmark.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Plane.hxx>
#include <cmath>
#include <vector>

#include "geom/build/framed.h"
#include "geom/math/blobheader.h"
#include "geom/math/pwcfit.h"
#include "solidtools/pstools/psfit.h"

namespace {

constexpr double kLoopUvPi = 3.141592653589793;

std::vector<int32_t> loopUvPlane() {
  std::vector<int32_t> blob(64, 0);
  const float lower[2] = {0.0f, 0.0f}, upper[2] = {20.0f, 20.0f};
  float a1[3] = {1, 0, 0}, a2[3] = {0, 1, 0}, a3[3] = {0, 0, 1};
  const float origin[3] = {0, 0, 0};
  const int body = 0, noTransform = 0, noClamp = 0;
  int status = 0;
  SGM_BUILD_PLANE_BLOB(lower, upper, &body, a1, a2, a3, origin, &noTransform, nullptr, &noClamp, blob.data(), &status);
  blob.resize(static_cast<std::size_t>(blob[1]));
  return blob;
}

// A piecewise cubic through 64 points of the circle, clockwise for holes.
std::vector<int32_t> loopUvCircle(double cx, double cy, double r, bool hole) {
  constexpr int n = 65;
  std::vector<float> pts(3 * n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kLoopUvPi * i / (n - 1) * (hole ? -1.0 : 1.0);
    pts[3 * i] = static_cast<float>(cx + r * std::cos(a));
    pts[3 * i + 1] = static_cast<float>(cy + r * std::sin(a));
    pts[3 * i + 2] = 0.0f;
  }
  std::vector<int32_t> blob(static_cast<std::size_t>(PwcFitBlobWords(n)) + 8, 0);
  std::vector<int32_t> scratch(static_cast<std::size_t>(PwcFitScratchWords(n)) + 8, 0);
  const int count = n, mode = 1, origin = GEOM_ORIGIN_OWN;
  const float tol = 1e-4f;
  int status = 1;
  PWC_FIT_POINTS(pts.data(), &count, &mode, blob.data(), reinterpret_cast<float*>(scratch.data()), scratch.data(),
                 &status, &tol, nullptr, nullptr, &origin);
  blob.resize(static_cast<std::size_t>(blob[1]));
  return blob;
}

std::vector<std::vector<int32_t>> loopUvPlate(int holes) {
  std::vector<std::vector<int32_t>> loops{loopUvCircle(10, 10, 9.5, false)};
  const int side = static_cast<int>(std::lround(std::sqrt(holes)));
  const double step = 12.0 / side;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) loops.push_back(loopUvCircle(4 + step * (i + 0.5), 4 + step * (j + 0.5), 0.4, true));
  return loops;
}

void BM_LoopCurvesToUv(benchmark::State& state) {
  const std::vector<int32_t> plane = loopUvPlane();
  const auto loops = loopUvPlate(static_cast<int>(state.range(0)));
  PsFaceBoundary b;
  for (auto _ : state) {
    if (SgmLoopCurvesToUv(loops, plane.data(), 0, 5e-5, &b) != 0) {
      state.SkipWithError("mapping failed");
      return;
    }
    benchmark::DoNotOptimize(b.segments.data());
  }
  state.counters["segments"] = static_cast<double>(b.segments.size() / 12);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.segments.size() / 12));
}
BENCHMARK(BM_LoopCurvesToUv)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

// The reference: as many point projections onto the plane as the mapping
// writes segment ends, each circle sampled evenly.
void BM_LoopUvReferenceProjections(benchmark::State& state) {
  const std::vector<int32_t> plane = loopUvPlane();
  const auto loops = loopUvPlate(static_cast<int>(state.range(0)));
  PsFaceBoundary b;
  if (SgmLoopCurvesToUv(loops, plane.data(), 0, 5e-5, &b) != 0) {
    state.SkipWithError("mapping failed");
    return;
  }
  const int perLoop = static_cast<int>(b.segments.size() / 12 / loops.size()) + 1;
  const Handle(Geom_Plane) occ = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  const int side = static_cast<int>(std::lround(std::sqrt(state.range(0))));
  const double step = 12.0 / side;
  std::vector<gp_Pnt> points;
  for (int k = 0; k < static_cast<int>(loops.size()); ++k) {
    const double cx = k == 0 ? 10 : 4 + step * ((k - 1) / side + 0.5),
                 cy = k == 0 ? 10 : 4 + step * ((k - 1) % side + 0.5);
    const double r = k == 0 ? 9.5 : 0.4;
    for (int i = 0; i < perLoop; ++i) {
      const double a = 2 * kLoopUvPi * i / perLoop;
      points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0.0);
    }
  }
  GeomAPI_ProjectPointOnSurf projector;
  for (auto _ : state) {
    double sum = 0.0;
    for (const gp_Pnt& p : points) {
      projector.Init(p, occ);
      double u = 0, v = 0;
      if (projector.NbPoints() > 0) projector.LowerDistanceParameters(u, v);
      sum += u + v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["points"] = static_cast<double>(points.size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_LoopUvReferenceProjections)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
