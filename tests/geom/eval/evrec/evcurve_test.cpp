// Curve evaluator records by type: closed forms worked by hand, and the
// piecewise cubic and B-spline types against the same curves built in the
// modelling library, with three derivatives.
#include "geom/eval/evrec/evcurve.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Parabola.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geom/eval/evrec/evbezier.h"
#include "tests/geom/eval/evrec/evtest_util.h"

namespace {

using evt::near;

// Compares a curve record with a modelling-library curve at t, the library
// curve taken at lib(t) with derivative factor k per order.
void compareCurve(EvCurveRecord* c, const Handle(Geom_Curve) & g, double t, double libT, double k, int order = 3) {
  EvCurveResult r{};
  evcrve(c, order, t, &r);
  gp_Pnt P;
  gp_Vec D1, D2, D3;
  auto spline = Handle(Geom_BSplineCurve)::DownCast(g);
  if (!spline.IsNull()) {
    // The span that holds t is open on its left: (knot m, knot m + 1].
    int m = 1;
    while (m + 1 < spline->NbKnots() && spline->Knot(m + 1) < libT) ++m;
    spline->LocalD3(libT, m, m + 1, P, D1, D2, D3);
  } else {
    g->D3(libT, P, D1, D2, D3);
  }
  const std::string at = " at t=" + std::to_string(t);
  near(r.v[0], P, ("point" + at).c_str());
  if (order >= 1) near(r.v[1], D1 * k, ("C'" + at).c_str());
  if (order >= 2) near(r.v[2], D2 * (k * k), ("C''" + at).c_str());
  if (order >= 3) near(r.v[3], D3 * (k * k * k), ("C'''" + at).c_str());
}

// A flat knot vector as distinct knots and multiplicities.
void splitKnots(const std::vector<double>& U, TColStd_Array1OfReal*& K, TColStd_Array1OfInteger*& M) {
  std::vector<double> k;
  std::vector<int> m;
  for (double x : U) {
    if (!k.empty() && k.back() == x)
      ++m.back();
    else
      k.push_back(x), m.push_back(1);
  }
  K = new TColStd_Array1OfReal(1, static_cast<int>(k.size()));
  M = new TColStd_Array1OfInteger(1, static_cast<int>(k.size()));
  for (size_t i = 0; i < k.size(); ++i)
    K->SetValue(static_cast<int>(i + 1), k[i]), M->SetValue(static_cast<int>(i + 1), m[i]);
}

// A type-9 packed array and the same curve in the library: Cartesian poles
// and weights.
struct SplineCase {
  std::vector<double> knots;
  std::vector<std::array<double, 4>> poles;  // x, y, z, w
  int order;
};

std::vector<double> type9(const SplineCase& s, int periodic = 0) {
  const int n = static_cast<int>(s.poles.size());
  std::vector<double> d = {static_cast<double>(n), static_cast<double>(s.order), static_cast<double>(periodic)};
  d.insert(d.end(), s.knots.begin(), s.knots.end());
  for (const auto& p : s.poles) d.insert(d.end(), {p[0] * p[3], p[1] * p[3], p[2] * p[3], p[3]});
  return evt::curve(9, d);
}

Handle(Geom_BSplineCurve) libSpline(const SplineCase& s) {
  const int n = static_cast<int>(s.poles.size());
  TColgp_Array1OfPnt P(1, n);
  TColStd_Array1OfReal W(1, n);
  for (int i = 0; i < n; ++i)
    P.SetValue(i + 1, gp_Pnt(s.poles[i][0], s.poles[i][1], s.poles[i][2])), W.SetValue(i + 1, s.poles[i][3]);
  TColStd_Array1OfReal* K = nullptr;
  TColStd_Array1OfInteger* M = nullptr;
  splitKnots(s.knots, K, M);
  Handle(Geom_BSplineCurve) g = new Geom_BSplineCurve(P, W, *K, *M, s.order - 1);
  delete K;
  delete M;
  return g;
}

TEST(EvCurveTypes, ClosedFormsByHand) {
  // Point curve at order 3: the point and three zero vectors.
  EvCurveRecord* c = evt::makeCurve(evt::curve(2, {4, 5, 6}));
  EvCurveResult r;
  for (auto& v : r.v) v[0] = v[1] = v[2] = 9.0;
  evcrve(c, 3, 17.0, &r);
  near(r.v[0], {4, 5, 6}, "point");
  for (int k = 1; k <= 3; ++k) near(r.v[k], {0, 0, 0}, "zero derivative");
  evcrvf(c);
  // Line at order 2: C''' untouched.
  c = evt::makeCurve(evt::curve(3, {1, 2, 3, 0.5, -1, 2}));
  for (auto& v : r.v) v[0] = v[1] = v[2] = 9.0;
  evcrve(c, 2, 2.0, &r);
  near(r.v[0], {2, 0, 7}, "line point");
  near(r.v[1], {0.5, -1, 2}, "line C'");
  near(r.v[2], {0, 0, 0}, "line C''");
  near(r.v[3], {9, 9, 9}, "line C''' untouched");
  evcrvf(c);
  // Circle at pi/2.
  c = evt::makeCurve(evt::curve(5, {0, 6, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}));
  evcrve(c, 3, M_PI / 2, &r);
  near(r.v[0], {0, 1, 0}, "circle point");
  near(r.v[1], {-1, 0, 0}, "circle C'");
  near(r.v[2], {0, -1, 0}, "circle C''");
  near(r.v[3], {1, 0, 0}, "circle C'''");
  evcrvf(c);
  // Hyperbola at t = 0: C + a sqrt(b) A and C' = B; C''' by closed form at t = 0.7.
  const double a = 2.0, b = 3.0;
  c = evt::makeCurve(evt::curve(6, {0, 0, a, b, 4, 1, 1, 1, 1, 0, 0, 0, 1, 0}));
  evcrve(c, 3, 0.0, &r);
  near(r.v[0], {1 + a * std::sqrt(b), 1, 1}, "hyperbola point");
  near(r.v[1], {0, 1, 0}, "hyperbola C'");
  const double t = 0.7, g = std::sqrt(t * t + b);
  evcrve(c, 3, t, &r);
  near(r.v[2], {a * (1 / g - t * t / (g * g * g)), 0, 0}, "hyperbola C''");
  near(r.v[3], {3 * a * (t * t * t / std::pow(g, 5) - t / std::pow(g, 3)), 0, 0}, "hyperbola C'''");
  // Central difference of C'' against C'''.
  EvCurveResult lo, hi;
  evcrve(c, 3, t - 1e-5, &lo);
  evcrve(c, 3, t + 1e-5, &hi);
  EXPECT_NEAR((hi.v[2][0] - lo.v[2][0]) / 2e-5, r.v[3][0], 1e-7);
  evcrvf(c);
  // Parabola at order 3: C''' = 0.
  c = evt::makeCurve(evt::curve(6, {0, 0, 0, 0, 3, 0, 0, 0, 1, 2, 0, 0, 0, 1}));
  for (auto& v : r.v) v[0] = v[1] = v[2] = 9.0;
  evcrve(c, 3, 2.0, &r);
  near(r.v[0], {4, 8, 2}, "parabola point");
  near(r.v[3], {0, 0, 0}, "parabola C'''");
  evcrvf(c);
}

TEST(EvCurveTypes, UnknownTypePrintsAndLeavesResult) {
  EvCurveRecord c;
  c.type = 7;
  EvCurveResult r;
  for (auto& v : r.v) v[0] = v[1] = v[2] = 3.0;
  testing::internal::CaptureStdout();
  evcrve(&c, 1, 0.5, &r);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "evcrve: Unknown curve type 7\n");
  for (auto& v : r.v) near(v, {3, 3, 3}, "untouched");
}

