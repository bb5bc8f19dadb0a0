// Power-grid surfaces (form 1020) of 100 and 1,000 bicubic patches: a point
// evaluation through the surface evaluator, and the area through the
// surface integration (its span lists, rules and refinement), beside a
// reference that applies the 10-point rule to every quarter of every patch
// through the patch evaluator alone. Per-patch times equal at both sizes
// show the cost linear in the patches. Items are patches (evaluations for
// the point case).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geom/build/surfaceforms.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfgrid.h"
#include "sgm/sgmmassprop.h"

namespace {

constexpr int kCellsV = 10;

// A grid of a x kCellsV bicubic patches over unit cells, heights up to 0.5.
std::vector<int32_t> powerGrid(int a) {
  std::mt19937 g(20261218u + static_cast<unsigned>(a));
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const int b = kCellsV, k = 4;
  std::vector<int> sizes;
  std::vector<double> coeffs;
  for (int i = 0; i < a; ++i)
    for (int j = 0; j < b; ++j) {
      std::vector<double> c(static_cast<size_t>(3 * k * k), 0.0);
      const auto at = [&](int d, int p, int q) -> double& { return c[static_cast<size_t>((d * k + q) * k + p)]; };
      at(0, 0, 0) = i, at(0, 1, 0) = 1.0 + 0.05 * unit(g);
      at(1, 0, 0) = j, at(1, 0, 1) = 1.0 + 0.05 * unit(g);
      for (int q = 0; q < k; ++q)
        for (int p = 0; p < k; ++p) at(2, p, q) = 0.5 * unit(g) / (1 + p + q);
      sizes.insert(sizes.end(), {k, k});
      coeffs.insert(coeffs.end(), c.begin(), c.end());
    }
  std::vector<int64_t> storage((SGM_SURFACE_HEADER_LENGTH + 8 + 4 * sizes.size() + 2 * coeffs.size()) / 2 + 8, 0);
  auto* blob = reinterpret_cast<int32_t*>(storage.data());
  const int origin = 0, flag = 0;
  const double area = -1.0;
  SGM_BUILD_PATCH_GRID_SURFACE(&origin, &flag, nullptr, &a, &b, sizes.data(), coeffs.data(), &area, blob);
  return {blob, blob + blob[1]};
}

// Nodes and weights of the 10-point Gauss rule on [0, 1].
struct UnitRule {
  double x[10], w[10];
  UnitRule() {
    const int n = 10;
    for (int i = 0; i < n; ++i) {
      double z = std::cos(3.14159265358979323846 * (i + 0.75) / (n + 0.5)), d = 0.0;
      for (int it = 0; it < 100; ++it) {
        double p0 = 1.0, p1 = z;
        for (int m = 2; m <= n; ++m) {
          const double p2 = ((2 * m - 1) * z * p1 - (m - 1) * p0) / m;
          p0 = p1, p1 = p2;
        }
        d = n * (z * p1 - p0) / (z * z - 1.0);
        const double step = p1 / d;
        z -= step;
        if (std::fabs(step) < 1e-16) break;
      }
      x[i] = 0.5 * (1.0 - z), w[i] = 1.0 / ((1.0 - z * z) * d * d);
    }
  }
};

// The area patch by patch: every quarter of every cell by the 10 x 10 rule
// through the patch evaluator, scaled to the grid's unit square.
double referenceArea(const std::vector<int32_t>& blob) {
  static const UnitRule r;
  const int32_t* data = blob.data() + blob[5] - 1;
  const int a = data[0], b = data[1], one = 1;
  const float tol = 1e-10f;
  double out[SGM_SURFACE_RESULT_DOUBLES];
  double total = 0.0;
  for (int cell = 1; cell <= a * b; ++cell) {
    const int32_t* entry = data + 4 * cell - 2;
    const int32_t* coeffs = data + 2 * (entry[0] - 1);
    double sum = 0.0;
    for (int q = 0; q < 4; ++q)
      for (int jb = 0; jb < 10; ++jb)
        for (int ia = 0; ia < 10; ++ia) {
          const double s = 0.5 * (q % 2 + r.x[ia]), t = 0.5 * (q / 2 + r.x[jb]);
          int st = 0;
          POWER_PATCH_EVAL_DBL(&entry[2], &entry[3], coeffs, &s, &t, &one, &tol, out, &st);
          const double* du = out + 6;
          const double* dv = out + 9;
          const double n[3] = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2],
                               du[0] * dv[1] - du[1] * dv[0]};
          sum += r.w[ia] * r.w[jb] * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        }
    total += 0.25 * sum;
  }
  return total;
}

float integratedArea(const std::vector<int32_t>& blob, int* status) {
  float area = 0.0f;
  *status = 0;
  SgmIntegrateSurface(blob.data(), SRF_INTEGRAND_AREA, 10, 1, 1, &area, status);
  return area;
}

// Both areas agree to 1e-6 of their size.
bool areasAgree(const std::vector<int32_t>& blob) {
  int st = 0;
  const double got = integratedArea(blob, &st), want = referenceArea(blob);
  return st == 0 && std::fabs(got - want) <= 1e-6 * want;
}

void BM_PowerGridIntegrate(benchmark::State& state) {
  const int a = static_cast<int>(state.range(0)) / kCellsV;
  const std::vector<int32_t> blob = powerGrid(a);
  if (!areasAgree(blob)) {
    state.SkipWithError("the integrated area differs from the reference");
    return;
  }
  for (auto _ : state) {
    int st = 0;
    benchmark::DoNotOptimize(integratedArea(blob, &st));
  }
  state.SetItemsProcessed(state.iterations() * a * kCellsV);
}
BENCHMARK(BM_PowerGridIntegrate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PowerGridReference(benchmark::State& state) {
  const int a = static_cast<int>(state.range(0)) / kCellsV;
  const std::vector<int32_t> blob = powerGrid(a);
  if (!areasAgree(blob)) {
    state.SkipWithError("the integrated area differs from the reference");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(referenceArea(blob));
  state.SetItemsProcessed(state.iterations() * a * kCellsV);
}
BENCHMARK(BM_PowerGridReference)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Points spread over every cell, through the whole-surface evaluator.
void BM_PowerGridEvaluate(benchmark::State& state) {
  const int a = static_cast<int>(state.range(0)) / kCellsV;
  const std::vector<int32_t> blob = powerGrid(a);
  constexpr int kPoints = 4096;
  double r[SGM_SURFACE_RESULT_DOUBLES];
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < kPoints; ++i) {
      int st = 0;
      SrfevlDbl(blob.data(), (i * 0.618034) - std::floor(i * 0.618034), (i * 0.754878) - std::floor(i * 0.754878), 1, r,
                &st);
      sum += r[2];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PowerGridEvaluate)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
