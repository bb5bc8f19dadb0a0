// Load variable values at 10k, 100k and 1M evaluation points: constant
// vector and scalar variables spread into their value blocks, and vectors
// turned from a cylindrical basis.
#include <benchmark/benchmark.h>

#include <vector>

#include "loadsbcs/femeval/LbcVarValues.h"

namespace {

void BM_LbcEvalVarValuesConstants(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The first variable is a vector and the second a scalar. Each has three slots in constants, so
  // the vector is 1, 2, 3 and the scalar is the 4 that follows, padded with zeros.
  const int variables = 2, vectorFlags[2] = {1, 0}, active[2] = {1, 1}, unused = 0, regions = 1;
  int flags[6] = {};
  const int fields[6] = {};
  const float constants[6] = {1, 2, 3, 4, 0, 0};
  // A single region holds all n entities with one point each, which makes the entity count equal
  // to the point count.
  const int entities[1] = {n};
  std::vector<int> pointsPer(n, 1), kinds(n, 153), ids(n), codes(n, 17);
  for (int i = 0; i < n; ++i) ids[i] = i + 1;
  // The output needs six floats per point, three for each of the two variables.
  std::vector<float> natural(n, 0.0f), coords(3 * static_cast<size_t>(n), 1.0f), out(6 * static_cast<size_t>(n));
  for (auto _ : state) {
    LBC_EVAL_VAR_VALUES(&variables, vectorFlags, &unused, flags, fields, constants, active, &unused, &regions, entities,
                        pointsPer.data(), kinds.data(), ids.data(), natural.data(), codes.data(), nullptr,
                        coords.data(), nullptr, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LbcRectToCylindrical(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), type = 2;
  std::vector<float> points(3 * static_cast<size_t>(n)), vectors(3 * static_cast<size_t>(n), 1.0f);
  for (int i = 0; i < n; ++i) {
    points[3 * i] = 1.0f;
    // The second coordinate cycles through 0 to 359 while the first stays 1 and the third 0; point
    // 725 is 1, 5, 0.
    points[3 * i + 1] = static_cast<float>(i % 360);
  }
  for (auto _ : state) {
    // The vectors array is both input and result, so later iterations continue from the values
    // left by earlier ones.
    LBC_RECT_TO_CURVILINEAR(points.data(), &type, &n, vectors.data());
    benchmark::DoNotOptimize(vectors.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_LbcEvalVarValuesConstants)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LbcRectToCylindrical)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
