// The table of surface/surface intersections traced beside the modelling
// library's intersection of the same surfaces at the same tolerance, in one
// run: two cylinders in a T, a sphere and a plane, a torus and a plane, two
// B-spline sheets, a cylinder resting on a plane, a cone and a tilted
// plane, a sphere and an off-axis cylinder, two tori. Both run at two
// tolerances (the coarse one of the list processor and one ten times
// finer). Each of our runs reports the library's time per call measured
// over as many calls at the tolerance that keeps its curves within the
// requested one of both surfaces (ratio: ours over the library's, counted
// only when both results hold the tolerance, matched 1) and the largest
// distance of a traced point from the library's curves against the
// tolerance (deviation_over_tol), the largest distance of a traced point
// from either surface (off_surfaces_over_tol) and the largest distance of
// the library's curves from the traced polylines (coverage_over_tol).
// Closest pairs of curves and curve/surface crossings run beside the
// library's likewise.
#include <benchmark/benchmark.h>

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_IntCS.hxx>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

#include "sgm/intersect/curvesurface.h"
#include "sgm/sgmintersect.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"
#include "tests/sgm/intersect/ixocct.h"
#include "tests/sgm/ixcurvesurface.h"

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

// The largest distance of 200 samples of each bounded curve of the
// library's from either surface.
double libraryOffSurfaces(const ixocct::Pair& pair, double tol) {
  GeomAPI_IntSS ref(pair.a.occ, pair.b.occ, tol);
  if (!ref.IsDone()) return 1e30;
  double worst = 0.0;
  for (int k = 1; k <= ref.NbLines(); ++k) {
    const Handle(Geom_Curve) c = ref.Line(k);
    const double f = c->FirstParameter(), l = c->LastParameter();
    if (Precision::IsInfinite(f) || Precision::IsInfinite(l)) continue;
    for (int s = 0; s <= 200; ++s) {
      const gp_Pnt q = c->Value(f + (l - f) * s / 200.0);
      for (const Handle(Geom_Surface) & surface : {pair.a.occ, pair.b.occ}) {
        GeomAPI_ProjectPointOnSurf proj(q, surface);
        worst = std::max(worst, proj.NbPoints() > 0 ? proj.LowerDistance() : 1e30);
      }
    }
  }
  return worst;
}

