// Projection of a point onto a surface along a vector, checked against the
// closed forms of lines meeting a plane and a cylinder.
#include "geom/build/vectorproject.h"
#include "tests/geom/build/buildfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace h59_vectorproject_test {

const double kPi = 3.14159265358979323846;

// Plane z = 0 over [0, a] x [0, b], or the cylinder of radius r about z over
// the angles [0, a] and the heights [0, b]; an optional placement.
std::vector<int32_t> surface(int form, float a, float b, float r = 0.0f, const float* placement = nullptr) {
  // Zero filled, so every word not set below or by the header call is 0. The 28 words have to
  // reach index 27, which the cylinder uses for its radius.
  std::vector<int32_t> s(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, form, GEOM_ORIGIN_OWN, placement ? 1 : 0, placement, s.data());
  GeomBlobSetReal(s.data(), 19, a);
  GeomBlobSetReal(s.data(), 21, b);
  // Only the cylinder (1014) takes a radius; for the plane (1013) r is ignored and may keep its
  // default.
  if (form == 1014) GeomBlobSetReal(s.data(), 27, r);
  // Word 1 carries the length of the blob in words, 28 here. It is set last, so it replaces
  // whatever the header call left there.
  s[1] = static_cast<int32_t>(s.size());
  return s;
}

// Inputs are float as the call takes them; the expected point and parameters are double so that
// the closed forms are not rounded before the comparison.
struct Case {
  const char* name;
  float P[3], d[3];
  double point[3], u, v;
};

