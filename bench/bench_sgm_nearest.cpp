// Nearest points and evaluation of surfaces and curves beside the modelling
// library on the same geometry, at two point counts each: the minimum-
// distance kernel against the library's projection (a torus, a smooth
// spline, a rational spline of 300 x 6 knot spans and a creased rational
// spline of 24 x 16 spans with a pole, a rational spline of 300 x 250 spans
// whose patch nets are built on demand), the dispatcher's
// second-order evaluation against the library's, and both curve searches
// (single and double precision) against the library's curve projection with
// the curve's ends and joints (a smooth cubic, a rational cubic with narrow
// spans, C0 joints and weights up to 20, a polyline of narrow and wide
// segments, a periodic rational curve of order 10) on points near the
// curve and on points beside its joints, off it and far away.
#include <benchmark/benchmark.h>

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax3.hxx>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geom/eval/geocrvnear.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmsurface.h"
#include "tests/sgm/sgmocct.h"
#include "tests/sgm/sgmrandgeom.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

using sgmocct::word;

struct BenchSurface {
  std::vector<int32_t> blob;
  Handle(Geom_Surface) occ;
  double u0, u1, v0, v1;
};

BenchSurface benchTorus() {
  const double q = static_cast<float>(M_PI / 2);
  return {sgmtest::surfaceBlob(SGM_SURFACE_FORM_TORUS, 1, 1, {word(3), word(1), word(0), word(q), word(0), word(q)}),
          new Geom_ToroidalSurface(gp_Ax3(gp::XOY()), 3, 1),
          0,
          q,
          0,
          q};
}

BenchSurface benchSpline() {
  const sgmocct::SplineSurface s =
      sgmocct::splineSurface(4, 3, {0, 0, 0, 0, 0.3, 0.55, 1, 1, 1, 1}, {0, 0, 0, 0.4, 1, 1, 1}, 6, 4, false);
  return {sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, s.data), Handle(Geom_Surface)(s.occ), 0, 1, 0, 1};
}

// A rational surface of the wide seeded family with 300 x 6 knot spans
// (narrow spans, C0 knot lines, weights from 0.05 to 20).
BenchSurface benchWideSpline() {
  std::mt19937 g(11);
  const sgmrand::Surface s = sgmrand::wideSurface(g, 4, 3, 300, 6, true, 0);
  return {s.blob, Handle(Geom_Surface)(s.occ), 0, 1, 0, 1};
}

// A rational surface of the wide family with 24 x 16 knot spans and a
// collapsed edge (a pole): creases along its C0 knot lines.
BenchSurface benchCreasedSpline() {
  std::mt19937 g(5);
  const sgmrand::Surface s = sgmrand::wideSurface(g, 3, 3, 24, 16, true, 1);
  return {s.blob, Handle(Geom_Surface)(s.occ), 0, 1, 0, 1};
}

// A rational bicubic surface of the wide family with 300 x 250 knot spans:
// its 75,000 span patches pass the room kept for them, and their nets are
// built as queries reach them.
BenchSurface benchHugeSpline() {
  std::mt19937 g(17);
  const sgmrand::Surface s = sgmrand::wideSurface(g, 4, 4, 300, 250, true, 0);
  return {s.blob, Handle(Geom_Surface)(s.occ), 0, 1, 0, 1};
}

// Points off the surface along its normal at scattered parameters.
std::vector<gp_Pnt> benchPoints(const BenchSurface& s, int n) {
  std::vector<gp_Pnt> pts;
  pts.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = 0.05 + 0.9 * std::fmod(0.618034 * i, 1.0), b = 0.05 + 0.9 * std::fmod(0.414214 * i, 1.0);
    gp_Pnt p;
    gp_Vec du, dv;
    s.occ->D1(s.u0 + a * (s.u1 - s.u0), s.v0 + b * (s.v1 - s.v0), p, du, dv);
    pts.push_back(p.Translated(0.25 * std::sin(1.7 * i) * du.Crossed(dv).Normalized()));
  }
  return pts;
}

