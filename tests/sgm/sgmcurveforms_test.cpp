// Curve forms: splines, composite, curve on a surface, offset, projected,
// involute and bundle curves against closed forms.
#include "geom/eval/geocurveforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geom/eval/geocurve.h"
#include "sgm/sgmsurface.h"
#include "tests/sgm/sgmcurvetestutil.h"
#include "utilities/memory/membase.h"

namespace {

using sgmcurvetest::curveBlob;
using sgmcurvetest::curveBlobOfWords;
using sgmcurvetest::realWord;
using sgmcurvetest::storeGeomBlob;

const double kFormsPi = std::acos(-1.0);
const float kFormsHalfRoot2 = static_cast<float>(std::sqrt(0.5));

// Words of a form-data block, built from integers and reals in order.
struct FormWords {
  std::vector<int32_t> w;
  FormWords& ints(std::initializer_list<int32_t> v) {
    w.insert(w.end(), v.begin(), v.end());
    return *this;
  }
  FormWords& reals(std::initializer_list<float> v) {
    for (float f : v) w.push_back(realWord(f));
    return *this;
  }
  FormWords& words(const std::vector<int32_t>& v) {
    w.insert(w.end(), v.begin(), v.end());
    return *this;
  }
  FormWords& doubles(std::initializer_list<double> v) {
    for (double d : v) {
      int32_t pair[2];
      std::memcpy(pair, &d, sizeof d);
      w.push_back(pair[0]);
      w.push_back(pair[1]);
    }
    return *this;
  }
};

struct FormsEval {
  double r[24];
  int status = -7;
};

FormsEval formsAt(const std::vector<int32_t>& blob, double t, int order = 3) {
  FormsEval e;
  std::fill(e.r, e.r + 24, 1234.5);
  CrvevlDbl(blob.data(), t, order, e.r, &e.status);
  return e;
}

// Closed-form expectation: point and three derivatives.
using FormsExpect = std::function<std::vector<double>(double)>;

struct FormsCase {
  std::string what;
  std::vector<int32_t> blob;
  std::vector<double> ts;
  int derivatives;  // compared up to this order
  FormsExpect expect;
};

void formsCheck(const std::vector<FormsCase>& cases, double tol) {
  for (const FormsCase& c : cases)
    for (double t : c.ts) {
      const FormsEval e = formsAt(c.blob, t, c.derivatives);
      ASSERT_EQ(e.status, 0) << c.what << " at " << t;
      const std::vector<double> want = c.expect(t);
      for (int i = 0; i < 3 * (c.derivatives + 1); ++i)
        EXPECT_NEAR(e.r[i], want[i], tol) << c.what << " at " << t << " value " << i;
    }
}

// Any parametrisation of the unit circle about the origin satisfies
// |P| = 1, P.P' = 0, P.P'' = -|P'|^2 and P.P''' = -3 P'.P''.
void formsExpectUnitCircle(const std::vector<int32_t>& blob, double t, const char* what) {
  const FormsEval e = formsAt(blob, t, 3);
  ASSERT_EQ(e.status, 0) << what;
  const double *p = e.r, *d1 = e.r + 3, *d2 = e.r + 6, *d3 = e.r + 9;
  auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  EXPECT_NEAR(dot(p, p), 1.0, 1e-6) << what << " at " << t;
  EXPECT_NEAR(dot(p, d1), 0.0, 1e-6) << what << " at " << t;
  EXPECT_NEAR(dot(p, d2), -dot(d1, d1), 1e-5) << what << " at " << t;
  EXPECT_NEAR(dot(p, d3), -3.0 * dot(d1, d2), 1e-4) << what << " at " << t;
  EXPECT_GT(dot(d1, d1), 0.1) << what;
}

std::vector<int32_t> formsLine(float x0, float y0, float z0, float x1, float y1, float z1) {
  return curveBlob(SGM_CURVE_FORM_LINE, {x0, y0, z0, x1, y1, z1});
}

TEST(SgmCurveForms, RationalBSplineReproducesPolynomials) {
  // Degree one: the line from 0 to (2, 4, 6).
  const auto line =
      curveBlobOfWords(SGM_CURVE_FORM_NURBS, FormWords().ints({2, 2, 3, 0}).reals({0, 0, 1, 1, 0, 0, 0, 2, 4, 6}).w);
  // Cubic Bezier knots, x control values 0, 0, 0, 1: x = t^3; y = t.
  const auto cubic =
      curveBlobOfWords(SGM_CURVE_FORM_NURBS, FormWords()
                                                 .ints({4, 4, 3, 0})
                                                 .reals({0, 0, 0, 0, 1, 1, 1, 1})
                                                 .reals({0, 0, 0, 0, 1.0f / 3, 0, 0, 2.0f / 3, 0, 1, 1, 0})
                                                 .w);
  // Cubic with an inner knot at 0.5: control values at the Greville points
  // reproduce x = t; z carries a constant 4.
  const auto inner =
      curveBlobOfWords(SGM_CURVE_FORM_NURBS, FormWords()
                                                 .ints({5, 4, 3, 0})
                                                 .reals({0, 0, 0, 0, 0.5f, 1, 1, 1, 1})
                                                 .reals({0, 0, 4, 1.0f / 6, 0, 4, 0.5f, 0, 4, 5.0f / 6, 0, 4, 1, 0, 4})
                                                 .w);
  // Order 18 (more scratch than any smaller curve): x = t again.
  FormWords high;
  high.ints({18, 18, 3, 0});
  for (int i = 0; i < 36; ++i) high.reals({i < 18 ? 0.0f : 1.0f});
  for (int i = 0; i < 18; ++i) high.reals({static_cast<float>(i) / 17, 0, 0});
  const auto highOrder = curveBlobOfWords(SGM_CURVE_FORM_NURBS, high.w);
  formsCheck({{"nurbs line",
               line,
               {0.0, 0.3, 1.0},
               3,
               [](double t) { return std::vector<double>{2 * t, 4 * t, 6 * t, 2, 4, 6, 0, 0, 0, 0, 0, 0}; }},
              {"nurbs cubic",
               cubic,
               {0.0, 0.4, 1.0},
               3,
               [](double t) { return std::vector<double>{t * t * t, t, 0, 3 * t * t, 1, 0, 6 * t, 0, 0, 6, 0, 0}; }},
              {"nurbs inner knot, both spans and the last knot",
               inner,
               {0.2, 0.5, 0.8, 1.0},
               3,
               [](double t) { return std::vector<double>{t, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0}; }},
              {"nurbs order 18",
               highOrder,
               {0.25, 0.9},
               2,
               [](double t) { return std::vector<double>{t, 0, 0, 1, 0, 0, 0, 0, 0}; }}},
             2e-5);
}

TEST(SgmCurveForms, RationalQuadraticQuarterCircle) {
  const auto arc = curveBlobOfWords(SGM_CURVE_FORM_NURBS, FormWords()
                                                              .ints({3, 3, 3, 1})
                                                              .reals({0, 0, 0, 1, 1, 1})
                                                              .reals({1, kFormsHalfRoot2, 1})
                                                              .reals({1, 0, 0, 1, 1, 0, 0, 1, 0})
                                                              .w);
  for (double t : {0.0, 0.3, 0.5, 1.0}) formsExpectUnitCircle(arc, t, "nurbs quarter circle");
  const FormsEval start = formsAt(arc, 0.0, 1);
  EXPECT_NEAR(start.r[4], std::sqrt(2.0), 1e-6);  // 2 w1 (P1 - P0)
  const FormsEval mid = formsAt(arc, 0.5, 0);
  EXPECT_NEAR(mid.r[0], std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(mid.r[1], std::sqrt(0.5), 1e-6);
  // Only three coordinates a derivative fit the result: other counts fail.
  auto flat = arc;
  flat[21 + 2] = 2;
  EXPECT_EQ(formsAt(flat, 0.5).status, 1);
}

TEST(SgmCurveForms, RationalBezierSegments) {
  // One rational quadratic segment over breakpoints 0..2: the quarter circle
  // with its derivatives halved by the span.
  const auto arc = curveBlobOfWords(
      SGM_CURVE_FORM_RATIONAL_BEZIER,
      FormWords().ints({3, 1, 1}).reals({0, 2, 1, 2, 1}).reals({1, 0, 0, 1, 1, 1, 0, kFormsHalfRoot2, 0, 1, 0, 1}).w);
  std::vector<int32_t> wide = arc;
  wide[19] = realWord(2.0f);  // range 0..2: t runs over the breakpoints
  for (double t : {0.0, 0.25, 0.7, 1.0}) formsExpectUnitCircle(wide, t, "rational bezier");
  const FormsEval start = formsAt(arc, 0.0, 1);
  EXPECT_NEAR(start.r[4], std::sqrt(2.0) / 2.0, 1e-6);
  // Two linear segments sharing their middle point, over breakpoints 0, 1, 3.
  auto polyline =
      curveBlobOfWords(SGM_CURVE_FORM_RATIONAL_BEZIER,
                       FormWords().ints({2, 2, 0}).reals({0, 1, 3, 1, 1}).reals({0, 0, 0, 1, 0, 0, 1, 2, 0}).w);
  polyline[19] = realWord(3.0f);
  formsCheck({{"bezier polyline",
               polyline,
               {1.0 / 3, 2.0 / 3},
               2,
               [](double t) {
                 const double x = 3 * t;
                 return x <= 1 ? std::vector<double>{x, 0, 0, 3, 0, 0, 0, 0, 0}
                               : std::vector<double>{1, x - 1, 0, 0, 3, 0, 0, 0, 0};
               }}},
             1e-6);
  // Too high an order for the derivatives asked, and a zero weight sum.
  double out[12] = {};
  int status = 0;
  const double t = 0.5;
  const int n3 = 3, n5 = 5;
  std::vector<int32_t> big = FormWords().ints({26, 1, 0}).reals({0, 1}).w;
  big.resize(big.size() + 26 + 26 * 3, 0);
  RATIONAL_BEZIER_PWC_EVAL_DBL(big.data(), &t, &n3, out, &status);
  EXPECT_EQ(status, 1);
  std::vector<int32_t> ok = FormWords().ints({20, 1, 0}).reals({0, 1}).w;
  ok.resize(ok.size() + 20 + 20 * 3, 0);
  RATIONAL_BEZIER_PWC_EVAL_DBL(ok.data(), &t, &n3, out, &status);
  EXPECT_EQ(status, 0);
  RATIONAL_BEZIER_PWC_EVAL_DBL(ok.data(), &t, &n5, out, &status);  // 20 x 6 > 100
  EXPECT_EQ(status, 1);
  const auto zeroWeights = FormWords().ints({2, 1, 1}).reals({0, 1, 1, 1}).reals({0, 0, 0, 0, 1, 0, 0, 0}).w;
  RATIONAL_BEZIER_PWC_EVAL_DBL(zeroWeights.data(), &t, &n3, out, &status);
  EXPECT_EQ(status, 1);
}

TEST(SgmCurveForms, PolynomialSegments) {
  // Form 116: breakpoints 0, 1, 3; x = s^2 then 1 + 2s; y = 0; z = 5.
  auto poly = curveBlobOfWords(SGM_CURVE_FORM_POLY, FormWords()
                                                        .ints({3, 3, 0})
                                                        .reals({0, 1, 3})
                                                        .reals({0, 0, 1, 0, 0, 0, 5, 0, 0})
                                                        .reals({1, 2, 0, 0, 0, 0, 5, 0, 0})
                                                        .w);
  poly[19] = realWord(3.0f);
  // Rational monomials: (1 - s^2, 2s, 0) / (1 + s^2) is the unit circle.
  const auto circle = curveBlobOfWords(
      SGM_CURVE_FORM_POLY, FormWords().ints({3, 2, 1}).reals({0, 1}).reals({1, 0, -1, 0, 2, 0, 0, 0, 0, 1, 0, 1}).w);
  // Form 114: two segments; x = s, y = s^2 on the first; x = 1 + s, y = 1 + 2s
  // on the second (coefficients at 8-byte positions 4 and 10).
  const auto dpoly = curveBlobOfWords(
      SGM_CURVE_FORM_DOUBLE_POLY,
      FormWords().ints({2, 0, 4, 3, 13, 2}).doubles({0, 1, 0, 0, 0, 1, 0, 0, 0}).doubles({1, 1, 1, 2, 0, 0}).w);
  formsCheck({{"monomial segments, strict at the inner breakpoint",
               poly,
               {0.2, 1.0 / 3, 0.9},
               3,
               [](double t) {
                 const double x = 3 * t;
                 if (x < 1) return std::vector<double>{x * x, 0, 5, 6 * x, 0, 0, 18, 0, 0, 0, 0, 0};
                 return std::vector<double>{1 + (x - 1), 0, 5, 3, 0, 0, 0, 0, 0, 0, 0, 0};
               }},
              {"double monomials",
               dpoly,
               {0.25, 0.5, 1.0},
               3,
               [](double t) {
                 if (t < 0.5) {
                   const double s = 2 * t;
                   return std::vector<double>{s, s * s, 0, 2, 4 * s, 0, 0, 8, 0, 0, 0, 0};
                 }
                 const double s = 2 * t - 1;
                 return std::vector<double>{1 + s, 1 + 2 * s, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0};
               }}},
             1e-6);
  for (double t : {0.0, 0.4, 1.0}) formsExpectUnitCircle(circle, t, "rational monomials");
}

TEST(SgmCurveForms, CompositeOfTwoLines) {
  const auto first = formsLine(0, 0, 0, 1, 0, 0), second = formsLine(1, 0, 0, 1, 2, 0);
  const int firstAt = 7, secondAt = firstAt + static_cast<int>(first.size());
  const auto composite = curveBlobOfWords(
      SGM_CURVE_FORM_COMPOSITE,
      FormWords().ints({2}).reals({0, 0.5f, 1}).ints({firstAt, secondAt}).words(first).words(second).w);
  formsCheck({{"composite",
               composite,
               {0.25, 0.5, 0.5000001, 0.75, 1.2},
               3,
               [](double t) {
                 if (t <= 0.5) return std::vector<double>{2 * t, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
                 const double s = (t - 0.5) / 0.5;
                 return std::vector<double>{1, 2 * s, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
               }}},
             1e-9);
  const auto stuck = curveBlobOfWords(
      SGM_CURVE_FORM_COMPOSITE,
      FormWords().ints({2}).reals({0, 0.5f, 0.5f}).ints({firstAt, secondAt}).words(first).words(second).w);
  EXPECT_EQ(formsAt(stuck, 0.7).status, 1);
}

TEST(SgmCurveForms, CompositeMembersOutsideTheBlobFail) {
  const auto first = formsLine(0, 0, 0, 1, 0, 0), second = formsLine(1, 0, 0, 1, 2, 0);
  const int firstAt = 7, secondAt = firstAt + static_cast<int>(first.size());
  // Data start of the composite blob (0-based) and of its second member.
  const int dataAt = SGM_CURVE_HEADER_LENGTH - 1, secondWord = dataAt + secondAt - 1;
  struct Case {
    const char* what;
    std::function<void(std::vector<int32_t>&)> spoil;
  };
  const Case cases[] = {
      {"sound", [](std::vector<int32_t>&) {}},
      {"position 0", [&](std::vector<int32_t>& b) { b[dataAt + 4] = 0; }},
      {"negative position", [&](std::vector<int32_t>& b) { b[dataAt + 5] = -40; }},
      {"position past the end", [&](std::vector<int32_t>& b) { b[dataAt + 5] = 1000000; }},
      {"header past the end", [&](std::vector<int32_t>& b) { b[dataAt + 5] = secondAt + 10; }},
      {"member longer than the rest",
       [&](std::vector<int32_t>& b) { b[secondWord + 1] = static_cast<int32_t>(second.size()) + 1; }},
      {"member shorter than a header", [&](std::vector<int32_t>& b) { b[secondWord + 1] = 5; }},
      {"member data start past its end", [&](std::vector<int32_t>& b) { b[secondWord + 5] = 100000; }},
      {"member data start in its header", [&](std::vector<int32_t>& b) { b[secondWord + 5] = -3; }},
      {"count beyond the blob", [&](std::vector<int32_t>& b) { b[dataAt] = 1000000; }},
      {"no members", [&](std::vector<int32_t>& b) { b[dataAt] = 0; }},
      {"data start past the end", [&](std::vector<int32_t>& b) { b[5] = 100000; }},
      {"stated length cut", [&](std::vector<int32_t>& b) { b[1] = secondWord + 10; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto composite = curveBlobOfWords(
        SGM_CURVE_FORM_COMPOSITE,
        FormWords().ints({2}).reals({0, 0.5f, 1}).ints({firstAt, secondAt}).words(first).words(second).w);
    const bool sound = std::string(c.what) == "sound";
    c.spoil(composite);
    // The blob alone, so that any read past it is one past its storage.
    composite.shrink_to_fit();
    for (double t : {0.25, 0.75}) EXPECT_EQ(formsAt(composite, t).status, sound ? 0 : 1) << t;
    std::vector<const int32_t*> members;
    EXPECT_EQ(SgmCurveCompositeMembers(composite.data(), &members), 1);
    EXPECT_EQ(members.size(), sound ? 2u : 0u);
  }
}

// Form-110 data carrying a surface: header words then the surface at j = 5.
std::vector<int32_t> formsOnSurface(int kind, int direction, float fixed, const std::vector<int32_t>& surface,
                                    const std::vector<int32_t>& uvCurve = {}) {
  FormWords d;
  d.ints({kind, 5, direction}).reals({fixed}).words(surface).words(uvCurve);
  return curveBlobOfWords(SGM_CURVE_FORM_ON_SURFACE, d.w);
}

// A surface blob with a 28-word header over the given ranges.
std::vector<int32_t> formsSurface(int32_t form, float a1, float b1, std::initializer_list<float> reals = {}) {
  std::vector<int32_t> w(27, 0);
  w[0] = form;
  w[5] = SGM_SURFACE_HEADER_LENGTH;
  w[6] = w[11] = w[16] = realWord(1.0f);
  w[18] = realWord(0), w[19] = realWord(a1), w[20] = realWord(0), w[21] = realWord(b1);
  w[26] = realWord(-1.0f);
  for (float f : reals) w.push_back(realWord(f));
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

TEST(SgmCurveForms, CurveOnSurface) {
  const auto plane = formsSurface(SGM_SURFACE_FORM_PLANE, 2, 3);
  // u = s^2 and v = 0.5 as one Hermite span (P0, P1, T0, T1), breakpoints 0..1.
  const std::vector<int32_t> uvSquare = FormWords().reals({0, 1}).reals({0, 1, 0, 2, 0.5f, 0.5f, 0, 0}).w;
  // u = v = s on the unit cone x = v cos u, y = v sin u, z = v.
  const std::vector<int32_t> uvDiagonal = FormWords().reals({0, 1}).reals({0, 1, 1, 1, 0, 1, 1, 1}).w;
  const auto cone = formsSurface(SGM_SURFACE_FORM_CONE, 1, 1, {1});
  auto onPlane = [&](int kind, const std::vector<int32_t>& surface, const std::vector<int32_t>& uv) {
    std::vector<int32_t> d =
        FormWords().ints({kind, 3 + static_cast<int>(uv.size()) + 1, 1}).words(uv).words(surface).w;
    return curveBlobOfWords(SGM_CURVE_FORM_ON_SURFACE, d);
  };
  formsCheck({{"iso-line in v at u 0.25",
               formsOnSurface(1, 1, 0.25f, plane),
               {0.0, 0.6},
               3,
               [](double t) { return std::vector<double>{0.5, 3 * t, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}; }},
              {"iso-line in u at v 0.5",
               formsOnSurface(1, 0, 0.5f, plane),
               {0.4},
               2,
               [](double t) { return std::vector<double>{2 * t, 1.5, 0, 2, 0, 0, 0, 0, 0}; }},
              {"parameter curve on a plane",
               onPlane(2, plane, uvSquare),
               {0.0, 0.5, 1.0},
               3,
               [](double t) { return std::vector<double>{2 * t * t, 1.5, 0, 4 * t, 0, 0, 4, 0, 0, 0, 0, 0}; }},
              {"parameter curve on a cone",
               onPlane(2, cone, uvDiagonal),
               {0.3, 0.8},
               2,
               [](double t) {
                 const double c = std::cos(t), s = std::sin(t);
                 return std::vector<double>{t * c, t * s, t, c - t * s, s + t * c, 1, -2 * s - t * c, 2 * c - t * s, 0};
               }}},
             1e-5);
  // Beyond 1 the carried surface is marked as extrapolated and evaluated
  // there instead of clamped.
  std::vector<int32_t> iso = formsOnSurface(1, 0, 0.5f, plane);
  const int flagWord = 21 + 5 + 23;
  EXPECT_EQ(iso[flagWord], 0);
  EXPECT_NEAR(formsAt(iso, 0.5).r[0], 1.0, 1e-9);
  EXPECT_EQ(iso[flagWord], 0);
  const FormsEval beyond = formsAt(iso, 1.5);
  EXPECT_EQ(beyond.status, 0);
  EXPECT_EQ(iso[flagWord], 1);
  EXPECT_NEAR(beyond.r[0], 3.0, 1e-9);
  // Seam wrap on a surface closed in u: 1.00005 stays, 1.0002 wraps.
  auto closed = plane;
  closed[22] = 1;
  for (float u : {1.00005f, 1.0002f}) {
    const std::vector<int32_t> constant = FormWords().reals({0, 1}).reals({u, u, 0, 0, 0.5f, 0.5f, 0, 0}).w;
    const FormsEval e = formsAt(onPlane(2, closed, constant), 0.5, 0);
    ASSERT_EQ(e.status, 0);
    EXPECT_NEAR(e.r[0], 2.0 * (u > 1.0001f ? u - 1.0 : u), 1e-6) << u;
  }
  // Kinds other than 1, 2, 11 and 12 are rejected.
  auto bad = formsOnSurface(1, 1, 0.25f, plane);
  bad[21] = 3;
  EXPECT_EQ(formsAt(bad, 0.5).status, 1);
}

class SgmCurveFormsStored : public geomtest::GeomSession {};

TEST_F(SgmCurveFormsStored, SurfacesAndCurvesNamedById) {
  const int32_t plane = storeGeomBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, formsSurface(SGM_SURFACE_FORM_PLANE, 2, 3));
  ASSERT_NE(plane, 0);
  // Kind 11: iso-line in v at u 0.25 of the stored plane (id at word j - 1).
  const auto iso =
      curveBlobOfWords(SGM_CURVE_FORM_ON_SURFACE, FormWords().ints({11, 5, 1}).reals({0.25f}).ints({plane}).w);
  // Kind 12: u = s^2, v = 0.5 on the stored plane.
  const auto uv = curveBlobOfWords(
      SGM_CURVE_FORM_ON_SURFACE,
      FormWords().ints({12, 14, 1}).reals({0, 1}).reals({0, 1, 0, 2, 0.5f, 0.5f, 0, 0}).ints({plane}).w);
  formsCheck(
      {{"iso-line by id", iso, {0.6}, 2, [](double t) { return std::vector<double>{0.5, 3 * t, 0, 0, 3, 0, 0, 0, 0}; }},
       {"parameter curve by id",
        uv,
        {0.5},
        2,
        [](double t) { return std::vector<double>{2 * t * t, 1.5, 0, 4 * t, 0, 0, 4, 0, 0}; }}},
      1e-6);
  auto missing = iso;
  missing[21 + 4] = 4711;
  const FormsEval e = formsAt(missing, 0.5);
  EXPECT_NE(e.status, 0);
  EXPECT_NE(e.status, 1);  // the reading status, passed up
  // A carried reference to the stored plane, and one to no surface.
  std::vector<int32_t> surfaceRef = formsSurface(SGM_SURFACE_FORM_REFERENCE, 1, 1);
  surfaceRef.push_back(0);
  surfaceRef.push_back(plane);
  surfaceRef[1] = static_cast<int32_t>(surfaceRef.size());
  auto viaRef = curveBlobOfWords(
      SGM_CURVE_FORM_ON_SURFACE,
      FormWords().ints({2, 14, 1}).reals({0, 1}).reals({0, 1, 0, 2, 0.5f, 0.5f, 0, 0}).words(surfaceRef).w);
  const FormsEval followed = formsAt(viaRef, 0.5, 1);
  ASSERT_EQ(followed.status, 0);
  EXPECT_NEAR(followed.r[0], 0.5, 1e-6);
  EXPECT_NEAR(followed.r[3], 2.0, 1e-6);
  viaRef.back() = 4711;
  EXPECT_EQ(formsAt(viaRef, 0.5, 1).status, 1);
  // A reference to a stored involute takes the involute's data with its own
  // range: t = 1 over 0..0.5 is the involute at T = 0.5.
  const int32_t involute =
      storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, curveBlob(SGM_CURVE_FORM_INVOLUTE, {1, 0, 1}));
  ASSERT_NE(involute, 0);
  auto ref = curveBlob(SGM_CURVE_FORM_REFERENCE, {}, {0, involute});
  ref[19] = realWord(0.5f);
  const FormsEval r = formsAt(ref, 1.0, 1);
  ASSERT_EQ(r.status, 0);
  const double c = std::cos(0.5), s = std::sin(0.5);
  EXPECT_NEAR(r.r[0], c + 0.5 * s, 1e-6);
  EXPECT_NEAR(r.r[1], s - 0.5 * c, 1e-6);
  EXPECT_NEAR(r.r[3], 0.5 * 0.5 * c, 1e-6);  // halved by the range
}

TEST_F(SgmCurveFormsStored, SurfaceResolution) {
  const auto plane = formsSurface(SGM_SURFACE_FORM_PLANE, 2, 3);
  const int32_t id = storeGeomBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, plane);
  ASSERT_NE(id, 0);
  const int32_t* base = nullptr;
  EXPECT_EQ(SgmBlobResolveBaseF(nullptr, &base), 1);
  EXPECT_EQ(SgmBlobResolveBaseF(plane.data(), nullptr), 1);
  EXPECT_EQ(SgmBlobResolveBaseF(plane.data(), &base), 0);
  EXPECT_EQ(base, plane.data());
  // A trimmed surface gives the surface at data word (data word 1 - 1).
  std::vector<int32_t> trimmed = formsSurface(SGM_SURFACE_FORM_TRIMMED, 1, 1, {});
  trimmed.push_back(0);
  trimmed.push_back(4);  // 1-based: the parent starts at data word 3
  trimmed.push_back(0);
  const size_t parentAt = trimmed.size();
  trimmed.insert(trimmed.end(), plane.begin(), plane.end());
  ASSERT_EQ(SgmBlobResolveBaseF(trimmed.data(), &base), 0);
  EXPECT_EQ(base, trimmed.data() + parentAt);
  // A reference gives the stored surface; its pool position leads back to it.
  std::vector<int32_t> ref = formsSurface(SGM_SURFACE_FORM_REFERENCE, 1, 1);
  ref.push_back(0);
  ref.push_back(id);
  ref[1] = static_cast<int32_t>(ref.size());
  ASSERT_EQ(SgmBlobResolveBaseF(ref.data(), &base), 0);
  EXPECT_EQ(base[0], SGM_SURFACE_FORM_PLANE);
  MemWordIndex index = -1;
  ASSERT_EQ(SgmBlobResolveBaseShim(ref.data(), &index), 0);
  EXPECT_EQ(MemWordAddress(index, MemBaseAddress()), static_cast<const void*>(base));
  ref.back() = 4711;
  index = -1;
  EXPECT_NE(SgmBlobResolveBaseShim(ref.data(), &index), 0);
  EXPECT_EQ(index, -1);
}

TEST(SgmCurveForms, OffsetCurves) {
  // Unit quarter arc about the origin, offset by 0.5 to the left (inwards).
  const auto arc = curveBlob(SGM_CURVE_FORM_ARC, {0, 0, 0, 1, 0, static_cast<float>(kFormsPi / 2)});
  const auto constant = curveBlobOfWords(
      SGM_CURVE_FORM_OFFSET, FormWords().ints({16, 1, 0}).reals({0, 0, 1, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0}).words(arc).w);
  // A line along x with a distance growing linearly from 0 to 1.
  const auto line = formsLine(0, 0, 0, 4, 0, 0);
  const auto linear = curveBlobOfWords(
      SGM_CURVE_FORM_OFFSET, FormWords().ints({15, 2, 0}).reals({0, 0, 1, 0, 0, 1, 1, 3, 0, 0, 0}).words(line).w);
  formsCheck({{"constant offset of an arc",
               constant,
               {0.0, 0.4, 1.0},
               3,
               [](double t) {
                 const double w = kFormsPi / 2, th = w * t, c = std::cos(th), s = std::sin(th);
                 return std::vector<double>{
                     0.5 * c, 0.5 * s, 0, -0.5 * w * s, 0.5 * w * c, 0, -0.5 * w * w * c, -0.5 * w * w * s, 0, 0, 0, 0};
               }},
              {"linear law offset of a line",
               linear,
               {0.0, 0.5},
               3,
               [](double t) { return std::vector<double>{4 * t, t, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0}; }}},
             1e-6);
  // An axis along the tangent leaves no offset direction.
  const auto parallel = curveBlobOfWords(
      SGM_CURVE_FORM_OFFSET, FormWords().ints({16, 1, 0}).reals({1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0}).words(line).w);
  EXPECT_EQ(formsAt(parallel, 0.5).status, 1);
}

TEST(SgmCurveForms, ProjectedCurvesAndInvolute) {
  const auto arc = curveBlob(SGM_CURVE_FORM_ARC, {5, 0, 0, 1, 0, 1});
  const auto alongNormal =
      curveBlobOfWords(SGM_CURVE_FORM_PROJECTED, FormWords().ints({1}).reals({0, 0, 1, 2}).words(arc).w);
  const auto line = formsLine(0, 0, 0, 1, 0, 0);
  const auto alongDirection =
      curveBlobOfWords(SGM_CURVE_FORM_PROJECTED, FormWords().ints({2}).reals({0, 1, 1, 0, 0, 1, 1}).words(line).w);
  const auto involute = curveBlob(SGM_CURVE_FORM_INVOLUTE, {1, 0, 1});
  const auto involute2 = curveBlob(SGM_CURVE_FORM_INVOLUTE, {2, 0.5f, 3});
  formsCheck({{"projection along the normal",
               alongNormal,
               {0.0, 0.7},
               3,
               [](double t) {
                 const double c = std::cos(t), s = std::sin(t);
                 return std::vector<double>{c, s, 2, -s, c, 0, -c, -s, 0, s, -c, 0};
               }},
              {"projection along a direction",
               alongDirection,
               {0.0, 0.5},
               1,
               [](double t) { return std::vector<double>{t, 1, 1, 1, 0, 0}; }},
              {"involute at its start",
               involute,
               {0.0},
               3,
               [](double) { return std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0}; }}},
             1e-6);
  // The involute's tangent has length A B theta and is normal to the unwound
  // string of length A theta from the circle's tangent point (A c, A s).
  for (double t : {0.2, 0.9}) {
    const FormsEval e = formsAt(involute2, t, 1);
    const double th = 0.5 + 3 * t;
    EXPECT_NEAR(std::hypot(e.r[3], e.r[4]), 2 * 3 * th, 1e-5);
    const double sx = e.r[0] - 2 * std::cos(th), sy = e.r[1] - 2 * std::sin(th);
    EXPECT_NEAR(std::hypot(sx, sy), 2 * th, 1e-5);
    EXPECT_NEAR(sx * e.r[3] + sy * e.r[4], 0.0, 1e-4);
  }
  const auto parallel =
      curveBlobOfWords(SGM_CURVE_FORM_PROJECTED, FormWords().ints({2}).reals({1, 0, 0, 0, 0, 1, 1}).words(line).w);
  EXPECT_EQ(formsAt(parallel, 0.5).status, 1);
}

TEST(SgmCurveForms, BundleBlocksThroughPlacement) {
  // One span over 0..1; member 1: x = s; member 2: (2, 3s, 0).
  auto bundle = curveBlobOfWords(SGM_CURVE_FORM_BUNDLE, FormWords()
                                                            .ints({1, 2})
                                                            .reals({0, 1})
                                                            .reals({0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0})
                                                            .reals({2, 2, 0, 0, 0, 3, 3, 3, 0, 0, 0, 0})
                                                            .w);
  bundle[3] = 1;
  const float m[12] = {0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 1, 0};  // 90 degrees about z, then by (10, 0, 0)
  for (int i = 0; i < 12; ++i) bundle[6 + i] = realWord(m[i]);
  const FormsEval e = formsAt(bundle, 0.5, 12);
  ASSERT_EQ(e.status, 0);
  const double want0[9] = {10, 0.5, 0, 0, 1, 0, 0, 0, 0}, want1[9] = {-1.5, 2, 0, -3, 0, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(e.r[i], want0[i], 1e-9) << i;
    EXPECT_NEAR(e.r[12 + i], want1[i], 1e-9) << i;
  }
  EXPECT_EQ(e.r[9], 1234.5);  // third derivative not asked for
  EXPECT_EQ(e.r[21], 1234.5);
  // A composite whose bundle member has fewer members than asked fails.
  const auto composite =
      curveBlobOfWords(SGM_CURVE_FORM_COMPOSITE, FormWords().ints({1}).reals({0, 1}).ints({5}).words(bundle).w);
  EXPECT_EQ(formsAt(composite, 0.5, 21).status, 1);
  EXPECT_EQ(formsAt(composite, 0.5, 11).status, 0);
}

}  // namespace
