// Curve and surface integration whose rule nodes do not all evaluate (a pole
// or coefficient that is not finite, or leaves single precision): every
// route fails visibly, with its results untouched, rather than weighing the
// failed samples 0; sound geometry integrates to an independent Gauss rule
// over the knot spans of the library's own curve or of the patches.
#include <Geom_BSplineCurve.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/numerics/lineinteg.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmwrite.h"
#include "sgm/toolkit/sgmcurvewalk.h"
#include "sgm/toolkit/sgmintegcurve.h"
#include "sgm/toolkit/sgmmassfield.h"
#include "sgmrandgeom.h"

namespace sgmintegfail {
namespace {

constexpr unsigned kSeeds[] = {11u, 4049u, 77017u};
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr int kField = 1;

// Field 1 weighs a point by x + 1; the hooks in place before are restored.
struct FieldScope {
  SrfLineFieldHooks saved = SrfLineIntegFieldHooks();
  FieldScope() {
    SrfLineIntegSetFieldHooks({[](int field, const float* p, float* value) {
      if (field != kField) return 5;
      *value = p[0] + 1.0f;
      return 0;
    }});
  }
  ~FieldScope() { SrfLineIntegSetFieldHooks(saved); }
  FieldScope(const FieldScope&) = delete;
  FieldScope& operator=(const FieldScope&) = delete;
};

// Integrals over a curve of the modelling library by Gauss rules of `ng`
// points on `pieces` equal pieces of every knot span: length, first
// moments, second moments (xy, xz, yz, y^2 + z^2, x^2 + z^2, x^2 + y^2), and
// the field-weighted length and first moments.
struct CurveRef {
  double length = 0, m[3] = {}, second[6] = {}, wlength = 0, wm[3] = {};
};

CurveRef curveReference(const Handle(Geom_BSplineCurve) & c, int ng, int pieces) {
  std::vector<double> x, w;
  sgmrand::gaussLegendre(ng, x, w);
  CurveRef r;
  for (int s = 1; s < c->NbKnots(); ++s)
    for (int piece = 0; piece < pieces; ++piece) {
      const double h = 0.5 * (c->Knot(s + 1) - c->Knot(s)) / pieces, a = c->Knot(s) + 2.0 * h * piece;
      for (size_t q = 0; q < x.size(); ++q) {
        gp_Pnt p;
        gp_Vec d;
        c->D1(a + h * (x[q] + 1.0), p, d);
        const double ds = h * w[q] * d.Magnitude(), X = p.X(), Y = p.Y(), Z = p.Z(), f = X + 1.0;
        r.length += ds;
        r.m[0] += X * ds, r.m[1] += Y * ds, r.m[2] += Z * ds;
        const double s6[6] = {X * Y, X * Z, Y * Z, Y * Y + Z * Z, X * X + Z * Z, X * X + Y * Y};
        for (int i = 0; i < 6; ++i) r.second[i] += s6[i] * ds;
        r.wlength += f * ds;
        r.wm[0] += f * X * ds, r.wm[1] += f * Y * ds, r.wm[2] += f * Z * ds;
      }
    }
  return r;
}

// Blob word of the x coordinate of pole i of a generated spline curve.
size_t poleWord(const std::vector<int32_t>& blob, int i) {
  const size_t d = static_cast<size_t>(blob[5] - 1);
  const int n = blob[d], k = blob[d + 1], rational = blob[d + 3];
  return d + 4 + static_cast<size_t>(n + k + (rational ? n : 0) + 3 * i);
}

void setFloat(std::vector<int32_t>& blob, size_t at, float v) { std::memcpy(&blob[at], &v, sizeof v); }
float getFloat(const std::vector<int32_t>& blob, size_t at) {
  float v;
  std::memcpy(&v, &blob[at], sizeof v);
  return v;
}

TEST(SgmIntegFail, CurveWithPolesThatDoNotEvaluateFailsEveryRoute) {
  FieldScope scope;
  const float bads[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed);
    for (int k = 2; k <= 5; ++k)
      for (bool rational : {false, true})
        for (float bad : bads) {
          const int spans = 2 * k + 1;
          const sgmrand::Curve c = sgmrand::randomCurve(g, k, spans, rational);
          const int n = spans + k - 1;
          // A pole past the first k: the first knot span still evaluates.
          const int pole = std::uniform_int_distribution<int>(k, n - 1)(g);
          std::vector<int32_t> blob = c.blob;
          setFloat(blob, poleWord(blob, pole) + static_cast<size_t>(std::uniform_int_distribution<int>(0, 2)(g)), bad);
          const std::string at =
              std::to_string(seed) + " " + c.name + " pole " + std::to_string(pole) + " value " + std::to_string(bad);

          for (int close : {0, 1}) {
            float sums[4] = {7, 7, 7, 7};
            EXPECT_EQ(SgmIntegrateCurve(blob.data(), CRV_INTEGRAND_CENTROID, 9, 1, close, 4, sums), 1) << at;
            for (float s : sums) EXPECT_EQ(s, 7.0f) << at;
          }
          float m[3] = {7, 7, 7}, mass = 7, cen[3] = {7, 7, 7}, tensor[6] = {7, 7, 7, 7, 7, 7};
          EXPECT_EQ(SgmCalcCurveCentroid(blob.data(), 9, m, &mass, cen), 1) << at;
          EXPECT_EQ(mass, 7.0f) << at;
          EXPECT_EQ(cen[0], 7.0f) << at;
          EXPECT_EQ(SgmCalcCurveRevolvedCentroid(blob.data(), 3, 2, 9, m, &mass, cen), 1) << at;
          EXPECT_EQ(SgmCalcCurveInertia(blob.data(), 1.0f, 9, tensor), 1) << at;
          EXPECT_EQ(SgmCalcCurveRevolvedInertia(blob.data(), 3, 2, 1.0f, 9, tensor), 1) << at;
          for (float t : tensor) EXPECT_EQ(t, 7.0f) << at;

          // The length says so and is not cached.
          std::vector<int32_t> copy = blob;
          float length = 7;
          EXPECT_EQ(SgmCalcCurveLength(copy.data(), &length), 1) << at;
          EXPECT_EQ(length, -1.0f) << at;
          EXPECT_EQ(getFloat(copy, 20), -1.0f) << at;
          EXPECT_EQ(SgmCalcCurveLengthRange(copy.data(), 0.0f, 1.0f, &length), 1) << at;
          EXPECT_EQ(length, -1.0f) << at;
          EXPECT_EQ(copy, blob) << at;
          // The write's measure reports the curve rather than taking it as degenerate.
          float measure = 7;
          int degenerate = 7;
          EXPECT_EQ(SgmDbCheckDegenerate(2, 1e-3f, copy.data(), nullptr, 0, nullptr, nullptr, &measure, &degenerate),
                    SGM_STS_CURVE_EVAL)
              << at;
          EXPECT_EQ(degenerate, 0) << at;
          EXPECT_EQ(copy, blob) << at;

          // The field routes.
          EXPECT_EQ(SgmCalcCurveCentroidField(blob.data(), kField, kIdentity, m, &mass, cen), 1) << at;
          EXPECT_EQ(SgmCalcCurveRevolvedCentroidField(blob.data(), kField, kIdentity, 3, 2, m, &mass, cen), 1) << at;
          EXPECT_EQ(SgmCalcCurveInertiaField(blob.data(), kField, kIdentity, 1.0f, tensor), 1) << at;
          EXPECT_EQ(SgmCalcCurveRevolvedInertiaField(blob.data(), 3, 2, kField, kIdentity, 1.0f, tensor), 1) << at;
          for (float t : tensor) EXPECT_EQ(t, 7.0f) << at;
          const int gauss = 9, pieces = 1, four = 4, field = kField;
          for (int close : {0, 1}) {
            float sums[4] = {7, 7, 7, 7};
            EXPECT_EQ(INTEG_CURVE(blob.data(), CRV_INTEGRAND_CENTROID, &gauss, &pieces, &close, &four, &field,
                                  kIdentity, sums),
                      1)
                << at;
            for (float s : sums) EXPECT_EQ(s, 7.0f) << at;
          }
          // The span rule fails on a span under the pole (sums untouched) and
          // not on the first span, which the pole does not reach.
          const size_t knots = static_cast<size_t>(blob[5] - 1) + 4;
          const float spanA = getFloat(blob, knots + static_cast<size_t>(pole)),
                      spanB = getFloat(blob, knots + static_cast<size_t>(pole) + 1);
          float sums[4] = {7, 7, 7, 7};
          EXPECT_EQ(INTEG_CURVE_SPAN_FIELD(blob.data(), CRV_INTEGRAND_CENTROID, &gauss, &four, &spanA, &spanB, &field,
                                           kIdentity, sums),
                    1)
              << at;
          for (float s : sums) EXPECT_EQ(s, 7.0f) << at;
          const float firstA = 0.0f, firstB = getFloat(blob, knots + static_cast<size_t>(k));
          EXPECT_EQ(INTEG_CURVE_SPAN_FIELD(blob.data(), CRV_INTEGRAND_CENTROID, &gauss, &four, &firstA, &firstB, &field,
                                           kIdentity, sums),
                    0)
              << at;
          EXPECT_TRUE(std::isfinite(sums[3]) && sums[3] > 0.0f) << at;
        }
  }
}

TEST(SgmIntegFail, SoundCurvesMatchGaussOverKnotSpans) {
  FieldScope scope;
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 5);
    for (int k = 2; k <= 5; ++k)
      for (bool rational : {false, true}) {
        const sgmrand::Curve c = sgmrand::randomCurve(g, k, 3, rational);
        const CurveRef ref = curveReference(c.occ, 24, 16);
        const std::string at = std::to_string(seed) + " " + c.name;
        const double L = ref.length;
        float sums[4] = {};
        ASSERT_EQ(SgmIntegrateCurve(c.blob.data(), CRV_INTEGRAND_CENTROID, 9, 1, 0, 4, sums), 0) << at;
        EXPECT_NEAR(sums[3], L, 2e-6 * L) << at;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(sums[i], ref.m[i], 1e-5 * (std::fabs(ref.m[i]) + L)) << at;
        float tensor[6];
        ASSERT_EQ(SgmCalcCurveInertia(c.blob.data(), 2.0f, 9, tensor), 0) << at;
        const double want[6] = {2 * ref.second[3], -2 * ref.second[0], -2 * ref.second[1],
                                2 * ref.second[4], -2 * ref.second[2], 2 * ref.second[5]};
        const double scale = 2 * (ref.second[3] + ref.second[4] + ref.second[5]);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(tensor[i], want[i], 1e-5 * scale) << at;
        std::vector<int32_t> copy = c.blob;
        float length = 0;
        ASSERT_EQ(SgmCalcCurveLength(copy.data(), &length), 0) << at;
        EXPECT_NEAR(length, L, 2e-6 * L) << at;
        EXPECT_EQ(getFloat(copy, 20), length) << at;
        std::vector<int32_t> written = c.blob;
        float measure = 0;
        int degenerate = 7;
        ASSERT_EQ(SgmDbCheckDegenerate(2, 1e-3f, written.data(), nullptr, 0, nullptr, nullptr, &measure, &degenerate),
                  0)
            << at;
        EXPECT_EQ(degenerate, 0) << at;
        EXPECT_NEAR(measure, L, 2e-6 * L) << at;
        // The field-weighted centroid: the 9-point rule once per span.
        const CurveRef nine = curveReference(c.occ, 9, 1);
        float m[3], mass = 0, cen[3];
        ASSERT_EQ(SgmCalcCurveCentroidField(c.blob.data(), kField, kIdentity, m, &mass, cen), 0) << at;
        EXPECT_NEAR(mass, nine.wlength, 1e-5 * nine.wlength) << at;
        for (int i = 0; i < 3; ++i)
          EXPECT_NEAR(cen[i], nine.wm[i] / nine.wlength, 1e-5 * (1 + std::fabs(cen[i]))) << at;
      }
  }
}

