// Foot points of many points on a curved bicubic patch: the Newton search
// on the power form (start from the nearest of a 3 x 3 grid of samples)
// beside the modelling library's point projection onto the same patch, at
// 10,000 and 100,000 points. Counters: points per second, points converged,
// and the largest parameter error against the points' true foot points.
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geom/eval/evrec/evfoot.h"

namespace {

// Test points are made by stepping off a known patch along its normal, so the parameters each
// search should return are known beforehand. footCase prepares the patch in power form for the
// Newton search and as an Open CASCADE surface for the projection, together with the points and
// their true parameters. Both benchmarks use the same cached case for a given count and report the
// same counters, so speed can be read beside accuracy.
const float kBenchBez[4][4][3] = {
    {{0, 0, 0}, {0, 1, 0.2f}, {0, 2, -0.1f}, {0, 3, 0}},
    {{1, 0, 0.3f}, {1, 1, 1.0f}, {1, 2, 0.8f}, {1, 3, 0.1f}},
    {{2, 0, -0.2f}, {2, 1, 0.7f}, {2, 2, 1.1f}, {2, 3, 0.4f}},
    {{3, 0, 0}, {3, 1, 0.1f}, {3, 2, 0.3f}, {3, 3, 0}},
};

struct FootCase {
  float coeffs[48];
  Handle(Geom_BezierSurface) lib;
  std::vector<float> points;  // 3 per point
  std::vector<float> truth;   // the foot parameters, 2 per point
};

// Cases are built once per count, since the benchmark library may enter a benchmark function
// several times. The list holds pointers, so references handed out earlier stay valid when it
// grows.
const FootCase& footCase(int n) {
  static std::vector<std::pair<int, FootCase*>> made;
  for (auto& m : made)
    if (m.first == n) return *m.second;
  auto* c = new FootCase;
  // Turns cubic Bezier poles into power coefficients, highest power first: row 0 gives the cubed
  // term and row 3 the constant.
  const float M[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0;
        for (int a = 0; a < 4; ++a)
          for (int b = 0; b < 4; ++b) s += M[i][a] * kBenchBez[a][b][k] * M[j][b];
        // i counts down the powers of u and j those of v. For x, entry 14 (i = 2, j = 3) is the
        // factor of u and equals 3, because the x poles 0, 1, 2, 3 make x = 3u.
        c->coeffs[16 * k + i + 4 * j] = s;
      }
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b)
      poles.SetValue(a + 1, b + 1, gp_Pnt(kBenchBez[a][b][0], kBenchBez[a][b][1], kBenchBez[a][b][2]));
  c->lib = new Geom_BezierSurface(poles);
  // Points a small distance off the patch along its normal: their foot
  // points are where they were made.
  std::mt19937 rng(3);
  // The margin of 0.05 keeps the true feet off the patch border. The generator starts from a fixed
  // seed for each case, so the smaller set equals the beginning of the larger one.
  std::uniform_real_distribution<double> param(0.05, 0.95), off(-0.05, 0.05);
  for (int k = 0; k < n; ++k) {
    const double u = param(rng), v = param(rng);
    gp_Pnt P;
    gp_Vec U, V;
    c->lib->D1(u, v, P, U, V);
    // x = 3u and y = 3v make the z component of this cross product 9 everywhere, so it can always
    // be normalized.
    const gp_Vec N = U.Crossed(V).Normalized();
    const gp_Pnt Q = P.Translated(N * off(rng));
    c->points.insert(c->points.end(), {float(Q.X()), float(Q.Y()), float(Q.Z())});
    c->truth.insert(c->truth.end(), {float(u), float(v)});
  }
  made.emplace_back(n, c);
  return *c;
}

void BM_FootPointNewton(benchmark::State& state) {
  const FootCase& c = footCase(static_cast<int>(state.range(0)));
  const int n = static_cast<int>(c.points.size() / 3);
  int converged = 0;
  double worst = 0.0;
  for (auto _ : state) {
    // Reset on each pass, so the counters describe one sweep over the points and not a total over
    // iterations.
    converged = 0;
    worst = 0.0;
    for (int k = 0; k < n; ++k) {
      const float* p = &c.points[3 * k];
      // Must come first for each point: neither the evaluator nor the residual function is passed
      // p, so both depend on the patch loaded here.
      FootPointLoadPatch(c.coeffs, p);
      float x[2] = {0.5f, 0.5f}, best = 1e10f;
      const int three = 3;
      for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) {
          const float uv[2] = {i * 0.5f, j * 0.5f};
          float q[3];
          BICUBIC_POWER_EVAL(FootPointPatchBlock(), &uv[0], &uv[1], &three, q);
          // q is measured from p, so its squared length is the squared distance to the sample.
          const float d = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
          if (d < best) best = d, x[0] = uv[0], x[1] = uv[1];
        }
      float work[6], step[2], scale[2];
      // status starts at 1, so a point counts as converged only if the solver sets it to 0.
      int pivot[2], iter = 0, status = 1;
      const int dim = 2, minIter = 1, maxIter = 50;
      const float tol = 1e-5f;
      NONLINEAR_SOLVE_NEWTON(x, &dim, PATCH_FOOT_POINT_RESIDUAL, &tol, work, step, pivot, scale, &minIter, &maxIter,
                             &iter, &status);
      if (status == 0) {
        ++converged;
        // The larger of the u and v errors, taken over converged points only; the others show up
        // as a converged count below n.
        worst =
            std::max(worst, double(std::max(std::fabs(x[0] - c.truth[2 * k]), std::fabs(x[1] - c.truth[2 * k + 1]))));
      }
      benchmark::DoNotOptimize(x);
    }
  }
  state.counters["points/s"] = benchmark::Counter(double(n) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["converged"] = converged;
  state.counters["worst_param_err"] = worst;
}

void BM_FootPointLibraryProjection(benchmark::State& state) {
  const FootCase& c = footCase(static_cast<int>(state.range(0)));
  const int n = static_cast<int>(c.points.size() / 3);
  GeomAPI_ProjectPointOnSurf proj;
  // The surface and its parameter bounds are set once; each Perform then only supplies a new
  // point.
  proj.Init(c.lib, 0.0, 1.0, 0.0, 1.0);
  int converged = 0;
  double worst = 0.0;
  for (auto _ : state) {
    converged = 0;
    worst = 0.0;
    for (int k = 0; k < n; ++k) {
      const float* p = &c.points[3 * k];
      proj.Perform(gp_Pnt(p[0], p[1], p[2]));
      // A projection may yield no solution, and asking for the nearest one would then raise an
      // exception.
      if (proj.NbPoints() > 0) {
        double u, v;
        proj.LowerDistanceParameters(u, v);
        ++converged;
        worst = std::max(worst, std::max(std::fabs(u - c.truth[2 * k]), std::fabs(v - c.truth[2 * k + 1])));
      }
    }
  }
  state.counters["points/s"] = benchmark::Counter(double(n) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["converged"] = converged;
  state.counters["worst_param_err"] = worst;
}

BENCHMARK(BM_FootPointNewton)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FootPointLibraryProjection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
