// Patches from boundary curves, collapsed edges, straight iso-curves and
// plane sections of patches against closed forms: squares, a triangle-like
// patch, a quarter-cylinder patch and planes across them.
#include "geom/intersect/patchsection.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geom/eval/numerics/cubicforms.h"
#include "geom/math/hermite.h"

namespace {

using Vec = std::array<double, 3>;

// The straight Hermite segment from a to b (tangent the chord).
std::vector<float> straight(const Vec& a, const Vec& b) {
  std::vector<float> s(12);
  for (int k = 0; k < 3; ++k) {
    s[4 * k] = static_cast<float>(a[k]), s[4 * k + 1] = static_cast<float>(b[k]);
    s[4 * k + 2] = s[4 * k + 3] = static_cast<float>(b[k] - a[k]);
  }
  return s;
}

Vec patchAt(const float* patch, double u, double v) {
  const float fu = static_cast<float>(u), fv = static_cast<float>(v);
  const int three = 3;
  float r[3];
  BICUBIC_HERMITE_EVAL(patch, &fu, &fv, &three, r);
  return {r[0], r[1], r[2]};
}

Vec segmentAt(const float* s, double t) {
  const float ft = static_cast<float>(t);
  const int three = 3;
  float r[3];
  HERMITE_CUBIC_EVAL(s, &ft, &three, r);
  return {r[0], r[1], r[2]};
}

double distance(const Vec& a, const Vec& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// The patch is the bilinear map of its four corners, which are the
// square's corners.
void expectBilinearSquare(const float* patch, const std::vector<Vec>& square) {
  const Vec c00 = patchAt(patch, 0, 0), c10 = patchAt(patch, 1, 0), c01 = patchAt(patch, 0, 1),
            c11 = patchAt(patch, 1, 1);
  for (const Vec& c : {c00, c10, c01, c11}) {
    double best = 1e9;
    for (const Vec& s : square) best = std::min(best, distance(c, s));
    EXPECT_LT(best, 1e-5);
  }
  for (double u : {0.0, 0.25, 0.5, 0.9})
    for (double v : {0.1, 0.5, 0.75, 1.0}) {
      Vec want;
      for (int k = 0; k < 3; ++k)
        want[k] = (1 - u) * (1 - v) * c00[k] + u * (1 - v) * c10[k] + (1 - u) * v * c01[k] + u * v * c11[k];
      EXPECT_LT(distance(patchAt(patch, u, v), want), 1e-5) << u << " " << v;
    }
}

const std::vector<Vec> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

TEST(BicubicPatchFromBoundary, ScrambledSidesOfASquareGiveItsBilinearPatch) {
  // Sides in the order bottom, top (reversed), right, left (reversed).
  std::vector<float> curves;
  for (const auto& s : {straight(kSquare[0], kSquare[1]), straight(kSquare[2], kSquare[3]),
                        straight(kSquare[1], kSquare[2]), straight(kSquare[0], kSquare[3])})
    curves.insert(curves.end(), s.begin(), s.end());
  const float tol = 1e-4f;
  float patch[48];
  int status = -1;
  BICUBIC_PATCH_FROM_BOUNDARY(curves.data(), &tol, patch, &status);
  ASSERT_EQ(status, 0);
  expectBilinearSquare(patch, kSquare);
}

TEST(BicubicPatchFromBoundary, OvershootingSidesAreCutBackToTheirCorners) {
  // Each side runs 0.5 past both corners: the ends do not meet, the sides
  // cross at the corners.
  auto extended = [](const Vec& a, const Vec& b) {
    Vec d, s, e;
    for (int k = 0; k < 3; ++k) d[k] = b[k] - a[k], s[k] = a[k] - 0.25 * d[k], e[k] = b[k] + 0.25 * d[k];
    return straight(s, e);
  };
  std::vector<float> curves;
  for (int i = 0; i < 4; ++i) {
    const auto s = extended(kSquare[static_cast<size_t>(i)], kSquare[static_cast<size_t>((i + 1) % 4)]);
    curves.insert(curves.end(), s.begin(), s.end());
  }
  const float tol = 1e-4f;
  float patch[48];
  int status = -1;
  BICUBIC_PATCH_FROM_BOUNDARY(curves.data(), &tol, patch, &status);
  ASSERT_EQ(status, 0);
  expectBilinearSquare(patch, kSquare);
}

TEST(BicubicPatchFromBoundary, SidesThatDoNotCloseFail) {
  // Three sides of the square and a far-away segment.
  std::vector<float> curves;
  for (const auto& s : {straight(kSquare[0], kSquare[1]), straight(kSquare[1], kSquare[2]),
                        straight(kSquare[2], kSquare[3]), straight({5, 5, 5}, {6, 6, 6})})
    curves.insert(curves.end(), s.begin(), s.end());
  const float tol = 1e-4f;
  float patch[48];
  int status = -1;
  BICUBIC_PATCH_FROM_BOUNDARY(curves.data(), &tol, patch, &status);
  EXPECT_EQ(status, 1);
}

// Two parallel edges 10 long and 1 apart have a closest pair at every
// point along them: the closest-pair search spends its budget bounding
// them, so a pair 1 apart does not show that they miss each other by more
// than a tolerance of 0.1 (error 1, no point); crossing edges give their
// crossing and no error.
TEST(SegmentPairPointIntersect, ASearchThatDidNotSettleIsAnError) {
  const float tol = 0.1f;
  int count = -1, error = -1;
  float point[3], sa = -1, sb = -1;
  SEGMENT_PAIR_POINT_INTERSECT(straight({0, 0, 0}, {10, 0, 0}).data(), straight({0, 1, 0}, {10, 1, 0}).data(), &tol,
                               &count, point, &sa, &sb, &error);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(error, 1);
  SEGMENT_PAIR_POINT_INTERSECT(straight({0, 0, 0}, {10, 0, 0}).data(), straight({3, -1, 0}, {3, 1, 0}).data(), &tol,
                               &count, point, &sa, &sb, &error);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(error, 0);
  EXPECT_NEAR(point[0], 3.0f, 1e-4);
  EXPECT_NEAR(sa, 0.3f, 1e-5);
  EXPECT_NEAR(sb, 0.5f, 1e-5);
  // Skew edges 1 apart settle: no crossing, and no error.
  SEGMENT_PAIR_POINT_INTERSECT(straight({0, 0, 0}, {10, 0, 0}).data(), straight({3, -1, 1}, {3, 1, 1}).data(), &tol,
                               &count, point, &sa, &sb, &error);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(error, 0);
}

TEST(PwcSegmentIsPoint, PointsAndShortSegments) {
  const float tol = 0.01f;
  std::vector<float> point(12, 0.0f);
  for (int k = 0; k < 3; ++k) point[4 * k] = point[4 * k + 1] = 1.5f;
  EXPECT_EQ(PWC_SEGMENT_IS_POINT(point.data(), &tol), 1);
  EXPECT_EQ(PWC_SEGMENT_IS_POINT(straight({0, 0, 0}, {0.02, 0, 0}).data(), &tol), 0);
  EXPECT_EQ(PWC_SEGMENT_IS_POINT(straight({0, 0, 0}, {0.005, 0, 0}).data(), &tol), 1);
  // Equal ends but a long tangent: not a point.
  point[2] = 1.0f;
  EXPECT_EQ(PWC_SEGMENT_IS_POINT(point.data(), &tol), 0);
}

TEST(BicubicDegenerateEdges, TriangleLikePatchHasEdgeOneCollapsed) {
  // Edge u = 0 at the apex (0, 0, 0); the others the sides and the base.
  std::vector<float> curves;
  const Vec apex = {0, 0, 0};
  std::vector<float> c1(12, 0.0f);  // the apex as a point
  for (const auto& s : {c1, straight(apex, {2, 1, 0}), straight({2, 1, 0}, {2, -1, 0}), straight({2, -1, 0}, apex)})
    curves.insert(curves.end(), s.begin(), s.end());
  // Loop order for the patch: curves 3 and 4 reversed as the builder does.
  const int three = 3;
  HERMITE_CUBIC_REVERSE(curves.data() + 24, &three);
  HERMITE_CUBIC_REVERSE(curves.data() + 36, &three);
  float patch[48];
  BOUNDARY_CURVES_TO_PATCH(curves.data(), patch);
  const float tol = 1e-5f;
  int count = -1, edges[4] = {};
  BICUBIC_DEGENERATE_EDGES(patch, &tol, &count, edges);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(edges[0], 1);
}

// A flat square patch over [0, 2] x [0, 1] with uniform parametrisation,
// and a quarter-cylinder patch of radius 1 (u around the axis z, v up).
std::vector<float> flatPatch() {
  std::vector<float> curves;
  for (const auto& s : {straight({0, 0, 0}, {0, 1, 0}), straight({0, 1, 0}, {2, 1, 0}), straight({2, 0, 0}, {2, 1, 0}),
                        straight({0, 0, 0}, {2, 0, 0})})
    curves.insert(curves.end(), s.begin(), s.end());
  std::vector<float> patch(48);
  BOUNDARY_CURVES_TO_PATCH(curves.data(), patch.data());
  return patch;
}

std::vector<float> cylinderPatch() {
  // Edges u = 0 and u = 1 vertical lines at angles 0 and 90 degrees; edges
  // v = 0 and v = 1 quarter arcs as Hermite cubics (tangent length 1.5523).
  const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0) * 3.0;
  auto arc = [k](double z) {
    std::vector<float> s = {1, 0, 0, static_cast<float>(-k), 0, 1, static_cast<float>(k), 0};
    s.insert(s.end(), {static_cast<float>(z), static_cast<float>(z), 0, 0});
    return s;
  };
  std::vector<float> curves;
  for (const auto& s : {straight({1, 0, 0}, {1, 0, 1}), arc(1), straight({0, 1, 0}, {0, 1, 1}), arc(0)})
    curves.insert(curves.end(), s.begin(), s.end());
  std::vector<float> patch(48);
  BOUNDARY_CURVES_TO_PATCH(curves.data(), patch.data());
  return patch;
}

TEST(BicubicIsoCurveIsStraight, PlaneLinesAreStraightArcsAreNot) {
  const std::vector<float> flat = flatPatch(), cyl = cylinderPatch();
  for (int dir : {1, 2})
    for (float s : {0.0f, 0.3f, 1.0f}) EXPECT_EQ(BICUBIC_ISO_CURVE_IS_STRAIGHT(flat.data(), &dir, &s), 1);
  const int u = 1, v = 2;
  const float s = 0.5f;
  EXPECT_EQ(BICUBIC_ISO_CURVE_IS_STRAIGHT(cyl.data(), &u, &s), 1);  // a generator
  EXPECT_EQ(BICUBIC_ISO_CURVE_IS_STRAIGHT(cyl.data(), &v, &s), 0);  // an arc
}

TEST(RealEqualDigits, AgreementToKDigits) {
  struct Case {
    float x, y;
    int k, want;
  };
  for (const Case& c : {Case{1, 1.00005f, 4, 1}, Case{1, 1.0002f, 4, 0}, Case{0, 0.00005f, 4, 1}, Case{0, 0.001f, 4, 0},
                        Case{0.00009f, 0, 4, 1}, Case{2.5f, 2.5f, 7, 1}, Case{-3, 3, 1, 0}})
    EXPECT_EQ(REAL_EQUAL_DIGITS(&c.x, &c.y, &c.k), c.want) << c.x << " " << c.y;
}

TEST(PlanePatchSection, PlaneAcrossAFlatPatchGivesAStraightSegment) {
  const std::vector<float> flat = flatPatch();
  const float plane[4] = {1, 0, 0, 0.5f};  // x = 0.5, parallel to the edges u = 0 and u = 1
  const int flag = 1;
  float seg[12], uv[12];
  int found = -1;
  PLANE_PATCH_SECTION(plane, flat.data(), &flag, seg, uv, &found);
  ASSERT_EQ(found, 1);
  const Vec a = segmentAt(seg, 0), b = segmentAt(seg, 1);
  // From one long edge to the other, whichever way, straight across.
  EXPECT_NEAR(a[0], 0.5, 1e-6);
  EXPECT_NEAR(b[0], 0.5, 1e-6);
  EXPECT_NEAR(std::fabs(a[1] - b[1]), 1.0, 1e-6);
  for (double t : {0.25, 0.5, 0.75}) {
    const Vec p = segmentAt(seg, t);
    EXPECT_NEAR(p[0], 0.5, 1e-5);
    EXPECT_NEAR(p[2], 0.0, 1e-6);
    EXPECT_NEAR(p[1], a[1] + t * (b[1] - a[1]), 1e-5);
    const Vec q = segmentAt(uv, t);
    EXPECT_NEAR(q[0], 0.25, 1e-5);
    EXPECT_NEAR(q[1], p[1], 1e-5);
    EXPECT_NEAR(q[2], 0.0, 1e-7);
  }
}

TEST(PlanePatchSection, SectionOfTheCylinderPatchLiesOnPlaneAndPatch) {
  const std::vector<float> cyl = cylinderPatch();
  // The plane x - y = 0.3 cuts both arcs once (x + y = 1.2 would cut each
  // twice and give no section).
  const float plane[4] = {static_cast<float>(M_SQRT1_2), static_cast<float>(-M_SQRT1_2), 0,
                          static_cast<float>(0.3 * M_SQRT1_2)};
  const int flag = 1;
  float seg[12], uv[12];
  int found = -1;
  PLANE_PATCH_SECTION(plane, cyl.data(), &flag, seg, uv, &found);
  ASSERT_EQ(found, 1);
  for (double t : {0.0, 0.3, 0.6, 1.0}) {
    const Vec p = segmentAt(seg, t);
    EXPECT_NEAR(p[0] - p[1], 0.3, 1e-4) << t;
    const Vec q = segmentAt(uv, t);
    EXPECT_LT(distance(patchAt(cyl.data(), q[0], q[1]), p), 2e-3) << t;
  }
  // The first point on the edge v = 0, running into the patch (up).
  EXPECT_NEAR(segmentAt(seg, 0)[2], 0.0, 1e-6);
  EXPECT_NEAR(segmentAt(seg, 1)[2], 1.0, 1e-6);
  const float twice[4] = {static_cast<float>(M_SQRT1_2), static_cast<float>(M_SQRT1_2), 0,
                          static_cast<float>(1.2 * M_SQRT1_2)};
  PLANE_PATCH_SECTION(twice, cyl.data(), &flag, seg, uv, &found);
  EXPECT_EQ(found, 0);
}

TEST(PlanePatchSection, CornersEdgesInThePlaneAndMissesGiveNothing) {
  const std::vector<float> flat = flatPatch();
  struct Case {
    float plane[4];
  };
  // Through the corner (0, 0) only; the patch's own plane; far away.
  for (const Case& c : {Case{{1, 1, 0, 0}}, Case{{0, 0, 1, 0}}, Case{{1, 0, 0, 5}}}) {
    const int flag = 0;
    float seg[12] = {}, uv[12] = {};
    int found = -1;
    PLANE_PATCH_SECTION(c.plane, flat.data(), &flag, seg, uv, &found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(seg[0], 0.0f);
  }
}

}  // namespace
