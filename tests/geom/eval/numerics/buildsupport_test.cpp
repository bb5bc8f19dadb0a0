// Builder support routines against the hand-worked cases of their rules.
#include "geom/eval/numerics/buildsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A straight parameter-space segment from (u0, v0) to (u1, v1).
std::vector<float> uvLine(float u0, float v0, float u1, float v1) {
  // Each coordinate takes four floats in the order start, end, start tangent, end tangent, and
  // both tangents equal the end minus the start so that the speed is constant. uvLine(1, 0, 1, 1)
  // gives 1, 1, 0, 0 for u and 0, 1, 1, 1 for v; the third coordinate stays 0.
  return {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0, 0, 0, 0};
}

TEST(BuildSupport, CrossingOrientationAndPolygons) {
  const float A[3] = {1, 0, 0}, B[3] = {2, 0, 0}, C[3] = {0.5f, -0.5f, 0}, D[3] = {0.5f, 0.5f, 0};
  const float A2[3] = {0, 0, 0}, B2[3] = {1, 0, 0};
  // C-D meets the x axis at x = 0.5. That is outside A-B, which spans 1 to 2, and the result is 1;
  // it is inside A2-B2, which spans 0 to 1, and the result is 0.
  EXPECT_EQ(LINE_PAIR_CROSSING_TEST(A, B, C, D), 1);
  EXPECT_EQ(LINE_PAIR_CROSSING_TEST(A2, B2, C, D), 0);
  // The unit square counter-clockwise and clockwise.
  std::vector<float> ccw, cw;
  for (const auto& s : {uvLine(0, 0, 1, 0), uvLine(1, 0, 1, 1), uvLine(1, 1, 0, 1), uvLine(0, 1, 0, 0)})
    ccw.insert(ccw.end(), s.begin(), s.end());
  for (const auto& s : {uvLine(0, 0, 0, 1), uvLine(0, 1, 1, 1), uvLine(1, 1, 1, 0), uvLine(1, 0, 0, 0)})
    cw.insert(cw.end(), s.begin(), s.end());
  const int four = 4, none = 0;
  EXPECT_EQ(UV_LOOP_IS_CLOCKWISE(&four, ccw.data()), 0);
  EXPECT_EQ(UV_LOOP_IS_CLOCKWISE(&four, cw.data()), 1);
  // A loop of no segments is expected to give 1, the same answer as a clockwise loop.
  EXPECT_EQ(UV_LOOP_IS_CLOCKWISE(&none, cw.data()), 1);
  // Its polygon: 13 points with quarter-tangent points between corners.
  float poly[26];
  // Four segments give three points each plus the closing one, 4 x 3 + 1 = 13, stored as u, v
  // pairs. On the first side the tangent is 1, so the inner points lie at 0 + 1/4 and 1 - 1/4;
  // floats 24 and 25 hold the last point, back at the start.
  UV_LOOP_POLYGON(&four, ccw.data(), poly);
  EXPECT_FLOAT_EQ(poly[2], 0.25f);
  EXPECT_FLOAT_EQ(poly[4], 0.75f);
  EXPECT_FLOAT_EQ(poly[24], 0.0f);
  EXPECT_FLOAT_EQ(poly[25], 0.0f);
  // The winding test gets 12 although the polygon holds 13 points, since the last one repeats the
  // first.
  const int twelve = 12;
  const float tol = 1e-4f;
  // 9 is none of the expected answers 1, 0 and -1, so a first call that wrote nothing would show.
  int inside = 9;
  const float in[2] = {0.4f, 0.6f}, out[2] = {1.4f, 0.6f}, edge[2] = {0.5f, 0.0f}, corner[2] = {1.0f, 1.0f};
  POINT_IN_POLYGON_WINDING(in, poly, &twelve, &tol, &inside);
  EXPECT_EQ(inside, 1);
  POINT_IN_POLYGON_WINDING(out, poly, &twelve, &tol, &inside);
  EXPECT_EQ(inside, -1);
  POINT_IN_POLYGON_WINDING(edge, poly, &twelve, &tol, &inside);
  EXPECT_EQ(inside, 0);
  POINT_IN_POLYGON_WINDING(corner, poly, &twelve, &tol, &inside);
  EXPECT_EQ(inside, 0);
  POINT_IN_POLYGON_WINDING(in, poly, &none, &tol, &inside);
  EXPECT_EQ(inside, -1);
  const int sides[4] = {1, 2, 3, 4}, want[4] = {3, 4, 1, 2};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(QUAD_OPPOSITE_SIDE(&sides[k]), want[k]);
}