// The tolerance the library needs for its curves to lie within tol of both
// surfaces: tol, or a tenth of it up to three times.
double libraryTolerance(const ixocct::Pair& pair, double tol, double* off) {
  double asked = tol;
  *off = libraryOffSurfaces(pair, asked);
  for (int k = 0; k < 3 && *off > tol; ++k) {
    asked *= 0.1;
    *off = libraryOffSurfaces(pair, asked);
  }
  return asked;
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
  // The library runs at the tolerance that keeps its curves within the
  // requested one of both surfaces; the ratio is counted only when both
  // results hold the tolerance (ours: every point on both surfaces, the
  // library's curves within it of our polylines up to its own error).
  double libraryOff = 0.0;
  const double libraryTol = libraryTolerance(pair, tolerance, &libraryOff);
  const double library = libraryCall(pair, libraryTol, std::min<int64_t>(calls, 2000));
  const double off = offSurfaces(pair, records, points) / tolerance;
  const double cover = coverage(pair, libraryTol, records, counts, branches) / tolerance;
  const bool matched = off <= 1.0 && cover <= 2.0 && libraryOff <= tolerance;
  state.counters["library_us"] = 1e6 * library;
  state.counters["library_tol_over_tol"] = libraryTol / tolerance;
  state.counters["library_off_surfaces_over_tol"] = libraryOff / tolerance;
  state.counters["matched"] = matched ? 1.0 : 0.0;
  state.counters["ratio"] = matched ? ours / static_cast<double>(calls) / library : std::nan("");
  state.counters["deviation_over_tol"] = deviation(pair, libraryTol, records, points) / tolerance;
  state.counters["off_surfaces_over_tol"] = off;
  state.counters["coverage_over_tol"] = cover;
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

// Curves crossing a bicubic B-spline surface of 4 x 4 or 20 x 20 spans
// (random knots, heights up to 1.2), 200 random cubic curves each, at
// tolerance 1e-5: all curves per iteration, beside the library's
// curve/surface intersection of the same geometry. Counters: the library's
// time for the same curves, the ratio (counted only when every crossing of
// ours lies within the tolerance of both and every transversal crossing of
// the library's is among ours, matched 1), the largest distance of our
// curve and surface points at a crossing over the tolerance
// (gap_over_tol), the same of the library's (library_gap_over_tol), and
// the crossings each found.
struct CurveSurfaceCase {
  ixrand::Surface surface;
  std::vector<ixrand::Curve> curves;
};

const CurveSurfaceCase& curveSurfaceCase(int spans) {
  static std::vector<std::pair<int, CurveSurfaceCase>> made;
  for (const auto& m : made)
    if (m.first == spans) return m.second;
  std::mt19937 g(static_cast<unsigned>(1000 + spans));
  CurveSurfaceCase c;
  c.surface = ixrand::surfaceWith(g, 4, 4, spans, spans, false, 1.2);
  while (c.curves.size() < 200) {
    ixrand::Curve k = ixcs::crossingCurve(g);
    if (k.order == 4) c.curves.push_back(k);
  }
  made.emplace_back(spans, std::move(c));
  return made.back().second;
}

void BM_CurveSurface(benchmark::State& state) {
  const CurveSurfaceCase& c = curveSurfaceCase(static_cast<int>(state.range(0)));
  const float tol = 1e-5f;
  const int room = 20;
  std::vector<std::vector<float>> hits(c.curves.size(), std::vector<float>(3 * room));
  std::vector<int> counts(c.curves.size()), tangent(room);
  const double t0 = cpuSeconds();
  for (auto _ : state)
    for (size_t k = 0; k < c.curves.size(); ++k) {
      INTERSECT_CURVE_SURFACE(c.curves[k].blob.data(), c.surface.blob.data(), &tol, &room, &counts[k], hits[k].data(),
                              tangent.data());
      benchmark::DoNotOptimize(hits[k].data());
    }
  const double ours = (cpuSeconds() - t0) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  const int64_t rounds = std::max<int64_t>(std::min<int64_t>(state.iterations(), 20), 1);
  double gap = 0.0, libraryGap = 0.0;
  int found = 0, libraryFound = 0, missed = 0;
  const double l0 = cpuSeconds();
  for (int64_t r = 0; r < rounds; ++r)
    for (const ixrand::Curve& curve : c.curves) {
      GeomAPI_IntCS ref(curve.occ, c.surface.occ);
      benchmark::DoNotOptimize(ref.IsDone());
    }
  const double library = (cpuSeconds() - l0) / static_cast<double>(rounds);
  for (size_t k = 0; k < c.curves.size(); ++k) {
    const ixrand::Curve& curve = c.curves[k];
    for (int i = 0; i < counts[k]; ++i) {
      const float* h = &hits[k][static_cast<size_t>(3 * i)];
      gap = std::max(gap, curve.occ->Value(h[0]).Distance(c.surface.occ->Value(h[1], h[2])));
    }
    found += counts[k];
    GeomAPI_IntCS ref(curve.occ, c.surface.occ);
    if (!ref.IsDone()) continue;
    for (int i = 1; i <= ref.NbPoints(); ++i) {
      double u = 0, v = 0, w = 0;
      ref.Parameters(i, u, v, w);
      gp_Pnt p, q;
      gp_Vec d1, su, sv;
      curve.occ->D1(w, p, d1);
      c.surface.occ->D1(u, v, q, su, sv);
      libraryGap = std::max(libraryGap, p.Distance(q));
      ++libraryFound;
      const gp_Vec n = su.Crossed(sv);
      if (std::fabs(n.Dot(d1)) < 0.05 * n.Magnitude() * d1.Magnitude()) continue;
      bool seen = false;
      for (int j = 0; j < counts[k]; ++j) seen = seen || std::fabs(hits[k][static_cast<size_t>(3 * j)] - w) < 1e-4;
      missed += seen ? 0 : 1;
    }
  }
  const bool matched = gap <= tol && missed == 0 && libraryGap <= tol;
  state.counters["library_us"] = 1e6 * library;
  state.counters["matched"] = matched ? 1.0 : 0.0;
  state.counters["ratio"] = matched ? ours / library : std::nan("");
  state.counters["gap_over_tol"] = gap / tol;
  state.counters["library_gap_over_tol"] = libraryGap / tol;
  state.counters["crossings"] = found;
  state.counters["library_crossings"] = libraryFound;
  state.counters["missed"] = missed;
}
BENCHMARK(BM_CurveSurface)->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond);

