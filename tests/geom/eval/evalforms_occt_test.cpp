// Curve and surface forms evaluated through the dispatchers, against the
// same geometry built in the modelling kernel (or closed forms): points and
// first and second derivatives at a grid of parameters.
#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geocurvespline.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfspline.h"
#include "tests/geom/geomtestblobs.h"

namespace {

using geomtest::curveBlob;
using geomtest::fl;
using geomtest::scaleOf;
using geomtest::surfaceBlob;
using geomtest::word;

// Compares evaluated points and derivatives with reference values built from the same numbers. The
// builders pack a shape into 32-bit words for the evaluator and make a matching kernel object or
// closed form beside it; a case table pairs the two under a name. The table tests send complete
// blobs through CrvevlDbl and SrfevlDbl, while the knot tests hand bare spline data straight to
// the spline evaluators. Results are flat arrays with three doubles per vector. The surface
// evaluator puts a normal at vector 1 that the reference lacks, so an index table lines the two
// up.
struct Pt {
  double x, y, z;
};

// Distinct knots and multiplicities of a full knot vector.
void splitKnots(const std::vector<double>& full, TColStd_Array1OfReal** knots, TColStd_Array1OfInteger** mults) {
  // Equal knots are found by exact comparison with the previous one, so the input must be sorted
  // and already converted the way the kernel will see it. The knots 0 0 0 0 0.25 0.375 0.75 1 1 1
  // 1 become values 0, 0.25, 0.375, 0.75, 1 with multiplicities 4, 1, 1, 1, 4. Both arrays are
  // allocated here and the caller must delete them.
  std::vector<double> k;
  std::vector<int> m;
  for (double x : full) {
    if (!k.empty() && x == k.back())
      ++m.back();
    else
      k.push_back(x), m.push_back(1);
  }
  *knots = new TColStd_Array1OfReal(1, static_cast<int>(k.size()));
  *mults = new TColStd_Array1OfInteger(1, static_cast<int>(k.size()));
  // Kernel arrays built with bounds 1..size count from 1, hence the shift by one on each index.
  for (size_t i = 0; i < k.size(); ++i)
    (*knots)->SetValue(static_cast<int>(i) + 1, k[i]), (*mults)->SetValue(static_cast<int>(i) + 1, m[i]);
}

// A B-spline curve of order k in both representations: the form-102 data
// and the kernel's curve.
struct SplineCurve {
  std::vector<int32_t> data;
  Handle(Geom_BSplineCurve) occ;
};

// k is the order, one more than the degree, and knots must hold pts.size() + k values: 7 points of
// order 4 need 11. An empty weights vector selects the polynomial form; otherwise there must be
// one weight per point.
SplineCurve splineCurve(int k, const std::vector<double>& knots, const std::vector<Pt>& pts,
                        const std::vector<double>& weights) {
  SplineCurve c;
  const int n = static_cast<int>(pts.size());
  // The word order is point count, order, dimension 3, rational flag, then knots, weights if there
  // are any, and points as x, y, z triples. The flag has to agree with the presence of the weight
  // block, because the points start right after it.
  c.data = {n, k, 3, weights.empty() ? 0 : 1};
  for (double x : knots) c.data.push_back(word(x));
  for (double x : weights) c.data.push_back(word(x));
  for (const Pt& p : pts) c.data.insert(c.data.end(), {word(p.x), word(p.y), word(p.z)});
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal w(1, n);
  for (int i = 0; i < n; ++i) {
    // The poles take fl of the same coordinates that went into data through word. Both sides must
    // describe the same numbers, or the 1e-9 comparison would measure the difference in input and
    // not the evaluation.
    poles.SetValue(i + 1, gp_Pnt(fl(pts[i].x), fl(pts[i].y), fl(pts[i].z)));
    w.SetValue(i + 1, weights.empty() ? 1.0 : fl(weights[i]));
  }
  std::vector<double> kf;
  for (double x : knots) kf.push_back(fl(x));
  TColStd_Array1OfReal* uk = nullptr;
  TColStd_Array1OfInteger* um = nullptr;
  splitKnots(kf, &uk, &um);
  // The kernel takes the degree, so order 4 is passed as 3. The array w is filled with ones in the
  // polynomial case too, but only the rational constructor reads it.
  c.occ = weights.empty() ? new Geom_BSplineCurve(poles, *uk, *um, k - 1)
                          : new Geom_BSplineCurve(poles, w, *uk, *um, k - 1);
  // The kernel curve keeps its own copy of knots and multiplicities, so the temporary arrays can
  // go once it has been constructed.
  delete uk;
  delete um;
  return c;
}

const std::vector<Pt> kCurvePts = {{0, 0, 0},    {1, 2, 0.5},    {2.5, 2.25, -1}, {4, 0.5, 0.25},
                                   {5, -1, 1.5}, {6.5, 0.75, 2}, {7, 2, 1}};
// Clamped cubic knots for the seven points above: 7 + 4 = 11 values. The three simple inner knots
// give four spans, and the third derivative may jump at each of them.
const std::vector<double> kCurveKnots = {0, 0, 0, 0, 0.25, 0.375, 0.75, 1, 1, 1, 1};
const std::vector<double> kCurveWeights = {1, 0.5, 2, 1.25, 0.75, 1.5, 1};

// Point and derivatives of a curve case: 12 doubles, P, P', P'', P'''.
using CurveRef = std::function<void(double, double*)>;

// One row of the curve table. The blob and the reference must use the same parameter range, since
// the test passes the same t to both.
struct CurveCase {
  std::string name;
  std::vector<int32_t> blob;
  CurveRef ref;
  // Used as an inclusive bound, so 3 compares four vectors: the point and three derivatives.
  int order;  // derivatives compared
};

template <class C>
CurveRef occCurve(const opencascade::handle<C>& c) {
  // The handle is captured by value, which keeps the kernel curve alive after the SplineCurve that
  // created it has gone out of scope.
  return [c](double t, double* r) {
    gp_Pnt p;
    gp_Vec d1, d2, d3;
    c->D3(t, p, d1, d2, d3);
    const gp_XYZ v[4] = {p.XYZ(), d1.XYZ(), d2.XYZ(), d3.XYZ()};
    // Component q of derivative k lands at index 3 * k + q, the layout the test reads; the y
    // component of the second derivative is r[7].
    for (int k = 0; k < 4; ++k) r[3 * k] = v[k].X(), r[3 * k + 1] = v[k].Y(), r[3 * k + 2] = v[k].Z();
  };
}

std::vector<CurveCase> curveCases() {
  std::vector<CurveCase> cases;
  const SplineCurve poly = splineCurve(4, kCurveKnots, kCurvePts, {});
  cases.push_back({"bspline-cubic", curveBlob(SGM_CURVE_FORM_NURBS, poly.data), occCurve(poly.occ), 3});
  const SplineCurve rat = splineCurve(4, kCurveKnots, kCurvePts, kCurveWeights);
  cases.push_back({"bspline-rational", curveBlob(SGM_CURVE_FORM_NURBS, rat.data), occCurve(rat.occ), 3});
  {
    const Pt q[4] = {{0, 0, 0}, {1, 3, -1}, {3, -2, 2}, {4, 1, 0.5}};
    std::vector<int32_t> d;
    // The Bezier data is stored by component and not by point: four x values, four y values, then
    // four z values, so the x block here is 0, 1, 3, 4.
    for (int c = 0; c < 3; ++c)
      for (const Pt& p : q) d.push_back(word(c == 0 ? p.x : (c == 1 ? p.y : p.z)));
    TColgp_Array1OfPnt poles(1, 4);
    for (int i = 0; i < 4; ++i) poles.SetValue(i + 1, gp_Pnt(q[i].x, q[i].y, q[i].z));
    cases.push_back({"bezier-cubic", curveBlob(SGM_CURVE_FORM_BEZIER, d),
                     occCurve(Handle(Geom_BezierCurve)(new Geom_BezierCurve(poles))), 3});
  }
  {
    // Arc: z, centre x, y, radius, start and end angle.
    const double z = 0.5, x0 = 1.25, y0 = -2, r = 3, t0 = fl(0.3), t1 = fl(2.2);
    const std::vector<int32_t> d = {word(z), word(x0), word(y0), word(r), word(t0), word(t1)};
    cases.push_back({"arc", curveBlob(SGM_CURVE_FORM_ARC, d),
                     [=](double t, double* o) {
                       // The parameter runs over 0..1 and is mapped to the angle t0 + t * a, so
                       // each derivative in t gains another factor a. With a close to 1.9 and
                       // radius 3, the first derivative has a length of about 5.7 and the second
                       // about 10.83.
                       const double a = t1 - t0, th = t0 + t * a, c = std::cos(th), s = std::sin(th);
                       const double v[12] = {
                           x0 + r * c,     y0 + r * s,     z, -r * a * s,        r * a * c,          0,
                           -r * a * a * c, -r * a * a * s, 0, r * a * a * a * s, -r * a * a * a * c, 0};
                       std::memcpy(o, v, sizeof v);
                     },
                     3});
  }
  {
    const std::vector<int32_t> d = {word(1), word(2), word(3), word(-1), word(0.5), word(4)};
    cases.push_back({"line", curveBlob(SGM_CURVE_FORM_LINE, d),
                     [](double t, double* o) {
                       // The six words are the start (1, 2, 3) and the end (-1, 0.5, 4), so the
                       // constant first derivative is end minus start, (-2, -1.5, 1), and the
                       // higher ones vanish. At t = 0.5 the point is (0, 1.25, 3.5).
                       const double v[12] = {1 - 2 * t, 2 - 1.5 * t, 3 + t, -2, -1.5, 1, 0, 0, 0, 0, 0, 0};
                       std::memcpy(o, v, sizeof v);
                     },
                     3});
  }
  return cases;
}

TEST(GeomEvalFormsOcct, CurvesMatchKernelAndClosedForms) {
  for (const CurveCase& c : curveCases()) {
    for (int i = 0; i <= 20; ++i) {
      // The samples run from about 0.0145 to 0.981 and miss the inner knots 0.25, 0.375 and 0.75.
      // That matters because the third derivative is compared here and has two different one-sided
      // values at a simple knot.
      const double t = (i + 0.3) / 20.7;
      double got[12] = {}, want[12] = {};
      // Starting from -1 makes the check fail if the evaluator returns without setting a status.
      int st = -1;
      CrvevlDbl(c.blob.data(), t, 3, got, &st);
      ASSERT_EQ(st, 0) << c.name << " t=" << t;
      c.ref(t, want);
      for (int k = 0; k <= c.order; ++k) {
        // The tolerance is scaled separately for each derivative from its reference vector,
        // because the magnitudes differ widely between orders.
        const double s = scaleOf(want + 3 * k, 3);
        for (int q = 0; q < 3; ++q)
          EXPECT_NEAR(got[3 * k + q], want[3 * k + q], 1e-9 * s)
              << c.name << " t=" << t << " d" << k << "[" << q << "]";
      }
    }
  }
}

// Surface results in the kernel's terms: P, Pu, Pv, Puu, Pvv, Puv.
using SurfaceRef = std::function<void(double, double, double*)>;

struct SurfaceCase {
  std::string name;
  std::vector<int32_t> blob;
  SurfaceRef ref;
  int order;  // 1: point and first derivatives; 2: second derivatives too
};

void fromOcc(const gp_Pnt& p, const gp_Vec& u, const gp_Vec& v, const gp_Vec& uu, const gp_Vec& vv, const gp_Vec& uv,
             double* r) {
  // The second derivatives are kept in the order the kernel's D2 returns them, both pure ones
  // before the mixed one, so Pvv starts at r[12] and Puv at r[15].
  const gp_XYZ x[6] = {p.XYZ(), u.XYZ(), v.XYZ(), uu.XYZ(), vv.XYZ(), uv.XYZ()};
  for (int k = 0; k < 6; ++k) r[3 * k] = x[k].X(), r[3 * k + 1] = x[k].Y(), r[3 * k + 2] = x[k].Z();
}

template <class S>
SurfaceRef occSurface(const opencascade::handle<S>& s) {
  return [s](double u, double v, double* r) {
    gp_Pnt p;
    gp_Vec du, dv, duu, dvv, duv;
    s->D2(u, v, p, du, dv, duu, dvv, duv);
    fromOcc(p, du, dv, duu, dvv, duv, r);
  };
}

// Form-1001 data and the kernel's surface for a net of a x b points.
struct SplineSurface {
  std::vector<int32_t> data;
  Handle(Geom_BSplineSurface) occ;
};

// ku and kv are orders, and the knot vectors must hold a + ku and b + kv values; the 6 x 4 net of
// orders 4 and 3 needs 10 and 7. All weights precede all points in the data, and in both blocks
// the u index i runs fastest.
SplineSurface splineSurface(int ku, int kv, const std::vector<double>& uk, const std::vector<double>& vk, int a, int b,
                            bool rational) {
  SplineSurface s;
  s.data = {a, b, ku, kv, rational ? 1 : 0};
  for (double x : uk) s.data.push_back(word(x));
  for (double x : vk) s.data.push_back(word(x));
  // Cycles through 0.75, 1, 1.25 and 1.5; for i = 1, j = 0 the remainder is 3 and the weight 1.5.
  // All weights are positive, so the rational denominator stays positive inside the knot range.
  auto weight = [](int i, int j) { return 0.75 + 0.25 * ((i * 3 + j * 5) % 4); };
  auto point = [](int i, int j) {
    return Pt{i + 0.2 * j, j - 0.1 * i, std::sin(0.7 * i) * std::cos(0.4 * j) + 0.05 * i * j};
  };
  if (rational)
    for (int j = 0; j < b; ++j)
      for (int i = 0; i < a; ++i) s.data.push_back(word(weight(i, j)));
  TColgp_Array2OfPnt poles(1, a, 1, b);
  TColStd_Array2OfReal w(1, a, 1, b);
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      const Pt p = point(i, j);
      s.data.insert(s.data.end(), {word(p.x), word(p.y), word(p.z)});
      poles.SetValue(i + 1, j + 1, gp_Pnt(fl(p.x), fl(p.y), fl(p.z)));
      w.SetValue(i + 1, j + 1, fl(weight(i, j)));
    }
  std::vector<double> ukf, vkf;
  for (double x : uk) ukf.push_back(fl(x));
  for (double x : vk) vkf.push_back(fl(x));
  TColStd_Array1OfReal *uks = nullptr, *vks = nullptr;
  TColStd_Array1OfInteger *ums = nullptr, *vms = nullptr;
  splitKnots(ukf, &uks, &ums);
  splitKnots(vkf, &vks, &vms);
  s.occ = rational ? new Geom_BSplineSurface(poles, w, *uks, *vks, *ums, *vms, ku - 1, kv - 1)
                   : new Geom_BSplineSurface(poles, *uks, *vks, *ums, *vms, ku - 1, kv - 1);
  delete uks, delete vks, delete ums, delete vms;
  return s;
}

