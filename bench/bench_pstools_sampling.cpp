// Parameter lists of a cylinder's circles within chord tolerances 1e-2 and
// 1e-4 of the radius (24 and 223 values), beside a plain reference
// that only evaluates the five iso lines at as many parameters; and the
// single-precision sort at 10^4 and 10^6 values beside std::sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geom/eval/geosurface.h"
#include "solidtools/pstools/pssampling.h"

namespace {

// Single and double precision both occur here: the constant is a double, and samplingWord narrows
// what is made from it to float on the way into the blob.
constexpr double kSamplingPi = 3.141592653589793;

// The blob is an array of 32-bit integers that also carries reals, so a value is narrowed to float
// and its bits are copied unchanged. A cast to int32_t would store 6 for 2 * pi instead of its bit
// pattern.
int32_t samplingWord(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

std::vector<int32_t> cylinder() {
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_CYLINDER;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = samplingWord(1.0);
  b[18] = samplingWord(0.0), b[19] = samplingWord(2 * kSamplingPi);
  b[20] = samplingWord(0.0), b[21] = samplingWord(3.0);
  b[26] = samplingWord(-1.0);
  b.push_back(samplingWord(1.0));
  // The length goes in last because push_back has just added a word: 27 + 1 = 28.
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

void BM_ChordParams(benchmark::State& state) {
  const auto blob = cylinder();
  // Benchmark arguments are integers, so the argument only selects the tolerance: 0 gives 1e-2, 1
  // gives 1e-4.
  const float tol = static_cast<float>(state.range(0) == 0 ? 1e-2 : 1e-4);
  const int d = 1, capacity = 2000;
  std::vector<float> list(capacity);
  int count = 0, status = 0;
  for (auto _ : state) {
    SURFACE_CHORD_PARAMS(blob.data(), &d, &tol, &capacity, list.data(), &count, &status);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["values"] = count;
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ChordParams)->Arg(0)->Arg(1);

// The reference: order-3 evaluations of the five lines at the same number
// of parameters, uniformly spaced.
void BM_ChordParamsReferenceEvaluations(benchmark::State& state) {
  const auto blob = cylinder();
  // These counts are fixed by hand to the list lengths of BM_ChordParams. If the sampler starts to
  // return other lengths, they must follow, or the two benchmarks no longer compare equal numbers
  // of parameters.
  const int n = state.range(0) == 0 ? 24 : 223;
  const int order = 3;
  float r[21];
  for (auto _ : state) {
    for (int i = 0; i < n; ++i)
      for (int line = 0; line < 5; ++line) {
        // Dividing by n - 1 puts the first parameter at 0 and the last at exactly 1 (23 / 23 for n
        // = 24); the five lines lie at 0, 0.25, 0.5, 0.75 and 1.
        const float u = static_cast<float>(i) / static_cast<float>(n - 1), v = 0.25f * static_cast<float>(line);
        int st = 0;
        SGM_SURFACE_EVALUATE(blob.data(), &u, &v, &order, r, &st);
        benchmark::DoNotOptimize(r);
      }
  }
  // An item is one parameter value, not one evaluation: 24 items stand for 120 evaluations.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ChordParamsReferenceEvaluations)->Arg(0)->Arg(1);

std::vector<float> randomValues(int n) {
  // The fixed seed gives both sort benchmarks the same input at a given size.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> v(-1e3f, 1e3f);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (float& x : out) x = v(rng);
  return out;
}

void BM_SortReal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto values = randomValues(n);
  std::vector<float> work;
  for (auto _ : state) {
    // Each pass must start from unsorted values, so the copy is inside the timing. The std::sort
    // reference pays for the same copy, which keeps the difference between the two down to the
    // sorts.
    work = values;
    SORT_REAL(work.data(), &n);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortReal)->Arg(10000)->Arg(1000000);

void BM_SortRealReferenceStdSort(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto values = randomValues(n);
  std::vector<float> work;
  for (auto _ : state) {
    work = values;
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortRealReferenceStdSort)->Arg(10000)->Arg(1000000);

}  // namespace

BENCHMARK_MAIN();