TEST(EvCurveTypes, CircleEllipseParabolaAgainstLibrary) {
  // A circle of radius 2 about (1, 2, 3) in a tilted plane.
  gp_Ax2 ax(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 1), gp_Dir(1, -1, 0));
  gp_Vec X(ax.XDirection()), Y(ax.YDirection());
  X *= 2.0, Y *= 2.0;
  Handle(Geom_Curve) circle = new Geom_Circle(ax, 2.0);
  EvCurveRecord* c = evt::makeCurve(evt::curve(5, {0, 6, 0, 1, 2, 3, X.X(), X.Y(), X.Z(), Y.X(), Y.Y(), Y.Z()}));
  for (double t : {-1.0, 0.0, 0.3, 2.5, 7.0}) compareCurve(c, circle, t, t, 1.0);
  evcrvf(c);
  // An ellipse as conic subtype 2.
  Handle(Geom_Curve) ellipse = new Geom_Ellipse(ax, 3.0, 1.5);
  gp_Vec A(ax.XDirection()), B(ax.YDirection());
  A *= 3.0, B *= 1.5;
  c = evt::makeCurve(evt::curve(6, {0, 0, 0, 0, 2, 1, 2, 3, A.X(), A.Y(), A.Z(), B.X(), B.Y(), B.Z()}));
  for (double t : {0.0, 1.1, 4.0}) compareCurve(c, ellipse, t, t, 1.0);
  evcrvf(c);
  // A parabola of focal length F: O + u^2/(4F) X + u Y.
  const double F = 0.75;
  Handle(Geom_Curve) parabola = new Geom_Parabola(ax, F);
  gp_Vec PA(ax.XDirection()), PB(ax.YDirection());
  PA /= 4 * F;
  c = evt::makeCurve(evt::curve(6, {0, 0, 0, 0, 3, 1, 2, 3, PA.X(), PA.Y(), PA.Z(), PB.X(), PB.Y(), PB.Z()}));
  for (double t : {-2.0, 0.0, 0.4, 3.0}) compareCurve(c, parabola, t, t, 1.0);
  evcrvf(c);
}

