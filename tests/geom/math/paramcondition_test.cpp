// Conditioning of parameter point lists: thinning, seam cuts, repairs on
// degenerate edges and reversal, on paths worked by hand.
#include "geom/math/paramcondition.h"

#include <gtest/gtest.h>

#include <vector>

namespace h53_paramcondition_test {

struct Snap {
  std::vector<float> pts;
  int n = 0, pieces = 0;
  std::vector<int> table;
};

Snap snapClosed(std::vector<float> pts, int dir, std::vector<int> flags, int closedU, int closedV, float tol = 0.001f,
                int extra = 10) {
  Snap s;
  s.n = static_cast<int>(pts.size() / 3);
  s.pts = pts;
  s.pts.resize(pts.size() + 3 * extra, -5.0f);
  const int cap = s.n + extra;
  s.table.assign(2 * cap, -1);
  s.pieces = 1;
  SGM_SNAP_CLOSED_PARAMS(&s.n, &dir, flags.data(), &closedU, &closedV, s.pts.data(), &tol, &s.pieces, s.table.data(),
                         &cap);
  return s;
}

TEST(SnapClosedParams, StraightPathKeepsEveryTwentiethPoint) {
  std::vector<float> pts;
  for (int i = 0; i < 50; ++i) pts.insert(pts.end(), {0.1f + 0.01f * i, 0.5f, static_cast<float>(i)});
  const Snap s = snapClosed(pts, 0, {0, 0}, 0, 0);
  ASSERT_EQ(s.n, 4);
  EXPECT_EQ(s.pieces, 1);
  EXPECT_EQ(s.table[0], 1);
  EXPECT_EQ(s.table[1], 4);
  const int kept[4] = {0, 20, 40, 49};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.pts[3 * k], pts[3 * kept[k]]);
    EXPECT_EQ(s.pts[3 * k + 1], 0.5f);
    EXPECT_EQ(s.pts[3 * k + 2], static_cast<float>(k));  // w keeps the caller's value at that position
  }
}

TEST(SnapClosedParams, PathAcrossTheUSeamIsCutIntoTwoPieces) {
  const std::vector<float> pts = {0.90f, 0.500f, 0, 0.94f, 0.501f, 0, 0.98f, 0.502f, 0,
                                  0.02f, 0.503f, 0, 0.06f, 0.504f, 0, 0.10f, 0.505f, 0};
  const Snap s = snapClosed(pts, 0, {0, 0}, 1, 0);
  ASSERT_EQ(s.pieces, 2);
  const int end1 = s.table[1], start2 = s.table[2];
  EXPECT_EQ(start2, end1 + 1);
  EXPECT_EQ(s.table[3], s.n);
  EXPECT_EQ(s.pts[3 * (end1 - 1)], 1.0f);
  EXPECT_EQ(s.pts[3 * (end1 - 1) + 1], 0.503f);
  EXPECT_EQ(s.pts[3 * (start2 - 1)], 0.0f);
  EXPECT_EQ(s.pts[3 * (start2 - 1) + 1], 0.503f);
  EXPECT_EQ(s.pts[0], 0.9f);
  EXPECT_EQ(s.pts[3 * (s.n - 1)], 0.1f);
  // Without closure the same path is one piece.
  const Snap open = snapClosed(pts, 0, {0, 0}, 0, 0);
  EXPECT_EQ(open.pieces, 1);
}

TEST(SnapClosedParams, PathAlongTheSeamStaysOnePiece) {
  std::vector<float> pts;
  for (int i = 0; i < 8; ++i) pts.insert(pts.end(), {i % 2 ? 0.0005f : 0.9995f, 0.1f + 0.05f * i, 0});
  const Snap s = snapClosed(pts, 0, {0, 0}, 1, 0);
  EXPECT_EQ(s.pieces, 1);
  // Every kept point before the last (which is taken as it stands) carries
  // the reference's u.
  ASSERT_GE(s.n, 2);
  for (int k = 0; k + 1 < s.n; ++k) EXPECT_EQ(s.pts[3 * k], 0.9995f) << k;
  EXPECT_EQ(s.pts[3 * (s.n - 1)], 0.0005f);
  EXPECT_NEAR(s.pts[3 * (s.n - 1) + 1], 0.1f + 0.05f * 7, 1e-6);
}