const std::vector<double> kSurfU = {0, 0, 0, 0, 0.3, 0.55, 1, 1, 1, 1};  // 6 points, order 4
// With degree 2 in v, the second v derivative may jump at the simple knot 0.4. A single inner knot
// still leaves the surface C1, which the kernel's offset surface expects of its basis.
const std::vector<double> kSurfV = {0, 0, 0, 0.4, 1, 1, 1};              // 4 points, order 3

std::vector<SurfaceCase> surfaceCases() {
  std::vector<SurfaceCase> cases;
  const SplineSurface poly = splineSurface(4, 3, kSurfU, kSurfV, 6, 4, false);
  cases.push_back({"bspline", surfaceBlob(SGM_SURFACE_FORM_BSPLINE, poly.data), occSurface(poly.occ), 2});
  const SplineSurface rat = splineSurface(4, 3, kSurfU, kSurfV, 6, 4, true);
  cases.push_back({"bspline-rational", surfaceBlob(SGM_SURFACE_FORM_BSPLINE, rat.data), occSurface(rat.occ), 2});
  {
    // One bicubic Bezier patch: x, y, z blocks, v row major over u.
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    std::vector<int32_t> d(48);
    for (int m = 0; m < 4; ++m)
      for (int k = 0; k < 4; ++k) {
        const Pt p = {k + 0.1 * m, m - 0.2 * k, std::cos(0.9 * k + 0.3 * m) + 0.25 * k * m};
        // Point (k, m) has slot 4 * m + k in each block of 16, so k = 1, m = 2 writes words 9, 25
        // and 41.
        d[4 * m + k] = word(p.x), d[16 + 4 * m + k] = word(p.y), d[32 + 4 * m + k] = word(p.z);
        poles.SetValue(k + 1, m + 1, gp_Pnt(fl(p.x), fl(p.y), fl(p.z)));
      }
    cases.push_back({"bezier-patch", surfaceBlob(SGM_SURFACE_FORM_BEZIER_PATCH, d),
                     occSurface(Handle(Geom_BezierSurface)(new Geom_BezierSurface(poles))), 2});
  }
  for (const bool rational : {false, true}) {
    // A Bezier net of orders 5 x 3 over one span, with the binomial scale
    // factors that make its functions the Bernstein polynomials.
    const int f = 5, h = 3;
    std::vector<int32_t> d = {f, h, 1, 1, rational ? 1 : 0, word(0), word(1), word(0), word(1)};
    // The factors for degree 4 and, below, degree 2 are binomial coefficients. The middle function
    // of the first set is 6 t^2 (1 - t)^2, which is 0.375 at t = 0.5.
    for (double b : {1, 4, 6, 4, 1}) d.push_back(word(b));
    for (double b : {1, 2, 1}) d.push_back(word(b));
    TColgp_Array2OfPnt poles(1, f, 1, h);
    TColStd_Array2OfReal weights(1, f, 1, h);
    for (int m = 0; m < h; ++m)
      for (int k = 0; k < f; ++k) {
        const Pt p = {0.5 * k + 0.1 * m, m - 0.15 * k, std::sin(0.8 * k + 0.5 * m)};
        const double w = rational ? 0.6 + 0.2 * ((k + 2 * m) % 3) : 1.0;
        d.insert(d.end(), {word(p.x), word(p.y), word(p.z)});
        // In this form the weight follows its own point, giving four words per point, unlike the
        // separate weight block of the B-spline data. The coordinates are stored without being
        // multiplied by the weight, matching the poles given to the kernel.
        if (rational) d.push_back(word(w));
        poles.SetValue(k + 1, m + 1, gp_Pnt(fl(p.x), fl(p.y), fl(p.z)));
        weights.SetValue(k + 1, m + 1, fl(w));
      }
    Handle(Geom_BezierSurface) occ = rational ? new Geom_BezierSurface(poles, weights) : new Geom_BezierSurface(poles);
    cases.push_back({rational ? "bezier-net-rational" : "bezier-net", surfaceBlob(SGM_SURFACE_FORM_BEZIER_NET, d),
                     occSurface(occ), 2});
  }
  {
    // A Coons patch of four straight edges is the bilinear surface of its
    // corners: P = (1 - u)(1 - v) A + (1 - u) v B + u v C + u (1 - v) D.
    const Pt A = {0, 0, 0}, B = {0.5, 2, 0.25}, C = {3, 2.5, 1}, D = {2.5, -0.5, -0.5};
    auto line = [](const Pt& a, const Pt& b) {
      return curveBlob(SGM_CURVE_FORM_LINE, {word(a.x), word(a.y), word(a.z), word(b.x), word(b.y), word(b.z)});
    };
    // The edges are u = 0, v = 1, u = 1 and v = 0 in that order. Opposite edges run the same way,
    // A to B with D to C and B to C with A to D; reversing one would no longer give the bilinear
    // surface.
    const std::vector<int32_t> edges[4] = {line(A, B), line(B, C), line(D, C), line(A, D)};
    std::vector<int32_t> d(5);
    for (int k = 0; k < 4; ++k) {
      // The first five words are positions counted from 1, taken before the block is appended. The
      // first edge therefore gets 5 + 1 = 6, and each later position depends on the length of the
      // blobs before it.
      d[k] = static_cast<int32_t>(d.size()) + 1;
      d.insert(d.end(), edges[k].begin(), edges[k].end());
    }
    d[4] = static_cast<int32_t>(d.size()) + 1;
    for (const Pt& p : {A, B, C, D}) d.insert(d.end(), {word(p.x), word(p.y), word(p.z)});
    cases.push_back({"coons-bilinear", surfaceBlob(SGM_SURFACE_FORM_COONS, d),
                     [=](double u, double v, double* r) {
                       const Pt c[4] = {A, B, C, D};
                       // Rows are P, Pu, Pv, Puu, Pvv, Puv and columns the corners A, B, C, D. The
                       // first row sums to 1 and the others to 0; at u = 0.25, v = 0.5 it reads
                       // 0.375, 0.375, 0.125, 0.125. The pure second derivatives vanish because
                       // the surface is linear in u and in v.
                       const double w[6][4] = {{(1 - u) * (1 - v), (1 - u) * v, u * v, u * (1 - v)},
                                               {-(1 - v), -v, v, 1 - v},
                                               {-(1 - u), 1 - u, u, -u},
                                               {0, 0, 0, 0},
                                               {0, 0, 0, 0},
                                               {1, -1, 1, -1}};
                       for (int k = 0; k < 6; ++k) {
                         r[3 * k] = r[3 * k + 1] = r[3 * k + 2] = 0;
                         for (int i = 0; i < 4; ++i)
                           r[3 * k] += w[k][i] * fl(c[i].x), r[3 * k + 1] += w[k][i] * fl(c[i].y),
                               r[3 * k + 2] += w[k][i] * fl(c[i].z);
                       }
                     },
                     2});
  }
  const SplineCurve gen = splineCurve(4, kCurveKnots, kCurvePts, kCurveWeights);
  {
    // Revolution about the axis through (0.5, -0.25, 0) along z from 0.2 to
    // 4.5 radians: u runs along the generatrix, v over the angle.
    const double t0 = fl(0.2), t1 = fl(4.5);
    // The words are a point on the axis, the axis direction and the two angles, followed by the
    // complete blob of the generatrix with its own header.
    std::vector<int32_t> d = {word(0.5), word(-0.25), word(0), word(0), word(0), word(1), word(t0), word(t1)};
    const std::vector<int32_t> g = curveBlob(SGM_CURVE_FORM_NURBS, gen.data);
    d.insert(d.end(), g.begin(), g.end());
    Handle(Geom_Surface) rev = new Geom_SurfaceOfRevolution(gen.occ, gp_Ax1(gp_Pnt(0.5, -0.25, 0), gp_Dir(0, 0, 1)));
    cases.push_back({"revolution", surfaceBlob(SGM_SURFACE_FORM_REVOLUTION, d),
                     [rev, t0, t1](double u, double v, double* r) {
                       const double a = t1 - t0;
                       gp_Pnt p;
                       gp_Vec du, dv, duu, dvv, duv;
                       // The kernel's first parameter is the angle and its second the curve
                       // parameter, so u and v change places here and the derivatives are swapped
                       // back below. The angle is t0 + v * a, hence one factor a for each v
                       // derivative: about 4.3 for Pv and Puv, 18.49 for Pvv.
                       rev->D2(t0 + v * a, u, p, du, dv, duu, dvv, duv);
                       fromOcc(p, dv, du * a, dvv, duu * (a * a), duv * a, r);
                     },
                     2});
  }
  {
    // Extrusion of the generatrix along (0, 0, 2).
    std::vector<int32_t> d = {word(0), word(0), word(2)};
    const std::vector<int32_t> g = curveBlob(SGM_CURVE_FORM_NURBS, gen.data);
    d.insert(d.end(), g.begin(), g.end());
    Handle(Geom_Surface) ext = new Geom_SurfaceOfLinearExtrusion(gen.occ, gp_Dir(0, 0, 1));
    cases.push_back({"extrusion", surfaceBlob(SGM_SURFACE_FORM_TABULATED, d),
                     [ext](double u, double v, double* r) {
                       gp_Pnt p;
                       gp_Vec du, dv, duu, dvv, duv;
                       // The kernel keeps only a unit direction, so the length 2 of the extrusion
                       // vector moves into the parameter. At v = 0.5 the kernel is asked for
                       // height 1, and the v derivatives gain the factors 2, 4 and, for the mixed
                       // one, 2.
                       ext->D2(u, 2 * v, p, du, dv, duu, dvv, duv);
                       fromOcc(p, du, dv * 2.0, duu, dvv * 4.0, duv * 2.0, r);
                     },
                     2});
  }
  {
    // Offset by 0.375 of the polynomial and of the rational B-spline
    // surface.
    std::vector<int32_t> d = {1, 4, word(0.375)};
    const std::vector<int32_t> base = surfaceBlob(SGM_SURFACE_FORM_BSPLINE, poly.data);
    // The base surface goes in as a complete blob after three leading words, so it begins at word
    // 4 counted from 1.
    d.insert(d.end(), base.begin(), base.end());
    cases.push_back({"offset", surfaceBlob(SGM_SURFACE_FORM_OFFSET, d),
                     occSurface(Handle(Geom_OffsetSurface)(new Geom_OffsetSurface(poly.occ, 0.375))), 2});
    // The negative distance puts this offset on the other side of its base, so the sign convention
    // of the normal is tested as well as its length.
    std::vector<int32_t> e = {1, 4, word(-0.625)};
    const std::vector<int32_t> rbase = surfaceBlob(SGM_SURFACE_FORM_BSPLINE, rat.data);
    e.insert(e.end(), rbase.begin(), rbase.end());
    cases.push_back({"offset-rational", surfaceBlob(SGM_SURFACE_FORM_OFFSET, e),
                     occSurface(Handle(Geom_OffsetSurface)(new Geom_OffsetSurface(rat.occ, -0.625))), 2});
  }
  return cases;
}