// Expected u and v are fractions of the surface's ranges: x / 4 and y / 2 on the plane, angle / pi
// and z / 4 on the cylinder. The slanted case reaches z = 0 after two steps of d: (1, 1, 2) + 2
// (1, 0.5, -1) = (3, 2, 0), so u = 0.75 and v = 1, right on the edge of the range. Along -x the
// half turn is crossed at x = sqrt 3 and at x = -sqrt 3, and the first of these is expected.
TEST(SurfaceProjectAlongVector, MeetsPlaneAndCylinderWhereTheClosedFormsDo) {
  const std::vector<int32_t> plane = surface(1013, 4.0f, 2.0f);
  const std::vector<int32_t> cylinder = surface(1014, static_cast<float>(kPi), 4.0f, 2.0f);
  // The y at which the circle of radius 2 has x = 0.5, used by the last case.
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
    // The first letter of the name picks the surface, so a new plane case must have a name that
    // starts with 'p' and a cylinder case one that does not.
    std::vector<int32_t> blob = c.name[0] == 'p' ? plane : cylinder;
    const std::vector<int32_t> before = blob;
    float P[3] = {c.P[0], c.P[1], c.P[2]}, u = -1, v = -1, q[3] = {};
    // A value no case expects, so a call that leaves the status unwritten fails.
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
    // The sevens are a marker: any point written on a miss would replace them.
    float P[3] = {m.P[0], m.P[1], m.P[2]}, q[3] = {7, 7, 7}, u = 0, v = 0;
    int status = -1;
    SURFACE_PROJECT_ALONG_VECTOR(P, m.d, blob.data(), &u, &v, q, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(q[0], 7.0f) << "point not written";
    // Compared as bytes because NaN is not equal to itself, so a comparison by value would fail on
    // the row that holds one.
    EXPECT_EQ(std::memcmp(P, m.P, sizeof P), 0);
    EXPECT_EQ(blob, cylinder);
  }
  // A form without an evaluator.
  std::vector<int32_t> bad = surface(1013, 1, 1);
  // Only the form number changes and the rest stays a valid plane. The line below runs down
  // through its middle, so status 1 can come only from the form.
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
  // The matrix is three rows of four, the last column being the shift. For P, 1000 - y = 999 gives
  // y = 1 and 2000 + x = 2003 gives x = 3, hence u = 3 / 4 and v = 1 / 2.
  std::vector<int32_t> blob = surface(1013, 4.0f, 2.0f, 0.0f, M);
  const std::vector<int32_t> before = blob;
  float P[3] = {999.0f, 2003.0f, 40.0f}, d[3] = {0, 0, -2}, q[3], u, v;
  int status = -1;
  SURFACE_PROJECT_ALONG_VECTOR(P, d, blob.data(), &u, &v, q, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(u, 0.75, 1e-5);
  EXPECT_NEAR(v, 0.5, 1e-5);
  // Looser than for z: neighbouring floats near 2003 are about 1.2e-4 apart, so 1e-4 would be
  // finer than the result can hold.
  EXPECT_NEAR(q[0], 999.0, 1e-3);
  EXPECT_NEAR(q[1], 2003.0, 1e-3);
  EXPECT_NEAR(q[2], 30.0, 1e-4);
  EXPECT_EQ(blob, before);
}

// Gives -1 strictly inside the square (0.4, 0.6) x (0.4, 0.6) and 0 elsewhere, whatever surface it
// is handed.
int holeClassifier(const int32_t*, double u, double v) { return (u > 0.4 && u < 0.6 && v > 0.4 && v < 0.6) ? -1 : 0; }

// When the classifier answers -1 the first entry reports status 2 but still delivers the point and
// its parameters; the E2 entry reports 0 for the same line. The last row uses the parameters of
// the hole on a plain plane and expects 0, which shows that the classifier has no say there.
TEST(SurfaceProjectAlongVector, OnlyTheFirstEntryTestsTheTrimming) {
  GeomBuildHooks hooks;
  hooks.classifyUvOnSurface = holeClassifier;
  GeomBuildSetHooks(hooks);
  std::vector<int32_t> trimmed = buildfixtures::trimmedUnitPlane();
  // The rows depend on the fixture being of the trimmed form, 1002; with another form the hole
  // would not be tested.
  ASSERT_EQ(trimmed[0], 1002);
  // With sides of length 1, u equals x and v equals y, so the rows' x and y serve as the expected
  // parameters too.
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
  // The hooks outlast the call that set them, so the defaults are put back for the tests that
  // follow.
  GeomBuildSetHooks(GeomBuildHooks{});
}

// The sample parameters in both u and v. The outer ones stop 0.01 short of the ends, so the
// samples do not reach the surface's edges.
const double kGrid[5] = {0.01, 0.25, 0.5, 0.75, 0.99};

TEST(SurfaceGridClassify, SamplesCarryPointUnitNormalAndSizeAndTheBoxIsGrown) {
  // Cylinder of radius 2 over a half turn and heights [0, 4]: the point at
  // (u, v) is (2 cos pi u, 2 sin pi u, 4 v), the unit normal (cos, sin, 0),
  // Su = 2 pi (-sin, cos, 0), Sv = (0, 0, 4).
  const std::vector<int32_t> cylinder = surface(1014, static_cast<float>(kPi), 4.0f, 2.0f);
  // A first argument of 2 fills two slots from the same surface, so both are checked against the
  // same values below.
  const int two = 2, ignored = 7;
  std::vector<float> samples(7 * 50, -1.0f), boxes(12, -1.0f);
  TRIM_SURFACE_GRID_CLASSIFY(&two, cylinder.data(), &ignored, samples.data(), boxes.data());
  // The expected size is 0.16 times the length of (|Su|, |Sv|) = (2 pi, 4), about 1.19, and is the
  // same for every sample because both lengths are constant on a cylinder.
  const double size = 0.16 * std::sqrt(4 * kPi * kPi + 16);
  for (int slot = 0; slot < 2; ++slot)
    for (int a = 0; a < 5; ++a)
      for (int b = 0; b < 5; ++b) {
        // Seven floats per sample, 25 samples per slot, v running fastest: slot 1, a = 1, b = 2 is
        // sample 32 and starts at float 224.
        const float* c = samples.data() + 7 * (25 * slot + 5 * a + b);
        const double s = kGrid[a] * kPi, z = 4.0 * kGrid[b];
        EXPECT_NEAR(c[0], 2 * std::cos(s), 1e-5);
        EXPECT_NEAR(c[1], 2 * std::sin(s), 1e-5);
        EXPECT_NEAR(c[2], z, 1e-5);
        EXPECT_NEAR(c[3], std::cos(s), 1e-5);
        EXPECT_NEAR(c[4], std::sin(s), 1e-5);
        EXPECT_NEAR(c[5], 0.0, 1e-6);
        EXPECT_NEAR(c[6], size, 1e-4);
      }
  // The samples' extent grown by 2.5 % on each side.
  const double x = 2 * std::cos(0.01 * kPi), y0 = 2 * std::sin(0.01 * kPi);
  // The lowest y is that of the samples at u = 0.01 and 0.99, not 0, while u = 0.5 is itself a
  // sample and reaches y = 2 exactly. In z the extent of 3.92 grows by 0.098 a side, giving -0.058
  // to 4.058.
  const double lo[3] = {-x, y0, 0.04}, hi[3] = {x, 2.0, 3.96};
  for (int slot = 0; slot < 2; ++slot)
    for (int c = 0; c < 3; ++c) {
      const double g = 0.025 * (hi[c] - lo[c]);
      EXPECT_NEAR(boxes[6 * slot + c], lo[c] - g, 1e-5) << c;
      EXPECT_NEAR(boxes[6 * slot + 3 + c], hi[c] + g, 1e-5) << c;
    }
  // The plane x = u, y = v: 0.01 .. 0.99 grown to -0.0145 .. 1.0145, flat in z.
  const std::vector<int32_t> plane = surface(1013, 1.0f, 1.0f);
  const int one = 1;
  TRIM_SURFACE_GRID_CLASSIFY(&one, plane.data(), &one, samples.data(), boxes.data());
  const float expect[6] = {-0.0145f, -0.0145f, 0, 1.0145f, 1.0145f, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(boxes[k], expect[k], 1e-6) << k;
}

// The trimmed region [0.2, 0.8]^2: a pair outside it is carried to its
// nearest point.
int squareTrim(int, const int32_t*, double u, double v, double, int*, int*, double*, double* uo, double* vo) {
  *uo = std::clamp(u, 0.2, 0.8), *vo = std::clamp(v, 0.2, 0.8);
  // Exact comparison works here because clamp returns a value inside the limits unchanged; 1
  // therefore means that the pair was moved.
  return (*uo == u && *vo == v) ? 0 : 1;
}

// The grid 0.01, 0.25, 0.5, 0.75, 0.99 becomes 0.2, 0.25, 0.5, 0.75, 0.8. The box is taken from
// the moved samples: x runs from 0.8 to 3.2 and y from 0.4 to 1.6, so the lower x is 0.8 - 0.06 =
// 0.74 and the upper y is 1.6 + 0.03 = 1.63.
TEST(SurfaceGridClassify, SamplesOutsideTheTrimmingLandOnItsBoundary) {
  GeomBuildHooks hooks;
  hooks.trimUvInOutOn = squareTrim;
  GeomBuildSetHooks(hooks);
  const std::vector<int32_t> plane = surface(1013, 4.0f, 2.0f);
  const int one = 1;
  std::vector<float> samples(7 * 25), box(6);
  TRIM_SURFACE_GRID_CLASSIFY(&one, plane.data(), &one, samples.data(), box.data());
  GeomBuildSetHooks(GeomBuildHooks{});
  for (int a = 0; a < 5; ++a)
    for (int b = 0; b < 5; ++b) {
      const float* c = samples.data() + 7 * (5 * a + b);
      EXPECT_NEAR(c[0], 4 * std::clamp(kGrid[a], 0.2, 0.8), 1e-5);
      EXPECT_NEAR(c[1], 2 * std::clamp(kGrid[b], 0.2, 0.8), 1e-5);
    }
  EXPECT_NEAR(box[0], 0.8 - 0.025 * 2.4, 1e-5);
  EXPECT_NEAR(box[4], 1.6 + 0.025 * 1.2, 1e-5);
}

TEST(SurfaceGridEval, TakesTheNearerOfTwoCrossingsAndReflectsTheRay) {
  // A full turn of the cylinder, closed in u: the line along -x through
  // y = 1, z = 3 crosses it at x = sqrt 3 (angle pi / 6) first, then at
  // x = -sqrt 3.
  std::vector<int32_t> cylinder = surface(1014, static_cast<float>(2 * kPi), 4.0f, 2.0f);
  cylinder[GEOM_SURFACE_CLOSED_U] = 1;
  const int one = 1, index = 1, two = 2;
  std::vector<float> samples(7 * 25), box(6);
  // The evaluation takes these samples and this box as input, so they have to be filled from the
  // same surface first.
  TRIM_SURFACE_GRID_CLASSIFY(&one, cylinder.data(), &one, samples.data(), box.data());
  float P[3] = {6, 1, 3}, d[3] = {-1, 0, 0}, hits[9], u = -1, v = -1;
  int count = 0;
  TRIM_SURFACE_GRID_EVAL(&one, cylinder.data(), &index, P, d, &two, samples.data(), box.data(), &count, hits, &u, &v);
  // The count includes the ray's origin, which is the first point in hits; the crossing follows
  // from hits[3] on.
  ASSERT_EQ(count, 2);
  EXPECT_EQ(hits[0], 6.0f);
  EXPECT_NEAR(hits[3], std::sqrt(3.0), 1e-4);
  EXPECT_NEAR(hits[4], 1.0, 1e-4);
  EXPECT_NEAR(hits[5], 3.0, 1e-4);
  EXPECT_NEAR(u, 1.0 / 12.0, 1e-5);
  EXPECT_NEAR(v, 0.75, 1e-5);
  // Origin and direction come back as the hit and the ray reflected about
  // the normal (cos pi/6, sin pi/6, 0).
  EXPECT_NEAR(P[0], std::sqrt(3.0), 1e-4);
  // d - 2 (d . n) n with d . n = -sqrt 3 / 2 gives x = -1 + 2 * 0.75 = 0.5 and y = sqrt 3 / 2.
  EXPECT_NEAR(d[0], 0.5, 1e-5);
  EXPECT_NEAR(d[1], std::sqrt(3.0) / 2, 1e-5);
  EXPECT_NEAR(d[2], 0.0, 1e-6);
  // New arrays, since the call above has overwritten P and d. From the other side the nearer
  // crossing is at the angle 5 pi / 6, hence u = 5 / 12.
  float back[3] = {-6, 1, 3}, dBack[3] = {1, 0, 0};
  TRIM_SURFACE_GRID_EVAL(&one, cylinder.data(), &index, back, dBack, &two, samples.data(), box.data(), &count, hits, &u,
                         &v);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(hits[3], -std::sqrt(3.0), 1e-4);
  EXPECT_NEAR(u, 5.0 / 12.0, 1e-5);
  // From inside along a direction that is not of unit length: the hit
  // (0, 2, 3) and the unit direction turned back.
  float in[3] = {0, 0, 3}, dIn[3] = {0, 3, 0};
  TRIM_SURFACE_GRID_EVAL(&one, cylinder.data(), &index, in, dIn, &two, samples.data(), box.data(), &count, hits, &u,
                         &v);
  ASSERT_EQ(count, 2);
  const float expect[6] = {0, 0, 3, 0, 2, 3};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(hits[k], expect[k], 1e-4) << k;
  EXPECT_NEAR(u, 0.25, 1e-5);
  EXPECT_NEAR(v, 0.75, 1e-5);
  EXPECT_NEAR(dIn[0], 0.0, 1e-5);
  // The ray meets the wall head on and turns straight back; the result has length 1 although the
  // direction given had length 3.
  EXPECT_NEAR(dIn[1], -1.0, 1e-5);
  EXPECT_NEAR(dIn[2], 0.0, 1e-5);
}

// Unlike the projection along a vector, which also finds a plane behind P, a ray pointing away
// counts as a miss here. The ray beside the plane runs at x = 1.5, and the plane's nearest point
// to it is at x = 1, so u = 1 and v = 0.5 are expected even though nothing is hit.
TEST(SurfaceGridEval, MissesKeepTheOriginAloneAndGiveTheClosestApproach) {
  // The plane x = u, y = v, z = 0.
  const std::vector<int32_t> plane = surface(1013, 1.0f, 1.0f);
  const int one = 1, index = 1, two = 2;
  std::vector<float> samples(7 * 25), box(6);
  TRIM_SURFACE_GRID_CLASSIFY(&one, plane.data(), &one, samples.data(), box.data());
  struct Row {
    const char* name;
    float P[3], d[3];
    int count;
    float u, v;
  } rows[] = {
      {"straight up", {0.5f, 0.5f, -1}, {0, 0, 1}, 2, 0.5f, 0.5f},
      {"pointing away", {0.5f, 0.5f, -1}, {0, 0, -1}, 1, -1, -1},
      {"beside the plane", {1.5f, 0.5f, -1}, {0, 0, 1}, 1, 1.0f, 0.5f},
      {"zero direction", {0.5f, 0.5f, -1}, {0, 0, 0}, 1, -1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row works on copies because a hit overwrites origin and direction, and the row's own
    // values are needed for the checks.
    float P[3] = {r.P[0], r.P[1], r.P[2]}, d[3] = {r.d[0], r.d[1], r.d[2]}, hits[6] = {}, u = -1, v = -1;
    int count = 0;
    TRIM_SURFACE_GRID_EVAL(&one, plane.data(), &index, P, d, &two, samples.data(), box.data(), &count, hits, &u, &v);
    EXPECT_EQ(count, r.count);
    EXPECT_EQ(hits[0], r.P[0]);
    if (r.count == 2) {
      EXPECT_NEAR(hits[3], 0.5, 1e-6);
      EXPECT_NEAR(hits[4], 0.5, 1e-6);
      EXPECT_NEAR(hits[5], 0.0, 1e-6);
    } else {
      EXPECT_EQ(P[2], r.P[2]) << "origin left as it was";
    }
    // A negative u in a row means that its parameters are not checked.
    if (r.u >= 0) {
      EXPECT_NEAR(u, r.u, 1e-5);
      EXPECT_NEAR(v, r.v, 1e-5);
    }
  }
}

}  // namespace h59_vectorproject_test
