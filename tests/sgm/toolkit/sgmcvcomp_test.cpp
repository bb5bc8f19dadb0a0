// Curve comparison against distances known in closed form: concentric
// arcs, lines apart by a known offset, curves run backwards and pieces of
// a curve.
#include "sgm/toolkit/sgmcvcomp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_cvcomp_test {

using namespace tktest;

struct Result {
  float deviation = -2;
  int reversed = -2;
};
Result cmp(std::vector<int32_t> a, const std::vector<int32_t>& b, float tol = 0.001f) {
  Result r;
  SGM_CVCOMP(a.data(), b.data(), &tol, &r.deviation, &r.reversed);
  return r;
}

TEST(SgmCvcomp, DeviationAndDirectionAgainstClosedForms) {
  struct Case {
    const char* what;
    std::vector<int32_t> a, b;
    double deviation;
    int reversed;
  };
  const std::vector<Case> cases = {
      {"identical arcs", arc(3, 0, 2), arc(3, 0, 2), 0.0, 0},
      {"arc run backwards", arc(3, 0, 2), arc(3, 2, 0), 0.0, 1},
      {"concentric arcs 0.1 apart", arc(3, 0, 2), arc(3.1, 0, 2), 0.1, 0},
      {"lines 0.05 apart", line(0, 0, 0, 10, 0, 0), line(0, 0.05, 0, 10, 0.05, 0), 0.05, 0},
      {"line backwards and lifted", line(0, 0, 0, 10, 0, 0), line(10, 0, 0.2, 0, 0, 0.2), 0.2, 1},
      // A piece in the middle, away from A's start: B(1) is nearer A's start.
      {"middle piece backwards", line(0, 0, 0, 10, 0, 0), line(7, 0, 0, 4, 0, 0), 0.0, 0},
      {"middle piece forwards", line(0, 0, 0, 10, 0, 0), line(4, 0, 0, 7, 0, 0), 0.0, 1},
  };
  for (const Case& c : cases) {
    const Result r = cmp(c.a, c.b);
    EXPECT_NEAR(r.deviation, c.deviation, 2e-4) << c.what;
    EXPECT_EQ(r.reversed, c.reversed) << c.what;
  }
}

TEST(SgmCvcomp, ClosedCurveTakesItsDirectionFromTheTangents) {
  // Full circles through the same start point, one run the other way.
  const std::vector<int32_t> a = arc(2, 0, 2 * kPi), same = arc(2, 0, 2 * kPi), back = arc(2, 2 * kPi, 0);
  EXPECT_EQ(cmp(a, same).reversed, 0);
  const Result r = cmp(a, back);
  EXPECT_EQ(r.reversed, 1);
  EXPECT_NEAR(r.deviation, 0.0, 2e-4);
}

TEST(SgmCvcomp, LimitStopsTheSearchAndTheThirdEntryIgnoresItsFourthArgument) {
  // A bump: the deviation grows to 1 at the middle of the cubic.
  const double bump[4][3] = {{0, 0, 0}, {1, 4.0 / 3, 0}, {2, 4.0 / 3, 0}, {3, 0, 0}};
  std::vector<int32_t> straight = line(0, 0, 0, 3, 0, 0);
  const std::vector<int32_t> b = bezier(bump);
  float tol = 0.001f, dev = 0, limit = 0.3f;
  int rev = 0;
  SGM_CVCOMP(straight.data(), b.data(), &tol, &dev, &rev);
  EXPECT_NEAR(dev, 1.0, 2e-3);
  SGM_CVCOMP1(straight.data(), b.data(), &tol, &limit, &dev, &rev);
  EXPECT_GT(dev, limit);
  EXPECT_LT(dev, 0.99);
  float dev2 = 0, junk = 1e30f;
  int rev2 = 0;
  SGM_CVCOMP2(straight.data(), b.data(), &tol, &junk, &dev2, &rev2);
  SGM_CVCOMP(straight.data(), b.data(), &tol, &dev, &rev);
  EXPECT_EQ(dev2, dev);
  EXPECT_EQ(rev2, rev);
  // A's length is kept in its blob.
  EXPECT_NEAR(cachedLength(straight), 3.0, 1e-6);
}

}  // namespace h57_cvcomp_test