TEST(GeomEvalFormsOcct, SurfacesMatchKernel) {
  for (const SurfaceCase& c : surfaceCases()) {
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 9; ++j) {
        // A grid of cell centres; the knots themselves are covered by
        // BSplineSurfacesAtAndNextToKnotsMatchKernel.
        const double u = (i + 0.5) / 9, v = (j + 0.5) / 9;
        double got[SGM_SURFACE_RESULT_DOUBLES] = {}, want[18] = {};
        int st = -1;
        SrfevlDbl(c.blob.data(), u, v, 3, got, &st);
        ASSERT_EQ(st, 0) << c.name << " (" << u << ", " << v << ")";
        c.ref(u, v, want);
        // Our vectors 0, 2, 3, 4, 5, 6 against the kernel's 0..5.
        const int ours[6] = {0, 2, 3, 4, 5, 6};
        // Every case in the table has order 2, so all six vectors are compared.
        const int vectors = c.order == 1 ? 3 : 6;
        for (int k = 0; k < vectors; ++k) {
          const double s = scaleOf(want + 3 * k, 3);
          for (int q = 0; q < 3; ++q)
            EXPECT_NEAR(got[3 * ours[k] + q], want[3 * k + q], 1e-9 * s)
                << c.name << " (" << u << ", " << v << ") vector " << ours[k] << "[" << q << "]";
        }
        // The normal is Pu x Pv of the same evaluation.
        const double* pu = got + 6;
        const double* pv = got + 9;
        // The cross product is left unnormalised, so the check covers the length of the returned
        // normal as well as its direction. It uses the evaluator's own Pu and Pv, which were
        // compared with the reference just above.
        const double n[3] = {pu[1] * pv[2] - pu[2] * pv[1], pu[2] * pv[0] - pu[0] * pv[2],
                             pu[0] * pv[1] - pu[1] * pv[0]};
        for (int q = 0; q < 3; ++q) EXPECT_NEAR(got[3 + q], n[q], 1e-9 * scaleOf(n, 3)) << c.name;
      }
  }
}

