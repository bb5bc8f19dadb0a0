// One whole branch: the circle where the plane z = 0.5 cuts a unit
// cylinder, traced from the point opposite the seam to the seam with base
// steps of 1/100 and 1/1000 of the circle (every step corrected, its
// direction computed and its point recorded), beside a plain reference that
// only evaluates the cylinder with its derivatives at as many points.
// Items are records written.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"
#include "solidtools/trace/tracebranch.h"
#include "solidtools/trace/tracecontext.h"

namespace {

constexpr double kBranchPi = 3.141592653589793;

int32_t branchWord(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// Unit cylinder about z over angles [0, 2 pi] and heights [0, 1].
std::vector<int32_t> branchCylinder() {
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_CYLINDER;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = branchWord(1.0);
  b[19] = branchWord(2 * kBranchPi), b[21] = branchWord(1.0);
  b[22] = 1;
  b[26] = branchWord(-1.0);
  b.push_back(branchWord(1.0));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

void BM_TraceBranchCircle(benchmark::State& st) {
  const int steps = static_cast<int>(st.range(0));
  const auto cyl = branchCylinder();
  IntersectTraceContext& c = IntersectTraceContextGet();
  c = IntersectTraceContext{};
  c.pointTol = 1e-5f;
  c.baseStep = static_cast<float>(2 * kBranchPi / steps);
  c.epsilon = 1.1920929e-7f;
  c.closedU = 1;
  const float plane[4] = {0, 0, 1, 0.5f};
  const float starts[6] = {0.5f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f};
  const int nStart = 3, spare = 0, capacity = 20 * steps, mode = 1, width = 2;
  std::vector<float> out(static_cast<size_t>(capacity * width));
  int64_t records = 0;
  for (auto _ : st) {
    int visited[3] = {1, 0, 0}, iStart = 1, direction = 1, count = 0, closed = 0;
    SP_TRACE_BRANCH(plane, cyl.data(), &nStart, &iStart, starts, visited, &spare, &direction, &capacity, &mode, &width,
                    out.data(), &count, &closed);
    records += count;
    benchmark::DoNotOptimize(out.data());
  }
  st.SetItemsProcessed(records);
}
BENCHMARK(BM_TraceBranchCircle)->Arg(100)->Arg(1000);

// The evaluation floor: the cylinder with derivatives at as many points.
void BM_EvaluateBranchPoints(benchmark::State& st) {
  const int steps = static_cast<int>(st.range(0));
  const auto cyl = branchCylinder();
  double r[SGM_SURFACE_RESULT_DOUBLES];
  int status = 0;
  for (auto _ : st) {
    for (int i = 0; i < steps; ++i) {
      SrfevlDbl(cyl.data(), static_cast<double>(i) / steps, 0.5, 3, r, &status);
      benchmark::DoNotOptimize(r);
    }
  }
  st.SetItemsProcessed(st.iterations() * steps);
}
BENCHMARK(BM_EvaluateBranchPoints)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
