// Ruled surfaces through two curves, solids through section surfaces and
// the intersection curve of two surfaces.
#include "sgm/sgmbuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmsurfint.h"
#include "sgm/sgmsurface.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

// The shims take their curve or surface blobs packed end to end in one array, with no separator;
// each blob tells its own length in word 1.
std::vector<int32_t> sgmBuildTestJoin(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  std::vector<int32_t> out(a);
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Blob words hold the bit pattern of a float, so the four bytes are copied; a plain conversion
// would turn the pattern into a large integer value instead.
float sgmBuildTestReal(const std::vector<int32_t>& w, size_t i) {
  float f;
  std::memcpy(&f, &w[i], 4);
  return f;
}

// C1 runs from (0, 0, 0) to (2, 0, 0), C2 from (0, 2, 1) to (4, 2, 1):
// P(S, T) = C1(S) + T (C2(S) - C1(S)), P_S = (2 + 2T, 0, 0), P_T = (2S, 2, 1).
TEST(SgmBuild, RuledSurfaceThroughTwoCurves) {
  const float a0[3] = {0, 0, 0}, a1[3] = {2, 0, 0}, b0[3] = {0, 2, 1}, b1[3] = {4, 2, 1};
  const std::vector<int32_t> input = sgmBuildTestJoin(sgmtest::lineBlob(a0, a1), sgmtest::lineBlob(b0, b1));
  std::vector<int32_t> out(200, 0);
  int status = -1;
  // The output is given with its room in words (200 here), and status starts at -1 so that a 0 can
  // only have been written by the call.
  SURFACE_FROM_CURVES_SHIM(2, input.data(), static_cast<int>(input.size()), 52054, out.data(), 200, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(out[0], SGM_SURFACE_FORM_RULED);
  // Both curve blobs follow the surface header at their full length, so the stated length is the
  // header plus the whole input.
  EXPECT_EQ(out[1], static_cast<int32_t>(SGM_SURFACE_HEADER_LENGTH + input.size()));
  EXPECT_EQ(out[2], 52054);
  float r[12] = {};
  SgmSurfaceEvaluate(out.data(), 0.25f, 0.5f, 1, r, &status);
  ASSERT_EQ(status, 0);
  // Order of the result: point, normal, P_S, P_T. At S = 1/4, T = 1/2, C1 = (0.5, 0, 0) and C2 =
  // (1, 2, 1), so the point is (0.75, 1, 0.5). P_S = (3, 0, 0) and P_T = (0.5, 2, 1); their cross
  // product (0, -3, 6) is stored without being scaled to unit length.
  const float want[12] = {0.75f, 1, 0.5f, 0, -3, 6, 3, 0, 0, 0.5f, 2, 1};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(r[k], want[k], 1e-5f) << k;
}

TEST(SgmBuild, FailuresLeaveStatusOne) {
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const std::vector<int32_t> line = sgmtest::lineBlob(a, b);
  const std::vector<int32_t> two = sgmBuildTestJoin(line, line);
  std::vector<int32_t> longer(two);
  // Index line.size() + 1 is word 1, the length word, of the second blob.
  longer[line.size() + 1] += 1;  // the second curve runs past the input
  std::vector<int32_t> out(200, 0);
  const int n = static_cast<int>(two.size());
  // In turn: a count of three with only two curves in the input, a single curve with nothing to
  // rule to, an overlong second curve, and room one word short of header plus input.
  const struct {
    int count;
    const std::vector<int32_t>* input;
    int room;
  } cases[] = {{3, &two, 200}, {1, &two, 200}, {2, &longer, 200}, {2, &two, SGM_SURFACE_HEADER_LENGTH + n - 1}};
  for (const auto& c : cases) {
    // Preset to the success value, so the 1 expected below must come from the call.
    int status = 0;
    SURFACE_FROM_CURVES_SHIM(c.count, c.input->data(), n, 52054, out.data(), c.room, &status);
    EXPECT_EQ(status, 1) << c.count << " " << c.room;
  }
  // The counterpart of the last case: room for exactly the header plus the input is enough.
  int status = 1;
  SURFACE_FROM_CURVES_SHIM(2, two.data(), n, 52054, out.data(), SGM_SURFACE_HEADER_LENGTH + n, &status);
  EXPECT_EQ(status, 0);
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  // A solid needs more than one section.
  SOLID_FROM_SURFACES_SHIM(1, plane.data(), static_cast<int>(plane.size()), 52054, out.data(), 200, &status);
  EXPECT_EQ(status, 1);
}

// Three planes z = 0, 1, 3 as sections at w = 0, 1/2, 1.
TEST(SgmBuild, SolidThroughSections) {
  std::vector<int32_t> input;
  for (float z : {0.0f, 1.0f, 3.0f}) {
    std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
    // Word 3 switches the placement on and word 17 is its z shift, the last entry of the 3 x 4
    // rows in words 6 to 17. Without the flag the shift would have no effect and the three
    // sections would coincide.
    plane[3] = 1;
    plane[17] = sgmtest::word(z);
    input.insert(input.end(), plane.begin(), plane.end());
  }
  std::vector<int32_t> out(400, 0);
  int status = -1;
  SOLID_FROM_SURFACES_SHIM(3, input.data(), static_cast<int>(input.size()), 52054, out.data(), 400, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(out[0], SGM_SOLID_FORM_LOFT);
  // Between header and sections lie three more words, the w value of each section; the last word
  // of the header counts the sections.
  EXPECT_EQ(out[1], static_cast<int32_t>(SGM_SOLID_HEADER_LENGTH + 3 + input.size()));
  EXPECT_EQ(out[SGM_SOLID_HEADER_LENGTH - 1], 3);
  EXPECT_FLOAT_EQ(sgmBuildTestReal(out, SGM_SOLID_HEADER_LENGTH + 1), 0.5f);
  // Sections at z = 0, 1, 3 are unevenly spaced while their w values are even, so z = 1 at w = 1/2
  // shows that the solid passes through the middle section; a straight blend of the outer two
  // would give 1.5.
  for (const auto& [w, z] : {std::pair<double, double>{0, 0}, {0.5, 1}, {1, 3}}) {
    double r[SGM_SOLID_RESULT_DOUBLES] = {};
    SolevlDbl(out.data(), 0.25, 0.75, w, 0, r, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(r[0], 0.25, 1e-6);
    EXPECT_NEAR(r[1], 0.75, 1e-6);
    EXPECT_NEAR(r[2], z, 1e-6) << w;
  }
}

// The plane z = 0 and the plane z = x - 1/4 over the unit square meet along
// x = 1/4, z = 0; a curve of one segment needs 21 + 1 + 2 + 12 words.
TEST(SgmBuild, IntersectionOfTwoPlanes) {
  const std::vector<int32_t> flat = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  std::vector<int32_t> tilted(flat);
  tilted[3] = 1;
  // Word 14 is row 3, column 1 of the placement, which adds x to z; with the shift in word 17 this
  // gives z = x - 1/4.
  tilted[14] = sgmtest::word(1.0f);
  tilted[17] = sgmtest::word(-0.25f);
  std::vector<int32_t> out(100, 0);
  int count = -1, status = -1;
  IntersectCurvesByFitShim(flat.data(), tilted.data(), 0.001f, 0.001f, 52054, 100, &count, out.data(), &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(out[0], SGM_CURVE_FORM_HERMITE);
  EXPECT_EQ(out[1], 36);
  EXPECT_EQ(out[2], 52054);
  for (float t : {0.0f, 0.3f, 1.0f}) {
    float r[12] = {};
    SgmCurveEvaluate(out.data(), t, 0, r, &status);
    ASSERT_EQ(status, 0);
    // The curve runs along y and may do so in either direction, so y is not compared.
    EXPECT_NEAR(r[0], 0.25f, 1e-3f) << t;
    EXPECT_NEAR(r[2], 0.0f, 1e-3f) << t;
  }
  // Too little room for the curve.
  IntersectCurvesByFitShim(flat.data(), tilted.data(), 0.001f, 0.001f, 52054, 35, &count, out.data(), &status);
  // 35 words are one short of the 36 that the same curve took above.
  EXPECT_EQ(status, 1);
  // Parallel planes have no common point.
  std::vector<int32_t> above(flat);
  above[3] = 1;
  above[17] = sgmtest::word(1.0f);
  IntersectCurvesByFitShim(flat.data(), above.data(), 0.001f, 0.001f, 52054, 100, &count, out.data(), &status);
  // No intersection is a success with a count of 0, unlike the lack of room, which sets status 1.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 0);
}

// The plane z = 1/2 cuts the half cylinder of radius 1 about the z axis
// (angle 0 to pi, height 0 to 1) along the half circle from (1, 0, 1/2) to
// (-1, 0, 1/2).
TEST(SgmBuild, IntersectionOfPlaneAndCylinder) {
  // A 2 x 2 patch shifted by -1 in x covers x from -1 to 1 and y from 0 to 2, enough to hold the
  // whole half circle.
  std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 2);
  plane[3] = 1;
  plane[9] = sgmtest::word(-1.0f);
  plane[17] = sgmtest::word(0.5f);
  const std::vector<int32_t> cylinder =
      sgmtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, 3.14159265f, 1, {sgmtest::word(1.0f)});
  std::vector<int32_t> out(1000, 0);
  int count = -1, status = -1;
  IntersectCurvesByFitShim(plane.data(), cylinder.data(), 0.001f, 0.002f, 52054, 1000, &count, out.data(), &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(count, 1);
  EXPECT_GT(out[SGM_CURVE_HEADER_LENGTH - 1], 1) << "a half circle takes several cubic segments";
  float ends[2][12] = {};
  SgmCurveEvaluate(out.data(), 0.0f, 0, ends[0], &status);
  SgmCurveEvaluate(out.data(), 1.0f, 0, ends[1], &status);
  // Either end of the half circle may come first, so only |x| = 1 and opposite signs at the two
  // ends are required.
  EXPECT_NEAR(std::fabs(ends[0][0]), 1.0f, 0.01f);
  EXPECT_NEAR(ends[0][0] + ends[1][0], 0.0f, 0.02f);
  for (int k = 0; k <= 20; ++k) {
    float r[12] = {};
    SgmCurveEvaluate(out.data(), k / 20.0f, 0, r, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(std::hypot(r[0], r[1]), 1.0f, 0.005f) << k;
    // The radius alone would also accept the other half of the circle; y must stay on the positive
    // side.
    EXPECT_GE(r[1], -0.005f) << k;
    EXPECT_NEAR(r[2], 0.5f, 0.002f) << k;
  }
}

}  // namespace
