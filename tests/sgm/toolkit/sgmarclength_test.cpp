// Curve lengths and the conversions between parameters and arc length
// against closed forms: lines, arcs and helices have lengths known exactly
// and fractions equal to their parameters; a cubic's fractions against the
// integral of its speed.
#include "sgm/toolkit/sgmarclength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmcurvetestutil.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_arclength_test {

using namespace tktest;

// The length of a cubic Bezier curve from 0 to u by a 200-interval
// Simpson rule on its speed.
double bezierLength(const double p[4][3], double u) {
  auto speed = [&](double t) {
    double d2 = 0;
    for (int c = 0; c < 3; ++c) {
      const double d = 3 * (1 - t) * (1 - t) * (p[1][c] - p[0][c]) + 6 * (1 - t) * t * (p[2][c] - p[1][c]) +
                       3 * t * t * (p[3][c] - p[2][c]);
      d2 += d * d;
    }
    return std::sqrt(d2);
  };
  const int n = 200;
  const double h = u / n;
  double s = speed(0) + speed(u);
  for (int i = 1; i < n; ++i) s += (i % 2 ? 4 : 2) * speed(i * h);
  return s * h / 3;
}

const double kWavy[4][3] = {{0, 0, 0}, {1, 3, 0}, {2, -3, 1}, {3, 0, 0}};

TEST(SgmArcLength, LengthsOfCurvesAgainstClosedFormsAreCachedInTheBlob) {
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
    double length;
  };
  std::vector<Case> cases = {
      {"line", line(1, 2, 3, 4, 6, 3), 5.0},
      {"quarter arc of radius 3", arc(3, 0.5, 0.5 + kPi / 2, 1, 1, 1), 1.5 * kPi},
      {"full circle of radius 0.01", arc(0.01, 0, 2 * kPi), 0.02 * kPi},
      {"helix of two turns", helix(2, 3, 2), helixLength(2, 3, 2)},
      {"composite of a line and a half circle", composite({line(-1, 0, 0, 1, 0, 0), arc(1, 0, kPi)}), 2 + kPi},
      {"wavy cubic", bezier(kWavy), bezierLength(kWavy, 1)},
  };
  for (Case& c : cases) {
    ASSERT_LT(cachedLength(c.blob), 0.0f) << c.what;
    const float l = SgmCurveLengthFromBlob(c.blob.data());
    EXPECT_NEAR(l, c.length, 2e-6 * c.length + 1e-7) << c.what;
    EXPECT_EQ(cachedLength(c.blob), l) << c.what;
  }
  // A known length is taken as it stands; a blob that cannot be evaluated
  // gives -1 and keeps its word.
  std::vector<int32_t> known = line(0, 0, 0, 1, 0, 0);
  known[20] = word(7.5);
  EXPECT_FLOAT_EQ(SgmCurveLengthFromBlob(known.data()), 7.5f);
  std::vector<int32_t> bad = line(0, 0, 0, 1, 0, 0);
  bad[0] = 99;
  EXPECT_EQ(SgmCurveLengthFromBlob(bad.data()), -1.0f);
  EXPECT_EQ(cachedLength(bad), -1.0f);
}

TEST(SgmArcLength, FractionsOfUniformCurvesEqualTheirParameters) {
  const std::vector<float> u = {0.0f, 0.1f, 0.25f, 0.25f, 0.5f, 0.73f, 0.4f, 0.05f, 0.99f, 1.0f};
  const int n = static_cast<int>(u.size());
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
  };
  std::vector<Case> cases = {
      {"line", line(0, 0, 0, 3, 4, 12)}, {"arc", arc(4, 0, 1.5 * kPi)}, {"helix", helix(1, 5, 3)}};
  for (Case& c : cases) {
    std::vector<float> s(n), back(n);
    int st = -1;
    SGM_CURVE_CONVERT_U_TO_S(c.blob.data(), &n, u.data(), s.data(), &st);
    ASSERT_EQ(st, 0) << c.what;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(s[i], u[i], 2e-4) << c.what << " " << u[i];
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_EQ(s[n - 1], 1.0f);
    EXPECT_EQ(s[2], s[3]);
    SGM_CURVE_CONVERT_S_TO_U(c.blob.data(), &n, s.data(), back.data(), &st);
    ASSERT_EQ(st, 0) << c.what;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(back[i], u[i], 2e-5) << c.what << " " << u[i];
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_EQ(back[n - 1], 1.0f);
  }
}

TEST(SgmArcLength, FractionsOfACubicFollowTheIntegralOfItsSpeed) {
  std::vector<int32_t> b = bezier(kWavy);
  const double L = bezierLength(kWavy, 1);
  std::vector<float> u, s;
  for (int i = 1; i < 20; ++i) u.push_back(i / 20.0f);
  const int n = static_cast<int>(u.size());
  s.resize(n);
  int st = -1;
  SGM_CURVE_CONVERT_U_TO_S(b.data(), &n, u.data(), s.data(), &st);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(s[i], bezierLength(kWavy, u[i]) / L, 5e-4) << u[i];
  // Fractions taken back: a decreasing list searches the spans backwards.
  std::vector<float> fr = {0.9f, 0.6f, 0.6f, 0.2f, 0.05f}, back(5);
  const int five = 5;
  SGM_CURVE_CONVERT_S_TO_U(b.data(), &five, fr.data(), back.data(), &st);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(bezierLength(kWavy, back[i]) / L, fr[i], 5e-4) << fr[i];
  EXPECT_EQ(back[1], back[2]);
}