TEST(EvCurveTypes, PiecewiseCubicAgainstBezierSegments) {
  // Breakpoints (t, P, T).
  const std::vector<std::array<double, 7>> bp = {
      {0.0, 0, 0, 0, 1, 2, 0}, {1.5, 2, 1, 0, 1, -1, 1}, {2.0, 3, 0, 1, 0, -1, 2}, {4.0, 1, -2, 3, -1, 0, 0}};
  std::vector<double> d = {static_cast<double>(bp.size()), 0};
  for (const auto& b : bp) d.insert(d.end(), b.begin(), b.end());
  EvCurveRecord* c = evt::makeCurve(evt::curve(8, d));
  // Each segment is the Bezier curve P0, P0 + hT0/3, P1 - hT1/3, P1 in (t - t0)/h.
  for (size_t i = 0; i + 1 < bp.size(); ++i) {
    const auto &b0 = bp[i], &b1 = bp[i + 1];
    const double h = b1[0] - b0[0];
    TColgp_Array1OfPnt poles(1, 4);
    poles.SetValue(1, gp_Pnt(b0[1], b0[2], b0[3]));
    poles.SetValue(2, gp_Pnt(b0[1] + h * b0[4] / 3, b0[2] + h * b0[5] / 3, b0[3] + h * b0[6] / 3));
    poles.SetValue(3, gp_Pnt(b1[1] - h * b1[4] / 3, b1[2] - h * b1[5] / 3, b1[3] - h * b1[6] / 3));
    poles.SetValue(4, gp_Pnt(b1[1], b1[2], b1[3]));
    Handle(Geom_Curve) bez = new Geom_BezierCurve(poles);
    // A breakpoint belongs to the segment on its left.
    for (double s : {0.0, 0.25, 0.5, 0.9, 1.0})
      if (s > 0.0 || i == 0) compareCurve(c, bez, b0[0] + s * h, s, 1.0 / h);
  }
  // Two breakpoints at the middle: (P0 + P1)/2 + h (T0 - T1)/8.
  EvCurveResult r{};
  evcrve(c, 0, 0.75, &r);
  near(r.v[0], {1 + 1.5 * (1 - 1) / 8, 0.5 + 1.5 * (2 + 1) / 8, 0 + 1.5 * (0 - 1) / 8}, "middle");
  // Beyond the end at order 2: P_last + T_last, C' = T_last, C'' = 0.
  for (auto& v : r.v) v[0] = v[1] = v[2] = 9.0;
  evcrve(c, 2, 5.0, &r);
  near(r.v[0], {0, -2, 3}, "extrapolated");
  near(r.v[1], {-1, 0, 0}, "extrapolated C'");
  near(r.v[2], {0, 0, 0}, "extrapolated C''");
  near(r.v[3], {9, 9, 9}, "extrapolated C''' untouched");
  // Exactly at t_last: the last segment, with its curvature.
  evcrve(c, 2, 4.0, &r);
  near(r.v[0], {1, -2, 3}, "end point");
  EXPECT_GT(std::fabs(r.v[2][0]) + std::fabs(r.v[2][1]) + std::fabs(r.v[2][2]), 0.1);
  evcrvf(c);
  // Periodic, period 2: t_first + 5 as t_first + 1.
  std::vector<double> pd = {3, 1, 1, 0, 0, 0, 0, 1, 0, 2, 1, 1, 0, 0, -1, 0, 3, 0, 0, 0, 0, 1, 0};
  c = evt::makeCurve(evt::curve(8, pd));
  EvCurveResult a{}, b{};
  evcrve(c, 3, 6.0, &a);
  evcrve(c, 3, 2.0, &b);
  for (int k = 0; k < 4; ++k) near(a.v[k], {b.v[k][0], b.v[k][1], b.v[k][2]}, "periodic");
  evcrvf(c);
}