// A power grid of a x b cells whose cell bad holds value as its constant
// term of x, and another cell, good, left whole.
struct DamagedGrid {
  sgmrand::PatchSurface surface;
  std::vector<int32_t> blob;
  int bad = 0, good = 0;
};

DamagedGrid damagedGrid(std::mt19937& g, int a, int b, double value) {
  DamagedGrid d;
  d.surface = sgmrand::powerGridSurface(g, a, b);
  const int cells = a * b;
  d.bad = std::uniform_int_distribution<int>(0, cells - 1)(g);
  d.good = (d.bad + 1 + std::uniform_int_distribution<int>(0, cells - 2)(g)) % cells;
  d.blob = d.surface.blob;
  const int32_t start = d.blob[5] - 1;
  const int32_t offset = d.blob[static_cast<size_t>(start + 4 * (d.bad + 1) - 2)];
  std::memcpy(&d.blob[static_cast<size_t>(start + 2 * (offset - 1))], &value, sizeof value);
  return d;
}

// The power grid's cell rectangle: u over a cells, v over b cells, cell
// index i b + j.
struct Rect {
  float u0, u1, v0, v1;
};
Rect cellRect(int cell, int a, int b) {
  const int i = cell / b, j = cell % b;
  return {static_cast<float>(i) / a, static_cast<float>(i + 1) / a, static_cast<float>(j) / b,
          static_cast<float>(j + 1) / b};
}

