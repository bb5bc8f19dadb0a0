// Projection of points onto a sphere: the kernel from its own sampling, the
// kernel from a property record built once per batch, and the closed-form
// projection as the reference. Each is linear in the point count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sgm/sgmsurface.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr double kBenchSrfRadius = 5.0;

// The words behind the header hold the form's own data, here just the radius, so the finished blob
// is 28 words long.
std::vector<int32_t> benchSphereBlob() {
  std::vector<int32_t> blob(27, 0);
  blob[0] = SGM_SURFACE_FORM_SPHERE;
  blob[5] = SGM_SURFACE_HEADER_LENGTH;
  const float pi = static_cast<float>(std::acos(-1.0));
  // The parameter ranges: u runs once round, 0 to 2 pi, and v from pole to pole, -pi/2 to pi/2.
  const float header[4] = {0.0f, 2.0f * pi, -0.5f * pi, 0.5f * pi};
  std::memcpy(&blob[18], header, sizeof header);
  blob[22] = 1;
  const float area = static_cast<float>(4.0 * std::acos(-1.0) * kBenchSrfRadius * kBenchSrfRadius);
  std::memcpy(&blob[26], &area, 4);
  const float r = static_cast<float>(kBenchSrfRadius);
  int32_t w;
  std::memcpy(&w, &r, 4);
  blob.push_back(w);
  // The total length is written last because it has to count the radius word appended above.
  blob[1] = static_cast<int32_t>(blob.size());
  return blob;
}

std::vector<double> benchSrfPoints(int n) {
  std::vector<double> pts(3 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The angle a stays below 6, short of a full turn, and b within 1.4 of the equator, short of
    // the poles at about 1.571. The distance from the centre swings between 4 and 6, so points
    // fall on both sides of the sphere and none reaches the centre, where no nearest point is
    // unique.
    const double a = 6.0 * i / n, b = 1.4 * std::sin(0.37 * i), rad = kBenchSrfRadius + std::cos(0.11 * i);
    pts[3 * i] = rad * std::cos(b) * std::cos(a);
    pts[3 * i + 1] = rad * std::cos(b) * std::sin(a);
    pts[3 * i + 2] = rad * std::sin(b);
  }
  return pts;
}

void BM_ProjectOwnSampling(benchmark::State& state) {
  const std::vector<int32_t> blob = benchSphereBlob();
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> pts = benchSrfPoints(n);
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      // Set afresh for each point, so no parameters carry over from the point before.
      double u = -1.0, v = -1.0, r[12];
      MDPTSF_KERNEL_E10_SHIM(&pts[3 * static_cast<size_t>(i)], blob.data(), &u, &v, r);
      sum += r[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ProjectOwnSampling)->Arg(1000)->Arg(10000);

void BM_ProjectWithPropertyRecord(benchmark::State& state) {
  const std::vector<int32_t> blob = benchSphereBlob();
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> pts = benchSrfPoints(n);
  for (auto _ : state) {
    MemWordIndex handle = 0;
    int status = 0;
    // Built inside the timed loop, so its cost is counted but shared by n points: a thousandth
    // each at 1000, a ten-thousandth at 10000.
    SgmGenSrfPrp(blob.data(), &handle, &status);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      double u = -1.0, v = -1.0, r[12];
      SgmPointProjectToSurface(&pts[3 * static_cast<size_t>(i)], blob.data(), handle, &u, &v, r);
      sum += r[0];
    }
    // Freed only after the last projection, as each call in the loop takes the handle.
    MEM_FREE_REAL(&handle);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ProjectWithPropertyRecord)->Arg(1000)->Arg(10000);

void BM_ProjectClosedForm(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> pts = benchSrfPoints(n);
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      const double* p = &pts[3 * static_cast<size_t>(i)];
      const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      // With the centre at the origin the nearest point is p scaled to the radius; (6, 0, 0) gives
      // 5 * 6 / 6 = 5. Only x is computed, and len is at least about 4, so the division is
      // defined.
      sum += kBenchSrfRadius * p[0] / len;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ProjectClosedForm)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
