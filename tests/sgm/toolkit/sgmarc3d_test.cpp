// Arc centres from two points, a radius and an axis against closed forms
// and the defining conditions, and the transform of Hermite data against
// hand-worked products.
#include "sgm/toolkit/sgmarc3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace h61_arc3d_test {

const double kPi = 3.14159265358979323846;

TEST(SgmArc3d, CentresAgainstClosedForms) {
  // A 7 among the expected values means the output still holds the filler set before the call.
  // Refused input leaves centre and half angle alone, but the half chord is still written once the
  // axis has a direction: 0, 1 or 0.005 in the cases below, and 7 only for the zero axis.
  struct Case {
    std::string name;
    float p1[3], p2[3], radius, axis[3];
    int status;
    double centre[3], halfAngle, halfChord;
  };
  // With half chord 1 and radius 2 the centre lies sqrt(4 - 1) = sqrt(3) from the chord, and the
  // half angle is asin(1/2) = pi/6.
  const double s3 = std::sqrt(3.0);
  const std::vector<Case> cases = {
      {"half circle", {0, 0, 0}, {2, 0, 0}, 1, {0, 0, 1}, 0, {1, 0, 0}, kPi / 2, 1},
      {"radius 2", {0, 0, 0}, {2, 0, 0}, 2, {0, 0, 1}, 0, {1, s3, 0}, kPi / 6, 1},
      {"reversed", {2, 0, 0}, {0, 0, 0}, 2, {0, 0, 1}, 0, {1, -s3, 0}, kPi / 6, 1},
      {"axis down", {0, 0, 0}, {2, 0, 0}, 2, {0, 0, -5}, 0, {1, -s3, 0}, kPi / 6, 1},
      // In the plane x = 3 seen against +x: left of the chord along +y is +z.
      {"axis x", {3, 0, 0}, {3, 2, 0}, 2, {1, 0, 0}, 0, {3, 1, s3}, kPi / 6, 1},
      // P2 off the plane: only its part in the plane counts; the centre's
      // height is the mean.
      {"off plane", {0, 0, 0}, {2, 0, 4}, 1, {0, 0, 1}, 0, {1, 0, 2}, kPi / 2, 1},
      {"zero axis", {0, 0, 0}, {2, 0, 0}, 1, {0, 0, 0}, 1, {7, 7, 7}, 7, 7},
      {"along the axis", {0, 0, 0}, {0, 0, 3}, 1, {0, 0, 1}, 1, {7, 7, 7}, 7, 0},
      {"radius too small", {0, 0, 0}, {2, 0, 0}, 0.5f, {0, 0, 1}, 1, {7, 7, 7}, 7, 1},
      {"radius below tolerance", {0, 0, 0}, {0.01f, 0, 0}, 0.001f, {0, 0, 1}, 1, {7, 7, 7}, 7, 0.005},
      {"negative radius", {0, 0, 0}, {2, 0, 0}, -2, {0, 0, 1}, 1, {7, 7, 7}, 7, 1},
  };
  for (const Case& c : cases) {
    float centre[3] = {7, 7, 7}, half = 7, chord = 7;
    // Starting at -1, a status that is never written matches neither 0 nor 1.
    int status = -1;
    GET_ARC_CENTER_3D(c.p1, c.p2, &c.radius, c.axis, centre, &half, &chord, &status);
    EXPECT_EQ(status, c.status) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], c.centre[k], 1e-5) << c.name << " " << k;
    EXPECT_NEAR(half, c.halfAngle, 1e-5) << c.name;
    EXPECT_NEAR(chord, c.halfChord, 1e-5) << c.name;
  }
}

TEST(SgmArc3d, RandomArcsMeetTheirDefiningConditions) {
  std::mt19937 rng(43);
  std::uniform_real_distribution<double> u(-5, 5);
  for (int i = 0; i < 500; ++i) {
    double n[3] = {u(rng), u(rng), u(rng)};
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A short vector is skipped before the division, which would blow up its rounding error.
    if (nl < 0.5) continue;
    for (double& x : n) x /= nl;
    const float p1[3] = {float(u(rng)), float(u(rng)), float(u(rng))};
    // P2 in the plane through P1 normal to n.
    double w[3] = {u(rng), u(rng), u(rng)};
    // Taking away the part of w along n leaves the chord in the plane, so its full length is the
    // one that counts.
    const double wn = w[0] * n[0] + w[1] * n[1] + w[2] * n[2];
    for (int k = 0; k < 3; ++k) w[k] -= wn * n[k];
    const float p2[3] = {float(p1[0] + w[0]), float(p1[1] + w[1]), float(p1[2] + w[2])};
    const double chord = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (chord < 0.1) continue;
    // The factor runs from 1.05 to about 6.05 half chords, so the radius always reaches across the
    // chord and the centre stays clear of it, which the strict sign check below needs.
    const float radius = static_cast<float>(chord / 2 * (1.05 + std::fabs(u(rng))));
    // The axis is passed at length 3 to show that only its direction matters.
    const float axis[3] = {float(3 * n[0]), float(3 * n[1]), float(3 * n[2])};
    float c[3], half, hc;
    int status = -1;
    GET_ARC_CENTER_3D(p1, p2, &radius, axis, c, &half, &hc, &status);
    ASSERT_EQ(status, 0) << i;
    const double d1 = std::hypot(c[0] - p1[0], c[1] - p1[1], c[2] - p1[2]);
    const double d2 = std::hypot(c[0] - p2[0], c[1] - p2[1], c[2] - p2[2]);
    EXPECT_NEAR(d1, radius, 2e-4 * radius) << i;
    EXPECT_NEAR(d2, radius, 2e-4 * radius) << i;
    const double cp[3] = {c[0] - p1[0], c[1] - p1[1], c[2] - p1[2]};
    EXPECT_NEAR(cp[0] * n[0] + cp[1] * n[1] + cp[2] * n[2], 0.0, 1e-4) << i;
    // Left of the chord against the axis: (P2 - P1) x (C - P1) along n.
    const double cr[3] = {w[1] * cp[2] - w[2] * cp[1], w[2] * cp[0] - w[0] * cp[2], w[0] * cp[1] - w[1] * cp[0]};
    // Two centres lie at the right distance, one on each side of the chord, and only this sign
    // tells them apart. For chord (2, 0, 0) and centre (1, sqrt(3), 0) about +z it is 2 sqrt(3).
    EXPECT_GT(cr[0] * n[0] + cr[1] * n[1] + cr[2] * n[2], 0.0) << i;
    EXPECT_NEAR(hc, chord / 2, 1e-4) << i;
    EXPECT_NEAR(half, std::asin(chord / 2 / radius), 1e-4) << i;
  }
}

