// Surface forms laid down from computed data, evaluated against closed
// forms: a half cylinder of revolution, an offset plane, a piecewise Bezier
// net of a linear function and a single power-form patch.
#include "geom/build/surfaceforms.h"
#include "tests/geom/build/buildfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/build/trimsurface.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace h59_surfaceforms_test {

using buildfixtures::lineBlob;

// The evaluation asks for derivative order 0, so the three coordinates in r[0..2] are what gets
// compared. Any status other than 1 is let through. A failing ASSERT_NE returns from this helper
// alone, so a caller's loop goes on to its next point. The default tolerance suits results stored
// in single precision; callers pass their own where the geometry is coarser or finer.
void expectPoint(const int32_t* blob, double u, double v, double x, double y, double z, double tol = 1e-5) {
  double r[SGM_SURFACE_RESULT_DOUBLES];
  int st = 0;
  SrfevlDbl(blob, u, v, 0, r, &st);
  ASSERT_NE(st, 1);
  EXPECT_NEAR(r[0], x, tol) << u << "," << v;
  EXPECT_NEAR(r[1], y, tol) << u << "," << v;
  EXPECT_NEAR(r[2], z, tol) << u << "," << v;
}

TEST(SurfaceFormBuilders, RevolutionOfALineAboutAnAxis) {
  // The line x = 1, z from 0 to 2 turned about the z axis through a half
  // and a full turn: a cylinder of radius 1.
  const std::vector<int32_t> profile = lineBlob(1, 0, 0, 1, 0, 2);
  const float axis[3] = {0, 0, 0}, dir[3] = {0, 0, 1}, a0 = 0;
  const int flag = 0, origin = 40686;
  for (float a1 : {static_cast<float>(M_PI), static_cast<float>(2 * M_PI)}) {
    // The buffer is two words longer than the expected length of 62 (28 + 8 + 27 - 1) and filled
    // with -8. Word blob[1] is therefore the first one past the blob, and it must still read -8
    // after the build.
    std::vector<int32_t> blob(28 + 8 + 27 + 1, -8);
    int status = -1;
    SGM_BUILD_REVOLVED_SURFACE(&a0, &a1, profile.data(), axis, dir, &flag, nullptr, &origin, blob.data(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(blob[0], 1004);
    EXPECT_EQ(blob[1], 28 + 8 + 27 - 1);
    EXPECT_EQ(blob[blob[1]], -8);
    EXPECT_EQ(blob[2], 40686);
    EXPECT_EQ(blob[22], 0);
    // The limit 4 merely separates the two end angles, about 3.14 and 6.28.
    EXPECT_EQ(blob[23], a1 > 4 ? 1 : 0) << "closed in v by a full turn";
    for (double u : {0.0, 0.5, 1.0})
      for (double v : {0.0, 0.25, 0.5, 1.0}) {
        // The start angle is 0, so v scales straight to the turning angle: v = 0.25 of the full
        // turn is a quarter turn and gives the point (0, 1, 2 u).
        const double theta = v * a1;
        expectPoint(blob.data(), u, v, std::cos(theta), std::sin(theta), 2 * u);
      }
  }
}

TEST(SurfaceFormBuilders, OffsetAlongTheNormalButNotOfATrimmedBase) {
  // The expected points below are (2 u, v), so the arguments are the plane's extents in u and v.
  const std::vector<int32_t> base = buildfixtures::planeBlob(2, 1);
  const float distance = 0.5f;
  const int flag = 0, origin = 0;
  std::vector<int32_t> blob(28 + 3 + 28, -8);
  int status = -1;
  SGM_BUILD_OFFSET_SURFACE(&origin, base.data(), &distance, &flag, nullptr, blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(blob[0], 1012);
  EXPECT_EQ(blob[27], 1);
  EXPECT_EQ(blob[28], 4);
  EXPECT_EQ(blob[1], 27 + 3 + 28);
  // The plane's normal points along +z, so the offset of 0.5 appears as a constant z and leaves x
  // and y as they were.
  for (double u : {0.0, 0.3, 1.0})
    for (double v : {0.0, 0.6, 1.0}) expectPoint(blob.data(), u, v, 2 * u, v, 0.5);
  // A trimmed surface over the plane.
  std::vector<float> segs;
  // Each record is 12 reals: start, end and the two end tangents of u, the same four for v, then
  // four words left zero here. Both tangents equal the difference of the ends, which makes the
  // cubic Hermite piece a straight line at constant speed.
  auto edge = [&segs](float u0, float v0, float u1, float v1) {
    segs.insert(segs.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0, 0, 0, 0});
  };
  // The four edges run counter-clockwise round the unit square, each starting where the one before
  // ends, so the loop closes.
  edge(0, 0, 1, 0), edge(1, 0, 1, 1), edge(1, 1, 0, 1), edge(0, 1, 0, 0);
  const int n = 1, m[1] = {4}, ec[1] = {1}, E[1] = {4};
  int size = 0;
  // The size has to be asked for first, because the trimmed blob is allocated from it.
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &n, m, ec, E, &size);
  std::vector<int32_t> trimmed(size);
  const float lo = 0, hi = 1;
  int flags[1];
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &n, m, ec, E, segs.data(), &lo, &hi, &lo, &hi, &origin, &flag, nullptr, flags,
                            trimmed.data());
  // The fill of -8 shows that a refused base leaves the start of the output unwritten.
  std::vector<int32_t> out(200, -8);
  SGM_BUILD_OFFSET_SURFACE(&origin, trimmed.data(), &distance, &flag, nullptr, out.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out[0], -8);
}