// The integral of x + 1 over a power patch's area, a 16-point rule each way
// in its local parameters.
double weightedPatchArea(const sgmrand::PowerPatch& p) {
  std::vector<double> x, w;
  sgmrand::gaussLegendre(16, x, w);
  double sum = 0;
  for (size_t a = 0; a < x.size(); ++a)
    for (size_t b = 0; b < x.size(); ++b) {
      double pt[3], ps[3], pt2[3];
      sgmrand::powerPatchEval(p, 0.5 * (x[a] + 1), 0.5 * (x[b] + 1), pt, ps, pt2);
      const double n[3] = {ps[1] * pt2[2] - ps[2] * pt2[1], ps[2] * pt2[0] - ps[0] * pt2[2],
                           ps[0] * pt2[1] - ps[1] * pt2[0]};
      sum += 0.25 * w[a] * w[b] * (pt[0] + 1.0) * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
  return sum;
}

TEST(SgmIntegFail, FieldSurfaceCellWithoutPointsFailsTheIntegration) {
  FieldScope scope;
  const int cfg[][2] = {{4, 3}, {2, 6}, {3, 2}};
  const double bads[] = {std::nan(""), 1e300, -1e39};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 23);
    for (const auto& c : cfg)
      for (double value : bads) {
        const DamagedGrid d = damagedGrid(g, c[0], c[1], value);
        const sgmrand::PatchSurface& s = d.surface;
        std::vector<int32_t> blob = d.blob;
        const int bad = d.bad, good = d.good;
        const std::string at = std::to_string(seed) + " " + s.name + " cell " + std::to_string(bad) + " value " +
                               std::to_string(value) + " good " + std::to_string(good);

        const int gauss = 9, one = 1, field = kField;
        float sum = 7;
        const Rect r = cellRect(bad, c[0], c[1]);
        EXPECT_EQ(INTEG_SURFACE_RECT_FIELD(blob.data(), SRF_INTEGRAND_AREA, &gauss, &r.u0, &r.u1, &r.v0, &r.v1, &one,
                                           &field, kIdentity, &sum),
                  1)
            << at;
        // The whole surface: the status says so.
        float sums[4] = {7, 7, 7, 7};
        int st = 0;
        const int four = 4;
        INTEG_SURFACE(blob.data(), SRF_INTEGRAND_CENTROID, &gauss, &one, &four, &field, kIdentity, sums, &st);
        EXPECT_EQ(st, 1) << at;
        float m[3], area = 0, cen[3] = {7, 7, 7}, tensor[6] = {7, 7, 7, 7, 7, 7};
        EXPECT_NE(SgmCalcSurfaceCentroidField(blob.data(), kField, kIdentity, 0.0f, m, &area, cen), 0) << at;
        EXPECT_EQ(cen[0], 7.0f) << at;
        EXPECT_NE(SgmCalcSurfaceInertiaField(blob.data(), kField, kIdentity, 1.0f, 0.0f, tensor), 0) << at;
        EXPECT_EQ(tensor[0], 7.0f) << at;

        // Another cell of the same blob, and the bad cell of the sound grid,
        // against their patches.
        const Rect q = cellRect(good, c[0], c[1]);
        const double wantGood = weightedPatchArea(s.patches[static_cast<size_t>(good)]);
        ASSERT_EQ(INTEG_SURFACE_RECT_FIELD(blob.data(), SRF_INTEGRAND_AREA, &gauss, &q.u0, &q.u1, &q.v0, &q.v1, &one,
                                           &field, kIdentity, &sum),
                  0)
            << at;
        EXPECT_NEAR(sum, wantGood, 1e-4 * std::fabs(wantGood)) << at;
        const double wantBad = weightedPatchArea(s.patches[static_cast<size_t>(bad)]);
        ASSERT_EQ(INTEG_SURFACE_RECT_FIELD(s.blob.data(), SRF_INTEGRAND_AREA, &gauss, &r.u0, &r.u1, &r.v0, &r.v1, &one,
                                           &field, kIdentity, &sum),
                  0)
            << at;
        EXPECT_NEAR(sum, wantBad, 1e-4 * std::fabs(wantBad)) << at;
      }
  }
}