TEST(BuildSupport, SplitFramesAndPointSets) {
  // A straight segment from (0, 0, 0) to (2, 4, 6) split at 0.5.
  float seg[12] = {0, 2, 2, 2, 0, 4, 4, 4, 0, 6, 6, 6}, second[12];
  const float half = 0.5f;
  // The first half replaces seg and the rest goes to second. Each half runs over its own [0, 1],
  // so the tangents halve too: x goes from tangent 2 to 1 in both parts.
  PWC_SEGMENT_SPLIT_AT(seg, &half, second);
  const float first[12] = {0, 1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3};
  const float rest[12] = {1, 2, 1, 1, 2, 4, 2, 2, 3, 6, 3, 3};
  for (int i = 0; i < 12; ++i) {
    EXPECT_FLOAT_EQ(seg[i], first[i]) << i;
    EXPECT_FLOAT_EQ(second[i], rest[i]) << i;
  }
  const float zero = 0.0f;
  PWC_SEGMENT_SPLIT_AT(seg, &zero, second);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(second[i], seg[i]);
  // Frames.
  const float o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, nul[3] = {0, 0, 0};
  float M[9];
  FRAME_FROM_DIRECTION_AND_REFERENCE(o, x, y, M);
  const float wantM[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
  // Read in threes, M holds y cross x = (0, 0, -1), then the reference y, then the direction x.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(M[i], wantM[i], 1e-6) << i;
  FRAME_FROM_DIRECTION_AND_REFERENCE(o, z, nul, M);
  const float eye[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(M[i], eye[i], 1e-6) << i;
  // Points moved to the first and scaled to a largest range of 100.
  float pts[9] = {1, 1, 1, 3, 2, 1, 2, 5, 1}, work[3], scale = 0;
  const int three = 3;
  const float tol = 1e-6f;
  POINTS_NORMALIZE_TO_100(pts, &three, &three, &tol, &scale, work);
  // The ranges are 2 in x, 4 in y and 0 in z, so the scale is 100 / 4 = 25 and the third point's y
  // becomes (5 - 1) x 25 = 100.
  EXPECT_FLOAT_EQ(scale, 25.0f);
  EXPECT_FLOAT_EQ(pts[0], 0.0f);
  EXPECT_FLOAT_EQ(pts[7], 100.0f);
  float r[3];
  const float a[3] = {1, 2, 3};
  VEC_REMOVE_COMPONENT(a, z, r);
  EXPECT_FLOAT_EQ(r[2], 0.0f);
  EXPECT_FLOAT_EQ(r[1], 2.0f);
  // a and r differ only in the last value, by exactly 3, so this checks that a difference equal to
  // the tolerance still passes.
  EXPECT_EQ(ARRAYS_EQUAL_WITHIN(a, r, 1, 3, 3.0f), 1);
  EXPECT_EQ(ARRAYS_EQUAL_WITHIN(a, r, 3, 1, 2.9f), 0);
}

TEST(BuildSupport, ParameterAndIndexLists) {
  float list[20] = {0, 1};
  const int two = 2, cap = 20, wanted = 9;
  int got = 0;
  PARAM_LIST_BISECT_UNTIL(&two, list, &cap, &wanted, &got);
  EXPECT_EQ(got, 9);
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(list[i], i / 8.0f);
  const int small = 6;
  float l2[20] = {0, 1};
  PARAM_LIST_BISECT_UNTIL(&two, l2, &small, &wanted, &got);
  // Each pass halves all intervals, so the count runs 2, 3, 5, 9; with room for 6 it has to stop
  // at 5.
  EXPECT_EQ(got, 5) << "the next pass would reach the capacity";
  // (1,5), (8,10) refined by (3,9): (1,5), (6,9), (10,10).
  int r1[40] = {1, 5, 8, 10}, n = 2;
  const int s1[2] = {3, 9}, one = 1;
  EXPECT_EQ(INDEX_RANGES_REFINE(&n, r1, &one, s1), 3);
  const int w1[6] = {1, 5, 6, 9, 10, 10};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r1[i], w1[i]) << i;
  // (1,10) refined by (2,3), (5,7): (1,3), (4,7), (8,10).
  int r2[40] = {1, 10};
  n = 1;
  const int s2[4] = {2, 3, 5, 7};
  const int twoR = 2;
  EXPECT_EQ(INDEX_RANGES_REFINE(&n, r2, &twoR, s2), 3);
  const int w2[6] = {1, 3, 4, 7, 8, 10};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r2[i], w2[i]) << i;
  // An empty second list: one range [1, last].
  int r3[40] = {1, 5, 8, 10};
  n = 2;
  const int zero = 0;
  EXPECT_EQ(INDEX_RANGES_REFINE(&n, r3, &zero, s1), 1);
  EXPECT_EQ(r3[0], 1);
  EXPECT_EQ(r3[1], 10);
  int src[4] = {1, 2, 3, 4};
  const int three = 3;
  // Source and target overlap by two elements. Copying from the end gives 1, 1, 2, 3, while
  // copying from the front would spread the first value and leave src[3] at 1.
  ARRAY_COPY_BACKWARD(src, src + 1, &three);
  EXPECT_EQ(src[1], 1);
  EXPECT_EQ(src[3], 3);
}

}  // namespace
