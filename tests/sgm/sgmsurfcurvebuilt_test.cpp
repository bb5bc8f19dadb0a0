// Surfaces built from curves, evaluated through the surface dispatcher: the
// generalized Coons surface of a bicubic's boundary data reproduces it, the
// surface swept along a curve's normal direction follows its closed form,
// and the curve-interpolating surface passes through its sections along a
// natural cubic spline.
#include <gtest/gtest.h>

#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmore.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/sgmsurfformtest.h"

namespace sgmsurfcurvebuilttest {

using sgmformtest::expectSurfaceDifferences;
using sgmformtest::expectVec;
using sgmformtest::Words;

struct V3 {
  double x, y, z;
};

// Hermite data of one cubic: start value, end value, start slope, end slope.
struct Herm {
  V3 p0, p1, t0, t1;
};

// 12 reals, per coordinate (start value, end value, start slope, end slope).
void appendHermite(Words* w, const Herm& h) {
  const double* a = &h.p0.x;
  const double* b = &h.p1.x;
  const double* c = &h.t0.x;
  const double* d = &h.t1.x;
  for (int k = 0; k < 3; ++k) w->f({a[k], b[k], c[k], d[k]});
}

// The same cubic as a Bezier curve blob (form 111) over [0, 1].
std::vector<int32_t> bezierCurve(const Herm& h) {
  Words w;
  const double* a = &h.p0.x;
  const double* b = &h.p1.x;
  const double* c = &h.t0.x;
  const double* d = &h.t1.x;
  for (int k = 0; k < 3; ++k) w.f({a[k], a[k] + c[k] / 3, b[k] - d[k] / 3, b[k]});
  return geomtest::curveBlob(SGM_CURVE_FORM_BEZIER, w.w);
}

std::vector<int32_t> surface(int32_t form, const Words& data) { return geomtest::surfaceBlob(form, data.w); }

void evaluate(const std::vector<int32_t>& blob, double u, double v, double* r, int* status = nullptr) {
  int st = -1;
  SrfevlDbl(blob.data(), u, v, 3, r, &st);
  if (status)
    *status = st;
  else
    EXPECT_EQ(st, 0) << u << " " << v;
}

// The bicubic (S, T, f) with f = S^2 T + T^3 / 2 - S T + 0.3 S^3 and its
// partial derivatives: ds, dt the orders by S and T (0 or 1).
V3 bicubic(double s, double t, int ds, int dt) {
  if (ds == 0 && dt == 0) return {s, t, s * s * t + 0.5 * t * t * t - s * t + 0.3 * s * s * s};
  if (ds == 1 && dt == 0) return {1, 0, 2 * s * t - t + 0.9 * s * s};
  if (ds == 0 && dt == 1) return {0, 1, s * s + 1.5 * t * t - s};
  return {0, 0, 2 * s - 1};
}

// The generalized Coons surface of the bicubic's boundary data.
std::vector<int32_t> coonsOfBicubic() {
  Words data;
  // R1, R2: P_S along S = 0 and S = 1, by T; R3, R4: P_T along T = 0 and
  // T = 1, by S.
  for (double s : {0.0, 1.0})
    appendHermite(&data, {bicubic(s, 0, 1, 0), bicubic(s, 1, 1, 0), bicubic(s, 0, 1, 1), bicubic(s, 1, 1, 1)});
  for (double t : {0.0, 1.0})
    appendHermite(&data, {bicubic(0, t, 0, 1), bicubic(1, t, 0, 1), bicubic(0, t, 1, 1), bicubic(1, t, 1, 1)});
  // The correction patch: c(m, k) at 4 (m - 1) + (k - 1), m the T basis, k
  // the S basis (value at 0, value at 1, slope at 0, slope at 1).
  for (int c = 0; c < 3; ++c)
    for (int m = 1; m <= 4; ++m)
      for (int k = 1; k <= 4; ++k) {
        const V3 q = bicubic(k == 2 || k == 4 ? 1 : 0, m == 2 || m == 4 ? 1 : 0, k >= 3, m >= 3);
        data.fl((&q.x)[c]);
      }
  EXPECT_EQ(data.size(), 96);
  // C1, C2: the edges S = 0 and S = 1 by T; C3, C4: T = 0 and T = 1 by S.
  for (double s : {0.0, 1.0})
    data.words(bezierCurve({bicubic(s, 0, 0, 0), bicubic(s, 1, 0, 0), bicubic(s, 0, 0, 1), bicubic(s, 1, 0, 1)}));
  for (double t : {0.0, 1.0})
    data.words(bezierCurve({bicubic(0, t, 0, 0), bicubic(1, t, 0, 0), bicubic(0, t, 1, 0), bicubic(1, t, 1, 0)}));
  return surface(SGM_SURFACE_FORM_GENERALIZED_COONS, data);
}

TEST(SgmSurfCurveBuilt, GeneralizedCoonsSurfaceReproducesABicubic) {
  const std::vector<int32_t> blob = coonsOfBicubic();
  for (double s : {0.0, 0.2, 0.55, 1.0})
    for (double t : {0.0, 0.35, 0.8, 1.0}) {
      double r[21];
      evaluate(blob, s, t, r);
      const V3 p = bicubic(s, t, 0, 0), ps = bicubic(s, t, 1, 0), pt = bicubic(s, t, 0, 1), pst = bicubic(s, t, 1, 1);
      expectVec(r, &p.x, 1e-5, "point");
      expectVec(r + 6, &ps.x, 1e-5, "P_S");
      expectVec(r + 9, &pt.x, 1e-5, "P_T");
      const double pss[3] = {0, 0, 2 * t + 1.8 * s}, ptt[3] = {0, 0, 3 * t};
      expectVec(r + 12, pss, 1e-5, "P_SS");
      expectVec(r + 15, ptt, 1e-5, "P_TT");
      expectVec(r + 18, &pst.x, 1e-5, "P_ST");
    }
  // A failing boundary curve fails the surface.
  std::vector<int32_t> broken = blob;
  broken[static_cast<std::size_t>(broken[5] - 1 + 96)] = 99;
  double r[21];
  int st = 0;
  evaluate(broken, 0.5, 0.5, r, &st);
  EXPECT_EQ(st, 1);
}

// The same bicubic as the modelling library's Bezier surface: the poles of
// a polynomial sum a_ij S^i T^j are sum over i <= k, j <= l of
// C(k, i) C(l, j) / (C(3, i) C(3, j)) a_ij.
TEST(SgmSurfCurveBuilt, GeneralizedCoonsSurfaceAgreesWithTheLibrarysBezierSurface) {
  const double binom[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  double fz[4][4] = {};  // f = S^2 T + T^3 / 2 - S T + 0.3 S^3
  fz[2][1] = 1, fz[0][3] = 0.5, fz[1][1] = -1, fz[3][0] = 0.3;
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l) {
      double z = 0;
      for (int i = 0; i <= k; ++i)
        for (int j = 0; j <= l; ++j) z += binom[k][i] * binom[l][j] / (binom[3][i] * binom[3][j]) * fz[i][j];
      poles.SetValue(k + 1, l + 1, gp_Pnt(k / 3.0, l / 3.0, z));
    }
  Handle(Geom_BezierSurface) occ = new Geom_BezierSurface(poles);
  const std::vector<int32_t> blob = coonsOfBicubic();
  for (double s : {0.0, 0.15, 0.5, 0.85, 1.0})
    for (double t : {0.0, 0.3, 0.65, 1.0}) {
      double r[21];
      evaluate(blob, s, t, r);
      gp_Pnt p;
      gp_Vec du, dv, duu, dvv, duv;
      occ->D2(s, t, p, du, dv, duu, dvv, duv);
      const gp_XYZ want[6] = {p.XYZ(), du.XYZ(), dv.XYZ(), duu.XYZ(), dvv.XYZ(), duv.XYZ()};
      const int at[6] = {0, 6, 9, 12, 15, 18};
      for (int v = 0; v < 6; ++v) {
        const double w[3] = {want[v].X(), want[v].Y(), want[v].Z()};
        // The form data are single-precision reals.
        expectVec(r + at[v], w, 1e-6 * (1 + std::fabs(w[0]) + std::fabs(w[1]) + std::fabs(w[2])), "against Bezier");
      }
    }
}

// A bundle (form 117) of one span: the curve C from (0, 0, 0) to (4, 0, 0)
// and the direction D from (0, 1, 0) to (0, 0, 1).
std::vector<int32_t> sweepBundle(bool zeroDirection = false) {
  Words w;
  w.i({1, 2}).f({0.0, 1.0});
  appendHermite(&w, {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 0, 0}});
  if (zeroDirection)
    appendHermite(&w, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  else
    appendHermite(&w, {{0, 1, 0}, {0, 0, 1}, {0, -1, 1}, {0, -1, 1}});
  return geomtest::curveBlob(SGM_CURVE_FORM_BUNDLE, w.w);
}

// P = C(S) + T (1 + 2 T) D(S) / |D(S)| for radii 1 and 3.
V3 sweepAt(double s, double t) {
  const double dy = 1 - s, dz = s, len = std::sqrt(dy * dy + dz * dz), w = t * (1 + 2 * t);
  return {4 * s, w * dy / len, w * dz / len};
}

TEST(SgmSurfCurveBuilt, SweepNormalSurfaceFollowsItsClosedForm) {
  Words data;
  data.f({1.0, 3.0}).words(sweepBundle());
  const std::vector<int32_t> blob = surface(SGM_SURFACE_FORM_SWEEP_NORMAL, data);
  const auto eval = [&](double s, double t, double* r) { evaluate(blob, s, t, r); };
  for (double s : {0.1, 0.5, 0.9})
    for (double t : {0.2, 0.6, 0.95}) {
      double r[21];
      eval(s, t, r);
      const V3 p = sweepAt(s, t);
      expectVec(r, &p.x, 1e-6, "point");
      // Derivatives against central differences of the closed form.
      const double h = 1e-5;
      const V3 a = sweepAt(s + h, t), b = sweepAt(s - h, t), c = sweepAt(s, t + h), d = sweepAt(s, t - h);
      const double ps[3] = {(a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)};
      const double pt[3] = {(c.x - d.x) / (2 * h), (c.y - d.y) / (2 * h), (c.z - d.z) / (2 * h)};
      expectVec(r + 6, ps, 1e-5, "P_S");
      expectVec(r + 9, pt, 1e-5, "P_T");
      expectSurfaceDifferences(eval, s, t, 1e-4);
    }
  // At T = 0 the surface is the curve.
  double r[21];
  eval(0.3, 0.0, r);
  const double c[3] = {1.2, 0, 0};
  expectVec(r, c, 1e-7, "curve point");
  // A direction of length 0 fails.
  Words flat;
  flat.f({1.0, 3.0}).words(sweepBundle(true));
  int st = 0;
  evaluate(surface(SGM_SURFACE_FORM_SWEEP_NORMAL, flat), 0.5, 0.5, r, &st);
  EXPECT_EQ(st, 1);
}

// Sections k at parameters x[k]: lines from (0, y, z) to (len, y, z), with
// the end slopes a and b of their parameter maps.
struct Section {
  double x, y, z, len, a, b;
};

std::vector<int32_t> interpolating(const std::vector<Section>& sections) {
  Words w;
  w.i({static_cast<int32_t>(sections.size())});
  for (const Section& s : sections) w.fl(s.x);
  for (const Section& s : sections) {
    const float from[3] = {0, static_cast<float>(s.y), static_cast<float>(s.z)};
    const float to[3] = {static_cast<float>(s.len), static_cast<float>(s.y), static_cast<float>(s.z)};
    w.f({s.a, s.b}).words(geomtest::lineBlob(from, to));
  }
  return surface(SGM_SURFACE_FORM_CURVE_INTERPOLATING, w);
}

TEST(SgmSurfCurveBuilt, CurveInterpolatingSurfaceReproducesLinearSections) {
  // y = T, z = 2 T, length 1 + T: P = (S (1 + T), T, 2 T).
  std::vector<Section> sections;
  for (double x : {0.0, 0.4, 1.0}) sections.push_back({x, x, 2 * x, 1 + x, 1, 1});
  const std::vector<int32_t> blob = interpolating(sections);
  for (double s : {0.0, 0.3, 1.0})
    for (double t : {0.1, 0.4, 0.7, 1.0}) {
      double r[21];
      evaluate(blob, s, t, r);
      const double p[3] = {s * (1 + t), t, 2 * t}, ps[3] = {1 + t, 0, 0}, pt[3] = {s, 1, 2}, pst[3] = {1, 0, 0};
      const double zero[3] = {0, 0, 0};
      expectVec(r, p, 1e-6, "point");
      expectVec(r + 6, ps, 1e-6, "P_S");
      expectVec(r + 9, pt, 1e-5, "P_T");
      expectVec(r + 12, zero, 1e-6, "P_SS");
      expectVec(r + 15, zero, 1e-4, "P_TT");
      expectVec(r + 18, pst, 1e-5, "P_ST");
    }
}

TEST(SgmSurfCurveBuilt, CurveInterpolatingSurfaceRunsANaturalSplineThroughItsSections) {
  // Heights that no straight line holds, and parameter maps with zero end
  // slopes: section k is taken at 3 S^2 - 2 S^3.
  const std::vector<Section> sections = {
      {0.0, 0, 0.0, 2, 0, 0}, {0.3, 1, 0.9, 2, 0, 0}, {0.5, 2, 0.2, 2, 0, 0}, {1.0, 3, 1.5, 2, 0, 0}};
  const std::vector<int32_t> blob = interpolating(sections);
  const double s = 0.4, sigma = 3 * s * s - 2 * s * s * s;
  for (const Section& k : sections) {
    double r[21];
    evaluate(blob, s, k.x, r);
    const double p[3] = {2 * sigma, k.y, k.z};
    expectVec(r, p, 1e-6, "section point");
  }
  // Zero curvature across T at both ends, and P_T and P_TT continuous
  // across the inner sections.
  double r[21], left[21], right[21];
  for (double t : {0.0, 1.0}) {
    evaluate(blob, s, t, r);
    EXPECT_NEAR(r[16], 0.0, 1e-4) << t;
    EXPECT_NEAR(r[17], 0.0, 1e-4) << t;
  }
  for (double x : {0.3, 0.5}) {
    evaluate(blob, s, x - 1e-6, left);
    evaluate(blob, s, x + 1e-6, right);
    expectVec(left + 9, right + 9, 1e-4, "P_T across a section");
    expectVec(left + 15, right + 15, 1e-2, "P_TT across a section");
  }
  // P_S follows the maps of the two bounding sections: 2 sigma'(S) in x.
  evaluate(blob, s, 0.4, r);
  EXPECT_NEAR(r[6], 2 * (6 * s - 6 * s * s), 1e-6);
}

TEST(SgmSurfCurveBuilt, CurveInterpolatingSurfaceLimitsAndFailures) {
  // 101 sections: status -1.
  std::vector<Section> many;
  for (int k = 0; k <= 100; ++k) many.push_back({k / 100.0, 0, 0, 1, 1, 1});
  double r[21];
  int st = 0;
  evaluate(interpolating(many), 0.5, 0.5, r, &st);
  EXPECT_EQ(st, -1);
  // 100 sections evaluate.
  many.pop_back();
  evaluate(interpolating(many), 0.5, 0.5, r, &st);
  EXPECT_NE(st, 1);
  EXPECT_NE(st, -1);
  // One section, or parameters that do not increase: status 1.
  evaluate(interpolating({{0, 0, 0, 1, 1, 1}}), 0.5, 0.5, r, &st);
  EXPECT_EQ(st, 1);
  evaluate(interpolating({{0, 0, 0, 1, 1, 1}, {0.5, 1, 0, 1, 1, 1}, {0.5, 2, 0, 1, 1, 1}}), 0.5, 0.5, r, &st);
  EXPECT_EQ(st, 1);
}

}  // namespace sgmsurfcurvebuilttest