TEST(EvCurveTypes, SplinesAgainstLibrary) {
  const std::vector<SplineCase> cases = {
      // Cubic, non-rational, simple and doubled interior knots.
      {{0, 0, 0, 0, 0.2, 0.5, 0.5, 0.8, 1, 1, 1, 1},
       {{{0, 0, 0, 1}},
        {{1, 2, 0, 1}},
        {{2, 2, 1, 1}},
        {{3, 0, 1, 1}},
        {{4, -1, 0, 1}},
        {{5, 1, 2, 1}},
        {{6, 0, 0, 1}},
        {{7, 1, 1, 1}}},
       4},
      // Rational quadratic.
      {{0, 0, 0, 1, 2, 2, 2}, {{{1, 0, 0, 1}}, {{1, 1, 0, 0.7}}, {{0, 1, 0.5, 2}}, {{-1, 1, 0, 1.3}}}, 3},
      // Rational quintic: the scaled Bernstein levels.
      {{0, 0, 0, 0, 0, 0, 0.4, 1, 1, 1, 1, 1, 1},
       {{{0, 0, 0, 1}},
        {{1, 1, 0, 1.5}},
        {{2, 0, 1, 0.8}},
        {{3, 1, 1, 1.2}},
        {{4, 0, 0, 1}},
        {{5, 2, 0, 0.9}},
        {{6, 1, 1, 1}}},
       6},
      // Linear.
      {{0, 0, 1, 2, 3, 3}, {{{0, 0, 0, 1}}, {{1, 1, 0, 1}}, {{2, 0, 3, 1}}, {{3, 1, 1, 1}}}, 2},
  };
  for (const auto& sc : cases) {
    SCOPED_TRACE(sc.order);
    EvCurveRecord* c = evt::makeCurve(type9(sc));
    Handle(Geom_BSplineCurve) g = libSpline(sc);
    const double t0 = sc.knots.front(), t1 = sc.knots.back();
    // Order 1 first, then order 3 on the same spans: the entries are rebuilt.
    for (int order : {1, 3})
      for (int i = 0; i <= 20; ++i) {
        const double t = t0 + (t1 - t0) * i / 20.0;
        compareCurve(c, g, t, t, 1.0, order);
      }
    // Backwards through the spans.
    for (int i = 20; i >= 0; --i)
      compareCurve(c, g, t0 + (t1 - t0) * (i + 0.37) / 21.0, t0 + (t1 - t0) * (i + 0.37) / 21.0, 1.0);
    evcrvf(c);
  }
}

