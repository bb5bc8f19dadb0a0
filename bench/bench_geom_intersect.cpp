// The table of surface/surface intersections traced beside the modelling
// library's intersection of the same surfaces at the same tolerance, in one
// run: two cylinders in a T, a sphere and a plane, a torus and a plane, two
// B-spline sheets, a cylinder resting on a plane, a cone and a tilted
// plane, a sphere and an off-axis cylinder, two tori. Both run at two
// tolerances (the coarse one of the list processor and one ten times
// finer). Each of our runs reports the library's time per call measured
// over as many calls (ratio: ours over the library's) and the largest
// distance of a traced point from the library's curves against the
// tolerance (deviation_over_tol), the largest distance of a traced point
// from either surface (off_surfaces_over_tol) and the largest distance of
// the library's curves from the traced polylines (coverage_over_tol).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"
#include "tests/sgm/intersect/ixocct.h"

namespace {

const std::vector<ixocct::Pair>& table() {
  static const std::vector<ixocct::Pair> pairs = ixocct::widePairs();
  return pairs;
}

// Processor time of this thread, in seconds: the machine may be shared.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double toleranceOf(int64_t fine) { return fine == 0 ? 0.005 : 0.0005; }

// Seconds a call of the library's intersection takes, over `calls` calls.
double libraryCall(const ixocct::Pair& pair, double tol, int64_t calls) {
  int lines = 0;
  const double t0 = cpuSeconds();
  for (int64_t i = 0; i < calls; ++i) {
    GeomAPI_IntSS ref(pair.a.occ, pair.b.occ, tol);
    lines += ref.IsDone() ? ref.NbLines() : -1;
    benchmark::DoNotOptimize(lines);
  }
  return (cpuSeconds() - t0) / static_cast<double>(std::max<int64_t>(calls, 1));
}

// The largest distance of the traced points from the library's curves.
double deviation(const ixocct::Pair& pair, double tol, const std::vector<float>& records, int points) {
  GeomAPI_IntSS ref(pair.a.occ, pair.b.occ, tol);
  if (!ref.IsDone()) return 1e30;
  double worst = 0.0;
  for (int i = 0; i < points; ++i) {
    const float* r = &records[static_cast<size_t>(6 * i)];
    const gp_Pnt p(r[0], r[1], r[2]);
    double best = 1e30;
    for (int k = 1; k <= ref.NbLines(); ++k) {
      const Handle(Geom_Curve) c = ref.Line(k);
      GeomAPI_ProjectPointOnCurve proj(p, c);
      if (proj.NbPoints() > 0) best = std::min(best, proj.LowerDistance());
      for (double x : {c->FirstParameter(), c->LastParameter()})
        if (!Precision::IsInfinite(x)) best = std::min(best, p.Distance(c->Value(x)));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

// The largest distance of the traced points from either surface.
double offSurfaces(const ixocct::Pair& pair, const std::vector<float>& records, int points) {
  double worst = 0.0;
  for (int i = 0; i < points; ++i) {
    const float* r = &records[static_cast<size_t>(6 * i)];
    const gp_Pnt p(r[0], r[1], r[2]);
    for (const Handle(Geom_Surface) & s : {pair.a.occ, pair.b.occ}) {
      GeomAPI_ProjectPointOnSurf proj(p, s);
      worst = std::max(worst, proj.NbPoints() > 0 ? proj.LowerDistance() : 1e30);
    }
  }
  return worst;
}

// The largest distance of the library's curves (200 samples of each
// bounded one) from the traced polylines.
double coverage(const ixocct::Pair& pair, double tol, const std::vector<float>& records, const std::vector<int>& counts,
                int branches) {
  GeomAPI_IntSS ref(pair.a.occ, pair.b.occ, tol);
  if (!ref.IsDone()) return 1e30;
  double worst = 0.0;
  for (int k = 1; k <= ref.NbLines(); ++k) {
    const Handle(Geom_Curve) c = ref.Line(k);
    const double f = c->FirstParameter(), l = c->LastParameter();
    if (Precision::IsInfinite(f) || Precision::IsInfinite(l)) continue;
    for (int s = 0; s <= 200; ++s) {
      const gp_Pnt q = c->Value(f + (l - f) * s / 200.0);
      double best = 1e30;
      int first = 0;
      for (int b = 0; b < branches; ++b) {
        const int n = counts[static_cast<size_t>(b)];
        for (int i = 0; i < n; ++i) {
          const float* p = &records[static_cast<size_t>(6 * (first + i))];
          const float* r = i + 1 < n ? p + 6 : p;
          const gp_Vec ab(r[0] - p[0], r[1] - p[1], r[2] - p[2]), aq(q.X() - p[0], q.Y() - p[1], q.Z() - p[2]);
          const double l2 = ab.SquareMagnitude();
          const double t = l2 > 0 ? std::clamp(aq.Dot(ab) / l2, 0.0, 1.0) : 0.0;
          best = std::min(best, (aq - t * ab).Magnitude());
        }
        first += n;
      }
      worst = std::max(worst, best);
    }
  }
  return worst;
}

void BM_TraceTable(benchmark::State& state) {
  const ixocct::Pair& pair = table()[static_cast<size_t>(state.range(0))];
  const double tolerance = toleranceOf(state.range(1));
  const float tol = static_cast<float>(tolerance);
  const int maxPoints = 2000, maxBranches = 50, mode = 2, width = 6;
  std::vector<int> counts(maxBranches);
  std::vector<float> records(2 * maxPoints * width);
  int branches = 0, points = 0, tangential = 0, status = 0;
  const double t0 = cpuSeconds();
  for (auto _ : state) {
    SgmTraceReleaseGeneralData();
    TRACE_SURFACE_INTERSECTION(pair.a.blob.data(), pair.b.blob.data(), &tol, &maxPoints, &maxBranches, &mode, &width,
                               &branches, counts.data(), &points, records.data(), &tangential, &status);
    benchmark::DoNotOptimize(records.data());
  }
  const double ours = cpuSeconds() - t0;
  SgmTraceReleaseGeneralData();
  const int64_t calls = std::max<int64_t>(state.iterations(), 1);
  const double library = libraryCall(pair, tolerance, std::min<int64_t>(calls, 2000));
  state.counters["library_us"] = 1e6 * library;
  state.counters["ratio"] = ours / static_cast<double>(calls) / library;
  state.counters["deviation_over_tol"] = deviation(pair, tolerance, records, points) / tolerance;
  state.counters["off_surfaces_over_tol"] = offSurfaces(pair, records, points) / tolerance;
  state.counters["coverage_over_tol"] = coverage(pair, tolerance, records, counts, branches) / tolerance;
  state.SetLabel(pair.name + " status " + std::to_string(status) + " branches " + std::to_string(branches) +
                 " points " + std::to_string(points));
}

void BM_LibraryTable(benchmark::State& state) {
  const ixocct::Pair& pair = table()[static_cast<size_t>(state.range(0))];
  const double tol = toleranceOf(state.range(1));
  int lines = 0;
  for (auto _ : state) {
    GeomAPI_IntSS ref(pair.a.occ, pair.b.occ, tol);
    lines = ref.IsDone() ? ref.NbLines() : -1;
    benchmark::DoNotOptimize(lines);
  }
  state.SetLabel(pair.name + " lines " + std::to_string(lines));
}

void tableArgs(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < static_cast<int>(table().size()); ++i)
    for (int fine = 0; fine < 2; ++fine) b->Args({i, fine});
}

BENCHMARK(BM_TraceTable)->Apply(tableArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryTable)->Apply(tableArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
