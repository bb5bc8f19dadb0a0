// Curve position on a trimmed face against hand-worked cases: a square
// face of four boundary members (bottom, right, top, left) on the plane
// z = 0, a circle inside it, lines crossing it, ending in it or lying on
// its edge, and circles around a trimmed cylinder.
#include "sgm/intersect/curveposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurfmore.h"
#include "ixfixtures.h"

namespace {

float cpReal(const std::vector<int32_t>& b, int w) {
  float f;
  std::memcpy(&f, &b[w], sizeof f);
  return f;
}

// The base trimmed by the rectangle [u0, u1] x [v0, v1] of its unit
// parameters as one loop of four members, one segment each.
std::vector<int32_t> cpFourMemberFace(const std::vector<int32_t>& base, float u0, float u1, float v0, float v1) {
  return ixtest::trimmed(base, {{u0, u1, v0, v1}}, true);
}

// Plane z = 0 over [-2, 2]^2 kept on [-1.6, 1.6]^2.
std::vector<int32_t> cpSquareFace() {
  return cpFourMemberFace(ixtest::surface(SGM_SURFACE_FORM_PLANE, -2, 2, -2, 2), 0.1f, 0.9f, 0.1f, 0.9f);
}

struct CpResult {
  int start = -1, end = -1, interior = -1, status = -1;
};

CpResult cpClassify(std::vector<int32_t>& curve, const std::vector<int32_t>& face, bool keep = false) {
  CpResult r;
  const float eps = 1e-3f;
  if (keep)
    TS_CURVE_CLASSIFY_KEEP(curve.data(), face.data(), &eps, &r.start, &r.end, &r.interior, &r.status);
  else
    TS_CURVE_CLASSIFY(curve.data(), face.data(), &eps, &r.start, &r.end, &r.interior, &r.status);
  return r;
}

void cpPoint(const std::vector<int32_t>& curve, float t, float* p) {
  float r[12] = {};
  int st = 1;
  SgmCurveEvaluate(curve.data(), t, 0, r, &st);
  ASSERT_EQ(st, 0);
  std::copy(r, r + 3, p);
}

}  // namespace

