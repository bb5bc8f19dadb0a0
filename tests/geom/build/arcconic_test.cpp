// Arcs and conic arcs: blobs that the curve evaluator takes through their
// end points along the implicit equation they were built from.
#include "geom/build/arcconic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"

namespace h53_arcconic_test {

const double kPi = 3.14159265358979323846;

std::vector<int32_t> arc(float cx, float cy, double a0, double a1, float r) {
  std::vector<int32_t> b(40, -7);
  const float z = 2.5f, c[2] = {cx, cy};
  const float s[2] = {static_cast<float>(cx + r * std::cos(a0)), static_cast<float>(cy + r * std::sin(a0))};
  const float e[2] = {static_cast<float>(cx + r * std::cos(a1)), static_cast<float>(cy + r * std::sin(a1))};
  const int flag = 0, origin = GEOM_ORIGIN_OWN;
  SGM_BUILD_ARC_BLOB(&z, c, s, e, &flag, nullptr, &origin, b.data());
  return b;
}

void point(const std::vector<int32_t>& b, double t, double* p) {
  double r[12];
  int st = -1;
  CrvevlDbl(b.data(), t, 0, r, &st);
  ASSERT_EQ(st, 0);
  p[0] = r[0], p[1] = r[1], p[2] = r[2];
}

TEST(BuildArcBlob, SweepsCounterClockwiseFromStartToEnd) {
  const std::vector<int32_t> b = arc(1, -2, kPi / 6, kPi * 0.9, 3);
  EXPECT_EQ(b[0], 104);
  EXPECT_EQ(b[1], 27);
  EXPECT_NEAR(GeomBlobReal(b.data(), 24), 3.0, 1e-6);
  double p[3];
  point(b, 0, p);
  EXPECT_NEAR(p[0], 1 + 3 * std::cos(kPi / 6), 1e-5);
  EXPECT_NEAR(p[1], -2 + 3 * std::sin(kPi / 6), 1e-5);
  EXPECT_NEAR(p[2], 2.5, 1e-7);
  point(b, 0.5, p);
  const double mid = (kPi / 6 + kPi * 0.9) / 2;
  EXPECT_NEAR(p[0], 1 + 3 * std::cos(mid), 1e-5);
  EXPECT_NEAR(p[1], -2 + 3 * std::sin(mid), 1e-5);
  // Coinciding ends: a full circle; 350 to 10 degrees: 20 degrees past 2 pi.
  const std::vector<int32_t> full = arc(0, 0, 1.0, 1.0, 1);
  EXPECT_NEAR(GeomBlobReal(full.data(), 26) - GeomBlobReal(full.data(), 25), 2 * kPi, 1e-5);
  const std::vector<int32_t> wrap = arc(0, 0, 350 * kPi / 180, 10 * kPi / 180, 1);
  EXPECT_NEAR(GeomBlobReal(wrap.data(), 25), 350 * kPi / 180, 1e-5);
  EXPECT_NEAR(GeomBlobReal(wrap.data(), 26), 370 * kPi / 180, 1e-5);
}

struct ConicCase {
  const char* what;
  int type, words;
  // Canonical curve: point at s.
  double (*x)(double), (*y)(double);
  double s0, s1;
  double theta, x0, y0;
};

// The implicit coefficients of a curve given as a canonical equation
// q(x', y') = 0 with x' = R^T (p - c): for each conic the canonical
// coefficients (A, C, D, E, F) of A x'^2 + C y'^2 + D x' + E y' + F.
struct Canonical {
  double A, C, D, E, F;
};

std::vector<float> conicRecord(const Canonical& k, double theta, double cx, double cy, const double* s,
                               const double* e) {
  // x' = c (x - cx) + s (y - cy), y' = -s (x - cx) + c (y - cy).
  const double C = std::cos(theta), S = std::sin(theta);
  // Expand in (X, Y) = (x - cx, y - cy) then shift.
  const double a = k.A * C * C + k.C * S * S, b = 2 * (k.A - k.C) * C * S, c = k.A * S * S + k.C * C * C;
  const double d1 = k.D * C - k.E * S, e1 = k.D * S + k.E * C;
  // a X^2 + b XY + c Y^2 + d1 X + e1 Y + F with X = x - cx, Y = y - cy.
  const double d = d1 - 2 * a * cx - b * cy, e2 = e1 - 2 * c * cy - b * cx;
  const double f = k.F + a * cx * cx + b * cx * cy + c * cy * cy - d1 * cx - e1 * cy;
  auto place = [&](const double* p, double* out) {
    out[0] = cx + C * p[0] - S * p[1];
    out[1] = cy + S * p[0] + C * p[1];
  };
  double ps[2], pe[2];
  place(s, ps);
  place(e, pe);
  return {static_cast<float>(a),
          static_cast<float>(b),
          static_cast<float>(c),
          static_cast<float>(d),
          static_cast<float>(e2),
          static_cast<float>(f),
          1.25f,
          static_cast<float>(ps[0]),
          static_cast<float>(ps[1]),
          static_cast<float>(pe[0]),
          static_cast<float>(pe[1])};
}

double implicitAt(const std::vector<float>& r, const double* p) {
  const double x = p[0], y = p[1];
  return r[0] * x * x + r[1] * x * y + r[2] * y * y + r[3] * x + r[4] * y + r[5];
}

TEST(BuildConicBlob, EllipseHyperbolaAndParabolaFollowTheirEquations) {
  struct Case {
    const char* what;
    Canonical k;
    double s[2], e[2];
    int type, words;
  } cases[] = {
      // x'^2/9 + y'^2/4 = 1 from (3, 0) to (0, 2).
      {"ellipse", {1.0 / 9, 0.25, 0, 0, -1}, {3, 0}, {0, 2}, 1, 31},
      // x'^2/4 - y'^2 = 1, right branch from (2 sec -0.5, tan -0.5) up.
      {"hyperbola",
       {0.25, -1, 0, 0, -1},
       {2 / std::cos(-0.5), std::tan(-0.5)},
       {2 / std::cos(0.7), std::tan(0.7)},
       2,
       32},
      // y' = 0.5 x'^2 written -0.5 x'^2 + y' = 0 (vertex at the centre).
      {"parabola", {-0.5, 0, 0, 1, 0}, {-1, 0.5}, {2, 2}, 3, 33},
  };
  for (const Case& c : cases) {
    for (double theta : {0.0, 0.4}) {
      std::vector<float> rec = conicRecord(c.k, theta, 1.5, -0.5, c.s, c.e);
      const std::vector<float> original = rec;
      std::vector<int32_t> blob(40, -7);
      const int flag = 0, origin = GEOM_ORIGIN_OWN;
      int status = -1;
      SGM_BUILD_CONIC_BLOB(rec.data(), &flag, nullptr, &origin, blob.data(), &status);
      ASSERT_EQ(status, 0) << c.what << theta;
      EXPECT_EQ(blob[0], 107);
      EXPECT_EQ(blob[21], c.type) << c.what;
      EXPECT_EQ(blob[1], c.words) << c.what;
      double p[3];
      point(blob, 0, p);
      EXPECT_NEAR(p[0], original[7], 2e-4) << c.what << theta;
      EXPECT_NEAR(p[1], original[8], 2e-4) << c.what << theta;
      EXPECT_NEAR(p[2], 1.25, 1e-7);
      point(blob, 1, p);
      EXPECT_NEAR(p[0], original[9], 2e-4) << c.what << theta;
      EXPECT_NEAR(p[1], original[10], 2e-4) << c.what << theta;
      // Every point satisfies the implicit equation (scaled by |f|).
      const double scale = std::max(1.0, std::fabs(static_cast<double>(original[5])));
      for (int i = 0; i <= 20; ++i) {
        point(blob, i / 20.0, p);
        EXPECT_NEAR(implicitAt(original, p) / scale, 0.0, 2e-4) << c.what << theta << " at " << i;
      }
    }
  }
}

TEST(BuildConicBlob, UnitCircleAndDegenerateConics) {
  std::vector<float> circle = {1, 0, 1, 0, 0, -1, 0, 1, 0, 0, 1};
  std::vector<int32_t> blob(40, -7);
  const int flag = 0, origin = 1;
  int status = -1;
  SGM_BUILD_CONIC_BLOB(circle.data(), &flag, nullptr, &origin, blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(blob[1], 31);
  const float want[8] = {1, 1, 0, static_cast<float>(kPi / 2), 0, 0, 1, 0};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(GeomBlobReal(blob.data(), 23 + i), want[i], 1e-6) << i;
  // y - x^2 = 0: a parabola over x.
  std::vector<float> para = {-1, 0, 0, 0, 1, 0, 0, -1, 1, 2, 4};
  SGM_BUILD_CONIC_BLOB(para.data(), &flag, nullptr, &origin, blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(blob[21], 3);
  const float pw[4] = {0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(GeomBlobReal(blob.data(), 25 + i), pw[i], 1e-6);
  struct Bad {
    const char* what;
    std::vector<float> rec;
  } bad[] = {{"no real points", {1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1}},
             {"pair of lines", {1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 2}}};
  for (Bad& b : bad) {
    std::vector<int32_t> out(40, -7);
    SGM_BUILD_CONIC_BLOB(b.rec.data(), &flag, nullptr, &origin, out.data(), &status);
    EXPECT_EQ(status, 1) << b.what;
    EXPECT_EQ(out[1], 0) << b.what;
  }
}

}  // namespace h53_arcconic_test