TEST(SgmArc3d, FrameTurnsTheAxisOntoZ) {
  const float p[3] = {1, 2, 3};
  // The first and last directions already lie on the z axis, where a turning axis built from a
  // cross product with z would vanish.
  for (const auto& v : std::vector<std::vector<float>>{{0, 0, 2}, {3, 0, 0}, {1, -2, 2}, {0, 0, -1}}) {
    const float d[3] = {p[0] + v[0], p[1] + v[1], p[2] + v[2]};
    float m[16];
    int status = -1;
    ARC3D_FRAME(p, d, m, &status);
    ASSERT_EQ(status, 0);
    const double len = std::hypot(v[0], v[1], v[2]);
    for (int i = 0; i < 3; ++i) {
      // The matrix is stored by columns, so row i is m[i], m[i + 4], m[i + 8]. A difference of
      // points ignores the shift, so (1, -2, 2) must become (0, 0, 3).
      const double row = m[i] * v[0] + m[i + 4] * v[1] + m[i + 8] * v[2];
      EXPECT_NEAR(row, i == 2 ? len : 0.0, 1e-5);
    }
  }
}

TEST(SgmArc3d, HermiteDataMovesPositionsAndTurnsDerivatives) {
  // A quarter turn about z (x -> y, y -> -x) and a shift (10, 20, 30).
  const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  const double md[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  auto expected = [](double x, double y, double z, bool pos, double* out) {
    out[0] = -y + (pos ? 10 : 0), out[1] = x + (pos ? 20 : 0), out[2] = z + (pos ? 30 : 0);
  };
  for (int r = 1; r <= 4; ++r) {
    // Each coordinate has 4^(r - 1) coefficients: 1, 4, 16 or 64.
    const int a = r == 1 ? 1 : r == 2 ? 4 : r == 3 ? 16 : 64, n = 2;
    std::vector<float> data(3 * a * n);
    // Small multiples of 0.5 are exact in both precisions, and the uneven pattern helps to expose
    // mixed-up coordinates.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i % 7) + 0.5f * static_cast<float>(i % 3);
    std::vector<double> dd(data.begin(), data.end());
    // The transform works in place, so the expected values need this copy.
    const std::vector<float> before = data;
    XFORM_HERMITE_DATA(data.data(), &n, &r, m);
    XFORM_HERMITE_DATA_DBL(dd.data(), &n, &r, md);
    // These 1-based places hold positions, the first two along each direction with strides 1, 4
    // and 16, as in 22 = 1 + 1 + 4 + 16. The others are derivatives, which turn but do not shift.
    const std::vector<int> corners = r == 1   ? std::vector<int>{1}
                                     : r == 2 ? std::vector<int>{1, 2}
                                     : r == 3 ? std::vector<int>{1, 2, 5, 6}
                                              : std::vector<int>{1, 2, 5, 6, 17, 18, 21, 22};
    for (int item = 0; item < n; ++item)
      for (int k = 1; k <= a; ++k) {
        const bool pos = std::find(corners.begin(), corners.end(), k) != corners.end();
        // An item stores all its x values, then y, then z. For r = 2, the second item's first
        // coefficient has x at 12, y at 16 and z at 20.
        const int base = 3 * a * item + k - 1;
        double e[3];
        expected(before[base], before[base + a], before[base + 2 * a], pos, e);
        for (int c = 0; c < 3; ++c) {
          EXPECT_NEAR(data[base + c * a], e[c], 1e-5) << r << " " << k;
          EXPECT_NEAR(dd[base + c * a], e[c], 1e-12) << r << " " << k;
        }
      }
  }
  // n <= 0 and a dimension outside 1 to 4 change nothing.
  std::vector<float> d = {1, 2, 3};
  // The array holds just one item of dimension 1, so the values must come back exactly equal.
  for (auto [n, r] : std::vector<std::pair<int, int>>{{0, 1}, {-1, 1}, {1, 0}, {1, 5}}) {
    XFORM_HERMITE_DATA(d.data(), &n, &r, m);
    EXPECT_EQ(d, (std::vector<float>{1, 2, 3}));
  }
}

}  // namespace h61_arc3d_test
