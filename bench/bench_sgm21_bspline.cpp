// Evaluation of a bicubic B-spline surface of 20 x 20 control points with
// its first derivatives through the surface dispatcher, at grids of 10^4
// and 10^5 points, beside a plain bicubic polynomial evaluated at the same
// points as the reference. Both are linear in the point count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sgm/sgmsurface.h"

namespace {

constexpr int kBenchBsCount = 20;
constexpr int kBenchBsOrder = 4;

// Blob words are 32-bit integers, so a real is narrowed to float and its bit pattern stored.
// memcpy does this without breaking the aliasing rules.
void benchBsPush(std::vector<int32_t>& w, double d) {
  const float f = static_cast<float>(d);
  int32_t k;
  std::memcpy(&k, &f, 4);
  w.push_back(k);
}

// Word layout: 27 header words, 5 integers, two knot vectors of 24 floats, then 400 points of 3
// floats, 1280 words in all.
std::vector<int32_t> benchBsBlob() {
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_BSPLINE;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  std::vector<int32_t> data = {kBenchBsCount, kBenchBsCount, kBenchBsOrder, kBenchBsOrder, 0};
  b.insert(b.end(), data.begin(), data.end());
  const int spans = kBenchBsCount - kBenchBsOrder + 1;
  for (int dir = 0; dir < 2; ++dir)
    for (int i = 0; i < kBenchBsCount + kBenchBsOrder; ++i) {
      // Clamped uniform knots. With 17 spans, i = 0 to 3 give 0, i = 4 gives 1/17, i = 19 gives
      // 16/17 and i = 20 to 23 give 1.
      const int k = i - kBenchBsOrder + 1;
      benchBsPush(b, k <= 0 ? 0.0 : (k >= spans ? 1.0 : static_cast<double>(k) / spans));
    }
  for (int j = 0; j < kBenchBsCount; ++j)
    for (int i = 0; i < kBenchBsCount; ++i) {
      benchBsPush(b, i), benchBsPush(b, j), benchBsPush(b, std::sin(0.3 * i) * std::cos(0.2 * j));
    }
  const float header[9] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f};  // ranges .. area
  // Fills words 18 to 26, the end of the header, just before the data at word 27. The total length
  // in b[1] can be set only once everything is appended.
  std::memcpy(&b[18], header, sizeof header);
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

void BM_Sgm21BsplineSurface(benchmark::State& state) {
  const std::vector<int32_t> blob = benchBsBlob();
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double sum = 0.0;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        double r[SGM_SURFACE_RESULT_DOUBLES];
        int st = 0;
        // Sampling at cell centres keeps the parameters strictly inside 0 to 1: side 100 runs from
        // 0.005 to 0.995.
        SrfevlDbl(blob.data(), (i + 0.5) / side, (j + 0.5) / side, 1, r, &st);
        // Using a result value from each call in the sum keeps the evaluation from being optimised
        // away.
        sum += r[2] + r[5];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

// A bicubic polynomial with its first derivatives, three coordinates.
void BM_Sgm21PlainBicubic(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  double c[3][16];
  // Spreads 48 values over 3 coordinates of 16 coefficients; k = 20 lands in c[1][4].
  for (int k = 0; k < 48; ++k) c[k / 16][k % 16] = std::sin(0.7 * k);
  for (auto _ : state) {
    double sum = 0.0;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        const double u = (i + 0.5) / side, v = (j + 0.5) / side;
        // Powers of u and their derivatives; the next line does the same for v.
        const double a[4] = {1, u, u * u, u * u * u}, da[4] = {0, 1, 2 * u, 3 * u * u};
        const double b[4] = {1, v, v * v, v * v * v}, db[4] = {0, 1, 2 * v, 3 * v * v};
        double p[3] = {}, pu[3] = {}, pv[3] = {};
        for (int q = 0; q < 3; ++q)
          for (int m = 0; m < 4; ++m)
            for (int k = 0; k < 4; ++k) {
              // Coefficient 4 * m + k belongs to u^k v^m, so index 9 is the u v^2 term.
              p[q] += b[m] * a[k] * c[q][4 * m + k];
              pu[q] += b[m] * da[k] * c[q][4 * m + k];
              pv[q] += db[m] * a[k] * c[q][4 * m + k];
            }
        // The z component of pu x pv is added so that both derivatives are really needed.
        sum += p[2] + pu[0] * pv[1] - pu[1] * pv[0];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

}  // namespace

// The argument is the grid side: 316 x 316 is 99,856 points, close to 10^5.
BENCHMARK(BM_Sgm21BsplineSurface)->Arg(100)->Arg(316);
BENCHMARK(BM_Sgm21PlainBicubic)->Arg(100)->Arg(316);
BENCHMARK_MAIN();
