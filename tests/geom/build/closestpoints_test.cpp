// Nearest candidates and Newton refinement of closest curve points against
// hand-worked configurations of straight lines.
#include "geom/build/closestpoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/curveforms.h"
#include "geom/math/blobheader.h"

namespace h53b_closestpoints_test {

// Packs points into the candidate table: five words per record, the three coordinates followed by
// two identifiers. Record n, counted from 1, carries n and 100 + n, so a result shows which record
// was chosen.
std::vector<int32_t> candidates(const std::vector<std::vector<float>>& pts) {
  std::vector<int32_t> t;
  int id = 1;
  for (const auto& p : pts) {
    int32_t w[3];
    // Copies the bit patterns of the floats into integer words; a conversion would truncate the
    // coordinates.
    std::memcpy(w, p.data(), sizeof w);
    t.insert(t.end(), {w[0], w[1], w[2], id, 100 + id});
    ++id;
  }
  return t;
}

TEST(FindClosestCandidatePoint, NearestFirstOfEqualsAndTheFarFlag) {
  const auto table = candidates({{3, 0, 0}, {0, 2, 0}, {0, 0, -2}, {1, 1, 1}});
  const float p[3] = {0, 0, 0};
  struct Case {
    float tol;
    int far;
  };
  // The nearest distance is 2, so the flag stays 0 when the tolerance equals the distance and
  // becomes 1 once it is smaller.
  for (const Case c : {Case{2.0f, 0}, Case{1.9f, 1}}) {
    // The count hides the fourth record, which at distance 1.732 would otherwise win.
    const int n = 3;
    int32_t a = -1, b = -1;
    float d = -1;
    int far = -1;
    FIND_CLOSEST_CANDIDATE_POINT(&n, p, table.data(), &c.tol, &a, &b, &d, &far);
    EXPECT_EQ(a, 2);  // (0, 2, 0) before (0, 0, -2) at the same distance
    EXPECT_EQ(b, 102);
    EXPECT_FLOAT_EQ(d, 2.0f);
    EXPECT_EQ(far, c.far);
  }
  const int four = 4;
  int32_t a = -1, b = -1;
  float d = -1;
  int far = -1;
  const float tol = 0.1f;
  FIND_CLOSEST_CANDIDATE_POINT(&four, p, table.data(), &tol, &a, &b, &d, &far);
  // The nearest record is reported even though it lies far beyond the tolerance of 0.1.
  EXPECT_EQ(a, 4);
  EXPECT_FLOAT_EQ(d, std::sqrt(3.0f));
}

TEST(FindClosestCandidatePoint, NoCandidates) {
  const int n = 0;
  const float p[3] = {0, 0, 0}, tol = 5;
  int32_t a = -7, b = -8;
  float d = 0;
  int far = -1;
  FIND_CLOSEST_CANDIDATE_POINT(&n, p, nullptr, &tol, &a, &b, &d, &far);
  // With no candidates the identifiers keep the caller's values, while the distance becomes 1e10
  // and the far flag is set.
  EXPECT_EQ(a, -7);
  EXPECT_EQ(b, -8);
  EXPECT_EQ(d, 1e10f);
  EXPECT_EQ(far, 1);
}

// Builds the line blob from p at parameter 0 to q at parameter 1.
std::vector<int32_t> line(std::vector<float> p, std::vector<float> q) {
  std::vector<int32_t> blob(GEOM_LINE_WORDS, 0);
  const int tf = 0, origin = GEOM_ORIGIN_OWN;
  SGM_BUILD_FORM106_BLOB(p.data(), q.data(), &tf, nullptr, &origin, blob.data());
  return blob;
}

// Values passed in and out of the refinement. The best value is a squared distance, and the -9
// fill shows whether the closest points were written.
struct Newton {
  float best, tA, tB, pa[3] = {-9, -9, -9}, pb[3] = {-9, -9, -9};
};

Newton newton(const std::vector<int32_t>& a, const std::vector<int32_t>& b, float best, float tA, float tB, int limit) {
  Newton r{best, tA, tB};
  CURVE_CURVE_CLOSEST_NEWTON(a.data(), b.data(), &r.best, &r.tA, &r.tB, r.pa, r.pb, &limit);
  return r;
}

TEST(CurveCurveClosestNewton, CrossingLinesAreReachedInOneStep) {
  const auto a = line({0, 0, 0}, {2, 0, 0}), b = line({1, -1, 0}, {1, 1, 0});
  // One iteration records only the start pair.
  Newton r = newton(a, b, 1e10f, 0.1f, 0.9f, 1);
  EXPECT_FLOAT_EQ(r.tA, 0.1f);
  // The start points are (0.2, 0, 0) and (1, 0.8, 0), 0.8 apart in both x and y.
  EXPECT_FLOAT_EQ(r.best, 0.8f * 0.8f + 0.8f * 0.8f);
  // For straight lines the squared distance is quadratic in both parameters, so one Newton step
  // lands on the minimum; the second iteration is needed to record it.
  r = newton(a, b, 1e10f, 0.1f, 0.9f, 2);
  EXPECT_NEAR(r.tA, 0.5f, 1e-6f);
  EXPECT_NEAR(r.tB, 0.5f, 1e-6f);
  EXPECT_NEAR(r.best, 0.0f, 1e-10f);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(r.pa[c], r.pb[c], 1e-6f);
  EXPECT_NEAR(r.pa[0], 1.0f, 1e-6f);
}

TEST(CurveCurveClosestNewton, SkewLinesGiveTheCommonPerpendicular) {
  // x axis and the line through (0, 0, 1) along y, shifted: closest at
  // A = (0.6, 0, 0), B = (0.6, 0, 1).
  const auto a = line({0, 0, 0}, {1, 0, 0}), b = line({0.6f, -3, 1}, {0.6f, 1, 1});
  const Newton r = newton(a, b, 1e10f, 0.9f, 0.1f, 10);
  EXPECT_NEAR(r.tA, 0.6f, 1e-5f);
  // The second line runs from y = -3 to y = 1 and crosses y = 0 at 3 / 4 of its length.
  EXPECT_NEAR(r.tB, 0.75f, 1e-5f);
  EXPECT_NEAR(r.best, 1.0f, 1e-5f);
}

TEST(CurveCurveClosestNewton, StartAtTheMinimumStaysThere) {
  const auto a = line({0, 0, 0}, {2, 0, 0}), b = line({1, -1, 0}, {1, 1, 0});
  const Newton r = newton(a, b, 1e10f, 0.5f, 0.5f, 5);
  EXPECT_EQ(r.tA, 0.5f);
  EXPECT_EQ(r.tB, 0.5f);
  EXPECT_EQ(r.best, 0.0f);
}

TEST(CurveCurveClosestNewton, StepIsShortenedToStayInTheRange) {
  // The unconstrained minimum lies at tA = -1: the step is cut where tA
  // reaches 0, tB moving a third of its way.
  const auto a = line({0, 0, 0}, {1, 0, 0}), b = line({-1, -1, 0}, {-1, 1, 0});
  // The full step would take tA from 0.5 to -1 and tB from 0.2 to 0.5. A third of it stops at tA =
  // 0 and tB = 0.3, where the points (0, 0, 0) and (-1, -0.4, 0) are 1 + 0.16 apart, squared.
  const Newton r = newton(a, b, 1e10f, 0.5f, 0.2f, 2);
  EXPECT_NEAR(r.tA, 0.0f, 1e-7f);
  EXPECT_NEAR(r.tB, 0.3f, 1e-6f);
  EXPECT_NEAR(r.best, 1.16f, 1e-5f);
}

TEST(CurveCurveClosestNewton, CallersBestOfZeroIsNeverBeaten) {
  const auto a = line({0, 0, 0}, {2, 0, 0}), b = line({1, -1, 0}, {1, 1, 0});
  // The start pair has squared distance 1.28, which does not improve on 0, so parameters and
  // points stay as the caller set them.
  const Newton r = newton(a, b, 0.0f, 0.1f, 0.9f, 5);
  EXPECT_EQ(r.tA, 0.1f);
  EXPECT_EQ(r.tB, 0.9f);
  EXPECT_EQ(r.pa[0], -9.0f);
  EXPECT_EQ(r.pb[0], -9.0f);
}

}  // namespace h53b_closestpoints_test
