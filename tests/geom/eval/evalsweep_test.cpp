// The two-rail sweep surface (form 1027): closed forms for rails whose
// frame turns and for rails whose distance scales the profile, central
// differences on skew rails, meeting rails, and the vector routines with
// derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfsweep.h"

namespace {

int32_t swWord(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}
double swFl(double d) { return static_cast<float>(d); }

std::vector<int32_t> swCurve(int32_t form, const std::vector<double>& reals) {
  std::vector<int32_t> w(21, 0);
  w[0] = form;
  w[5] = SGM_CURVE_HEADER_LENGTH;
  w[18] = swWord(0.0), w[19] = swWord(1.0), w[20] = swWord(-1.0);
  for (double x : reals) w.push_back(swWord(x));
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

// Arc form: z, centre x, y, radius, start and end angle.
std::vector<int32_t> swArc(double z, double cx, double cy, double r, double t0, double t1) {
  return swCurve(SGM_CURVE_FORM_ARC, {z, cx, cy, r, t0, t1});
}
std::vector<int32_t> swLine(double x0, double y0, double z0, double x1, double y1, double z1) {
  return swCurve(SGM_CURVE_FORM_LINE, {x0, y0, z0, x1, y1, z1});
}

// Form-1027 blob; the frame is the global one unless given.
std::vector<int32_t> swSweep(int kind, double r, const std::vector<int32_t>& rail1, const std::vector<int32_t>& rail2,
                             const std::vector<int32_t>& profile,
                             const std::vector<double>& frame = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}) {
  std::vector<int32_t> d = {kind, static_cast<int32_t>(rail1.size()), static_cast<int32_t>(rail1.size() + rail2.size()),
                            swWord(r)};
  for (double x : frame) d.push_back(swWord(x));
  for (const auto* c : {&rail1, &rail2, &profile}) d.insert(d.end(), c->begin(), c->end());
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_TWO_RAIL_SWEEP;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = swWord(1.0);
  b[19] = swWord(1.0), b[21] = swWord(1.0);
  b[26] = swWord(-1.0);
  b.insert(b.end(), d.begin(), d.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

void swExpect(const double* got, const double* want, int vectors, const char* what, double u, double v) {
  for (int k = 0; k < vectors; ++k) {
    double scale = 1;
    for (int c = 0; c < 3; ++c) scale = std::max(scale, std::fabs(want[3 * k + c]));
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(got[3 * k + c], want[3 * k + c], 1e-12 * scale)
          << what << " (" << u << ", " << v << ") vector " << k << "[" << c << "]";
  }
}

TEST(GeomEvalSweep, ConcentricArcRailsTurnTheProfileFrame) {
  // Rails: arcs of radius 1 and 3 about the z axis over th = a + v d. U =
  // (cos, sin, 0), n = (0, 0, 1), B = (-sin, cos, 0); kind 3 with r = 4
  // scales by 2 / 4. Profile: the arc (1 + 0.5 cos w, 0.5 sin w, 0.25) over
  // w = b + u e, given in a frame with origin (0.5, 0, 0) and axes (1, 0,
  // 0), (0, 0, 1), (0, -1, 0): x = X - 0.5, y = Z, z = -Y.
  const double a = swFl(0.2), th1 = swFl(1.9), b = swFl(-0.4), w1 = swFl(2.6);
  const double d = th1 - a, e = w1 - b;
  for (int kind : {2, 3}) {
    const std::vector<int32_t> blob = swSweep(kind, 4.0, swArc(0, 0, 0, 1, a, th1), swArc(0, 0, 0, 3, a, th1),
                                              swArc(0.25, 1, 0, 0.5, b, w1), {0.5, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0});
    const double s = kind == 2 ? 1.0 : 0.5;
    for (double u : {0.0, 0.3, 0.85})
      for (double v : {0.1, 0.5, 1.0}) {
        const double th = a + v * d, w = b + u * e, ct = std::cos(th), st = std::sin(th);
        const double x = 0.5 + 0.5 * std::cos(w), y = 0.25, z = -0.5 * std::sin(w);
        const double xu = -0.5 * e * std::sin(w), zu = -0.5 * e * std::cos(w);
        const double xuu = -0.5 * e * e * std::cos(w), zuu = 0.5 * e * e * std::sin(w);
        // P = (1 + s x) (ct, st, 0) + s y (-st, ct, 0) + s z (0, 0, 1).
        const double A = 1 + s * x, Bc = s * y;
        double want[21] = {A * ct - Bc * st,
                           A * st + Bc * ct,
                           s * z,
                           0,
                           0,
                           0,
                           s * xu * ct,
                           s * xu * st,
                           s * zu,
                           d * (-A * st - Bc * ct),
                           d * (A * ct - Bc * st),
                           0,
                           s * xuu * ct,
                           s * xuu * st,
                           s * zuu,
                           -d * d * (A * ct - Bc * st),
                           -d * d * (A * st + Bc * ct),
                           0,
                           -d * s * xu * st,
                           d * s * xu * ct,
                           0};
        const double *pu = want + 6, *pv = want + 9;
        want[3] = pu[1] * pv[2] - pu[2] * pv[1], want[4] = pu[2] * pv[0] - pu[0] * pv[2],
        want[5] = pu[0] * pv[1] - pu[1] * pv[0];
        double got[21];
        int status = -1;
        SrfevlDbl(blob.data(), u, v, 3, got, &status);
        ASSERT_EQ(status, 0);
        swExpect(got, want, 7, kind == 2 ? "kind 2" : "kind 3", u, v);
      }
  }
}

TEST(GeomEvalSweep, RailDistanceScalesTheProfile) {
  // R1 = (0, 2 v, 0), R2 = (1 + 2 v, 2 v, 0): the frame is the global axes,
  // g = 1 + 2 v; kind 5 with r = 2: s = g / 2, s' = 1, s'' = 0. Profile the
  // line (1, 2, 3) + u (-1, 0.5, 1).
  const std::vector<int32_t> blob =
      swSweep(5, 2.0, swLine(0, 0, 0, 0, 2, 0), swLine(1, 0, 0, 3, 2, 0), swLine(1, 2, 3, 0, 2.5, 4));
  for (double u : {0.0, 0.4, 1.0})
    for (double v : {0.0, 0.25, 0.9}) {
      const double s = (1 + 2 * v) / 2, F[3] = {1 - u, 2 + 0.5 * u, 3 + u}, Fu[3] = {-1, 0.5, 1};
      double want[21] = {};
      for (int c = 0; c < 3; ++c) {
        want[c] = (c == 1 ? 2 * v : 0) + s * F[c];
        want[6 + c] = s * Fu[c];
        want[9 + c] = (c == 1 ? 2 : 0) + F[c];
        want[18 + c] = Fu[c];
      }
      const double *pu = want + 6, *pv = want + 9;
      want[3] = pu[1] * pv[2] - pu[2] * pv[1], want[4] = pu[2] * pv[0] - pu[0] * pv[2],
      want[5] = pu[0] * pv[1] - pu[1] * pv[0];
      double got[21];
      int status = -1;
      SrfevlDbl(blob.data(), u, v, 3, got, &status);
      ASSERT_EQ(status, 0);
      swExpect(got, want, 7, "scaled", u, v);
    }
}

TEST(GeomEvalSweep, SkewRailsMatchCentralDifferences) {
  // Rails a line and an arc out of its plane, a tilted frame, kind 3.
  const double c = std::sqrt(0.5);
  const std::vector<int32_t> blob =
      swSweep(3, 1.5, swLine(0, 0, 0, 0.5, 3, 1), swArc(2, 1, 1, 2, 0.1, 1.6), swArc(0.3, 0.2, -0.1, 0.7, 0.5, 3.0),
              {0.1, 0.2, 0, c, c, 0, -c, c, 0, 0, 0, 1});
  const double h = 1e-5;
  for (double u : {0.2, 0.55, 0.8})
    for (double v : {0.15, 0.5, 0.85}) {
      double r[21], up[21], um[21], vp[21], vm[21];
      int st[5];
      SrfevlDbl(blob.data(), u, v, 3, r, st);
      SrfevlDbl(blob.data(), u + h, v, 3, up, st + 1);
      SrfevlDbl(blob.data(), u - h, v, 3, um, st + 2);
      SrfevlDbl(blob.data(), u, v + h, 3, vp, st + 3);
      SrfevlDbl(blob.data(), u, v - h, 3, vm, st + 4);
      for (int s : st) ASSERT_EQ(s, 0);
      for (int q = 0; q < 3; ++q) {
        const double tolerance = 1e-6 * (1 + std::fabs(r[9 + q]) + std::fabs(r[15 + q]));
        EXPECT_NEAR(r[6 + q], (up[q] - um[q]) / (2 * h), tolerance) << "Su";
        EXPECT_NEAR(r[9 + q], (vp[q] - vm[q]) / (2 * h), tolerance) << "Sv";
        EXPECT_NEAR(r[12 + q], (up[6 + q] - um[6 + q]) / (2 * h), tolerance) << "Suu";
        EXPECT_NEAR(r[15 + q], (vp[9 + q] - vm[9 + q]) / (2 * h), tolerance) << "Svv";
        EXPECT_NEAR(r[18 + q], (vp[6 + q] - vm[6 + q]) / (2 * h), tolerance) << "Suv";
        EXPECT_NEAR(r[18 + q], (up[9 + q] - um[9 + q]) / (2 * h), tolerance) << "Svu";
      }
    }
}

TEST(GeomEvalSweep, MeetingRailsAndBadData) {
  // R1 = (0, 2 v, 0), R2 = (2 v, 2 v, 0) meet at v = 0: point R1, Su = 0,
  // Sv = R1' + u D' = (2 u, 2, 0), normal 0.001 along R1' x R2' = (0, 0, -4).
  const std::vector<int32_t> blob =
      swSweep(2, 1, swLine(0, 0, 0, 0, 2, 0), swLine(0, 0, 0, 2, 2, 0), swLine(0, 0, 0, 1, 1, 1));
  double r[21];
  int st = -1;
  SrfevlDbl(blob.data(), 0.25, 0.0, 3, r, &st);
  EXPECT_EQ(st, 0);
  const double want[21] = {0, 0, 0, 0, 0, -0.001, 0, 0, 0, 0.5, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 21; ++i) EXPECT_NEAR(r[i], want[i], 1e-15) << i;
  // Kinds below 2 are not the two-rail sweep.
  std::vector<int32_t> kind1 = blob;
  kind1[SGM_SURFACE_HEADER_LENGTH - 1] = 1;
  SrfevlDbl(kind1.data(), 0.25, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
  // A rail tangent along the chord between the rails: no frame, status 1.
  const std::vector<int32_t> along =
      swSweep(2, 1, swLine(0, 0, 0, 1, 0, 0), swLine(2, 0, 0, 3, 0, 0), swLine(0, 0, 0, 1, 1, 1));
  SrfevlDbl(along.data(), 0.25, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

TEST(GeomEvalSweep, UnitVectorDerivativesMatchTheClosedForm) {
  // V(t) = (cos t, sin t, 0) (2 + t^2): W = (cos t, sin t, 0) with its
  // derivatives, whatever the length.
  const double t = 0.7, g = 2 + t * t, g1 = 2 * t, g2 = 2, g3 = 0;
  const double c = std::cos(t), s = std::sin(t);
  const double V[12] = {g * c,
                        g * s,
                        0,
                        g1 * c - g * s,
                        g1 * s + g * c,
                        0,
                        g2 * c - 2 * g1 * s - g * c,
                        g2 * s + 2 * g1 * c - g * s,
                        0,
                        g3 * c - 3 * g2 * s - 3 * g1 * c + g * s,
                        g3 * s + 3 * g2 * c - 3 * g1 * s - g * c,
                        0};
  double W[12];
  ASSERT_EQ(UnitVectorDerivsDbl(V, 3, 3, W), 0);
  const double want[12] = {c, s, 0, -s, c, 0, -c, -s, 0, s, -c, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(W[i], want[i], 1e-14) << i;
  const double tiny[3] = {1e-10, 0, 0};
  EXPECT_EQ(UnitVectorDerivsDbl(tiny, 3, 1, W), 1);
  EXPECT_EQ(UnitVectorDerivsDbl(V, 3, 4, W), 1);
  double d[12];
  EXPECT_EQ(VecDiffDerivsDbl(V, W, d, 3, 4), 1);
  ASSERT_EQ(VecDiffDerivsDbl(V, W, d, 3, 1), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d[i], V[i] - W[i]);
  EXPECT_DOUBLE_EQ(VecLengthDblShim(V, 3), g);
  EXPECT_DOUBLE_EQ(DotProductDbl(V, V + 3, 3), g * g1);
  const int32_t words[2] = {swWord(0.1), swWord(-3)};
  double wide[2];
  Sng2DblArray(words, wide, 2);
  EXPECT_EQ(wide[0], static_cast<double>(0.1f));
  EXPECT_EQ(wide[1], -3.0);
}

// A glide surface (form 1027, kinds 0 and 1): the profile line placed along a path and scaled by
// q(T) = 1 + (m - 1) T, against the closed form of the surface, whose derivatives are taken by
// central differences of that closed form. Kind 1 keeps the world axes along a straight path;
// kind 0 turns the profile into the moving frame of a quarter circle, whose reference direction
// is none (a line and an arc carry none), so the fixed direction stands in.
std::vector<int32_t> swGlide(int kind, const std::vector<double>& head, const std::vector<int32_t>& profile,
                             const std::vector<int32_t>& path) {
  std::vector<int32_t> d = {kind};
  for (double x : head) d.push_back(swWord(x));
  d.insert(d.end(), profile.begin(), profile.end());
  d.insert(d.end(), path.begin(), path.end());
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_TWO_RAIL_SWEEP;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = swWord(1.0);
  b[19] = swWord(1.0), b[21] = swWord(1.0);
  b[26] = swWord(-1.0);
  b.insert(b.end(), d.begin(), d.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

void swCrossD(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1], c[1] = a[2] * b[0] - a[0] * b[2], c[2] = a[0] * b[1] - a[1] * b[0];
}

TEST(GlideSurface, KindsZeroAndOneAgainstTheClosedForm) {
  const double m = 1.5, O[3] = {swFl(0.5), 0, 0}, R = 4.0, a0 = 0.0, a1 = swFl(1.5707963);
  // Profile x = (1 - S) (0, 0, 0) + S (2, 1, 0.5).
  const std::vector<int32_t> profile = swLine(0, 0, 0, 2, 1, 0.5);
  const auto A = [](double S, double* p) { p[0] = 2 * S, p[1] = S, p[2] = swFl(0.5) * S; };
  struct Case {
    int kind;
    std::vector<int32_t> blob;
  };
  const Case cases[] = {
      {1, swGlide(1, {O[0], O[1], O[2], m}, profile, swLine(0, 0, 0, 0, 0, 5))},
      {0, swGlide(0, {O[0], O[1], O[2], 1, 0, 0, 0, 1, 0, 0, 0, 1, m}, profile, swArc(0, 0, 0, R, a0, a1))},
  };
  for (const Case& c : cases) {
    // The closed form at (S, T).
    const auto P = [&](double S, double T, double* out) {
      double a[3], x[3];
      A(S, a);
      for (int k = 0; k < 3; ++k) x[k] = a[k] - O[k];
      const double q = 1.0 + (m - 1.0) * T;
      if (c.kind == 1) {
        const double b[3] = {0, 0, 5 * T};
        for (int k = 0; k < 3; ++k) out[k] = b[k] + q * x[k];
        return;
      }
      const double ang = a0 + T * (a1 - a0);
      const double b[3] = {R * std::cos(ang), R * std::sin(ang), 0};
      const double t[3] = {-std::sin(ang), std::cos(ang), 0}, r[3] = {0.1234567, 0.9876543, 0.2468975};
      double bn[3], nn[3];
      swCrossD(r, t, bn);
      const double l = std::sqrt(bn[0] * bn[0] + bn[1] * bn[1] + bn[2] * bn[2]);
      for (double& v : bn) v /= l;
      swCrossD(t, bn, nn);
      for (int k = 0; k < 3; ++k) out[k] = b[k] + q * (x[0] * t[k] + x[1] * bn[k] + x[2] * nn[k]);
    };
    for (double S : {0.2, 0.5, 0.9})
      for (double T : {0.1, 0.4, 0.8}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << S << ", " << T);
        double r[SGM_SURFACE_RESULT_DOUBLES] = {};
        int st = -1;
        SrfevlDbl(c.blob.data(), S, T, 3, r, &st);
        ASSERT_EQ(st, 0);
        const double h = 1e-3;
        double p0[3], ps[3], pm[3], tp[3], tm[3], pp[3], pn[3], np[3], nn[3];
        P(S, T, p0), P(S + h, T, ps), P(S - h, T, pm), P(S, T + h, tp), P(S, T - h, tm);
        P(S + h, T + h, pp), P(S + h, T - h, pn), P(S - h, T + h, np), P(S - h, T - h, nn);
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(r[k], p0[k], 1e-5) << k;
          EXPECT_NEAR(r[6 + k], (ps[k] - pm[k]) / (2 * h), 1e-4) << "P_S " << k;
          EXPECT_NEAR(r[9 + k], (tp[k] - tm[k]) / (2 * h), 1e-4) << "P_T " << k;
          EXPECT_NEAR(r[12 + k], (ps[k] - 2 * p0[k] + pm[k]) / (h * h), 2e-3) << "P_SS " << k;
          EXPECT_NEAR(r[15 + k], (tp[k] - 2 * p0[k] + tm[k]) / (h * h), 2e-3) << "P_TT " << k;
          EXPECT_NEAR(r[18 + k], (pp[k] - pn[k] - np[k] + nn[k]) / (4 * h * h), 2e-3) << "P_ST " << k;
        }
        double n[3];
        swCrossD(r + 6, r + 9, n);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(r[3 + k], n[k], 1e-9);
      }
  }
  // A path with no tangent: status 1.
  const std::vector<int32_t> still =
      swGlide(0, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1}, profile, swLine(1, 1, 1, 1, 1, 1));
  double r[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = -1;
  SrfevlDbl(still.data(), 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

}  // namespace