TEST(SnapClosedParams, LeadingRunOnADegenerateEdgeTakesTheFirstPointOffIt) {
  // Edge u = 0 collapsed: three leading points on it with stray v, then a
  // path, then two trailing points back on the edge.
  const std::vector<float> pts = {0.0f, 0.9f, 0,    0.0005f, 0.3f, 0,    0.0f, 0.4003f, 0,    0.1f, 0.4f,
                                  0,    0.2f, 0.4f, 0,       0.3f, 0.4f, 0,    0.0f,    0.8f, 0};
  Snap s = snapClosed(pts, 1, {1, 0}, 0, 0, 10.0f);
  // With a huge tolerance only the ends survive thinning; the first point
  // took v of the first point off the edge (0.4).
  EXPECT_EQ(s.pts[1], 0.4f);
  EXPECT_EQ(s.pts[3 * (s.n - 1) + 1], 0.8f);  // trailing point untouched
  // The point within 0.001 of 0.4 keeps its own v: with no room for the
  // thinning the list is left as the leading repair made it.
  std::vector<float> bent = {0.0f, 0.9f, 0, 0.0f, 0.4003f, 0, 0.1f, 0.4f, 0, 0.2f, 0.6f, 0, 0.3f, 0.4f, 0};
  int n = 5, dir = 1, cu = 0, cv = 0, pieces = 1, cap = 1, table[2] = {1, 9};
  const int flags[2] = {1, 0};
  const float tol = 0.001f;
  SGM_SNAP_CLOSED_PARAMS(&n, &dir, flags, &cu, &cv, bent.data(), &tol, &pieces, table, &cap);
  EXPECT_EQ(table[1], 0);
  EXPECT_EQ(bent[1], 0.4f);
  EXPECT_EQ(bent[4], 0.4003f);
  // Thinned, the second point (on the collapsed edge) is passed over.
  s = snapClosed({0.0f, 0.9f, 0, 0.0f, 0.4003f, 0, 0.1f, 0.4f, 0, 0.2f, 0.6f, 0, 0.3f, 0.4f, 0}, 1, {1, 0}, 0, 0,
                 1e-6f);
  ASSERT_EQ(s.n, 4);
  EXPECT_EQ(s.pts[1], 0.4f);
  EXPECT_EQ(s.pts[3], 0.1f);
}

TEST(SnapClosedParams, TinyChordAcceptsEveryIntermediatePoint) {
  const std::vector<float> pts = {0.5f, 0.5f, 0, 0.6f, 0.5f, 0, 0.50001f, 0.5f, 0};
  const Snap s = snapClosed(pts, 0, {0, 0}, 0, 0);
  EXPECT_EQ(s.n, 2);
  EXPECT_EQ(s.pts[3], 0.50001f);
}

TEST(SnapClosedParams, TooLittleRoomLeavesTheListAndMarksTheFailure) {
  std::vector<float> pts = {0.90f, 0.5f, 0, 0.98f, 0.5f, 0, 0.02f, 0.5f, 0, 0.10f, 0.5f, 0};
  std::vector<float> list = pts;
  int n = 4, dir = 0, cu = 1, cv = 0, pieces = 1, cap = 2;
  const int flags[2] = {0, 0};
  int table[8] = {1, 77, 0, 0, 0, 0, 0, 0};
  const float tol = 0.001f;
  SGM_SNAP_CLOSED_PARAMS(&n, &dir, flags, &cu, &cv, list.data(), &tol, &pieces, table, &cap);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(pieces, 1);
  EXPECT_EQ(table[1], 0);
  EXPECT_EQ(list, pts);
}