TEST(SurfaceFormBuilders, PiecewiseBezierNetOfALinearFunction) {
  // Bicubic, 2 x 3 spans over boundaries (2, 4, 8) and (0, 1, 2, 3): the
  // net points sit evenly inside their spans at (x, y, 2 x + 3 y), so the
  // surface is (u, v, 2 u + 3 v) in the normalised parameters.
  const int ou = 4, ov = 4, su = 2, sv = 3, d = 3, flag = 0, origin = 0;
  // The boundary arrays are not const because the builder rewrites them in place to run from 0 to
  // 1: (2, 4, 8) becomes (0, 1/3, 1), which is checked after the successful call.
  float ub[3] = {2, 4, 8}, vb[4] = {0, 1, 2, 3};
  const float un[3] = {0, 1.0f / 3, 1}, vn[4] = {0, 1.0f / 3, 2.0f / 3, 1};
  std::vector<float> xs, ys, net;
  // A cubic span has four net points, but neighbouring spans share one, so each span adds three
  // and the last adds its end as well. That gives 3 + 4 = 7 values in u, namely 0, 1/9, 2/9, 1/3,
  // 5/9, 7/9 and 1, and 3 + 3 + 4 = 10 in v.
  for (int s = 0; s < su; ++s)
    for (int k = 0; k < 3 + (s == su - 1); ++k) xs.push_back(un[s] + (un[s + 1] - un[s]) * k / 3.0f);
  for (int s = 0; s < sv; ++s)
    for (int k = 0; k < 3 + (s == sv - 1); ++k) ys.push_back(vn[s] + (vn[s + 1] - vn[s]) * k / 3.0f);
  // The net is stored with u running fastest. Evenly spaced control points reproduce a linear
  // function exactly, which is why the closed form holds across spans of unequal width.
  for (float y : ys)
    for (float x : xs) net.insert(net.end(), {x, y, 2 * x + 3 * y});
  int N = static_cast<int>(xs.size() * ys.size());
  ASSERT_EQ(N, 70);
  std::vector<int32_t> blob(28 + 5 + 3 + 4 + 8 + 3 * 70, -8);
  int status = -1;
  // One point fewer than the 7 x 10 the orders and spans call for must be refused before anything
  // is stored.
  const int fewer = 69;
  SGM_BUILD_BEZIER_SPAN_SURFACE(&fewer, &ou, &ov, &d, &su, &sv, ub, vb, net.data(), &flag, nullptr, nullptr, nullptr,
                                nullptr, nullptr, &origin, blob.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(blob[0], -8);
  SGM_BUILD_BEZIER_SPAN_SURFACE(&N, &ou, &ov, &d, &su, &sv, ub, vb, net.data(), &flag, nullptr, nullptr, nullptr,
                                nullptr, nullptr, &origin, blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_FLOAT_EQ(ub[1], 1.0f / 3);
  EXPECT_FLOAT_EQ(ub[2], 1.0f);
  EXPECT_EQ(blob[1], 27 + 5 + 3 + 4 + 8 + 210);
  const int binom = 27 + 5 + 3 + 4;
  // The eight reals are the cubic binomials 1, 3, 3, 1, once for each direction, so positions 0
  // and 3 of each group of four hold 1.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(GeomBlobReal(blob.data(), binom + k), (k % 4 == 0 || k % 4 == 3) ? 1.0f : 3.0f);
  for (double u : {0.0, 0.2, 0.5, 0.9, 1.0})
    for (double v : {0.0, 0.3, 0.7, 1.0}) expectPoint(blob.data(), u, v, u, v, 2 * u + 3 * v, 2e-5);
}

TEST(SurfaceFormBuilders, PatchGridStartsOnAnEvenWord) {
  // One patch, 4 x 4 power coefficients: x = s, y = t, z = s t.
  std::vector<double> c(48, 0.0);
  // The coefficient of s^i t^j for coordinate c sits at 16 c + 4 j + i, so the s t term of z is at
  // 32 + 4 + 1.
  c[1] = 1.0;       // x: s
  c[16 + 4] = 1.0;  // y: t
  c[32 + 5] = 1.0;  // z: s t
  const int m = 1, n = 1, sizes[2] = {4, 4}, flag = 0, origin = 0;
  const double area = 1.25;
  std::vector<int32_t> blob(28 + 2 + 4 + 96 + 2, -8);
  // The patch's 48 doubles lie inside an array of 32-bit words. An even word offset aligns them
  // for double access only if the blob itself starts on a double boundary, so that is established
  // first.
  ASSERT_EQ(MEM_IS_DOUBLE_ALIGNED(blob.data()), 1);
  SGM_BUILD_PATCH_GRID_SURFACE(&origin, &flag, nullptr, &m, &n, sizes, c.data(), &area, blob.data());
  EXPECT_EQ(blob[0], 1020);
  EXPECT_EQ(blob[5], 29);
  EXPECT_EQ(blob[28], 1);
  EXPECT_EQ(blob[29], 1);
  EXPECT_EQ(blob[30], 4) << "offset of the patch in doubles";
  EXPECT_EQ(blob[32], 4);
  EXPECT_EQ(blob[33], 4);
  EXPECT_EQ(blob[1], 34 + 96);
  EXPECT_EQ(blob[blob[1]], -8);
  EXPECT_FLOAT_EQ(GeomBlobReal(blob.data(), 26), 1.25f);
  for (double u : {0.0, 0.3, 1.0})
    for (double v : {0.0, 0.6, 1.0}) expectPoint(blob.data(), u, v, u, v, u * v, 1e-6);
}

TEST(SurfaceFormBuilders, FacesOfASolid) {
  // The block (2 u, 3 v, 4 w) placed at (10, 0, 0).
  const float M[12] = {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0};
  // The solid is 28 header words and three extents. Its length in word 1 is set by hand below, and
  // the face blob is expected to have room for all 31 words.
  std::vector<int32_t> block(31, 0);
  GeomBlobHeaderInit(GEOM_SOLID_BODY, 2003, 40686, 1, M, block.data());
  const float extents[3] = {2, 3, 4};
  GeomBlobSetReals(block.data(), 28, extents, 3);
  block[1] = 31;
  // Face k: the fixed coordinate and, in cyclic order, the two running
  // along the surface's u and v.
  struct Face {
    // Odd faces lie at the low end of their axis and even faces at the high end. Face 2 is at x =
    // 12 because the placement moves the block by 10 and its x extent is 2.
    int face;
    double fixed;  // value of the fixed coordinate on the face
    int axis, su, sv;
  } faces[] = {{1, 10, 0, 1, 2}, {2, 12, 0, 1, 2}, {3, 0, 1, 2, 0}, {4, 3, 1, 2, 0}, {5, 0, 2, 0, 1}, {6, 4, 2, 0, 1}};
  const double scale[3] = {2, 3, 4}, origin[3] = {10, 0, 0};
  for (const Face& f : faces) {
    SCOPED_TRACE(f.face);
    std::vector<int32_t> blob(28 + 3 + 31 + 1, -8);
    int status = -1;
    SGM_SOLID_FACE_SURFACE(block.data(), &f.face, blob.data(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(blob[0], 1024);
    EXPECT_EQ(blob[2], 40686);
    EXPECT_EQ(blob[1], 27 + 3 + 31);
    EXPECT_EQ(blob[blob[1]], -8);
    for (double u : {0.0, 0.4, 1.0})
      for (double v : {0.0, 0.7, 1.0}) {
        double want[3];
        // For face 3 at (0.4, 0.7), y is fixed at 0, z follows u as 4 * 0.4 = 1.6, and x follows v
        // as 10 + 2 * 0.7 = 11.4.
        want[f.axis] = f.fixed;
        want[f.su] = origin[f.su] + scale[f.su] * u;
        want[f.sv] = origin[f.sv] + scale[f.sv] * v;
        expectPoint(blob.data(), u, v, want[0], want[1], want[2]);
      }
  }
  // One buffer serves all the refused calls below, so the check of its first word at the end
  // covers the bad face numbers as well as the bad body.
  std::vector<int32_t> out(80, -8);
  int status = -1;
  for (int bad : {0, 7}) {
    SGM_SOLID_FACE_SURFACE(block.data(), &bad, out.data(), &status);
    EXPECT_EQ(status, 1);
  }
  // Here the face number is valid and the blob is a surface rather than a solid, so the refusal
  // has to come from the kind of body.
  const std::vector<int32_t> notSolid = buildfixtures::planeBlob(1, 1);
  const int one = 1;
  SGM_SOLID_FACE_SURFACE(notSolid.data(), &one, out.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out[0], -8);
}

}  // namespace h59_surfaceforms_test
