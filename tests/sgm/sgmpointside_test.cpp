// The side of points against the faces of the unit cube, and the surface
// parameters of points of arcs on a cylinder and a sphere, with the
// geometry services behind the numerics; references are worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geom/eval/numerics/pointside.h"
#include "geom/eval/numerics/surfsearchhooks.h"
#include "sgm/sgmprepsurf.h"
#include "sgmtestblobs.h"
#include "utilities/message/message.h"
#include "utilities/sys/app.h"

namespace {

using sgmtest::word;

constexpr double kSidePi = 3.14159265358979323846;

// A plane face (s, t, 0) over the unit square, placed by rows [R | T].
std::vector<int32_t> placedPlane(const double rows[3][4]) {
  std::vector<int32_t> b = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  b[3] = 1;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) b[6 + 4 * r + c] = word(rows[r][c]);
  return b;
}

enum Face { kTop, kBottom, kRight, kLeft, kBack, kFront };
// The six faces of the unit cube, normals outward: z = 1, z = 0, x = 1,
// x = 0, y = 1, y = 0.
std::vector<int32_t> cubeFace(Face f) {
  static const double m[6][3][4] = {
      {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}}, {{1, 0, 0, 0}, {0, -1, 0, 1}, {0, 0, -1, 0}},
      {{0, 0, 1, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}}, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}},
      {{0, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}},
  };
  return placedPlane(m[f]);
}

// Faces laid one after another in one word array, with their 1-based
// starting positions.
struct FaceSet {
  std::vector<int32_t> words;
  std::vector<int> offsets, reverse, ids;
  void add(const std::vector<int32_t>& blob, int flip = 0) {
    offsets.push_back(static_cast<int>(words.size()) + 1);
    words.insert(words.end(), blob.begin(), blob.end());
    reverse.push_back(flip);
    ids.push_back(static_cast<int>(ids.size()) + 1);
  }
  int n() const { return static_cast<int>(offsets.size()); }
  int surfaceSide(const float p[3], float tol) const {
    int r = 99;
    const int count = n();
    POINT_CLASSIFY_NEAREST_SURFACE(p, &count, words.data(), offsets.data(), &tol, &r);
    return r;
  }
  int faceSide(const float p[3], float tol) const {
    int r = 99;
    const int count = n();
    POINT_CLASSIFY_NEAREST_FACE(p, &count, words.data(), offsets.data(), reverse.data(), ids.data(), &tol, &r);
    return r;
  }
};

FaceSet cube(std::vector<int> flips = std::vector<int>(6, 0)) {
  FaceSet s;
  for (int f = kTop; f <= kFront; ++f) s.add(cubeFace(static_cast<Face>(f)), flips[static_cast<std::size_t>(f)]);
  return s;
}

class SgmPointSide : public ::testing::Test {
 protected:
  void SetUp() override { SgmRegisterSurfaceSearchHooks(); }
  void TearDown() override { SurfSearchSetHooks(SurfSearchHooks{}); }
};

TEST_F(SgmPointSide, CubeFacesPointOutward) {
  const double outward[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int f = kTop; f <= kFront; ++f) {
    const std::vector<int32_t> b = cubeFace(static_cast<Face>(f));
    const double u = 0.5, v = 0.5;
    const int order = 1;
    int st = -1;
    double r[12] = {};
    SRFEVL_DBL(b.data(), &u, &v, &order, r, &st);
    ASSERT_EQ(st, 0);
    const double len = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
    for (int c = 0; c < 3; ++c) {
      ASSERT_NEAR(r[c], 0.5 + 0.5 * outward[f][c], 1e-6) << f;
      ASSERT_NEAR(r[3 + c] / len, outward[f][c], 1e-6) << f;
    }
  }
}

TEST_F(SgmPointSide, PointsAgainstTheCubeInBothClassifiers) {
  struct Case {
    float p[3];
    int side;
  };
  const Case cases[] = {
      {{0.5f, 0.4f, 0.3f}, POINT_SIDE_INSIDE},  {{0.2f, 0.5f, 0.6f}, POINT_SIDE_INSIDE},
      {{0.5f, 0.5f, 1.4f}, POINT_SIDE_OUTSIDE}, {{-0.5f, 0.5f, 0.5f}, POINT_SIDE_OUTSIDE},
      {{1.3f, 1.2f, 0.5f}, POINT_SIDE_OUTSIDE}, {{0.5f, 0.5f, 1.0f}, POINT_SIDE_ON},
      {{0.0f, 0.25f, 0.75f}, POINT_SIDE_ON},    {{0.5f, 0.5f, 1.0005f}, POINT_SIDE_ON},
  };
  const FaceSet outward = cube();
  // The same solid with every normal said to point inward answers the other
  // way round.
  const FaceSet flipped = cube(std::vector<int>(6, 1));
  for (const Case& c : cases) {
    EXPECT_EQ(outward.surfaceSide(c.p, 0.001f), c.side) << c.p[0] << " " << c.p[1] << " " << c.p[2];
    EXPECT_EQ(outward.faceSide(c.p, 0.001f), c.side) << c.p[0] << " " << c.p[1] << " " << c.p[2];
    EXPECT_EQ(flipped.faceSide(c.p, 0.001f), -c.side) << c.p[0] << " " << c.p[1] << " " << c.p[2];
  }
}

