// Box tests and combinations against hand-worked answers, and the point
// projections onto planes and lines against closed forms.
#include "sgm/toolkit/sgmboxalg.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sgm/toolkit/sgmpointproj.h"

namespace h61_boxalg_test {

using Box = std::array<float, 6>;
// A box is its three minima followed by its three maxima.
const Box kUnit = {0, 0, 0, 1, 1, 1};
// Minima above maxima on every axis make this the neutral start for enclosing: the first box
// joined to it replaces all six values.
const Box kEmpty = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
// The counterpart for intersection: cutting it with a box gives that box back.
const Box kBig = {-FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};

// The three flags are separate questions: whether the boxes meet, whether a lies in b, and whether
// a fails to contain b. The last is not the inverse of the second: for "inner" both are 1, for
// "outer" both are 0.
TEST(SgmBoxAlg, PairsOfBoxesAgainstWorkedAnswers) {
  struct Case {
    std::string name;
    Box a, b;
    int intersects, aInB, bOutsideA;
    Box meet, enclose;
    int meetEmpty;
  };
  // Boxes are closed, so sharing a face counts as meeting and the common part is flat but not
  // empty. Boxes apart give an inverted result that is kept as computed: "apart in z" yields
  // minimum 1.5 over maximum 1, and one such axis is enough to make the box empty. The empty box
  // meets nothing yet is a subset of the unit box.
  const std::vector<Case> cases = {
      {"same", kUnit, kUnit, 1, 1, 0, kUnit, kUnit, 0},
      {"inner", {0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.5f}, kUnit, 1, 1, 1, {0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.5f}, kUnit, 0},
      {"outer", kUnit, {0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.5f}, 1, 0, 0, {0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.5f}, kUnit, 0},
      {"overlap", kUnit, {0.5f, -1, 0.5f, 2, 0.5f, 3}, 1, 0, 1, {0.5f, 0, 0.5f, 1, 0.5f, 1}, {0, -1, 0, 2, 1, 3}, 0},
      {"face", kUnit, {1, 0, 0, 2, 1, 1}, 1, 0, 1, {1, 0, 0, 1, 1, 1}, {0, 0, 0, 2, 1, 1}, 0},
      {"apart in z", kUnit, {0, 0, 1.5f, 1, 1, 2}, 0, 0, 1, {0, 0, 1.5f, 1, 1, 1}, {0, 0, 0, 1, 1, 2}, 1},
      {"apart in x only", kUnit, {-3, 0, 0, -2, 1, 1}, 0, 0, 1, {0, 0, 0, -2, 1, 1}, {-3, 0, 0, 1, 1, 1}, 1},
      {"empty and box", kEmpty, kUnit, 0, 1, 1, kEmpty, kUnit, 1},
      {"big and box", kBig, kUnit, 1, 0, 0, kUnit, kBig, 0},
      {"box in big", kUnit, kBig, 1, 1, 1, kUnit, kBig, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SgmDoesBoxIntrBox(c.a.data(), c.b.data()), c.intersects) << c.name;
    EXPECT_EQ(SgmIsBoxSubsetBox(c.a.data(), c.b.data()), c.aInB) << c.name;
    EXPECT_EQ(SgmIsBoxNotSupersetBox(c.a.data(), c.b.data()), c.bOutsideA) << c.name;
    Box r;
    SgmBoxIntersection(r.data(), c.a.data(), c.b.data());
    EXPECT_EQ(r, c.meet) << c.name;
    EXPECT_EQ(SgmIsBoxEmpty(r.data()), c.meetEmpty) << c.name;
    SgmBoxEnclosing(r.data(), c.a.data(), c.b.data());
    EXPECT_EQ(r, c.enclose) << c.name;
    // The folds over the pair agree, and the result may be an input.
    const Box pair[2] = {c.a, c.b};
    // The folds read the boxes as one run of floats, six to a box, which is how the array of two
    // lies in memory.
    SgmBoxNIntersection(r.data(), 2, pair[0].data());
    EXPECT_EQ(r, c.meet) << c.name;
    SgmBoxNEnclosing(r.data(), 2, pair[0].data());
    EXPECT_EQ(r, c.enclose) << c.name;
    // With the result in the first input, each component must be read before it is replaced.
    Box alias = c.a;
    SgmBoxEnclosing(alias.data(), alias.data(), c.b.data());
    EXPECT_EQ(alias, c.enclose) << c.name;
  }
}

TEST(SgmBoxAlg, PointsEmptinessSpecialBoxesAndNulls) {
  struct PointCase {
    float p[3];
    int inside;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Points on a face are inside. A NaN coordinate counts as inside too, as it does when a point is
  // rejected by being below the minimum or above the maximum: both comparisons are false for NaN.
  for (const PointCase& c : std::vector<PointCase>{{{0.5f, 0.5f, 0.5f}, 1},
                                                   {{1, 0.5f, 0}, 1},  // on faces
                                                   {{1.0001f, 0.5f, 0.5f}, 0},
                                                   {{0.5f, -0.01f, 0.5f}, 0},
                                                   {{0.5f, 0.5f, 2}, 0},
                                                   {{nan, 0.5f, 0.5f}, 1}}) {
    EXPECT_EQ(SgmIsPointInBox(c.p, kUnit.data()), c.inside) << c.p[0] << " " << c.p[1] << " " << c.p[2];
  }
  EXPECT_EQ(SgmIsPointInBox(nullptr, kUnit.data()), 0);
  EXPECT_EQ(SgmIsPointInBox(kUnit.data(), nullptr), 0);

  EXPECT_EQ(SgmIsBoxEmpty(kEmpty.data()), 1);
  EXPECT_EQ(SgmIsBoxEmpty(kBig.data()), 0);
  EXPECT_EQ(SgmIsBoxEmpty(nullptr), 1);
  // Empty means a minimum above its maximum. Equal values, as in z = 2 to 2, still make a box, and
  // a NaN minimum is not above anything, so neither box is empty.
  const Box flat = {0, 0, 2, 1, 1, 2}, nanBox = {0, 0, nan, 1, 1, 1};
  EXPECT_EQ(SgmIsBoxEmpty(flat.data()), 0);
  EXPECT_EQ(SgmIsBoxEmpty(nanBox.data()), 0);
  EXPECT_EQ(SgmDoesBoxIntrBox(nanBox.data(), flat.data()), 1);

  Box r;
  SgmSetBoxBig(r.data());
  EXPECT_EQ(r, kBig);
  SgmSetBoxEmpty(r.data());
  EXPECT_EQ(r, kEmpty);
  SgmSetBoxBig(nullptr);
  SgmSetBoxEmpty(nullptr);
  // Nulls and counts.
  SgmBoxEnclosing(r.data(), nullptr, nullptr);
  EXPECT_EQ(r, kBig);
  SgmBoxEnclosing(r.data(), nullptr, flat.data());
  EXPECT_EQ(r, flat);
  SgmBoxEnclosing(r.data(), flat.data(), nullptr);
  EXPECT_EQ(r, flat);
  SgmBoxIntersection(r.data(), nullptr, flat.data());
  EXPECT_EQ(r, kEmpty);
  // No boxes, or no array, does not give the neutral start of the fold: enclosing answers the big
  // box and intersection the empty one. A loop that merely began from the neutral box would return
  // the opposite, so these inputs need their own branch.
  SgmBoxNEnclosing(r.data(), 0, flat.data());
  EXPECT_EQ(r, kBig);
  SgmBoxNEnclosing(r.data(), 3, nullptr);
  EXPECT_EQ(r, kBig);
  SgmBoxNIntersection(r.data(), 0, flat.data());
  EXPECT_EQ(r, kEmpty);
  SgmBoxNIntersection(r.data(), -2, flat.data());
  EXPECT_EQ(r, kEmpty);
  SgmBoxIntersection(nullptr, flat.data(), flat.data());
  // NaN in a combination gives the second box's component.
  SgmBoxIntersection(r.data(), nanBox.data(), kUnit.data());
  EXPECT_EQ(r[2], 0.0f);
  // A fold of three boxes.
  const Box three[3] = {kUnit, {0.5f, 0.5f, 0.5f, 3, 3, 3}, {-1, 0.25f, 0, 0.75f, 2, 2}};
  // In x the largest minimum of 0, 0.5 and -1 is 0.5 and the smallest maximum of 1, 3 and 0.75 is
  // 0.75; enclosing takes the opposite extremes, -1 and 3.
  SgmBoxNIntersection(r.data(), 3, three[0].data());
  EXPECT_EQ(r, (Box{0.5f, 0.5f, 0.5f, 0.75f, 1, 1}));
  SgmBoxNEnclosing(r.data(), 3, three[0].data());
  EXPECT_EQ(r, (Box{-1, 0, 0, 3, 3, 3}));
}

TEST(SgmPointProj, PlanesAndLinesAgainstClosedForms) {
  float q[3];
  // A plane is a unit normal and the offset d in n . x = d, so this one is z = 5, not z = -5. The
  // point at z = 3 moves by 5 - 3 = 2 along the normal.
  const float plane[4] = {0, 0, 1, 5}, p[3] = {1, 2, 3};
  PrjPt2Pln(p, plane, q);
  EXPECT_EQ(q[0], 1.0f);
  EXPECT_EQ(q[1], 2.0f);
  EXPECT_EQ(q[2], 5.0f);
  // A point on the plane x + y + z = sqrt(3) (unit normal) stays.
  const float s = 1.0f / std::sqrt(3.0f), tilted[4] = {s, s, s, std::sqrt(3.0f)}, on[3] = {1, 1, 1};
  PrjPt2Pln(on, tilted, q);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], 1.0, 1e-6);
  const float off[3] = {2, 2, 2};  // 3 s above, along the normal
  PrjPt2Pln(off, tilted, q);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], 1.0, 1e-6);

  // The line through (1, 0, 0) along (0, 2, 0): (3, 5, 4) has foot (1, 5, 0)
  // at distance sqrt(4 + 16).
  const float l0[3] = {1, 0, 0}, d[3] = {0, 2, 0}, pt[3] = {3, 5, 4};
  // The direction need not have unit length: the parameter is (2, 5, 4) . (0, 2, 0) / 4 = 2.5, and
  // 2.5 * 2 gives y = 5. Without the division by the squared length, y would be 20.
  float dist = 0;
  PrjPt2Vec(pt, l0, d, q, &dist);
  EXPECT_NEAR(q[0], 1, 1e-6);
  EXPECT_NEAR(q[1], 5, 1e-6);
  EXPECT_NEAR(q[2], 0, 1e-6);
  EXPECT_NEAR(dist, std::sqrt(20.0), 1e-5);
  // A zero direction: the foot is the line point.
  const float zero[3] = {0, 0, 0};
  // The squared length is 0 here, so the division has to be avoided. The distance is then that to
  // the line point, with differences 2, 5 and 4.
  PrjPt2Vec(pt, l0, zero, q, &dist);
  EXPECT_EQ(q[0], 1.0f);
  EXPECT_EQ(q[1], 0.0f);
  EXPECT_EQ(q[2], 0.0f);
  EXPECT_NEAR(dist, std::sqrt(4.0 + 25 + 16), 1e-5);
}

}  // namespace h61_boxalg_test
