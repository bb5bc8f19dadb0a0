// Projection of a point onto a surface along a vector, checked against the
// closed forms of lines meeting a plane and a cylinder.
#include "geom/build/vectorproject.h"
#include "tests/geom/build/buildfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/sgmsurface.h"
#include "geom/math/blobheader.h"

namespace h59_vectorproject_test {

const double kPi = 3.14159265358979323846;

// Plane z = 0 over [0, a] x [0, b], or the cylinder of radius r about z over
// the angles [0, a] and the heights [0, b]; an optional placement.
std::vector<int32_t> surface(int form, float a, float b, float r = 0.0f, const float* placement = nullptr) {
  std::vector<int32_t> s(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, form, GEOM_ORIGIN_OWN, placement ? 1 : 0, placement, s.data());
  GeomBlobSetReal(s.data(), 19, a);
  GeomBlobSetReal(s.data(), 21, b);
  if (form == 1014) GeomBlobSetReal(s.data(), 27, r);
  s[1] = static_cast<int32_t>(s.size());
  return s;
}

struct Case {
  const char* name;
  float P[3], d[3];
  double point[3], u, v;
};

TEST(SurfaceProjectAlongVector, MeetsPlaneAndCylinderWhereTheClosedFormsDo) {
  const std::vector<int32_t> plane = surface(1013, 4.0f, 2.0f);
  const std::vector<int32_t> cylinder = surface(1014, static_cast<float>(kPi), 4.0f, 2.0f);
  const double y5 = std::sqrt(4.0 - 0.25);
  const Case cases[] = {
      {"plane, downwards", {0.3f, 0.4f, 5.0f}, {0, 0, -1}, {0.3, 0.4, 0.0}, 0.075, 0.2},
      // The line starts 10 d behind P: (0.3, 0.4, -5) below the plane.
      {"plane, upwards", {0.3f, 0.4f, 5.0f}, {0, 0, 1}, {0.3, 0.4, 0.0}, 0.075, 0.2},
      {"plane, slanted", {1.0f, 1.0f, 2.0f}, {1, 0.5f, -1}, {3.0, 2.0, 0.0}, 0.75, 1.0},
      {"cylinder, along -x", {5.0f, 1.0f, 2.0f}, {-1, 0, 0}, {std::sqrt(3.0), 1.0, 2.0}, 1.0 / 6.0, 0.5},
      {"cylinder, along -y", {0.5f, 5.0f, 1.0f}, {0, -3, 0}, {0.5, y5, 1.0}, std::atan2(y5, 0.5) / kPi, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> blob = c.name[0] == 'p' ? plane : cylinder;
    const std::vector<int32_t> before = blob;
    float P[3] = {c.P[0], c.P[1], c.P[2]}, u = -1, v = -1, q[3] = {};
    int status = -1;
    SURFACE_PROJECT_ALONG_VECTOR(P, c.d, blob.data(), &u, &v, q, &status);
    ASSERT_EQ(status, 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(q[k], c.point[k], 1e-4);
      EXPECT_EQ(P[k], c.P[k]);
    }
    EXPECT_NEAR(u, c.u, 1e-5);
    EXPECT_NEAR(v, c.v, 1e-5);
    EXPECT_EQ(blob, before) << "header restored";
  }
}

TEST(SurfaceProjectAlongVector, MissesAndBadInputGiveStatusOneAndLeaveEverything) {
  const std::vector<int32_t> cylinder = surface(1014, static_cast<float>(kPi), 4.0f, 2.0f);
  struct Miss {
    const char* name;
    float P[3], d[3];
  } misses[] = {
      {"parallel to the axis outside", {5, 5, 2}, {0, 0, 1}},
      {"passing beside the half turn", {-5, -1, 2}, {1, 0, 0}},
      {"zero direction", {1, 1, 1}, {0, 0, 0}},
      {"not a number", {NAN, 1, 1}, {1, 0, 0}},
  };
  for (const Miss& m : misses) {
    SCOPED_TRACE(m.name);
    std::vector<int32_t> blob = cylinder;
    float P[3] = {m.P[0], m.P[1], m.P[2]}, q[3] = {7, 7, 7}, u = 0, v = 0;
    int status = -1;
    SURFACE_PROJECT_ALONG_VECTOR(P, m.d, blob.data(), &u, &v, q, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(q[0], 7.0f) << "point not written";
    EXPECT_EQ(std::memcmp(P, m.P, sizeof P), 0);
    EXPECT_EQ(blob, cylinder);
  }
  // A form without an evaluator.
  std::vector<int32_t> bad = surface(1013, 1, 1);
  bad[0] = 1049;
  const std::vector<int32_t> before = bad;
  float P[3] = {0.5f, 0.5f, 1}, d[3] = {0, 0, -1}, q[3], u, v;
  int status = -1;
  SURFACE_PROJECT_ALONG_VECTOR(P, d, bad.data(), &u, &v, q, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(bad, before);
}

TEST(SurfaceProjectAlongVector, PlacedFarFromTheOriginKeepsItsPlacement) {
  // The plane turned a quarter about z and moved to (1000, 2000, 30): its
  // point (x, y, 0) lies at (1000 - y, 2000 + x, 30).
  const float M[12] = {0, -1, 0, 1000, 1, 0, 0, 2000, 0, 0, 1, 30};
  std::vector<int32_t> blob = surface(1013, 4.0f, 2.0f, 0.0f, M);
  const std::vector<int32_t> before = blob;
  float P[3] = {999.0f, 2003.0f, 40.0f}, d[3] = {0, 0, -2}, q[3], u, v;
  int status = -1;
  SURFACE_PROJECT_ALONG_VECTOR(P, d, blob.data(), &u, &v, q, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(u, 0.75, 1e-5);
  EXPECT_NEAR(v, 0.5, 1e-5);
  EXPECT_NEAR(q[0], 999.0, 1e-3);
  EXPECT_NEAR(q[1], 2003.0, 1e-3);
  EXPECT_NEAR(q[2], 30.0, 1e-4);
  EXPECT_EQ(blob, before);
}

int holeClassifier(const int32_t*, double u, double v) { return (u > 0.4 && u < 0.6 && v > 0.4 && v < 0.6) ? -1 : 0; }

TEST(SurfaceProjectAlongVector, OnlyTheFirstEntryTestsTheTrimming) {
  GeomBuildHooks hooks;
  hooks.classifyUvOnSurface = holeClassifier;
  GeomBuildSetHooks(hooks);
  std::vector<int32_t> trimmed = buildfixtures::trimmedUnitPlane();
  ASSERT_EQ(trimmed[0], 1002);
  std::vector<int32_t> plane = surface(1013, 1.0f, 1.0f);
  struct Row {
    const char* name;
    std::vector<int32_t>* blob;
    float x, y;
    int first, second;
  } rows[] = {
      {"trimmed, in the hole", &trimmed, 0.5f, 0.45f, 2, 0},
      {"trimmed, kept region", &trimmed, 0.2f, 0.7f, 0, 0},
      {"untrimmed plane, never classified", &plane, 0.5f, 0.45f, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const float d[3] = {0, 0, -1};
    float P[3] = {r.x, r.y, 3}, q[3] = {}, u = 0, v = 0;
    int status = -1;
    SURFACE_PROJECT_ALONG_VECTOR(P, d, r.blob->data(), &u, &v, q, &status);
    EXPECT_EQ(status, r.first);
    EXPECT_NEAR(q[0], r.x, 1e-5);
    EXPECT_NEAR(q[1], r.y, 1e-5);
    EXPECT_NEAR(u, r.x, 1e-5);
    EXPECT_NEAR(v, r.y, 1e-5);
    status = -1;
    SURFACE_PROJECT_ALONG_VECTOR_E2(P, d, r.blob->data(), &u, &v, q, &status);
    EXPECT_EQ(status, r.second);
  }
  GeomBuildSetHooks(GeomBuildHooks{});
}

TEST(SurfaceGridClassify, CellsCarryTheirSampleUnitNormalAndReachTheirCorners) {
  // Cylinder of radius 2 over a half turn and heights [0, 4]: the normal at
  // angle s is (cos s, sin s, 0).
  const std::vector<int32_t> cylinder = surface(1014, static_cast<float>(kPi), 4.0f, 2.0f);
  const int one = 1, two = 2;
  std::vector<float> cells(7 * 50), boxes(12);
  int status = -1;
  TRIM_SURFACE_GRID_CLASSIFY(&one, cylinder.data(), &two, cells.data(), boxes.data(), &status);
  ASSERT_EQ(status, 0);
  const double f[5] = {0.01, 0.25, 0.5, 0.75, 0.99};
  for (int block = 0; block < 2; ++block)
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) {
        const float* c = cells.data() + 7 * (25 * block + 5 * i + j);
        const double s = f[i] * kPi, z = 4.0 * (block + f[j]) / 2.0;
        EXPECT_NEAR(c[0], 2 * std::cos(s), 1e-5);
        EXPECT_NEAR(c[1], 2 * std::sin(s), 1e-5);
        EXPECT_NEAR(c[2], z, 1e-5);
        EXPECT_NEAR(c[3], std::cos(s), 1e-5);
        EXPECT_NEAR(c[4], std::sin(s), 1e-5);
        EXPECT_NEAR(c[5], 0.0, 1e-6);
        EXPECT_GT(c[6], 0.0f);
      }
  // Centre cell of the first block: corners at angles 0.375 pi and 0.625 pi
  // and heights 0.75 and 1.25 around the sample (0, 2, 1).
  const double chord = 4 * std::sin(0.0625 * kPi);
  EXPECT_NEAR(cells[7 * 12 + 6], std::sqrt(chord * chord + 0.25 * 0.25), 1e-5);
  // Block boxes: heights [0, 2] and [2, 4]; x over [-2, 2], y over [0, 2].
  const float expect[2][6] = {{-2, 0, 0, 2, 2, 2}, {-2, 0, 2, 2, 2, 4}};
  for (int b = 0; b < 2; ++b)
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(boxes[6 * b + k], expect[b][k], 1e-5) << b << "," << k;
  const int zero = 0;
  TRIM_SURFACE_GRID_CLASSIFY(&zero, cylinder.data(), &one, cells.data(), boxes.data(), &status);
  EXPECT_EQ(status, 1);
}

TEST(SurfaceGridEval, FindsTheNearerOfTwoCrossingsFirstOnTwoBlocks) {
  // A full turn of the cylinder, closed in u: the line along -x through
  // y = 1, z = 3 crosses it at x = sqrt 3 (angle pi / 6) first, then at
  // x = -sqrt 3. The cells nearest along the line lie across the seam from
  // the crossing.
  std::vector<int32_t> cylinder = surface(1014, static_cast<float>(2 * kPi), 4.0f, 2.0f);
  cylinder[GEOM_SURFACE_CLOSED_U] = 1;
  const int one = 1, two = 2, k = 2;
  std::vector<float> cells(7 * 50), boxes(12);
  int status = -1;
  TRIM_SURFACE_GRID_CLASSIFY(&one, cylinder.data(), &two, cells.data(), boxes.data(), &status);
  ASSERT_EQ(status, 0);
  const float P[3] = {6, 1, 3}, d[3] = {-1, 0, 0};
  float q[3], u, v;
  TRIM_SURFACE_GRID_EVAL(&one, cylinder.data(), &two, P, d, &k, cells.data(), boxes.data(), &status, q, &u, &v);
  ASSERT_EQ(status, 2);
  EXPECT_NEAR(q[0], std::sqrt(3.0), 1e-4);
  EXPECT_NEAR(u, 1.0 / 12.0, 1e-5);
  EXPECT_NEAR(v, 0.75, 1e-5);
  const float back[3] = {-6, 1, 3}, dBack[3] = {1, 0, 0};
  TRIM_SURFACE_GRID_EVAL(&one, cylinder.data(), &two, back, dBack, &k, cells.data(), boxes.data(), &status, q, &u, &v);
  ASSERT_EQ(status, 2);
  EXPECT_NEAR(q[0], -std::sqrt(3.0), 1e-4);
  EXPECT_NEAR(u, 5.0 / 12.0, 1e-5);
}

}  // namespace h59_vectorproject_test