TEST_F(SgmPointSide, AFaceWhoseNormalPointsInward) {
  // The bottom face as (s, t, 0) unplaced: its normal +z points into the cube.
  FaceSet s;
  for (int f = kTop; f <= kFront; ++f) {
    if (f == kBottom)
      s.add(sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE), 1);
    else
      s.add(cubeFace(static_cast<Face>(f)));
  }
  const float inside[3] = {0.5f, 0.4f, 0.2f}, outside[3] = {0.5f, 0.4f, -0.2f};
  EXPECT_EQ(s.faceSide(inside, 0.001f), POINT_SIDE_INSIDE);
  EXPECT_EQ(s.faceSide(outside, 0.001f), POINT_SIDE_OUTSIDE);
  // The quick classifier knows no flags: its answer turns over.
  EXPECT_EQ(s.surfaceSide(inside, 0.001f), POINT_SIDE_OUTSIDE);
}

TEST_F(SgmPointSide, EquallyNearBorderFeetTheLargerNormalOffsetDecides) {
  // Beside the edge x = y = 1: both side faces have their foot at (1, 1,
  // 0.5) on their border, offsets 0.3 along +x and 0.1 along +y. The flag of
  // the y face is wrong on purpose: only the x face may decide.
  const float p[3] = {1.3f, 1.1f, 0.5f};
  for (bool xFirst : {true, false}) {
    FaceSet s;
    if (xFirst) s.add(cubeFace(kRight));
    s.add(cubeFace(kBack), 1);
    if (!xFirst) s.add(cubeFace(kRight));
    EXPECT_EQ(s.faceSide(p, 0.001f), POINT_SIDE_OUTSIDE) << xFirst;
  }
}

TEST_F(SgmPointSide, NoFaces) {
  const FaceSet none;
  const float p[3] = {1, 2, 3};
  EXPECT_EQ(none.surfaceSide(p, 0.001f), POINT_SIDE_INSIDE);
  EXPECT_EQ(none.surfaceSide(p, 10000.0f), POINT_SIDE_ON);
  EXPECT_EQ(none.faceSide(p, 0.001f), POINT_SIDE_INSIDE);
}

TEST_F(SgmPointSide, AFootInATrimmedFacesHoleMovesToTheHolesEdge) {
  // The plane z = 0 trimmed to [0.25, 0.75]^2 with the hole [0.45, 0.55]^2,
  // normal +z. Just above the hole's middle the nearest face point is on
  // the hole's edge 0.05 away: outside, not on the face.
  FaceSet s;
  s.add(sgmtest::holedPlane());
  const float aboveHole[3] = {0.5f, 0.5f, 0.001f}, aboveFace[3] = {0.3f, 0.3f, 0.001f};
  EXPECT_EQ(s.faceSide(aboveHole, 0.01f), POINT_SIDE_OUTSIDE);
  EXPECT_EQ(s.surfaceSide(aboveHole, 0.01f), POINT_SIDE_OUTSIDE);
  EXPECT_EQ(s.faceSide(aboveFace, 0.01f), POINT_SIDE_ON);
  const float belowHole[3] = {0.5f, 0.5f, -0.02f};
  EXPECT_EQ(s.faceSide(belowHole, 0.01f), POINT_SIDE_INSIDE);
}

// ---- curve points to surface parameters ------------------------------------

std::vector<int>& shownCodes() {
  static std::vector<int> c;
  return c;
}
int formHook(int code, int, const char*, const char*, int, const int*, int) {
  shownCodes().push_back(code);
  return 1;
}