template <BenchSurface (*Make)()>
void BM_NearestOurs(benchmark::State& state) {
  const BenchSurface s = Make();
  const std::vector<gp_Pnt> pts = benchPoints(s, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double sum = 0;
    for (const gp_Pnt& p : pts) {
      const double point[3] = {p.X(), p.Y(), p.Z()};
      double u = -1, v = -1, r[12];
      MDPTSF_KERNEL_E10(point, s.blob.data(), &u, &v, r);
      sum += r[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Answers farther than the library's projection by more than 1e-9 of its
  // distance, counted outside the timing: none at matched accuracy.
  GeomAPI_ProjectPointOnSurf proj;
  proj.Init(s.occ, s.u0, s.u1, s.v0, s.v1);
  int farther = 0;
  for (const gp_Pnt& p : pts) {
    const double point[3] = {p.X(), p.Y(), p.Z()};
    double u = -1, v = -1, r[12];
    MDPTSF_KERNEL_E10(point, s.blob.data(), &u, &v, r);
    proj.Perform(p);
    if (proj.NbPoints() > 0 && p.Distance(gp_Pnt(r[0], r[1], r[2])) > proj.LowerDistance() * (1 + 1e-9) + 5e-11)
      ++farther;
  }
  state.counters["farther"] = farther;
}

template <BenchSurface (*Make)()>
void BM_NearestLibrary(benchmark::State& state) {
  const BenchSurface s = Make();
  const std::vector<gp_Pnt> pts = benchPoints(s, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double sum = 0;
    GeomAPI_ProjectPointOnSurf proj;
    proj.Init(s.occ, s.u0, s.u1, s.v0, s.v1);
    for (const gp_Pnt& p : pts) {
      proj.Perform(p);
      if (proj.NbPoints() > 0) sum += proj.NearestPoint().X();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <BenchSurface (*Make)()>
void BM_EvaluateOurs(benchmark::State& state) {
  const BenchSurface s = Make();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      double r[21];
      int st = 0;
      SrfevlDbl(s.blob.data(), std::fmod(0.618034 * i, 1.0), std::fmod(0.414214 * i, 1.0), 3, r, &st);
      sum += r[0] + r[12];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <BenchSurface (*Make)()>
void BM_EvaluateLibrary(benchmark::State& state) {
  const BenchSurface s = Make();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      gp_Pnt p;
      gp_Vec du, dv, duu, dvv, duv;
      s.occ->D2(s.u0 + std::fmod(0.618034 * i, 1.0) * (s.u1 - s.u0),
                s.v0 + std::fmod(0.414214 * i, 1.0) * (s.v1 - s.v0), p, du, dv, duu, dvv, duv);
      const gp_Vec nrm = du.Crossed(dv);
      sum += p.X() + duu.X() + nrm.X();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct BenchCurve {
  std::vector<int32_t> blob;
  Handle(Geom_BSplineCurve) occ;
};

BenchCurve benchCurve() {
  const sgmocct::SplineCurve c = sgmocct::splineCurve(
      4, {0, 0, 0, 0, 0.25, 0.375, 0.75, 1, 1, 1, 1},
      {{0, 0, 0}, {1, 2, 0.5}, {2.5, 2.25, -1}, {4, 0.5, 0.25}, {5, -1, 1.5}, {6.5, 0.75, 2}, {7, 2, 1}}, {});
  std::vector<int32_t> blob(21, 0);
  blob[0] = 102;
  blob[5] = SGM_CURVE_HEADER_LENGTH;
  blob[18] = word(0), blob[19] = word(1), blob[20] = word(-1);
  blob.insert(blob.end(), c.data.begin(), c.data.end());
  blob[1] = static_cast<int32_t>(blob.size());
  return {blob, c.occ};
}

// A rational cubic of the wide seeded family: narrow knot spans, C0 joints
// and weights from 0.05 to 20.
BenchCurve benchWideCurve() {
  std::mt19937 g(4242);
  const sgmrand::Curve c = sgmrand::wideCurve(g, 0, 4, 12, true);
  return {c.blob, c.occ};
}

// A degree-1 polyline of 40 narrow and wide segments.
BenchCurve benchPolyline() {
  std::mt19937 g(77);
  const sgmrand::Curve c = sgmrand::wideCurve(g, 2, 2, 40, false);
  return {c.blob, c.occ};
}

// An unclamped periodic rational curve of order 10 (weights 0.05 to 20).
BenchCurve benchPeriodicCurve() {
  std::mt19937 g(91);
  const sgmrand::Curve c = sgmrand::wideCurve(g, 1, 10, 18, true);
  return {c.blob, c.occ};
}

// The library's curve over its domain: its parameter at a fraction of it.
double benchCurveAt(const BenchCurve& c, double s) {
  return c.occ->FirstParameter() + s * (c.occ->LastParameter() - c.occ->FirstParameter());
}

// Points 0.03 to 0.06 off the curve at scattered parameters.
std::vector<gp_Pnt> benchCurvePoints(const BenchCurve& c, int n) {
  std::vector<gp_Pnt> pts;
  for (int i = 0; i < n; ++i) {
    const gp_Pnt p = c.occ->Value(benchCurveAt(c, 0.02 + 0.96 * std::fmod(0.618034 * i, 1.0)));
    pts.push_back(p.Translated(gp_Vec(0.05 * std::sin(i), 0.05 * std::cos(i), 0.03)));
  }
  return pts;
}

// The curve's ends and interior knots: the points where its nearest point
// may be a corner rather than a foot.
std::vector<double> benchCurveJoints(const BenchCurve& c) {
  std::vector<double> j = {c.occ->FirstParameter(), c.occ->LastParameter()};
  for (int k = 1; k <= c.occ->NbKnots(); ++k)
    if (c.occ->Knot(k) > j[0] && c.occ->Knot(k) < j[1]) j.push_back(c.occ->Knot(k));
  return j;
}

// A third of the points 1e-7 to 1e-2 off a joint or an end (even in the
// logarithm), a third 0.05 to 2 off the curve at scattered parameters, a
// third 1e5 to 2e5 away; random directions.
std::vector<gp_Pnt> benchCurveMixedPoints(const BenchCurve& c, int n) {
  std::mt19937 g(2718);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), in01(0.0, 1.0), close(std::log(1e-7), std::log(1e-2));
  const std::vector<double> joints = benchCurveJoints(c);
  std::vector<gp_Pnt> pts;
  for (int i = 0; i < n; ++i) {
    gp_Vec dir{unit(g), unit(g), unit(g)};
    if (dir.Magnitude() < 1e-3) dir = gp_Vec(0, 0, 1);
    const int kind = i % 3;
    const double at = kind == 0 ? joints[static_cast<size_t>(g() % joints.size())] : benchCurveAt(c, in01(g));
    const double off = kind == 0 ? std::exp(close(g)) : (kind == 1 ? 0.05 + 1.95 * in01(g) : 1e5 * (1 + in01(g)));
    pts.push_back(c.occ->Value(at).Translated(dir.Normalized() * off));
  }
  return pts;
}

using BenchCurvePoints = std::vector<gp_Pnt> (*)(const BenchCurve&, int);

// The point as the single-precision entry takes it, widened back.
gp_Pnt benchRounded(const gp_Pnt& p) {
  return gp_Pnt(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
}

// Our answer's distance: the single-precision entry (on the point rounded
// to single precision) or the double-precision search.
double benchCurveOurs(const BenchCurve& c, const gp_Pnt& p, bool dbl, double* t) {
  if (dbl) {
    const double q[3] = {p.X(), p.Y(), p.Z()};
    double out[3];
    CrvNearestParamDbl(q, c.blob.data(), t, out);
    return p.Distance(gp_Pnt(out[0], out[1], out[2]));
  }
  const float q[3] = {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
  float u = 0, near[3];
  SGM_NEAREST_POINT_ON_CURVE(q, c.blob.data(), &u, near);
  *t = u;
  return benchRounded(p).Distance(gp_Pnt(near[0], near[1], near[2]));
}

// The library's nearest distance: its projection, or an end or joint
// (evaluated once per curve) where that is nearer, as a corner or an end
// is no extremum the projection gives.
double benchCurveLibrary(GeomAPI_ProjectPointOnCurve& proj, const std::vector<gp_Pnt>& corners, const gp_Pnt& p) {
  proj.Perform(p);
  double d = proj.NbPoints() > 0 ? proj.LowerDistance() : HUGE_VAL;
  for (const gp_Pnt& x : corners) d = std::min(d, p.Distance(x));
  return d;
}

std::vector<gp_Pnt> benchCurveCorners(const BenchCurve& c) {
  std::vector<gp_Pnt> out;
  for (double t : benchCurveJoints(c)) out.push_back(c.occ->Value(t));
  return out;
}

template <BenchCurve (*Make)(), BenchCurvePoints Points, bool Dbl>
void BM_CurveNearestOurs(benchmark::State& state) {
  const BenchCurve c = Make();
  const std::vector<gp_Pnt> pts = Points(c, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double sum = 0;
    for (const gp_Pnt& p : pts) {
      double t = 0;
      sum += benchCurveOurs(c, p, Dbl, &t) + t;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Answers farther than the library's by more than 1e-9 of its distance
  // (double) or 1e-5 (single precision, on the rounded point), counted
  // outside the timing: none at matched accuracy.
  GeomAPI_ProjectPointOnCurve proj;
  proj.Init(c.occ, c.occ->FirstParameter(), c.occ->LastParameter());
  const std::vector<gp_Pnt> corners = benchCurveCorners(c);
  int farther = 0;
  for (const gp_Pnt& p : pts) {
    const gp_Pnt q = Dbl ? p : benchRounded(p);
    double t = 0;
    const double ours = benchCurveOurs(c, q, Dbl, &t), theirs = benchCurveLibrary(proj, corners, q);
    if (ours > (Dbl ? theirs * (1 + 1e-9) + 5e-11 : theirs + 1e-5 * std::max(1.0, theirs))) ++farther;
  }
  state.counters["farther"] = farther;
}

template <BenchCurve (*Make)(), BenchCurvePoints Points>
void BM_CurveNearestLibrary(benchmark::State& state) {
  const BenchCurve c = Make();
  const std::vector<gp_Pnt> pts = Points(c, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double sum = 0;
    GeomAPI_ProjectPointOnCurve proj;
    proj.Init(c.occ, c.occ->FirstParameter(), c.occ->LastParameter());
    const std::vector<gp_Pnt> corners = benchCurveCorners(c);
    for (const gp_Pnt& p : pts) sum += benchCurveLibrary(proj, corners, p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_TEMPLATE(BM_NearestOurs, benchTorus)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NearestLibrary, benchTorus)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NearestOurs, benchSpline)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NearestLibrary, benchSpline)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NearestOurs, benchWideSpline)->Arg(20)->Arg(160)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NearestLibrary, benchWideSpline)->Arg(20)->Arg(160)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NearestOurs, benchCreasedSpline)->Arg(200)->Arg(1600)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NearestLibrary, benchCreasedSpline)->Arg(200)->Arg(1600)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NearestOurs, benchHugeSpline)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NearestLibrary, benchHugeSpline)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EvaluateOurs, benchTorus)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EvaluateLibrary, benchTorus)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EvaluateOurs, benchSpline)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EvaluateLibrary, benchSpline)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchCurve, benchCurvePoints, false)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchCurve, benchCurvePoints, true)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestLibrary, benchCurve, benchCurvePoints)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchCurve, benchCurveMixedPoints, false)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchCurve, benchCurveMixedPoints, true)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestLibrary, benchCurve, benchCurveMixedPoints)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchWideCurve, benchCurvePoints, false)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchWideCurve, benchCurvePoints, true)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestLibrary, benchWideCurve, benchCurvePoints)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchWideCurve, benchCurveMixedPoints, false)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchWideCurve, benchCurveMixedPoints, true)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestLibrary, benchWideCurve, benchCurveMixedPoints)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchPolyline, benchCurvePoints, false)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchPolyline, benchCurvePoints, true)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestLibrary, benchPolyline, benchCurvePoints)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchPolyline, benchCurveMixedPoints, false)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchPolyline, benchCurveMixedPoints, true)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestLibrary, benchPolyline, benchCurveMixedPoints)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchPeriodicCurve, benchCurvePoints, false)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchPeriodicCurve, benchCurvePoints, true)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestLibrary, benchPeriodicCurve, benchCurvePoints)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchPeriodicCurve, benchCurveMixedPoints, false)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestOurs, benchPeriodicCurve, benchCurveMixedPoints, true)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CurveNearestLibrary, benchPeriodicCurve, benchCurveMixedPoints)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