TEST(SnapBoundaryParams, JumpThroughTheCollapsedEdgeCutsTheList) {
  // Edge v = 1 collapsed (direction 2, a = v): u jumps by 0.6 between points
  // 5 and 6.
  std::vector<float> pts, tan;
  for (int i = 1; i <= 10; ++i) {
    pts.insert(pts.end(), {i <= 5 ? 0.1f : 0.7f, 0.5f + 0.04f * i, 0});
    tan.insert(tan.end(), {0, 0.04f, static_cast<float>(i)});
  }
  pts.resize(33, -1), tan.resize(33, -1);
  int n = 10, dir = 2, pieces = 0, table[4];
  const int flags[2] = {0, 1};
  SGM_SNAP_BOUNDARY_PARAMS(&dir, flags, &n, pts.data(), tan.data(), &pieces, table);
  EXPECT_EQ(n, 11);
  ASSERT_EQ(pieces, 2);
  EXPECT_EQ(table[0], 1);
  EXPECT_EQ(table[1], 5);
  EXPECT_EQ(table[2], 6);
  EXPECT_EQ(table[3], 11);
  EXPECT_EQ(pts[3 * 4 + 1], 1.0f);  // point 5 moved onto the edge
  EXPECT_EQ(pts[3 * 4], 0.1f);
  EXPECT_EQ(pts[3 * 5], 0.7f);  // new point 6: on the edge with u of the old sixth
  EXPECT_EQ(pts[3 * 5 + 1], 1.0f);
  EXPECT_EQ(pts[3 * 6], 0.7f);  // the old sixth follows
  EXPECT_NEAR(pts[3 * 6 + 1], 0.74f, 1e-6);
  EXPECT_EQ(tan[3 * 5 + 2], 6.0f);  // its tangent copied to the new point
  EXPECT_EQ(tan[3 * 6 + 2], 6.0f);
}

TEST(SnapBoundaryParams, PointOnTheEdgeAndBothFlags) {
  // Direction 1 (a = u), both flags set: only the edge u = 0 is examined, so
  // the point at u = 1 is passed over and the one at u = 0 repaired.
  std::vector<float> pts = {0.5f, 0.1f, 0, 1.0f, 0.2f, 0, 0.4f, 0.3f, 0, 0.3f, 0.4f, 0,
                            0.0f, 0.9f, 0, 0.2f, 0.6f, 0, 0.3f, 0.7f, 0, 0.4f, 0.8f, 0};
  std::vector<float> tan(27, 0.0f);
  for (int i = 0; i < 8; ++i) tan[3 * i] = static_cast<float>(i + 1);
  pts.resize(27, -1);
  int n = 8, dir = 1, pieces = 0, table[4];
  const int flags[2] = {1, 1};
  SGM_SNAP_BOUNDARY_PARAMS(&dir, flags, &n, pts.data(), tan.data(), &pieces, table);
  ASSERT_EQ(pieces, 2);
  EXPECT_EQ(n, 9);
  EXPECT_EQ(table[1], 5);
  // New point 5 on the edge with the old v, the repaired point after it with
  // v extrapolated from points 3 and 4 (2 * 0.4 - 0.3) and then, being
  // inside the list, v of its successor.
  EXPECT_EQ(pts[3 * 4], 0.0f);
  EXPECT_EQ(pts[3 * 4 + 1], 0.9f);
  EXPECT_EQ(pts[3 * 5], 0.0f);
  EXPECT_EQ(pts[3 * 5 + 1], 0.6f);
  EXPECT_EQ(tan[3 * 5], 4.0f);  // the repaired point took point 4's tangent
  EXPECT_EQ(tan[3 * 4], 4.0f);
  // No event: one piece.
  std::vector<float> calm = {0.5f, 0.1f, 0, 0.5f, 0.2f, 0, 0.5f, 0.3f, 0, 0, 0, 0};
  n = 3;
  SGM_SNAP_BOUNDARY_PARAMS(&dir, flags, &n, calm.data(), tan.data(), &pieces, table);
  EXPECT_EQ(pieces, 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(table[1], 3);
}

TEST(ParamListReverse, ListsAndSignedRows) {
  float list[3] = {0, 0.25f, 1};
  const int one = 1, three = 3;
  PARAM_LIST_REVERSE(&one, &three, list, nullptr);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 0.75f);
  EXPECT_EQ(list[2], 1);
  float even[4] = {0, 0.1f, 0.5f, 1};
  const int four = 4;
  PARAM_LIST_REVERSE(&one, &four, even, nullptr);
  EXPECT_EQ(even[1], 0.5f);
  EXPECT_FLOAT_EQ(even[2], 0.9f);
  float rows[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const float signs[3] = {1, -1, 1};
  PARAM_LIST_REVERSE(&three, &three, rows, signs);
  const float want[9] = {7, -8, 9, 4, -5, 6, 1, -2, 3};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(rows[i], want[i]);
}

}  // namespace h53_paramcondition_test