TEST(CurvePosition, MembersOfTheLoop) {
  const std::vector<int32_t> face = cpSquareFace();
  const int loop = 1;
  for (int m = 1; m <= 4; ++m) {
    int first = 0, last = 0;
    EXPECT_EQ(SGM_COMPOSITE_LOCATE_MEMBER(face.data(), &loop, &m, &first, &last), 0);
    EXPECT_EQ(first, m);
    EXPECT_EQ(last, m);
    int member = 0, status = 1;
    TS_LOOP_MEMBER_OF_EDGE(face.data(), &loop, &m, &member, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(member, m);
  }
  int five = 5, member = 0, status = 0, first = 0, last = 0;
  EXPECT_NE(SGM_COMPOSITE_LOCATE_MEMBER(face.data(), &loop, &five, &first, &last), 0);
  TS_LOOP_MEMBER_OF_EDGE(face.data(), &loop, &five, &member, &status);
  EXPECT_EQ(status, 1);
}

TEST(CurvePosition, RibbonStandsOnItsMember) {
  const std::vector<int32_t> face = cpSquareFace();
  std::vector<int32_t> ribbon(TsFaceScratchWords(face.data()));
  const int loop = 1, zero = 0;
  const float lo = -0.5f, hi = 0.5f;
  // Member m runs along: 1 y = -1.6 (x rising), 2 x = 1.6, 3 y = 1.6, 4 x = -1.6.
  for (int m = 1; m <= 4; ++m) {
    int status = 1;
    TS_EDGE_RIBBON_SURFACE(face.data(), &loop, &m, &lo, &hi, &zero, ribbon.data(), &status);
    ASSERT_EQ(status, 0) << m;
    EXPECT_EQ(ribbon[0], SGM_SURFACE_FORM_FENCE);
    for (float t : {0.0f, 0.3f, 1.0f})
      for (float v : {0.0f, 0.5f, 1.0f}) {
        float r[40] = {};
        int st = 1;
        SgmSurfaceEvaluate(ribbon.data(), t, v, 0, r, &st);
        ASSERT_EQ(st, 0);
        const double along = -1.6 + 3.2 * t;
        const double want[4][2] = {{along, -1.6}, {1.6, along}, {-along, 1.6}, {-1.6, -along}};
        EXPECT_NEAR(r[0], want[m - 1][0], 1e-5) << m << " " << t;
        EXPECT_NEAR(r[1], want[m - 1][1], 1e-5) << m << " " << t;
        EXPECT_NEAR(r[2], -0.5 + v, 1e-5) << m << " " << t << " " << v;
      }
  }
  // The extracted member runs along its edge.
  std::vector<int32_t> edge(TsFaceScratchWords(face.data()));
  const int two = 2;
  ASSERT_EQ(SGM_DB_EXT_EDG_TS(face.data(), &loop, &two, edge.data()), 0);
  float p[3];
  cpPoint(edge, 0.0f, p);
  EXPECT_NEAR(p[0], 1.6, 1e-5);
  EXPECT_NEAR(p[1], -1.6, 1e-5);
  cpPoint(edge, 1.0f, p);
  EXPECT_NEAR(p[1], 1.6, 1e-5);
}

TEST(CurvePosition, CurvesOnASquareFace) {
  const std::vector<int32_t> face = cpSquareFace();
  {
    // A circle well inside: interior, the curve unchanged.
    std::vector<int32_t> circle = geomtest::arcAboutZBlob(0.0, 0.5, 0.0, 2 * M_PI);
    const std::vector<int32_t> before = circle;
    const CpResult r = cpClassify(circle, face);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.interior, 1);
    EXPECT_EQ(circle, before);
    std::vector<int32_t> again = before;
    const CpResult k = cpClassify(again, face, true);
    EXPECT_EQ(k.status, 0);
    EXPECT_EQ(k.interior, 1);
  }
  {
    // Left edge to right edge with overshoot: cut to x in [-1.6, 1.6].
    std::vector<int32_t> line = ixtest::line(-1.8, 0.3, 0, 1.8, 0.3, 0);
    const CpResult r = cpClassify(line, face);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.interior, 0);
    EXPECT_EQ(r.start, 4);
    EXPECT_EQ(r.end, 2);
    EXPECT_NEAR(cpReal(line, 18), 0.2 / 3.6, 1e-4);
    EXPECT_NEAR(cpReal(line, 19), 3.4 / 3.6, 1e-4);
    float p[3];
    cpPoint(line, 0.0f, p);
    EXPECT_NEAR(p[0], -1.6, 1e-3);
    cpPoint(line, 1.0f, p);
    EXPECT_NEAR(p[0], 1.6, 1e-3);
    // The same line in the other direction starts on the right.
    std::vector<int32_t> back = ixtest::line(1.8, 0.3, 0, -1.8, 0.3, 0);
    const CpResult b = cpClassify(back, face);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.start, 2);
    EXPECT_EQ(b.end, 4);
  }
  {
    // Bottom edge to top edge through a corner region: members 1 and 3.
    std::vector<int32_t> line = ixtest::line(-1.0, -1.9, 0, 0.5, 1.9, 0);
    const CpResult r = cpClassify(line, face);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.start, 1);
    EXPECT_EQ(r.end, 3);
  }
  {
    // Ends inside the face: one crossing only.
    std::vector<int32_t> line = ixtest::line(-1.8, 0.3, 0, 0.0, 0.3, 0);
    EXPECT_EQ(cpClassify(line, face).status, 1);
    std::vector<int32_t> kept = ixtest::line(-1.8, 0.3, 0, 1.8, 0.3, 0);
    const std::vector<int32_t> before = kept;
    EXPECT_EQ(cpClassify(kept, face, true).status, 1);
    EXPECT_EQ(kept, before);
  }
  {
    // Equal to the bottom boundary curve.
    std::vector<int32_t> line = ixtest::line(-1.6, -1.6, 0, 1.6, -1.6, 0);
    EXPECT_EQ(cpClassify(line, face).status, 1);
  }
}

TEST(CurvePosition, CirclesAroundACylinder) {
  // Cylinder of radius 1 about z, closed in u, heights [0, 2], trimmed to
  // its whole parameter square.
  std::vector<int32_t> base = ixtest::surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 2, {1.0});
  base[22] = 1;
  const std::vector<int32_t> face = cpFourMemberFace(base, 0, 1, 0, 1);
  ASSERT_NE(face[22], 0);
  // Around the cylinder at mid-height: crosses the seam once.
  std::vector<int32_t> around = geomtest::arcAboutZBlob(1.0, 1.0, 0.3, 0.3 + 2 * M_PI);
  const CpResult r = cpClassify(around, face);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.interior, 0);
  // A small circle on the far side from the seam (in the plane x = -1,
  // centred at height 1): it does not meet the seam, so it lies inside.
  const double place[12] = {0, 0, 1, -1, 1, 0, 0, 0, 0, 1, 0, 1};
  std::vector<int32_t> small = geomtest::curveBlob(SGM_CURVE_FORM_ARC,
                                                   {geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.0),
                                                    geomtest::word(0.3), geomtest::word(0.0), geomtest::word(2 * M_PI)},
                                                   0.0, 1.0, 0, place);
  float p[3];
  cpPoint(small, 0.25f, p);
  ASSERT_NEAR(p[0], -1.0, 1e-5);
  const CpResult s = cpClassify(small, face);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.interior, 1);
}