// The span rule and the walk along a curve whose poles do not all evaluate:
// a span under the bad pole fails with its values untouched, the first span
// (which the pole does not reach) integrates to the library curve's rule over
// it, and a walk whose length rule meets the bad pole says an evaluation
// failed.
TEST(SgmIntegFail, CurveSpanRuleAndWalkFailOnPolesThatDoNotEvaluate) {
  const float bads[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  std::vector<double> x9, w9;
  sgmrand::gaussLegendre(9, x9, w9);
  int walks = 0;
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 31);
    for (int k = 2; k <= 5; ++k)
      for (bool rational : {false, true})
        for (float bad : bads) {
          const int spans = 2 * k + 1;
          const sgmrand::Curve c = sgmrand::randomCurve(g, k, spans, rational);
          const int n = spans + k - 1;
          const int pole = std::uniform_int_distribution<int>(k, n - 1)(g);
          std::vector<int32_t> blob = c.blob;
          setFloat(blob, poleWord(blob, pole) + static_cast<size_t>(std::uniform_int_distribution<int>(0, 2)(g)), bad);
          const std::string at =
              std::to_string(seed) + " " + c.name + " pole " + std::to_string(pole) + " value " + std::to_string(bad);
          const size_t knots = static_cast<size_t>(blob[5] - 1) + 4;
          const float spanA = getFloat(blob, knots + static_cast<size_t>(pole)),
                      spanB = getFloat(blob, knots + static_cast<size_t>(pole) + 1);
          const int gauss = 9, four = 4, one = 1;
          float sums[4] = {7, 7, 7, 7};
          EXPECT_EQ(INTEG_CURVE_SPANS(blob.data(), CRV_INTEGRAND_CENTROID, &gauss, &four, &spanA, &spanB, sums), 1)
              << at;
          for (float v : sums) EXPECT_EQ(v, 7.0f) << at;
          // The first span against the same rule on the library's curve.
          const float firstA = 0.0f, firstB = getFloat(blob, knots + static_cast<size_t>(k));
          float length = 7;
          ASSERT_EQ(INTEG_CURVE_SPANS(blob.data(), CRV_INTEGRAND_LENGTH, &gauss, &one, &firstA, &firstB, &length), 0)
              << at;
          double want = 0.0;
          const double h = 0.5 * (c.occ->Knot(2) - c.occ->Knot(1));
          ASSERT_NEAR(c.occ->Knot(2), firstB, 1e-7) << at;
          for (size_t q = 0; q < x9.size(); ++q) {
            gp_Pnt p;
            gp_Vec d;
            c.occ->D1(c.occ->Knot(1) + h * (x9[q] + 1.0), p, d);
            want += h * w9[q] * d.Magnitude();
          }
          EXPECT_NEAR(length, want, 2e-6 * want) << at;

          // A walk from the middle of the first span towards the end: its
          // length rule over [u0, 1] meets the pole when one of its nodes
          // lies inside the pole's knot span range.
          const float u0 = 0.5f * firstB, ds = 1e6f, totl = 1.0f, eps = 1e-5f;
          const float lo = getFloat(blob, knots + static_cast<size_t>(pole)),
                      hi = getFloat(blob, knots + static_cast<size_t>(pole + k));
          bool meets = false;
          for (double xq : x9) {
            const double t = u0 + 0.5 * (1.0 - u0) * (xq + 1.0);
            meets = meets || (t > lo && t < hi);
          }
          if (!meets) continue;
          ++walks;
          const int dir = 1, maxit = 20;
          float point[3] = {7, 7, 7}, t = 7, residual = 7;
          int iterations = 0, st = -9;
          MOV_ON_CRV(blob.data(), &u0, &dir, &ds, &totl, &maxit, &eps, point, &t, &residual, &iterations, &st);
          EXPECT_EQ(st, MOV_ON_CRV_EVAL_FAILED) << at;
        }
  }
  EXPECT_GT(walks, 12);
}

