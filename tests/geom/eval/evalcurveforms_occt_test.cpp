// Every curve form through the curve dispatcher against an independent
// reference: the same curve built in the modelling kernel, a closed form,
// or central differences of a closed-form point where the form has no
// counterpart. Points and first and second derivatives (third where the
// form gives them) at a grid of parameters, within 1e-9 relative.
#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_OffsetCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"

namespace evalcurveforms_test {
namespace {

using geomtest::append;
using geomtest::curveBlob;
using geomtest::fl;
using geomtest::scaleOf;
using geomtest::surfaceBlob;
using geomtest::word;

// Reference: 12 doubles, P, P', P'', P''' at the curve's own parameter.
using CurveRef = std::function<void(double, double*)>;

struct CurveCase {
  std::string name;
  std::vector<int32_t> blob;
  CurveRef ref;
  int order;      // derivatives compared
  double relTol;  // 1e-9, looser for differenced references
};

template <class C>
CurveRef occCurve(const opencascade::handle<C>& c, double a = 0.0, double b = 1.0) {
  // The kernel's curve over [a, b] reparametrised onto [0, 1].
  return [c, a, b](double t, double* r) {
    gp_Pnt p;
    gp_Vec d1, d2, d3;
    const double L = b - a;
    c->D3(a + t * L, p, d1, d2, d3);
    const gp_XYZ v[4] = {p.XYZ(), d1.XYZ() * L, d2.XYZ() * (L * L), d3.XYZ() * (L * L * L)};
    for (int k = 0; k < 4; ++k) r[3 * k] = v[k].X(), r[3 * k + 1] = v[k].Y(), r[3 * k + 2] = v[k].Z();
  };
}

// First and second (and third) derivatives of a point function by central
// differences.
CurveRef differenced(std::function<void(double, double*)> point) {
  return [point](double t, double* r) {
    const double h = 1e-4;
    double p[5][3];
    for (int i = 0; i < 5; ++i) point(t + (i - 2) * h, p[i]);
    for (int c = 0; c < 3; ++c) {
      r[c] = p[2][c];
      r[3 + c] = (-p[4][c] + 8 * p[3][c] - 8 * p[1][c] + p[0][c]) / (12 * h);
      r[6 + c] = (-p[4][c] + 16 * p[3][c] - 30 * p[2][c] + 16 * p[1][c] - p[0][c]) / (12 * h * h);
      r[9 + c] = (p[4][c] - 2 * p[3][c] + 2 * p[1][c] - p[0][c]) / (2 * h * h * h);
    }
  };
}

// Hermite segment (P0, P1, T0, T1 per coordinate) as the kernel's Bezier
// cubic over [0, 1].
Handle(Geom_BezierCurve) hermiteAsBezier(const double seg[12]) {
  TColgp_Array1OfPnt poles(1, 4);
  double b[4][3];
  for (int c = 0; c < 3; ++c) {
    const double p0 = fl(seg[4 * c]), p1 = fl(seg[4 * c + 1]), t0 = fl(seg[4 * c + 2]), t1 = fl(seg[4 * c + 3]);
    b[0][c] = p0, b[1][c] = p0 + t0 / 3, b[2][c] = p1 - t1 / 3, b[3][c] = p1;
  }
  for (int i = 0; i < 4; ++i) poles.SetValue(i + 1, gp_Pnt(b[i][0], b[i][1], b[i][2]));
  return new Geom_BezierCurve(poles);
}

// A piecewise reference: span i of `breaks` (the first with t <= b(i + 1))
// evaluated by refs[i] at the span's own parameter.
CurveRef piecewise(std::vector<double> breaks, std::vector<CurveRef> refs) {
  return [breaks, refs](double t, double* r) {
    size_t i = 0;
    while (i + 2 < breaks.size() && t > breaks[i + 1]) ++i;
    const double d = breaks[i + 1] - breaks[i];
    refs[i]((t - breaks[i]) / d, r);
    double f = 1.0;
    for (int k = 1; k <= 3; ++k) {
      f /= d;
      for (int c = 0; c < 3; ++c) r[3 * k + c] *= f;
    }
  };
}

// Polynomial in monomial form with its derivatives.
void monomial(const std::vector<double>& c, double s, double* out4) {
  for (int k = 0; k < 4; ++k) {
    double v = 0.0;
    for (size_t i = k; i < c.size(); ++i) {
      double f = 1.0;
      for (int j = 0; j < k; ++j) f *= static_cast<double>(i - j);
      v += f * c[i] * std::pow(s, static_cast<double>(i - k));
    }
    out4[k] = v;
  }
}

const double kHermSegs[2][12] = {{0, 2, 1, 3, 0, 1, 2, -1, 0, 0.5, 1, 0.25},
                                 {2, 3, 3, -1, 1, 0.5, -1, 2, 0.5, 2, 0.25, 1}};

std::vector<CurveCase> curveFormCases() {
  std::vector<CurveCase> cases;
  {
    // Ellipse, kind 1: a = 3, b = 1.5, angles 0.2 to 2.9, centre (1, -1),
    // rotated by 30 degrees, plane z = 0.75.
    const double a = 3, b = 1.5, t0 = fl(0.2), t1 = fl(2.9), x0 = 1, y0 = -1, cr = fl(std::cos(0.5236)),
                 sr = fl(std::sin(0.5236));
    std::vector<int32_t> d = {1};
    append(d, {0.75, a, b, t0, t1, x0, y0, cr, sr});
    cases.push_back({"conic-ellipse", curveBlob(SGM_CURVE_FORM_CONIC, d),
                     [=](double t, double* o) {
                       const double L = t1 - t0, th = t0 + t * L;
                       // x' = x0 + a cos, y' = y0 + b sin and their derivatives.
                       const double xs[4] = {x0 + a * std::cos(th), -a * L * std::sin(th), -a * L * L * std::cos(th),
                                             a * L * L * L * std::sin(th)};
                       const double ys[4] = {y0 + b * std::sin(th), b * L * std::cos(th), -b * L * L * std::sin(th),
                                             -b * L * L * L * std::cos(th)};
                       for (int k = 0; k < 4; ++k) {
                         o[3 * k] = cr * xs[k] + sr * ys[k];
                         o[3 * k + 1] = cr * ys[k] - sr * xs[k];
                         o[3 * k + 2] = k == 0 ? 0.75 : 0.0;
                       }
                     },
                     3, 1e-9});
  }
  for (double sigma : {-1.0, 0.0}) {
    // Hyperbola, kind 2, angles -0.8 to 0.9; sigma < 0 puts sec in x.
    const double a = 2, b = 1.25, t0 = fl(-0.8), t1 = fl(0.9), x0 = 0.5, y0 = 0.25;
    std::vector<int32_t> d = {2};
    append(d, {-0.5, a, b, t0, t1, x0, y0, 1.0, 0.0, sigma});
    cases.push_back({sigma < 0 ? "conic-hyperbola-sec-x" : "conic-hyperbola-tan-x", curveBlob(SGM_CURVE_FORM_CONIC, d),
                     differenced([=](double t, double* o) {
                       const double th = t0 + t * (t1 - t0), sec = 1.0 / std::cos(th), tn = std::tan(th);
                       o[0] = x0 + a * (sigma < 0 ? sec : tn);
                       o[1] = y0 + b * (sigma < 0 ? tn : sec);
                       o[2] = -0.5;
                     }),
                     2, 2e-6});
  }
  {
    // Parabola, kind 3: s from -1 to 2, x' = 0.5 + 2 s + 0.75 s^2,
    // y' = -1 + 0.5 s - 1.5 s^2, rotation (0.6, 0.8).
    std::vector<int32_t> d = {3};
    append(d, {2.0, -1.0, 2.0, 0.75, 2.0, -1.5, 0.5, 0.5, -1.0, 0.6, 0.8});
    cases.push_back({"conic-parabola", curveBlob(SGM_CURVE_FORM_CONIC, d),
                     [](double t, double* o) {
                       const double L = 3.0, s = -1.0 + 3.0 * t;
                       const double xs[4] = {0.5 + 2 * s + 0.75 * s * s, (2 + 1.5 * s) * L, 1.5 * L * L, 0};
                       const double ys[4] = {-1 + 0.5 * s - 1.5 * s * s, (0.5 - 3 * s) * L, -3 * L * L, 0};
                       const double cr = fl(0.6), sr = fl(0.8);
                       for (int k = 0; k < 4; ++k) {
                         o[3 * k] = cr * xs[k] + sr * ys[k];
                         o[3 * k + 1] = cr * ys[k] - sr * xs[k];
                         o[3 * k + 2] = k == 0 ? 2.0 : 0.0;
                       }
                     },
                     3, 1e-9});
  }
  {
    // Polyline of stride 4 through three vertices at breakpoints 0, 0.25, 1.
    std::vector<int32_t> d = {4, 3};
    append(d, {0, 0.25, 1, 0, 0, 0, 9, 1, 2, -1, 9, 4, 2, 5, 9});
    cases.push_back({"polyline", curveBlob(SGM_CURVE_FORM_POLYLINE, d),
                     [](double t, double* o) {
                       std::memset(o, 0, sizeof(double) * 12);
                       if (t <= 0.25) {
                         const double v[3] = {1, 2, -1};
                         for (int c = 0; c < 3; ++c) o[c] = v[c] * t / 0.25, o[3 + c] = v[c] / 0.25;
                       } else {
                         const double a[3] = {1, 2, -1}, e[3] = {3, 0, 6};
                         for (int c = 0; c < 3; ++c) o[c] = a[c] + e[c] * (t - 0.25) / 0.75, o[3 + c] = e[c] / 0.75;
                       }
                     },
                     3, 1e-9});
  }
  {
    // Hermite piecewise cubic, two spans at 0, 0.4, 1.
    std::vector<int32_t> d = {2};
    append(d, {0, 0.4, 1});
    for (const auto& s : kHermSegs)
      for (double x : s) d.push_back(word(x));
    cases.push_back(
        {"hermite-pwc", curveBlob(SGM_CURVE_FORM_HERMITE, d),
         piecewise({0, fl(0.4), 1}, {occCurve(hermiteAsBezier(kHermSegs[0])), occCurve(hermiteAsBezier(kHermSegs[1]))}),
         3, 1e-9});
    // The same curve with a range, reversed direction and a placement.
    const double place[12] = {0, -1, 0, 5, 1, 0, 0, -2, 0, 0, 1, 0.5};
    const CurveRef inner =
        piecewise({0, fl(0.4), 1}, {occCurve(hermiteAsBezier(kHermSegs[0])), occCurve(hermiteAsBezier(kHermSegs[1]))});
    cases.push_back({"hermite-pwc-placed", curveBlob(SGM_CURVE_FORM_HERMITE, d, 0.25, 0.75, 1, place),
                     [inner](double t, double* o) {
                       // T = 0.75 - 0.5 t; derivatives times (-0.5)^k; rotate
                       // (x, y, z) -> (-y, x, z), translate the point.
                       double r[12];
                       inner(0.75 - 0.5 * t, r);
                       double f = 1.0;
                       for (int k = 0; k < 4; ++k) {
                         o[3 * k] = -r[3 * k + 1] * f + (k == 0 ? 5 : 0);
                         o[3 * k + 1] = r[3 * k] * f + (k == 0 ? -2 : 0);
                         o[3 * k + 2] = r[3 * k + 2] * f + (k == 0 ? 0.5 : 0);
                         f *= -0.5;
                       }
                     },
                     3, 1e-9});
    // The bundle of the two segments' curves as members 1 and 2 over one
    // span: member 1 compared here, the second in its own test.
    std::vector<int32_t> bd = {1, 2};
    append(bd, {0, 1});
    for (const auto& s : kHermSegs)
      for (double x : s) bd.push_back(word(x));
    cases.push_back({"bundle-first-member", curveBlob(SGM_CURVE_FORM_BUNDLE, bd),
                     occCurve(hermiteAsBezier(kHermSegs[0])), 3, 1e-9});
  }
  {
    // Power-basis piecewise cubic over 1, 1.5, 3 (s the offset from the
    // span start, x running over all breakpoints).
    const std::vector<double> seg1 = {0.5, -1, 2, 1, 1, 0, -1, 2, -0.25, 0.5, 0, 3};
    const std::vector<double> seg2 = {-0.2, 0.3, 1, 1.5, 0.1, -0.5, 0.25, 0.5, 0.4, 0, 1.5, 2.5};
    std::vector<int32_t> d = {2};
    append(d, {1, 1.5, 3});
    for (double x : seg1) d.push_back(word(x));
    for (double x : seg2) d.push_back(word(x));
    cases.push_back({"power-pwc", curveBlob(SGM_CURVE_FORM_POWER, d),
                     [seg1, seg2](double t, double* o) {
                       const double x = 1 + 2 * t;
                       const bool first = x <= 1.5;
                       const std::vector<double>& s = first ? seg1 : seg2;
                       const double off = x - (first ? 1.0 : 1.5);
                       for (int c = 0; c < 3; ++c) {
                         double r[4];
                         monomial({fl(s[4 * c + 3]), fl(s[4 * c + 2]), fl(s[4 * c + 1]), fl(s[4 * c])}, off, r);
                         for (int k = 0; k < 4; ++k) o[3 * k + c] = r[k] * std::pow(2.0, k);
                       }
                     },
                     3, 1e-9});
  }
  {
    // Rational Bezier segments, order 4, two segments over 0, 0.6, 1, as
    // two rational Bezier curves of the kernel.
    const double pts[7][4] = {{0, 0, 0, 1},    {1, 2, 0, 0.5},  {2, 2, 1, 2}, {3, 0, 1, 1},
                              {4, -1, 0, 1.5}, {5, 1, 2, 0.75}, {6, 0, 1, 1}};
    std::vector<int32_t> d = {4, 2, 1};
    append(d, {0, 0.6, 1, 1, 3, 3, 1});
    for (const auto& p : pts)
      for (double x : p) d.push_back(word(x));
    std::vector<CurveRef> spans;
    for (int j = 0; j < 2; ++j) {
      TColgp_Array1OfPnt poles(1, 4);
      TColStd_Array1OfReal w(1, 4);
      for (int i = 0; i < 4; ++i) {
        const double* p = pts[3 * j + i];
        poles.SetValue(i + 1, gp_Pnt(p[0], p[1], p[2]));
        w.SetValue(i + 1, p[3]);
      }
      spans.push_back(occCurve(Handle(Geom_BezierCurve)(new Geom_BezierCurve(poles, w))));
    }
    cases.push_back({"rational-bezier-pwc", curveBlob(SGM_CURVE_FORM_RATIONAL_BEZIER, d),
                     piecewise({0, fl(0.6), 1}, spans), 3, 1e-9});
  }
  {
    // Monomial segments, rational, cubic: two segments at 0, 0.5, 1.
    const std::vector<std::vector<double>> coef = {{1, 2, -1, 0.5},  {0, 1, 1, -0.25},      {2, 0, 0.5, 0.5},
                                                   {1, 0.2, 0.1, 0}, {3, -1, 0.5, 1},       {1, 1, -2, 0.75},
                                                   {0, 2, 0, -1},    {1.2, -0.1, 0.3, 0.05}};
    std::vector<int32_t> d = {4, 3, 1};
    append(d, {0, 0.5, 1});
    for (const auto& c : coef)
      for (double x : c) d.push_back(word(x));
    cases.push_back({"monomial-rational", curveBlob(SGM_CURVE_FORM_POLY, d), differenced([coef](double t, double* o) {
                       const int j = t < 0.5 ? 0 : 1;
                       const double s = (t - 0.5 * j) / 0.5;
                       double v[4];
                       for (int c = 0; c < 4; ++c) {
                         std::vector<double> cf;
                         for (double x : coef[4 * j + c]) cf.push_back(fl(x));
                         double r[4];
                         monomial(cf, s, r);
                         v[c] = r[0];
                       }
                       for (int c = 0; c < 3; ++c) o[c] = v[c] / v[3];
                     }),
                     2, 2e-6});
  }
  {
    // Double-precision monomial segments: two equal parts of 0..1, a cubic
    // and a quadratic.
    const std::vector<double> c1 = {1, 2, -1, 0.5, 0, 1, 1, -0.25, 2, 0, 0.5, 0.5};
    const std::vector<double> c2 = {3, -1, 0.5, 1, 1, -2, 0, 2, 0};
    // Words: m, unused, (position, count) per segment, then the doubles;
    // positions are 1-based in doubles from the data start, so double 4
    // starts at word 6: the cubic's 12 doubles are 4 to 15, the quadratic's
    // 9 start at 16.
    std::vector<int32_t> d = {2, 0, 4, 4, 16, 3};
    auto pushDouble = [&d](double x) {
      int32_t w[2];
      std::memcpy(w, &x, 8);
      d.push_back(w[0]), d.push_back(w[1]);
    };
    for (double x : c1) pushDouble(x);
    for (double x : c2) pushDouble(x);
    cases.push_back({"double-monomial", curveBlob(SGM_CURVE_FORM_DOUBLE_POLY, d),
                     [c1, c2](double t, double* o) {
                       const int j = t < 0.5 ? 0 : 1;
                       const double s = 2 * t - j;
                       const std::vector<double>& c = j == 0 ? c1 : c2;
                       const size_t k = c.size() / 3;
                       for (int q = 0; q < 3; ++q) {
                         double r[4];
                         monomial(std::vector<double>(c.begin() + q * k, c.begin() + (q + 1) * k), s, r);
                         for (int m = 0; m < 4; ++m) o[3 * m + q] = r[m] * std::pow(2.0, m);
                       }
                     },
                     3, 1e-9});
  }
  {
    // Offset of a planar B-spline by 0.3 about the axis (0, 0, 1): the
    // kernel offsets along T x V, this form along A x T, so the kernel's
    // distance is -0.3.
    const std::vector<double> knots = {0, 0, 0, 0, 0.42, 1, 1, 1, 1};
    const double pts[5][3] = {{0, 0, 1}, {1, 2, 1}, {3, 2.5, 1}, {4, 0, 1}, {6, 1, 1}};
    std::vector<int32_t> base = {5, 4, 3, 0};
    for (double k : knots) base.push_back(word(k));
    for (const auto& p : pts) append(base, {p[0], p[1], p[2]});
    TColgp_Array1OfPnt poles(1, 5);
    for (int i = 0; i < 5; ++i) poles.SetValue(i + 1, gp_Pnt(pts[i][0], pts[i][1], pts[i][2]));
    TColStd_Array1OfReal kv(1, 3);
    TColStd_Array1OfInteger km(1, 3);
    kv.SetValue(1, 0), kv.SetValue(2, fl(0.42)), kv.SetValue(3, 1);
    km.SetValue(1, 4), km.SetValue(2, 1), km.SetValue(3, 4);
    Handle(Geom_BSplineCurve) occBase = new Geom_BSplineCurve(poles, kv, km, 3);
    const std::vector<int32_t> baseBlob = curveBlob(SGM_CURVE_FORM_NURBS, base);
    std::vector<int32_t> d = {8, 1, 0};
    append(d, {0, 0, 1, 0.3});
    d.insert(d.end(), baseBlob.begin(), baseBlob.end());
    Handle(Geom_OffsetCurve) off = new Geom_OffsetCurve(occBase, -fl(0.3), gp_Dir(0, 0, 1));
    cases.push_back({"offset-constant", curveBlob(SGM_CURVE_FORM_OFFSET, d),
                     [off](double t, double* o) {
                       gp_Pnt p;
                       gp_Vec d1, d2;
                       off->D2(t, p, d1, d2);
                       const gp_XYZ v[3] = {p.XYZ(), d1.XYZ(), d2.XYZ()};
                       for (int k = 0; k < 3; ++k)
                         o[3 * k] = v[k].X(), o[3 * k + 1] = v[k].Y(), o[3 * k + 2] = v[k].Z();
                     },
                     2, 1e-9});
    // Linear law from 0.1 at s = 0 to 0.5 at s = 1 (s = t).
    std::vector<int32_t> lin = {15, 2, 0};
    append(lin, {0, 0, 1, 0.1, 0, 0.5, 1, 0, 0, 0, 0});
    lin.insert(lin.end(), baseBlob.begin(), baseBlob.end());
    cases.push_back({"offset-linear-law", curveBlob(SGM_CURVE_FORM_OFFSET, lin),
                     differenced([occBase](double t, double* o) {
                       gp_Pnt p;
                       gp_Vec d1;
                       occBase->D1(t, p, d1);
                       const gp_Vec n = gp_Vec(0, 0, 1).Crossed(d1).Normalized();
                       const double dist = fl(0.1) + (fl(0.5) - fl(0.1)) * t;
                       o[0] = p.X() + dist * n.X(), o[1] = p.Y() + dist * n.Y(), o[2] = p.Z() + dist * n.Z();
                     }),
                     2, 2e-6});
  }
  {
    // Curves on a bicubic B-spline surface: the iso-parameter line v at
    // u = 0.35 (kind 1, direction 1), and a parameter-plane Hermite curve
    // (kind 2).
    std::vector<int32_t> sd = {4, 4, 4, 4, 0};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (int r = 0; r < 2; ++r)
      for (double k : knots) sd.push_back(word(k));
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const double p[3] = {i + 0.15 * j, j - 0.2 * i, std::sin(0.8 * i) * std::cos(0.6 * j)};
        append(sd, {p[0], p[1], p[2]});
        poles.SetValue(i + 1, j + 1, gp_Pnt(fl(p[0]), fl(p[1]), fl(p[2])));
      }
    TColStd_Array1OfReal kv(1, 2);
    TColStd_Array1OfInteger km(1, 2);
    kv.SetValue(1, 0), kv.SetValue(2, 1), km.SetValue(1, 4), km.SetValue(2, 4);
    Handle(Geom_BSplineSurface) occSurf = new Geom_BSplineSurface(poles, kv, kv, km, km, 3, 3);
    const std::vector<int32_t> surf = surfaceBlob(SGM_SURFACE_FORM_BSPLINE, sd);
    std::vector<int32_t> iso = {1, 5, 1, word(0.35)};
    iso.insert(iso.end(), surf.begin(), surf.end());
    cases.push_back({"on-surface-iso", curveBlob(SGM_CURVE_FORM_ON_SURFACE, iso),
                     [occSurf](double t, double* o) {
                       gp_Pnt p;
                       gp_Vec du, dv, duu, dvv, duv;
                       occSurf->D2(fl(0.35), t, p, du, dv, duu, dvv, duv);
                       const gp_XYZ v[3] = {p.XYZ(), dv.XYZ(), dvv.XYZ()};
                       for (int k = 0; k < 3; ++k)
                         o[3 * k] = v[k].X(), o[3 * k + 1] = v[k].Y(), o[3 * k + 2] = v[k].Z();
                       o[9] = o[10] = o[11] = 0.0;
                     },
                     3, 1e-9});
    // u from 0.1 to 0.9 (tangents 1.2, -0.4), v from 0.8 to 0.2 (tangents
    // -0.3, -1).
    const double seg[8] = {0.1, 0.9, 1.2, -0.4, 0.8, 0.2, -0.3, -1.0};
    std::vector<int32_t> uv = {2, 14, 1};
    append(uv, {0, 1});
    for (double x : seg) uv.push_back(word(x));
    uv.insert(uv.end(), surf.begin(), surf.end());
    cases.push_back(
        {"on-surface-uv", curveBlob(SGM_CURVE_FORM_ON_SURFACE, uv), differenced([occSurf, seg](double t, double* o) {
           const double h1 = 2 * t * t * t - 3 * t * t + 1, h2 = -2 * t * t * t + 3 * t * t,
                        h3 = t * t * t - 2 * t * t + t, h4 = t * t * t - t * t;
           double q[2];
           for (int c = 0; c < 2; ++c)
             q[c] = h1 * fl(seg[4 * c]) + h2 * fl(seg[4 * c + 1]) + h3 * fl(seg[4 * c + 2]) + h4 * fl(seg[4 * c + 3]);
           const gp_Pnt p = occSurf->Value(q[0], q[1]);
           o[0] = p.X(), o[1] = p.Y(), o[2] = p.Z();
         }),
         2, 2e-6});
  }
  return cases;
}

void expectCurveCase(const CurveCase& c) {
  for (int i = 0; i <= 20; ++i) {
    const double t = (i + 0.3) / 20.7;
    double got[12] = {}, want[12] = {};
    int st = -1;
    CrvevlDbl(c.blob.data(), t, 3, got, &st);
    ASSERT_EQ(st, 0) << c.name << " t=" << t;
    c.ref(t, want);
    for (int k = 0; k <= c.order; ++k) {
      const double s = scaleOf(want + 3 * k, 3);
      for (int q = 0; q < 3; ++q) {
        ASSERT_TRUE(std::isfinite(got[3 * k + q])) << c.name;
        EXPECT_NEAR(got[3 * k + q], want[3 * k + q], c.relTol * s)
            << c.name << " t=" << t << " d" << k << "[" << q << "]";
      }
    }
  }
}

TEST(GeomEvalFormsOcct, CurveFormsMatchReferences) {
  for (const CurveCase& c : curveFormCases()) expectCurveCase(c);
}

// Parameters far outside the curve's range and parameters that are not numbers: either a
// failure status, or status 0 with the point the reference gives there (B-spline bases far out
// used to cancel to zero and put such points at the origin). Not-a-number and infinite
// parameters always fail.
TEST(GeomEvalFormsOcct, FarAndNonFiniteParametersFailOrGiveTheReferencePoint) {
  const double far[] = {1e300, -1e300, 1e30, -1e30, 1e10, 1e5, -1e5, 1.5, -0.5};
  const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
  for (const CurveCase& c : curveFormCases()) {
    for (double t : far) {
      double got[24] = {}, want[12] = {};
      int st = -1;
      CrvevlDbl(c.blob.data(), t, 0, got, &st);
      if (st != 0) continue;
      c.ref(t, want);
      const bool reference = std::isfinite(want[0]) && std::isfinite(want[1]) && std::isfinite(want[2]);
      for (int q = 0; q < 3; ++q) {
        ASSERT_TRUE(std::isfinite(got[q])) << c.name << " t=" << t;
        if (reference) {
          EXPECT_NEAR(got[q], want[q], 1e-6 * std::max(1.0, scaleOf(want, 3)))
              << c.name << " t=" << t << " [" << q << "]";
        }
      }
      EXPECT_TRUE(reference) << c.name << " t=" << t << ": a point where the reference has none";
    }
    for (double t : bad) {
      double got[24] = {};
      int st = 0;
      CrvevlDbl(c.blob.data(), t, 3, got, &st);
      EXPECT_EQ(st, 1) << c.name << " t=" << t;
    }
  }
}

// Malformed or degenerate form data: status 1 and nothing non-finite
// written, at every derivative order.
TEST(GeomEvalFormsOcct, BadCurveDataGiveStatusOne) {
  struct Bad {
    std::string name;
    std::vector<int32_t> blob;
    int fromOrder = 0;  // the lowest derivative order that fails
  };
  std::vector<Bad> bad;
  auto conic = [](int kind) {
    std::vector<int32_t> d = {kind};
    append(d, {0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0});
    return curveBlob(SGM_CURVE_FORM_CONIC, d);
  };
  bad.push_back({"conic-kind-0", conic(0)});
  bad.push_back({"conic-kind-4", conic(4)});
  {
    std::vector<int32_t> one = {3, 1};
    append(one, {0, 1, 2, 3});
    bad.push_back({"polyline-one-vertex", curveBlob(SGM_CURVE_FORM_POLYLINE, one)});
    std::vector<int32_t> narrow = {2, 2};
    append(narrow, {0, 1, 1, 2, 3, 4});
    bad.push_back({"polyline-stride-2", curveBlob(SGM_CURVE_FORM_POLYLINE, narrow)});
    std::vector<int32_t> flat = {3, 2};
    append(flat, {0.5, 0.5, 0, 0, 0, 1, 1, 1});
    bad.push_back({"polyline-zero-span", curveBlob(SGM_CURVE_FORM_POLYLINE, flat)});
  }
  {
    std::vector<int32_t> h = {1};
    append(h, {0.5, 0.5});
    for (double x : kHermSegs[0]) h.push_back(word(x));
    bad.push_back({"hermite-zero-span", curveBlob(SGM_CURVE_FORM_HERMITE, h)});
    std::vector<int32_t> b = {1, 1};
    append(b, {0.5, 0.5});
    for (double x : kHermSegs[0]) b.push_back(word(x));
    bad.push_back({"bundle-zero-span", curveBlob(SGM_CURVE_FORM_BUNDLE, b)});
    std::vector<int32_t> none = {1, 0};
    append(none, {0, 1});
    bad.push_back({"bundle-no-members", curveBlob(SGM_CURVE_FORM_BUNDLE, none)});
  }
  {
    // Rational Bezier: order 26 with three derivatives asked (104 > 100);
    // zero weights; a zero-length span.
    std::vector<int32_t> high = {26, 1, 0};
    append(high, {0, 1});
    for (int i = 0; i < 26 + 26 * 3; ++i) high.push_back(word(1.0));
    bad.push_back({"rational-bezier-order-26", curveBlob(SGM_CURVE_FORM_RATIONAL_BEZIER, high), 3});
    std::vector<int32_t> zero = {2, 1, 1};
    append(zero, {0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0});
    bad.push_back({"rational-bezier-zero-weights", curveBlob(SGM_CURVE_FORM_RATIONAL_BEZIER, zero)});
    std::vector<int32_t> flat = {2, 1, 0};
    append(flat, {0.5, 0.5, 1, 1, 0, 0, 0, 1, 1, 1});
    bad.push_back({"rational-bezier-zero-span", curveBlob(SGM_CURVE_FORM_RATIONAL_BEZIER, flat)});
  }
  {
    std::vector<int32_t> flat = {2, 2, 0};
    append(flat, {0.5, 0.5, 0, 1, 0, 1, 0, 1});
    bad.push_back({"monomial-zero-span", curveBlob(SGM_CURVE_FORM_POLY, flat)});
  }
  {
    // B-splines: order 0; fewer points than the order; two coordinates.
    std::vector<int32_t> k0 = {2, 0, 3, 0};
    append(k0, {0, 1, 0, 0, 0, 1, 1, 1});
    bad.push_back({"bspline-order-0", curveBlob(SGM_CURVE_FORM_NURBS, k0)});
    std::vector<int32_t> few = {2, 4, 3, 0};
    append(few, {0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1});
    bad.push_back({"bspline-too-few-points", curveBlob(SGM_CURVE_FORM_NURBS, few)});
    std::vector<int32_t> flat = {2, 2, 3, 0};
    append(flat, {0.5, 0.5, 0.5, 0.5, 0, 0, 0, 1, 1, 1});
    bad.push_back({"bspline-no-span", curveBlob(SGM_CURVE_FORM_NURBS, flat)});
  }
  {
    // Offsets of a line of zero length and of a line along the axis.
    auto offsetOf = [](std::initializer_list<double> line) {
      std::vector<int32_t> base;
      append(base, line);
      const std::vector<int32_t> baseBlob = curveBlob(SGM_CURVE_FORM_LINE, base);
      std::vector<int32_t> d = {8, 1, 0};
      append(d, {0, 0, 1, 0.3});
      d.insert(d.end(), baseBlob.begin(), baseBlob.end());
      return curveBlob(SGM_CURVE_FORM_OFFSET, d);
    };
    bad.push_back({"offset-zero-speed", offsetOf({1, 1, 1, 1, 1, 1})});
    bad.push_back({"offset-tangent-along-axis", offsetOf({0, 0, 0, 0, 0, 2})});
  }
  {
    // Curve on a surface: an unknown kind; a carried surface of no form.
    std::vector<int32_t> surf = surfaceBlob(1000, {0, 0, 0});
    std::vector<int32_t> kind3 = {3, 5, 1, word(0.5)};
    kind3.insert(kind3.end(), surf.begin(), surf.end());
    bad.push_back({"on-surface-kind-3", curveBlob(SGM_CURVE_FORM_ON_SURFACE, kind3)});
    std::vector<int32_t> iso = {1, 5, 1, word(0.5)};
    iso.insert(iso.end(), surf.begin(), surf.end());
    bad.push_back({"on-surface-bad-surface", curveBlob(SGM_CURVE_FORM_ON_SURFACE, iso)});
  }
  bad.push_back({"form-115", curveBlob(115, {0, 0, 0})});
  {
    // Rational forms whose weights sum to zero at every parameter: the
    // point lies at infinity.
    std::vector<int32_t> nurbs = {2, 2, 3, 1};
    append(nurbs, {0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0});
    bad.push_back({"nurbs-zero-weights", curveBlob(SGM_CURVE_FORM_NURBS, nurbs)});
    std::vector<int32_t> poly = {1, 2, 1};
    append(poly, {0, 1, 1, 0, 0, 0});
    bad.push_back({"poly-zero-weight", curveBlob(SGM_CURVE_FORM_POLY, poly)});
  }
  bad.push_back({"form-100", curveBlob(100, {0, 0, 0})});
  bad.push_back({"form-122", curveBlob(122, {0, 0, 0})});
  bad.push_back({"unresolved-reference", curveBlob(SGM_CURVE_FORM_REFERENCE, {0, 7})});
  for (const Bad& b : bad)
    for (int order = 0; order <= 3; ++order) {
      double r[12];
      for (double& x : r) x = 0.0;
      int st = 0;
      CrvevlDbl(b.blob.data(), 0.5, order, r, &st);
      EXPECT_EQ(st, order >= b.fromOrder ? 1 : 0) << b.name << " order " << order;
      for (double x : r) EXPECT_TRUE(std::isfinite(x)) << b.name << " order " << order;
    }
}

// The rational B-spline's scratch block from the memory pool: 2000 words
// for low orders, replaced by one of 2027 words for order 18 (6 x 18^2 +
// 4 x 18 + 1 = 2017 words needed), which then serves both; the points of
// the order-18 curve (a rational Bezier curve of degree 17) against the
// kernel.
TEST(GeomEvalFormsOcct, RationalBSplineScratchGrowsForHighOrders) {
  std::vector<int32_t> cubic = {4, 4, 3, 0};
  append(cubic, {0, 0, 0, 0, 1, 1, 1, 1});
  append(cubic, {0, 0, 0, 1, 1, 0, 2, 1, 1, 3, 0, 0});
  const std::vector<int32_t> low = curveBlob(SGM_CURVE_FORM_NURBS, cubic);
  double r[12];
  int st = -1;
  CrvevlDbl(low.data(), 0.5, 3, r, &st);
  ASSERT_EQ(st, 0);
  // 2000 unless an order-18 curve was evaluated before in this process.
  const int before = NurbsCurveScratchWords();
  EXPECT_TRUE(before == 2000 || before == 2027) << before;

  const int k = 18;
  std::vector<int32_t> high = {k, k, 3, 1};
  for (int i = 0; i < 2 * k; ++i) high.push_back(word(i < k ? 0.0 : 1.0));
  TColgp_Array1OfPnt poles(1, k);
  TColStd_Array1OfReal weights(1, k);
  for (int i = 0; i < k; ++i) {
    const double w = 1.0 + 0.25 * (i % 3);
    high.push_back(word(w));
    weights.SetValue(i + 1, fl(w));
  }
  for (int i = 0; i < k; ++i) {
    const double p[3] = {static_cast<double>(i), std::sin(0.5 * i), 0.1 * i * (k - 1 - i)};
    append(high, {p[0], p[1], p[2]});
    poles.SetValue(i + 1, gp_Pnt(fl(p[0]), fl(p[1]), fl(p[2])));
  }
  const std::vector<int32_t> blob = curveBlob(SGM_CURVE_FORM_NURBS, high);
  const CurveRef ref = occCurve(Handle(Geom_BezierCurve)(new Geom_BezierCurve(poles, weights)));
  for (double t : {0.2, 0.5, 0.85}) {
    double got[12], want[12];
    CrvevlDbl(blob.data(), t, 2, got, &st);
    ASSERT_EQ(st, 0);
    ref(t, want);
    // Basis values below 1e-6 count as zero: at most 18 of them, each
    // moving the point by under 1e-6 x 1.5 / 1 x 17 (weight ratio times
    // the net's extent).
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 18 * 1e-6 * 1.5 * 17) << t << " " << i;
  }
  EXPECT_EQ(NurbsCurveScratchWords(), 2027);
  CrvevlDbl(low.data(), 0.25, 3, r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(NurbsCurveScratchWords(), 2027);
}

}  // namespace
}  // namespace evalcurveforms_test