TEST(EvCurveTypes, SplineSpanRulesAndPeriodicReduction) {
  // An interior knot belongs to the span on its left: evaluating there
  // after a point in the right span gives the left polynomial's C'' jump side.
  const SplineCase sc = {{0, 0, 0, 1, 2, 2, 2}, {{{0, 0, 0, 1}}, {{1, 3, 0, 1}}, {{2, -1, 0, 1}}, {{3, 0, 0, 1}}}, 3};
  EvCurveRecord* c = evt::makeCurve(type9(sc));
  Handle(Geom_BSplineCurve) g = libSpline(sc);
  EvCurveResult r{};
  evcrve(c, 2, 1.5, &r);
  evcrve(c, 2, 1.0, &r);
  gp_Pnt P;
  gp_Vec D1, D2, D3;
  g->LocalD3(1.0, 1, 2, P, D1, D2, D3);
  near(r.v[2], D2, "left second derivative");
  evcrvf(c);
  // A periodic curve over [0, 1): 3.0000000000001 and 2.99999999999999 as 0.
  const SplineCase pc = {{0, 0, 0, 0.5, 1, 1, 1}, {{{0, 0, 0, 1}}, {{1, 1, 0, 1}}, {{2, 0, 0, 1}}, {{0, 0, 0, 1}}}, 3};
  c = evt::makeCurve(type9(pc, 1));
  EvCurveResult a{}, b{}, z{};
  evcrve(c, 1, 0.0, &z);
  evcrve(c, 1, 3.0000000000001, &a);
  evcrve(c, 1, 2.99999999999999, &b);
  near(a.v[0], {z.v[0][0], z.v[0][1], z.v[0][2]}, "just above 3");
  near(b.v[0], {z.v[0][0], z.v[0][1], z.v[0][2]}, "just below 3");
  evcrve(c, 1, -0.25, &a);
  evcrve(c, 1, 0.75, &b);
  near(a.v[0], {b.v[0][0], b.v[0][1], b.v[0][2]}, "negative reduced");
  evcrvf(c);
  // Cubic: order 3 after order 1 on one span gives the constant C'''.
  const SplineCase cc = {
      {0, 0, 0, 0, 1, 1, 1, 1}, {{{0, 0, 0, 1}}, {{1, 2, 0, 1}}, {{2, -1, 1, 1}}, {{3, 0, 0, 1}}}, 4};
  c = evt::makeCurve(type9(cc));
  evcrve(c, 1, 0.2, &a);
  evcrve(c, 3, 0.2, &a);
  evcrve(c, 3, 0.8, &b);
  near(a.v[3], {b.v[3][0], b.v[3][1], b.v[3][2]}, "constant C'''");
  // Bezier cubic: C''' = 6 (P3 - 3 P2 + 3 P1 - P0).
  near(a.v[3], {6 * (3 - 6 + 3 - 0), 6 * (0 + 3 + 6 - 0), 6 * (0 - 3 + 0 - 0)}, "C''' by hand");
  evcrvf(c);
}

TEST(EvCurveTypes, BezierConversionInPlaceWithStride) {
  // A cubic span between simple knots reproduces the B-spline at s = 0, 0.3, 1.
  const SplineCase sc = {
      {0, 0, 0, 0, 0.3, 0.7, 1, 1, 1, 1},
      {{{0, 0, 0, 1}}, {{1, 2, 0, 1}}, {{2, 2, 1, 1}}, {{3, 0, 1, 1}}, {{4, -1, 0, 1}}, {{5, 1, 2, 1}}},
      4};
  Handle(Geom_BSplineCurve) g = libSpline(sc);
  // Span i = 4 ([0.3, 0.7]): points 1..4, stride 2 (every other point slot).
  std::vector<double> pts(4 * 2 * 4, -7.0);
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) pts[8 * k + c] = sc.poles[1 + k][c];
  for (int k = 0; k < 4; ++k) pts[8 * k + 3] = 1.0;
  BsplineSpanToBezier(3, sc.knots.data() + 1, pts.data(), 2, pts.data());
  EvBinomialRowsFill();
  for (double s : {0.0, 0.3, 1.0}) {
    double x[3] = {};
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 3; ++c)
        x[c] += EvBinomialRows[3][k] * std::pow(1 - s, 3 - k) * std::pow(s, k) * pts[8 * k + c];
    near(x, g->Value(0.3 + 0.4 * s), "Bezier form");
  }
  EXPECT_EQ(pts[4], -7.0) << "the gaps of the stride stay untouched";
  EXPECT_EQ(EvBinomialRows[24][12], 2704156);
}

}  // namespace