// The plain surface rule over a power grid cell whose point term is not a
// finite number fails with its value untouched; the other cells, and the
// same cell of the sound grid, integrate to their patches' areas.
TEST(SgmIntegFail, SurfaceRectWithoutPointsFails) {
  const int cfg[][2] = {{4, 3}, {2, 6}};
  const double bads[] = {std::nan(""), 1e300};
  std::vector<double> x, w;
  sgmrand::gaussLegendre(16, x, w);
  const auto patchArea = [&](const sgmrand::PowerPatch& p) {
    double sum = 0;
    for (size_t a = 0; a < x.size(); ++a)
      for (size_t b = 0; b < x.size(); ++b) {
        double pt[3], ps[3], pv[3];
        sgmrand::powerPatchEval(p, 0.5 * (x[a] + 1), 0.5 * (x[b] + 1), pt, ps, pv);
        const double nrm[3] = {ps[1] * pv[2] - ps[2] * pv[1], ps[2] * pv[0] - ps[0] * pv[2],
                               ps[0] * pv[1] - ps[1] * pv[0]};
        sum += 0.25 * w[a] * w[b] * std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
      }
    return sum;
  };
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 37);
    for (const auto& c : cfg)
      for (double value : bads) {
        const DamagedGrid d = damagedGrid(g, c[0], c[1], value);
        const sgmrand::PatchSurface& s = d.surface;
        std::vector<int32_t> blob = d.blob;
        const int bad = d.bad, good = d.good;
        const std::string at = std::to_string(seed) + " " + s.name + " cell " + std::to_string(bad) + " value " +
                               std::to_string(value) + " good " + std::to_string(good);
        const int gauss = 9, one = 1;
        float sum = 7;
        const Rect r = cellRect(bad, c[0], c[1]), q = cellRect(good, c[0], c[1]);
        EXPECT_EQ(INTEG_SURFACE_RECT(blob.data(), SRF_INTEGRAND_AREA, &gauss, &r.u0, &r.u1, &r.v0, &r.v1, &one, &sum),
                  1)
            << at;
        EXPECT_EQ(sum, 7.0f) << at;
        ASSERT_EQ(INTEG_SURFACE_RECT(blob.data(), SRF_INTEGRAND_AREA, &gauss, &q.u0, &q.u1, &q.v0, &q.v1, &one, &sum),
                  0)
            << at;
        const double wantGood = patchArea(s.patches[static_cast<size_t>(good)]);
        EXPECT_NEAR(sum, wantGood, 1e-4 * wantGood) << at;
        ASSERT_EQ(INTEG_SURFACE_RECT(s.blob.data(), SRF_INTEGRAND_AREA, &gauss, &r.u0, &r.u1, &r.v0, &r.v1, &one, &sum),
                  0)
            << at;
        const double wantBad = patchArea(s.patches[static_cast<size_t>(bad)]);
        EXPECT_NEAR(sum, wantBad, 1e-4 * wantBad) << at;
      }
  }
}

