// Classification of parameter points by crossing intervals: a square face
// with a square hole worked by hand, the orientation codes, the interval
// lists, and random points on a disc with two holes against the winding
// number of its loops.
#include "sgm/sgmtrimuvclass.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/sgm/trimclassfixtures.h"

namespace sgmtrimuvclass_test {
namespace {

using trimclass::polygon;

trimclass::Surface squareWithHole() {
  return trimclass::trimmedPlane({polygon({{0.1, 0.9}, {0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}}),
                                  polygon({{0.4, 0.4}, {0.4, 0.6}, {0.6, 0.6}, {0.6, 0.4}})});
}

struct Answer {
  int result = 99;
  double u = -1, v = -1;
  int nu = -1, nv = -1;
};

Answer classify(const std::vector<int32_t>& blob, int type, double u, double v, double tol = 1e-4,
                double* list = nullptr) {
  Answer a;
  a.result = TrmSfuvioo(type, blob.data(), u, v, tol, &a.nu, &a.nv, list, &a.u, &a.v);
  return a;
}

TEST(TrmSfuvioo, SquareFaceWithASquareHole) {
  const trimclass::Surface s = squareWithHole();
  struct Case {
    int type;
    double u, v;
    int result;
    double uo, vo;
  };
  const Case cases[] = {
      {2, 0.25, 0.7, 0, 0.25, 0.7},        // on the face
      {2, 0.95, 0.5, 1, 0.9, 0.5},         // right of the outer loop: onto its side
      {2, 0.02, 0.05, 1, 0.1, 0.1},        // below-left: onto the corner
      {2, -0.3, 0.5, 1, 0.1, 0.5},         // clamped to u = 0 first
      {2, 0.45, 0.52, -1, 0.4, 0.52},      // in the hole: onto its nearest side
      {1, 0.45, 0.52, 0, 0.45, 0.52},      // type 1 does not look at holes
      {2, 0.90005, 0.5, 0, 0.90005, 0.5},  // within tol outside the outer loop
      {2, 0.40005, 0.5, 0, 0.40005, 0.5},  // within tol inside the hole
      {3, 0.5, 0.5, 1, 0.5, 0.5},          // unknown request type
  };
  for (const Case& c : cases) {
    const Answer a = classify(s.blob, c.type, c.u, c.v);
    EXPECT_EQ(a.result, c.result) << c.u << " " << c.v;
    EXPECT_NEAR(a.u, c.uo, 1e-6) << c.u << " " << c.v;
    EXPECT_NEAR(a.v, c.vo, 1e-6) << c.u << " " << c.v;
  }
  // An untrimmed surface: inside, the point clamped.
  const std::vector<int32_t> plane(s.blob.begin() + 26 + s.blob[28], s.blob.end());
  const Answer p = classify(plane, 2, 1.5, 0.5);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.u, 1.0);
}

TEST(TrmSfuvioo, IntervalListsAndOrientation) {
  const trimclass::Surface s = squareWithHole();
  std::vector<double> list(16, -9);
  const Answer a = classify(s.blob, 12, 0.5, 0.45, 1e-4, list.data());
  EXPECT_EQ(a.result, -1);
  ASSERT_EQ(a.nu, 4);
  ASSERT_EQ(a.nv, 4);
  // Horizontal line v = 0.45: outer (0.1, 0.9), hole (0.4, 0.6), sorted;
  // the vertical line u = 0.5 alike.
  const double expect[8] = {0.1, 0.4, 0.6, 0.9, 0.1, 0.4, 0.6, 0.9};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(list[k], expect[k], 1e-6) << k;
  // The nearest side of the hole to (0.5, 0.45) is v = 0.4.
  EXPECT_NEAR(a.u, 0.5, 1e-6);
  EXPECT_NEAR(a.v, 0.4, 1e-6);
  // Orientation code 6: (u, v) is processed as (1 - v, u) and a moved
  // point (x, y) comes back as (y, 1 - x).
  std::vector<int32_t> turned = s.blob;
  turned[4] = 6;
  const Answer t = classify(turned, 2, 0.3, 0.03);  // processed as (0.97, 0.3)
  EXPECT_EQ(t.result, 1);
  EXPECT_NEAR(t.u, 0.3, 1e-6);
  EXPECT_NEAR(t.v, 1 - 0.9, 1e-6);
}

TEST(TrmSfuvioo, RandomPointsAgainstTheWindingNumber) {
  const trimclass::Surface disc =
      trimclass::trimmedPlane({trimclass::circle(0.5, 0.5, 0.45, 6, false), trimclass::circle(0.3, 0.4, 0.1, 4, true),
                               trimclass::circle(0.65, 0.62, 0.12, 3, true)});
  const trimclass::Reference ref(disc, 2e-3);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  int wrong = 0, holes = 0, inside = 0;
  for (int i = 0; i < 20000; ++i) {
    const double u = U(rng), v = U(rng);
    if (ref.nearBoundary(u, v)) continue;
    const Answer a = classify(disc.blob, 2, u, v);
    // Inside the outer loop and in no hole: winding 1; in a hole 0 (the
    // hole's loop runs against the outer one); outside 0.
    const bool inOuter = (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) < 0.45 * 0.45;
    const int expect = ref.winding(u, v) != 0 ? 0 : (inOuter ? -1 : 1);
    holes += expect == -1, inside += expect == 0;
    if (a.result != expect && ++wrong <= 5) {
      ADD_FAILURE() << u << " " << v << ": " << a.result << " not " << expect;
    }
    // A point not inside is moved onto the loop that excluded it.
    if (a.result != 0) {
      EXPECT_TRUE(ref.nearBoundary(a.u, a.v)) << u << " " << v;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(holes, 500);
  EXPECT_GT(inside, 5000);
}

}  // namespace
}  // namespace sgmtrimuvclass_test