// Parameters at every distinct knot and at offsets of 1e-12 to 1e-3 on
// either side, where the lowest basis values are far below any
// single-precision rounding of the parameter; beyond the end knots the end
// spans extrapolate.
std::vector<double> atAndNextToKnots(const std::vector<double>& knots) {
  std::vector<double> ts;
  // A start value below the first knot, which is 0 in the vectors used here, so that knot is not
  // skipped. Repeats are dropped only when adjacent, which needs sorted knots.
  double last = -1.0;
  for (double k : knots) {
    const double kf = fl(k);
    if (kf == last) continue;
    last = kf;
    for (double off : {0.0, 1e-12, 1e-9, 1e-7, 1e-5, 1e-3}) {
      // Each distinct knot yields 12 parameters, six offsets on two sides, with the knot itself
      // entered twice through offset 0. The five distinct values of kCurveKnots give 60.
      for (double t : {kf - off, kf + off}) ts.push_back(t);
    }
  }
  return ts;
}

// Cubic knots with a double knot at 0.5 (the second derivative jumps
// there) beside the simple knots of kCurveKnots.
const std::vector<double> kDoubleKnots = {0, 0, 0, 0, 0.25, 0.5, 0.5, 1, 1, 1, 1};

TEST(GeomEvalFormsOcct, BSplineCurvesAtAndNextToKnotsMatchKernel) {
  struct KnotCase {
    const char* name;
    std::vector<double> knots;
    bool rational;
  };
  const KnotCase knotCases[] = {{"simple-knots", kCurveKnots, false},
                                {"simple-knots-rational", kCurveKnots, true},
                                {"double-knot", kDoubleKnots, false},
                                {"double-knot-rational", kDoubleKnots, true}};
  for (const KnotCase& kc : knotCases) {
    const SplineCurve c = splineCurve(4, kc.knots, kCurvePts, kc.rational ? kCurveWeights : std::vector<double>{});
    const CurveRef ref = occCurve(c.occ);
    for (double t : atAndNextToKnots(kc.knots)) {
      double got[12] = {}, want[12] = {};
      int st = -1;
      // The comparison stops at the second derivative, since the third of a cubic may jump at
      // every inner knot. At the double knot the second one jumps too, so at t = 0.5 exactly both
      // sides must choose the same span.
      const int nd = 2;
      // This takes the bare spline data without the curve header, and t is given in knot units,
      // including values just outside 0..1.
      NURBS_CURVE_EVAL_DBL(c.data.data(), &t, &nd, got, &st);
      ASSERT_EQ(st, 0) << kc.name << " t=" << t;
      ref(t, want);
      for (int k = 0; k <= 2; ++k) {
        const double s = scaleOf(want + 3 * k, 3);
        for (int q = 0; q < 3; ++q)
          EXPECT_NEAR(got[3 * k + q], want[3 * k + q], 1e-9 * s)
              << kc.name << " t=" << t << " d" << k << "[" << q << "]";
      }
    }
  }
}