// A grid of three tricubic Bezier cells along u (form 2013) over the stored
// breakpoints -1, -1/3, 1/3, 1, so that the volume cache word (27, the
// first breakpoint) reads -1: each cell's net a jittered box of its own
// third of [0, 3] x [0, 1.5] x [0, 2].
struct CellGrid {
  std::vector<int32_t> blob;
  std::vector<std::array<double, 192>> nets;
};

CellGrid cellGrid(std::mt19937& g) {
  std::uniform_real_distribution<double> jitter(-0.03, 0.03);
  CellGrid grid;
  std::vector<int32_t> data = {4, 2, 2};
  for (float f : {-1.0f, -1.0f / 3.0f, 1.0f / 3.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}) data.push_back(sgmrand::word(f));
  for (int cell = 0; cell < 3; ++cell) {
    std::array<double, 192> net{};
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < 4; ++i) {
            const double base[3] = {cell + i / 3.0, 1.5 * j / 3.0, 2.0 * k / 3.0};
            net[static_cast<size_t>(64 * c + 16 * k + 4 * j + i)] = static_cast<float>(base[c] + jitter(g));
          }
    for (double v : net) data.push_back(sgmrand::word(static_cast<float>(v)));
    grid.nets.push_back(net);
  }
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = SGM_SOLID_FORM_CELL_GRID;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  for (int i = 0; i < 6; ++i) b[18 + static_cast<size_t>(i)] = sgmrand::word(i == 0 ? -1.0f : i % 2 ? 1.0f : 0.0f);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  grid.blob = b;
  return grid;
}