TEST(SgmArcLength, ACurveShorterThanTheToleranceKeepsItsInputs) {
  std::vector<int32_t> tiny = line(0, 0, 0, 0.001, 0, 0);
  const std::vector<float> u = {0.3f, 0.7f};
  std::vector<float> s(2);
  const int n = 2;
  int st = -1;
  SGM_CURVE_CONVERT_U_TO_S(tiny.data(), &n, u.data(), s.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(s, u);
  SGM_CURVE_CONVERT_S_TO_U(tiny.data(), &n, u.data(), s.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(s, u);
  // An evaluator failure is passed on.
  std::vector<int32_t> bad = arc(1, 0, kPi);
  bad[20] = word(3.0);
  bad[0] = 99;
  SGM_CURVE_CONVERT_U_TO_S(bad.data(), &n, u.data(), s.data(), &st);
  EXPECT_NE(st, 0);
}

TEST(SgmArcLength, PolylineLengthOfEqualSteps) {
  const std::vector<int32_t> a = arc(2, 0, kPi);
  const float u0 = 0, u1 = 1;
  const int n = 6, clear = 1;
  float len = -1;
  CURVE_POLYLINE_LENGTH(a.data(), nullptr, &n, &clear, &u0, &u1, &len);
  // Six chords of 30 degrees on radius 2.
  EXPECT_NEAR(len, 6 * 2 * 2 * std::sin(kPi / 12), 1e-5);
}

class SgmArcLengthStored : public geomtest::GeomSession {};

TEST_F(SgmArcLengthStored, ByLabelTheConversionsWorkInAbsoluteLengths) {
  const int32_t id = sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, helix(2, 3, 1));
  ASSERT_NE(id, 0);
  int label = 0;
  ASSERT_EQ(DbGetCurveLabelFromId(id, &label), 0);
  const double L = helixLength(2, 3, 1);
  const std::vector<float> u = {0.0f, 0.2f, 0.5f, 1.0f};
  std::vector<float> len(4), back(4);
  const int n = 4;
  int st = -1;
  CURVE_PARM_TO_ARC(&label, &n, u.data(), len.data(), &st);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(len[i], u[i] * L, 1e-3) << u[i];
  const std::vector<float> arcs = {0.0f, 3.0f, 10.0f, static_cast<float>(L)};
  CURVE_ARC_TO_PARM(&label, &n, arcs.data(), back.data(), &st);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(back[i], arcs[i] / L, 1e-4) << arcs[i];
  // Bad requests: no positions, an unknown label.
  const int zero = 0;
  CURVE_PARM_TO_ARC(&label, &zero, u.data(), len.data(), &st);
  EXPECT_EQ(st, 1);
  CURVE_ARC_TO_PARM(&label, &zero, u.data(), len.data(), &st);
  EXPECT_EQ(st, 1);
  const int missing = label + 100;
  CURVE_PARM_TO_ARC(&missing, &n, u.data(), len.data(), &st);
  EXPECT_NE(st, 0);
}

// Blobs that are no curve, or whose counts leave them, as the blob fuzz target found them
// through the script built-ins: the conversions answer status 1 and leave their outputs, and
// the length is -1, reading nothing past the blob's own words.
TEST(SgmArcLength, BlobsThatAreNoCurveGiveStatusOne) {
  const std::vector<std::vector<int32_t>> blobs = {
      // A form word outside every range and a length of three words.
      {-167771138, 3, 0},
      // A line whose length word ends before its header.
      {106, 10, 0, 0, 0, 22, 0, 0, 0, 0},
  };
  for (const std::vector<int32_t>& words : blobs) {
    std::vector<int32_t> blob = words;
    const int n = 3;
    const float in[3] = {0.0f, 0.5f, 1.0f};
    float out[3] = {-7.0f, -7.0f, -7.0f};
    int status = 0;
    SGM_CURVE_CONVERT_U_TO_S(blob.data(), &n, in, out, &status);
    EXPECT_EQ(status, 1) << words[0];
    status = 0;
    SGM_CURVE_CONVERT_S_TO_U(blob.data(), &n, in, out, &status);
    EXPECT_EQ(status, 1) << words[0];
    for (float v : out) EXPECT_EQ(v, -7.0f);
    EXPECT_EQ(SgmCurveLengthFromBlob(blob.data()), -1.0f);
  }
}

// An arc whose placement stretches x and y unequally over a parameter range of 3e35 (angles
// over 1e36 radians), as the blob fuzz target found it: its speed changes with the angle and its
// length does not settle. It has no length (-1, nothing stored) and the conversions answer
// status 1 and leave their outputs.
TEST(SgmArcLength, ACurveWhoseLengthDoesNotSettleHasNoFractions) {
  std::vector<int32_t> blob = {104,        27,        52054,       256, 0, 22, 1065353216,  0,          0,
                               0,          0,         998244352,   0,   0, 0,  0,           1065353216, 0,
                               2053505024, 842279010, -1082130391, 0,   0, 0,  -1073741824, 65535,      1078530011};
  const int32_t cached = blob[20];
  EXPECT_EQ(SgmCurveLengthFromBlob(blob.data()), -1.0f);
  EXPECT_EQ(blob[20], cached);
  const int n = 3;
  const float in[3] = {0.0f, 0.5f, 1.0f};
  float out[3] = {-7.0f, -7.0f, -7.0f};
  int status = 0;
  SGM_CURVE_CONVERT_U_TO_S(blob.data(), &n, in, out, &status);
  EXPECT_EQ(status, 1);
  status = 0;
  SGM_CURVE_CONVERT_S_TO_U(blob.data(), &n, in, out, &status);
  EXPECT_EQ(status, 1);
  for (float v : out) EXPECT_EQ(v, -7.0f);
}

}  // namespace h57_arclength_test