TEST_F(SgmPointSide, ArcPointsOnACylinderAndASphere) {
  // Half cylinder of radius 2, angle [0, pi], height [0, 10]; the arc at
  // height 4 from 0.2 pi to 0.8 pi: u = 0.2 + 0.6 t, v = 0.4.
  const std::vector<int32_t> cyl =
      sgmtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, static_cast<float>(kSidePi), 10, {word(2)});
  // Sphere of radius 2 from pole to pole, closed in longitude; the arc at
  // height 1 (latitude pi / 6) from 0.6 pi to pi: u = 0.3 + 0.2 t, v = 2/3.
  std::vector<int32_t> sph = sgmtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, static_cast<float>(2 * kSidePi),
                                                  static_cast<float>(kSidePi / 2), {word(2)});
  sph[20] = word(-kSidePi / 2);
  sph[22] = 1;
  struct Case {
    std::vector<int32_t> surface, curve;
    double u0, du, v;
  };
  const Case cases[] = {{cyl, geomtest::arcAboutZBlob(4, 2, 0.2 * kSidePi, 0.8 * kSidePi), 0.2, 0.6, 0.4},
                        {sph, geomtest::arcAboutZBlob(1, std::sqrt(3.0), 0.6 * kSidePi, kSidePi), 0.3, 0.2, 2.0 / 3.0}};
  const std::vector<float> t = {0.0f, 0.25f, 0.5f, 0.9f, 1.0f};
  for (const Case& c : cases) {
    std::vector<float> pairs(2 * t.size(), -5.0f);
    ASSERT_EQ(
        SgmCurveParamsToSurfaceUV(c.curve.data(), c.surface.data(), static_cast<int>(t.size()), t.data(), pairs.data()),
        0);
    for (std::size_t i = 0; i < t.size(); ++i) {
      EXPECT_NEAR(pairs[2 * i], c.u0 + c.du * t[i], 1e-5) << i;
      EXPECT_NEAR(pairs[2 * i + 1], c.v, 1e-5) << i;
    }
  }
}

TEST_F(SgmPointSide, FarPointsWarnInTheOtherEditionOnly) {
  const std::vector<int32_t> cyl =
      sgmtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, static_cast<float>(kSidePi), 10, {word(2)});
  const std::vector<int32_t> near = geomtest::arcAboutZBlob(4, 2, 0.2 * kSidePi, 0.8 * kSidePi),
                             far = geomtest::arcAboutZBlob(4, 2.5, 0.2 * kSidePi, 0.8 * kSidePi);
  const std::string name = AppGetName();
  const UiFormHook before = UiSetFormHook(formHook);
  const float t[2] = {0.0f, 0.5f};
  float pairs[4] = {};
  struct Case {
    const char* app;
    const std::vector<int32_t>* curve;
    std::size_t warnings;
  };
  const Case cases[] = {{"Quillmonte", &far, 2}, {"Quillmonte", &near, 0}, {"Korvin-Pre", &far, 0}};
  for (const Case& c : cases) {
    AppSetName(c.app);
    shownCodes().clear();
    ASSERT_EQ(SgmCurveParamsToSurfaceUV(c.curve->data(), cyl.data(), 2, t, pairs), 0);
    EXPECT_EQ(shownCodes(), std::vector<int>(c.warnings, SGM_MSG_SURFACE_POINT_FAR)) << c.app;
    // The far arc's points still map to the angles of their feet.
    EXPECT_NEAR(pairs[2], 0.5, 1e-5);
  }
  AppSetName(name.c_str());
  (void)UiSetFormHook(before);
}

TEST_F(SgmPointSide, TrimmedSurfacePairsMoveToTheTrimmingBoundary) {
  // Points inside the face near its lower edge v = 0.25 go to that edge.
  const std::vector<int32_t> face = sgmtest::holedPlane();
  const float a[3] = {0.35f, 0.3f, 0.0f}, b[3] = {0.4f, 0.28f, 0.0f};
  const std::vector<int32_t> line = geomtest::lineBlob(a, b);
  const float t[2] = {0.0f, 1.0f};
  float pairs[4] = {};
  ASSERT_EQ(SgmCurveParamsToSurfaceUV(line.data(), face.data(), 2, t, pairs), 0);
  EXPECT_NEAR(pairs[0], 0.35, 1e-5);
  EXPECT_NEAR(pairs[1], 0.25, 1e-5);
  EXPECT_NEAR(pairs[2], 0.4, 1e-5);
  EXPECT_NEAR(pairs[3], 0.25, 1e-5);
}

TEST_F(SgmPointSide, NoParametersAndCurvesThatCannotBeEvaluated) {
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const std::vector<int32_t> bad = geomtest::curveBlob(4711, {});
  float pairs[2] = {-5.0f, -5.0f};
  const float t[1] = {0.5f};
  EXPECT_EQ(SgmCurveParamsToSurfaceUV(bad.data(), plane.data(), 0, t, pairs), 0);
  EXPECT_EQ(pairs[0], -5.0f);
  EXPECT_EQ(SgmCurveParamsToSurfaceUV(bad.data(), plane.data(), 1, t, pairs), SGM_STS_CURVE_EVAL_FAILED);
  EXPECT_EQ(pairs[0], -5.0f);
  // Without the geometry services no search can be made.
  SurfSearchSetHooks(SurfSearchHooks{});
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const std::vector<int32_t> line = geomtest::lineBlob(a, b);
  EXPECT_EQ(SgmCurveParamsToSurfaceUV(line.data(), plane.data(), 1, t, pairs), 1);
}

}  // namespace