// The volume and first moments of a tricubic Bezier net by a 6-point rule
// each way over its own parameters (the Jacobian is of degree 8 in each).
std::array<double, 4> netMoments(const std::array<double, 192>& net) {
  std::vector<double> x, w;
  sgmrand::gaussLegendre(6, x, w);
  const auto bern = [](double t, double* b, double* d) {
    const double a = 1 - t;
    b[0] = a * a * a, b[1] = 3 * t * a * a, b[2] = 3 * t * t * a, b[3] = t * t * t;
    d[0] = -3 * a * a, d[1] = 3 * a * a - 6 * t * a, d[2] = 6 * t * a - 3 * t * t, d[3] = 3 * t * t;
  };
  std::array<double, 4> out{};
  for (size_t a = 0; a < x.size(); ++a)
    for (size_t b = 0; b < x.size(); ++b)
      for (size_t e = 0; e < x.size(); ++e) {
        double bu[4], du[4], bv[4], dv[4], bw[4], dw[4];
        bern(0.5 * (x[a] + 1), bu, du), bern(0.5 * (x[b] + 1), bv, dv), bern(0.5 * (x[e] + 1), bw, dw);
        double p[3] = {}, J[3][3] = {};
        for (int c = 0; c < 3; ++c)
          for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
              for (int i = 0; i < 4; ++i) {
                const double q = net[static_cast<size_t>(64 * c + 16 * k + 4 * j + i)];
                p[c] += bu[i] * bv[j] * bw[k] * q;
                J[c][0] += du[i] * bv[j] * bw[k] * q;
                J[c][1] += bu[i] * dv[j] * bw[k] * q;
                J[c][2] += bu[i] * bv[j] * dw[k] * q;
              }
        const double det = J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
                           J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
                           J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
        const double wt = 0.125 * w[a] * w[b] * w[e] * det;
        for (int c = 0; c < 3; ++c) out[static_cast<size_t>(c)] += wt * p[c];
        out[3] += wt;
      }
  return out;
}

