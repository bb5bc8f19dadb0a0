// Surface point grids and box folds of the toolkit at two sizes each,
// beside plain loops that do the same work: the grid evaluator against
// evaluating and normalising point by point, the enclosing fold against a
// plain minimum and maximum sweep. Both are linear in their size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"
#include "sgm/toolkit/sgmboxalg.h"
#include "sgm/toolkit/sgmsurfgrid.h"

namespace {

// A cylinder of radius 2 and height 5 about z (form 1014), closed in u.
std::vector<int32_t> benchGridCylinder() {
  std::vector<int32_t> b(27, 0);
  b[0] = 1014;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  const float one = 1.0f, twoPi = static_cast<float>(2 * std::acos(-1.0)), h = 5.0f, r = 2.0f, area = -1.0f;
  // Copying the bytes keeps the float's bit pattern in the integer word; a plain assignment would
  // store the integer 1. Words 6, 11 and 16 lie five apart, the diagonal of three rows of four.
  std::memcpy(&b[6], &one, 4);
  std::memcpy(&b[11], &one, 4);
  std::memcpy(&b[16], &one, 4);
  std::memcpy(&b[19], &twoPi, 4);
  std::memcpy(&b[21], &h, 4);
  std::memcpy(&b[26], &area, 4);
  b[22] = 1;
  int32_t w;
  std::memcpy(&w, &r, 4);
  b.push_back(w);
  // Set only after the radius has gone in at index 27, so the stored length is 28.
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

void BM_GridEvaluator(benchmark::State& state) {
  const std::vector<int32_t> cyl = benchGridCylinder();
  const int n = static_cast<int>(state.range(0)), ncomp = 6, mode = 1;
  std::vector<float> grid(static_cast<size_t>(n) * n * ncomp);
  for (auto _ : state) {
    int status = 0;
    SURFACE_POINT_GRID_UNIFORM(cyl.data(), &n, &n, &ncomp, &mode, grid.data(), &status);
    benchmark::DoNotOptimize(grid.data());
  }
  // Items are grid points, 1,024 a pass at n = 32 and 65,536 at n = 256, counted as in the plain
  // loop so that the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * n * n);
}

void BM_GridPlainLoop(benchmark::State& state) {
  const std::vector<int32_t> cyl = benchGridCylinder();
  const int n = static_cast<int>(state.range(0));
  std::vector<float> grid(static_cast<size_t>(n) * n * 6);
  for (auto _ : state) {
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        float r[12];
        int st = 0;
        // Dividing by n - 1 puts the last sample exactly on 1 (31 / 31 for n = 32), so both ends
        // are included; n must be at least 2.
        SgmSurfaceEvaluate(cyl.data(), static_cast<float>(i) / (n - 1), static_cast<float>(j) / (n - 1), 1, r, &st);
        const float len = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
        // Records run along i first, then j: with n = 32, i = 2 and j = 1 give record 34, which
        // starts at float 204.
        float* rec = grid.data() + 6 * (static_cast<size_t>(j) * n + i);
        for (int k = 0; k < 3; ++k) rec[k] = r[k], rec[3 + k] = r[3 + k] / len;
      }
    benchmark::DoNotOptimize(grid.data());
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}

std::vector<float> benchBoxes(int n) {
  std::vector<float> boxes(6 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      // The centre depends on i and k alone, so both box benchmarks fold the same data. It stays
      // within -100 and 100, and the margin of 1 keeps each minimum below its maximum.
      const float c = std::sin(0.37f * static_cast<float>(i) + static_cast<float>(k)) * 100.0f;
      boxes[6 * i + k] = c - 1.0f, boxes[6 * i + 3 + k] = c + 1.0f;
    }
  return boxes;
}

void BM_BoxFold(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> boxes = benchBoxes(n);
  float r[6];
  for (auto _ : state) {
    SgmBoxNEnclosing(r, n, boxes.data());
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_BoxPlainSweep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> boxes = benchBoxes(n);
  float r[6];
  for (auto _ : state) {
    // The first box seeds the result and the sweep goes on from box 1, so n must be at least 1.
    for (int k = 0; k < 6; ++k) r[k] = boxes[k];
    for (int i = 1; i < n; ++i)
      for (int k = 0; k < 3; ++k)
        r[k] = std::min(r[k], boxes[6 * i + k]), r[3 + k] = std::max(r[3 + k], boxes[6 * i + 3 + k]);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_GridEvaluator)->Arg(32)->Arg(256);
BENCHMARK(BM_GridPlainLoop)->Arg(32)->Arg(256);
BENCHMARK(BM_BoxFold)->Arg(1000)->Arg(100000);
BENCHMARK(BM_BoxPlainSweep)->Arg(1000)->Arg(100000);
BENCHMARK_MAIN();