// Spans of 1.2e-7 to 9e-7, first, inside and last, rational or not: a
// parameter inside one gives the library's point and first derivative,
// where every basis function had vanished (knot differences up to 1e-6
// left out) and the point was the origin.
TEST(GeomEvalFormsOcct, BSplineCurvesInsideSpansNarrowerThanTheBasisSkip) {
  for (double w : {1.2e-7, 4.8e-7, 9e-7}) {
    const double a = fl(0.5), b = fl(0.5 + w);
    // Each set keeps 11 knots for the same seven points and places the narrow span in the middle,
    // at the start or at the end.
    const std::vector<std::vector<double>> knotSets = {{0, 0, 0, 0, 0.25, a, b, 1, 1, 1, 1},
                                                       {0, 0, 0, 0, fl(w), 0.5, 0.75, 1, 1, 1, 1},
                                                       {0, 0, 0, 0, 0.25, 0.5, fl(1 - w), 1, 1, 1, 1}};
    for (const std::vector<double>& knots : knotSets)
      for (bool rational : {false, true}) {
        const SplineCurve c = splineCurve(4, knots, kCurvePts, rational ? kCurveWeights : std::vector<double>{});
        const CurveRef ref = occCurve(c.occ);
        // For 11 knots i runs from 4 to 7, which covers the four spans between the clamped ends.
        // The narrow one is found at i = 6, 4 and 7 for the three sets.
        for (size_t i = 4; i + 4 < knots.size() + 1; ++i) {
          const double lo = fl(knots[i - 1]), hi = fl(knots[i]);
          // Empty spans and those of ordinary width are passed over, so only the span under test
          // is sampled.
          if (!(hi > lo) || hi - lo > 1e-6) continue;
          for (double f : {0.25, 0.5, 0.75}) {
            const double t = lo + f * (hi - lo);
            double got[12] = {}, want[12] = {};
            int st = -1;
            const int nd = 1;
            NURBS_CURVE_EVAL_DBL(c.data.data(), &t, &nd, got, &st);
            ASSERT_EQ(st, 0) << "w=" << w << " t=" << t;
            ref(t, want);
            for (int d = 0; d <= 1; ++d)
              for (int q = 0; q < 3; ++q)
                EXPECT_NEAR(got[3 * d + q], want[3 * d + q], 1e-9 * scaleOf(want + 3 * d, 3))
                    << "w=" << w << " t=" << t << " rational=" << rational << " d" << d << "[" << q << "]";
          }
        }
      }
  }
}

