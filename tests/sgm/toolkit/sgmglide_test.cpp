// The glide surface: a straight glide curve carried along a quarter arc and
// a line that continues it is, at every (u, v), the first rail's point plus
// the glide length times u along the unit chord between the rails; the
// same surface comes back when the glide curve runs the other way or the
// second rail is given reversed, with their direction words turned.
#include "sgm/toolkit/sgmglide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"

namespace sgmglidetest {

constexpr double kPi = 3.14159265358979323846;

std::vector<int32_t> line(float ax, float ay, float az, float bx, float by, float bz) {
  const float a[3] = {ax, ay, az}, b[3] = {bx, by, bz};
  return geomtest::lineBlob(a, b);
}

void railPoint(const std::vector<int32_t>& curve, double v, double p[3]) {
  float r[12] = {};
  int st = -1;
  SgmCurveEvaluate(curve.data(), static_cast<float>(v), 0, r, &st);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < 3; ++i) p[i] = r[i];
}

struct Row {
  bool glideReversed;
  bool railReversed;
};

TEST(SgmGlide, SurfaceRunsTheGlideCurveAlongTheChordBetweenTheRails) {
  for (const Row row : {Row{false, false}, Row{true, false}, Row{false, true}}) {
    // First rail: the quarter circle of radius 4 from (4, 0, 0) to (0, 4, 0);
    // second rail: the line from (0, 4, 0) up to (0, 4, 5).
    std::vector<int32_t> rail1 = geomtest::arcAboutZBlob(0, 4, 0, kPi / 2);
    std::vector<int32_t> rail2 = row.railReversed ? line(0, 4, 5, 0, 4, 0) : line(0, 4, 0, 0, 4, 5);
    // A glide curve of length 5 anywhere in space.
    std::vector<int32_t> glide = row.glideReversed ? line(10, 13, 14, 10, 10, 10) : line(10, 10, 10, 10, 13, 14);
    const int glideWord4 = glide[4], railWord4 = rail2[4];
    std::vector<int32_t> out(static_cast<size_t>(SrfGlideBlobWords(glide.data(), rail1.data(), rail2.data())), 0);
    int status = -1;
    SrfGlideBld2(glide.data(), rail1.data(), rail2.data(), 2, out.data(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(glide[4], row.glideReversed ? 1 - glideWord4 : glideWord4);
    EXPECT_EQ(rail2[4], row.railReversed ? 1 - railWord4 : railWord4);
    EXPECT_EQ(out[0], 1027);
    EXPECT_EQ(out[1], static_cast<int32_t>(out.size()));
    // The second rail as it now runs, from (0, 4, 0) up.
    const std::vector<int32_t> r2 = line(0, 4, 0, 0, 4, 5);
    for (double u : {0.0, 0.25, 1.0})
      for (double v : {0.0, 0.4, 0.9}) {
        double p1[3], p2[3];
        railPoint(rail1, v, p1);
        railPoint(r2, v, p2);
        const double c[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        double s[21] = {};
        int st = -1;
        SrfevlDbl(out.data(), u, v, 0, s, &st);
        ASSERT_EQ(st, 0);
        for (int i = 0; i < 3; ++i)
          EXPECT_NEAR(s[i], p1[i] + 5 * u * c[i] / n, 1e-4) << u << " " << v << " " << row.glideReversed;
      }
  }
}

TEST(SgmGlide, ChainOrientTurnsTheSecondCurveToContinueTheFirst) {
  std::vector<int32_t> a = line(0, 0, 0, 1, 0, 0), b = line(1, 1, 0, 1, 0, 0);
  std::vector<int32_t> both(a);
  both.insert(both.end(), b.begin(), b.end());
  int status = -1;
  SgmCurveChainOrient(2, both.data(), &status);
  ASSERT_EQ(status, 0);
  double end[3], start[3];
  std::vector<int32_t> first(both.begin(), both.begin() + a[1]), second(both.begin() + a[1], both.end());
  railPoint(first, 1.0, end);
  railPoint(second, 0.0, start);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(start[i], end[i], 1e-6);
  // Curves that do not meet cannot be chained.
  std::vector<int32_t> apart(a);
  const std::vector<int32_t> far = line(5, 5, 5, 6, 6, 6);
  apart.insert(apart.end(), far.begin(), far.end());
  SgmCurveChainOrient(2, apart.data(), &status);
  EXPECT_NE(status, 0);
}

TEST(SgmGlide, RailsStartingTogetherEitherWayAreRefused) {
  // A closed circle and a line collapsed to its start point: their starts
  // coincide however they run.
  std::vector<int32_t> rail1 = geomtest::arcAboutZBlob(0, 4, 0, 2 * kPi), rail2 = line(4, 0, 0, 4, 0, 0);
  std::vector<int32_t> chain(rail1);
  chain.insert(chain.end(), rail2.begin(), rail2.end());
  int chained = -1;
  SgmCurveChainOrient(2, chain.data(), &chained);
  ASSERT_EQ(chained, 0) << "the rails chain; only their starts stop the glide";
  std::vector<int32_t> glide = line(0, 0, 0, 1, 0, 0);
  std::vector<int32_t> out(static_cast<size_t>(SrfGlideBlobWords(glide.data(), rail1.data(), rail2.data())), 0);
  int status = -1;
  SrfGlideBld2(glide.data(), rail1.data(), rail2.data(), 2, out.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out[28], 0);
}

}  // namespace sgmglidetest
