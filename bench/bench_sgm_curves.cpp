// Nearest-point inversion of points on a curve: the cost per point is one
// row of 101 samples and a bracketed minimisation, so a batch grows
// linearly with its point count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "sgm/sgmcurvedist.h"

namespace {

std::vector<int32_t> benchArcBlob() {
  std::vector<int32_t> blob(21, 0);
  blob[0] = SGM_CURVE_FORM_ARC;
  blob[5] = SGM_CURVE_HEADER_LENGTH;
  const float header[2] = {0.0f, 1.0f};
  std::memcpy(&blob[18], header, sizeof header);
  const float data[6] = {0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 3.0f};
  for (float f : data) {
    int32_t w;
    std::memcpy(&w, &f, 4);
    blob.push_back(w);
  }
  blob[1] = static_cast<int32_t>(blob.size());
  return blob;
}

void BM_NearestPointsOnArc(benchmark::State& state) {
  const std::vector<int32_t> blob = benchArcBlob();
  const int n = static_cast<int>(state.range(0));
  std::vector<float> pts(3 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float a = 3.0f * static_cast<float>(i) / static_cast<float>(n);
    pts[3 * i] = 6.0f * std::cos(a), pts[3 * i + 1] = 6.0f * std::sin(a), pts[3 * i + 2] = 1.0f;
  }
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
      float u = 0.0f, near[3];
      SGM_NEAREST_POINT_ON_CURVE(&pts[3 * static_cast<size_t>(i)], blob.data(), &u, near);
      sum += u;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NearestPointsOnArc)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