TEST(GeomEvalFormsOcct, BSplineSurfacesAtAndNextToKnotsMatchKernel) {
  const std::vector<double> doubleV = {0, 0, 0, 0.4, 0.4, 1, 1, 1};  // 5 points, order 3, C0 at 0.4
  struct KnotCase {
    const char* name;
    std::vector<double> v;
    // Number of points in v, which must equal the knot count minus the order 3: 7 - 3 = 4 for the
    // simple knots and 8 - 3 = 5 for the double one.
    int b;
    bool rational;
  };
  const KnotCase knotCases[] = {{"simple-knots", kSurfV, 4, false},
                                {"simple-knots-rational", kSurfV, 4, true},
                                {"double-knot", doubleV, 5, false},
                                {"double-knot-rational", doubleV, 5, true}};
  for (const KnotCase& kc : knotCases) {
    const SplineSurface s = splineSurface(4, 3, kSurfU, kc.v, 6, kc.b, kc.rational);
    const SurfaceRef ref = occSurface(s.occ);
    const std::vector<double> us = atAndNextToKnots(kSurfU), vs = atAndNextToKnots(kc.v);
    // The step of 3 thins the grid, while adding j to the u index shifts the choice for each v.
    // The 48 u values give 16 per v, and three successive v values together reach all of them.
    for (size_t i = 0; i < us.size(); i += 3)
      for (size_t j = 0; j < vs.size(); ++j) {
        // Both the first-derivative road (order 1) and the full one.
        const double u = us[(i + j) % us.size()], v = vs[j];
        double want[18] = {};
        ref(u, v, want);
        for (int order : {1, 3}) {
          double got[SGM_SURFACE_RESULT_DOUBLES] = {};
          int st = -1;
          const float tol = 1e-6f;
          // The evaluator gets the bare surface data, so u and v are knot parameters with no
          // header mapping. On the C0 line v = 0.4 even Pv has two one-sided values, and the
          // evaluator must take the same side as the kernel.
          BSPLINE_SURFACE_EVAL_DBL(s.data.data(), &u, &v, &order, &tol, got, &st);
          ASSERT_EQ(st, 0) << kc.name;
          const int ours[6] = {0, 2, 3, 4, 5, 6};
          // Order 1 is held only to the point and the two first derivatives; nothing is asserted
          // about the other vectors in that pass.
          for (int k = 0; k < (order == 1 ? 3 : 6); ++k) {
            const double sc = scaleOf(want + 3 * k, 3);
            for (int q = 0; q < 3; ++q)
              EXPECT_NEAR(got[3 * ours[k] + q], want[3 * k + q], 1e-9 * sc)
                  << kc.name << " order " << order << " (" << u << ", " << v << ") vector " << ours[k] << "[" << q
                  << "]";
          }
        }
      }
  }
}

}  // namespace