// Closest pairs of random curves from the wide families (narrow spans, C0
// joints, periodic curves, orders up to 10, weights 0.05 to 20, polylines)
// meeting in every way, 60 (argument 0) or 240 pairs (argument 1) per
// iteration, beside the library's curve/curve extrema of the same curves.
// Counters: the library's time for the same pairs, the ratio (counted only
// when no pair of ours is farther apart than the library's by 1e-9
// relative, and pairs the library finds meeting within 1e-6 meet within it
// in ours, matched 1), the pairs where ours is nearer by more than 1e-9
// relative (nearer), the largest relative excess of ours over the
// library's (excess) and the largest distance of ours where the library's
// pairs meet (meeting_max).
struct CurveCurveCase {
  std::vector<ixrand::WidePair> pairs;
};

const CurveCurveCase& curveCurveCase(int64_t large) {
  static std::vector<std::pair<int64_t, CurveCurveCase>> made;
  for (const auto& m : made)
    if (m.first == large) return m.second;
  std::mt19937 g(static_cast<unsigned>(77 + large));
  CurveCurveCase c;
  const int n = large != 0 ? 240 : 60;
  for (int k = 0; k < n; ++k) c.pairs.push_back(ixrand::widePair(g, static_cast<ixrand::WideMeeting>(k % 6)));
  made.emplace_back(large, std::move(c));
  return made.back().second;
}

void BM_CurveCurve(benchmark::State& state) {
  const CurveCurveCase& c = curveCurveCase(state.range(0));
  std::vector<float> dist(c.pairs.size());
  const double t0 = cpuSeconds();
  for (auto _ : state)
    for (size_t k = 0; k < c.pairs.size(); ++k) {
      float t1 = 0, t2 = 0, p1[3], p2[3];
      SGM_INTERSECT_CURVES(c.pairs[k].a.blob.data(), c.pairs[k].b.blob.data(), &dist[k], &t1, &t2, p1, p2);
      benchmark::DoNotOptimize(dist[k]);
    }
  const double ours = (cpuSeconds() - t0) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  const int64_t rounds = std::max<int64_t>(std::min<int64_t>(state.iterations(), 5), 1);
  std::vector<double> want(c.pairs.size(), HUGE_VAL);
  const double l0 = cpuSeconds();
  for (int64_t r = 0; r < rounds; ++r)
    for (size_t k = 0; k < c.pairs.size(); ++k) {
      GeomAPI_ExtremaCurveCurve ext(c.pairs[k].a.occ, c.pairs[k].b.occ);
      if (ext.NbExtrema() > 0) want[k] = ext.LowerDistance();
    }
  const double library = (cpuSeconds() - l0) / static_cast<double>(rounds);
  // Pairs the library finds meeting (within 1e-6, the single precision of
  // the data) count as matched when ours meet within it too; the others
  // when ours is no farther apart than the library's by 1e-9 relative.
  int nearer = 0, unmatched = 0;
  double excess = 0.0, meeting = 0.0;
  for (size_t k = 0; k < c.pairs.size(); ++k) {
    if (!std::isfinite(want[k])) continue;
    if (want[k] <= 1e-6) {
      meeting = std::max(meeting, static_cast<double>(dist[k]));
      unmatched += dist[k] <= 1e-6 ? 0 : 1;
      continue;
    }
    excess = std::max(excess, (dist[k] - want[k]) / (1 + want[k]));
    unmatched += dist[k] <= want[k] + 1e-9 * (1 + want[k]) ? 0 : 1;
    nearer += dist[k] < want[k] - 1e-9 * (1 + want[k]) ? 1 : 0;
  }
  const bool matched = unmatched == 0;
  state.counters["library_us"] = 1e6 * library;
  state.counters["matched"] = matched ? 1.0 : 0.0;
  state.counters["ratio"] = matched ? ours / library : std::nan("");
  state.counters["excess"] = excess;
  state.counters["meeting_max"] = meeting;
  state.counters["unmatched"] = unmatched;
  state.counters["nearer"] = nearer;
}
BENCHMARK(BM_CurveCurve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void tableArgs(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < static_cast<int>(table().size()); ++i)
    for (int fine = 0; fine < 2; ++fine) b->Args({i, fine});
}

BENCHMARK(BM_TraceTable)->Apply(tableArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryTable)->Apply(tableArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