// Solid rules over a cell grid whose first cell holds a coordinate that is
// not a finite number (the middle, where the volume checks the solid first,
// evaluates): every route fails with its results and the volume cache
// untouched; the sound cells, and the same cell of the sound grid,
// integrate to their nets' moments.
TEST(SgmIntegFail, SolidCellWithoutPointsFailsEveryRoute) {
  const float bads[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  for (unsigned seed : kSeeds)
    for (float bad : bads) {
      std::mt19937 g(seed + 41);
      const CellGrid grid = cellGrid(g);
      std::vector<int32_t> blob = grid.blob;
      const size_t net0 = static_cast<size_t>(SGM_SOLID_HEADER_LENGTH - 1) + 3 + 8;
      blob[net0 + static_cast<size_t>(std::uniform_int_distribution<int>(0, 191)(g))] = sgmrand::word(bad);
      const std::string at = std::to_string(seed) + " value " + std::to_string(bad);

      const int gauss = 9, four = 4, nsub = 1;
      const float u0 = 0.0f, u1 = 1.0f / 3.0f, u2 = 2.0f / 3.0f, zero = 0.0f, one = 1.0f;
      float sums[4] = {7, 7, 7, 7};
      EXPECT_EQ(INTEG_SOLID_CELL(blob.data(), SOL_INTEGRAND_CENTROID, &gauss, &u0, &u1, &zero, &one, &zero, &one, &four,
                                 sums),
                1)
          << at;
      for (float v : sums) EXPECT_EQ(v, 7.0f) << at;
      int st = 0;
      INTEG_SOLID_CELLS(blob.data(), SOL_INTEGRAND_CENTROID, &gauss, &nsub, &four, sums, &st);
      EXPECT_EQ(st, SGM_STS_SOLID_NOT_EVALUATED) << at;
      for (float v : sums) EXPECT_EQ(v, 7.0f) << at;
      std::vector<int32_t> copy = blob;
      float volume = 7;
      st = 0;
      SgmCalcSolidVolume(copy.data(), &volume, &st);
      EXPECT_EQ(st, SGM_STS_SOLID_NOT_EVALUATED) << at;
      EXPECT_EQ(volume, 7.0f) << at;
      EXPECT_EQ(copy, blob) << at;
      float m[3] = {7, 7, 7}, mass = 7, cen[3] = {7, 7, 7}, tensor[6] = {7, 7, 7, 7, 7, 7};
      EXPECT_EQ(SgmCalcSolidCentroid(blob.data(), 9, m, &mass, cen), 1) << at;
      EXPECT_EQ(mass, 7.0f) << at;
      EXPECT_EQ(cen[0], 7.0f) << at;
      EXPECT_EQ(SgmCalcSolidInertia(blob.data(), 1.0f, 9, tensor), 1) << at;
      for (float t : tensor) EXPECT_EQ(t, 7.0f) << at;

      // The middle cell of this grid and the first of the sound one.
      const auto expectCell = [&](const std::vector<int32_t>& b, const float* lo, const float* hi, int cell) {
        float got[4];
        ASSERT_EQ(
            INTEG_SOLID_CELL(b.data(), SOL_INTEGRAND_CENTROID, &gauss, lo, hi, &zero, &one, &zero, &one, &four, got), 0)
            << at << " cell " << cell;
        const std::array<double, 4> want = netMoments(grid.nets[static_cast<size_t>(cell)]);
        EXPECT_NEAR(got[3], want[3], 2e-5 * want[3]) << at << " cell " << cell;
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(got[c], want[static_cast<size_t>(c)], 2e-5 * (std::fabs(want[static_cast<size_t>(c)]) + want[3]))
              << at << " cell " << cell;
      };
      expectCell(blob, &u1, &u2, 1);
      expectCell(grid.blob, &u0, &u1, 0);
      // The sound grid's volume: the three nets' volumes, to what one rule
      // across the cells' joints resolves.
      std::vector<int32_t> sound = grid.blob;
      st = -1;
      SgmCalcSolidVolume(sound.data(), &volume, &st);
      ASSERT_EQ(st, 0) << at;
      double whole = 0.0;
      for (const auto& net : grid.nets) whole += netMoments(net)[3];
      EXPECT_NEAR(volume, whole, 1e-2 * whole) << at;
    }
}

}  // namespace
}  // namespace sgmintegfail
