// Surface point grids against the closed forms of planes and cylinders,
// and the start points of trimming edges against the loops they come from.
#include "sgm/toolkit/sgmsurfgrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geosurface.h"
#include "tests/sgm/toolkit/toolkitcurves.h"
#include "tests/sgm/trimclassfixtures.h"

namespace h61_surfgrid_test {

using namespace tktest;

TEST(SgmSurfGrid, UniformGridRecordsRunUFastest) {
  // The plane over [0, 2] x [0, 3]: point (2u, 3v, 0), normal (0, 0, 1).
  const std::vector<int32_t> plane = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, {}, 2, 3);
  const int nu = 3, nv = 2, ncomp = 8, mode = 2;
  std::vector<float> g(nu * nv * ncomp, -9);
  int status = -1;
  SURFACE_POINT_GRID_UNIFORM(plane.data(), &nu, &nv, &ncomp, &mode, g.data(), &status);
  ASSERT_EQ(status, 0);
  const float uv[6][2] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}, {0.5f, 1}, {1, 1}};
  for (int r = 0; r < 6; ++r) {
    const float* rec = g.data() + 8 * r;
    const float expected[8] = {2 * uv[r][0], 3 * uv[r][1], 0, 0, 0, 1, uv[r][0], uv[r][1]};
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(rec[k], expected[k], 1e-6) << r << " " << k;
  }
}

TEST(SgmSurfGrid, GivenParametersOnACylinderAndModeChecks) {
  // Cylinder of radius 2 and height 5 about z: u runs once around.
  const std::vector<int32_t> cyl = cylinder(2, 5);
  const std::vector<float> params = {0.0f, 0.125f, 0.3f, 0.75f, 0.1f, 0.9f};  // 4 u values, 2 v values
  const int nu = 4, nv = 2;
  struct Case {
    int ncomp, mode, status;
  };
  for (const Case& c : {Case{3, 0, 0}, Case{6, 1, 0}, Case{8, 2, 0}, Case{8, 1, 1}, Case{6, 2, 1}, Case{3, 1, 1},
                        Case{6, 0, 1}, Case{6, 5, 0}, Case{4, 5, 1}}) {
    std::vector<float> g(nu * nv * c.ncomp, -9);
    int status = -1;
    SURFACE_POINT_GRID(cyl.data(), &nu, &nv, params.data(), &c.ncomp, &c.mode, g.data(), &status);
    ASSERT_EQ(status, c.status) << c.ncomp << " " << c.mode;
    if (status != 0) {
      for (float x : g) EXPECT_EQ(x, -9.0f);
      continue;
    }
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        const float* rec = g.data() + c.ncomp * (j * nu + i);
        const double a = 2 * kPi * params[i];
        EXPECT_NEAR(rec[0], 2 * std::cos(a), 1e-5);
        EXPECT_NEAR(rec[1], 2 * std::sin(a), 1e-5);
        EXPECT_NEAR(rec[2], 5 * params[nu + j], 1e-5);
        if (c.mode == 0) continue;
        // A unit normal along the radius (either sense).
        EXPECT_NEAR(std::fabs(rec[3] * std::cos(a) + rec[4] * std::sin(a)), 1.0, 1e-5);
        EXPECT_NEAR(rec[5], 0.0, 1e-6);
        if (c.mode == 2) {
          EXPECT_EQ(rec[6], params[i]);
          EXPECT_EQ(rec[7], params[nu + j]);
        }
      }
  }
  // Uniform grids need two points each way.
  const int one = 1, three = 3, ncomp = 3, mode = 0;
  std::vector<float> g(9, -9);
  int status = -1;
  SURFACE_POINT_GRID_UNIFORM(cyl.data(), &one, &three, &ncomp, &mode, g.data(), &status);
  EXPECT_EQ(status, 1);
  SURFACE_POINT_GRID_UNIFORM(cyl.data(), &three, &one, &ncomp, &mode, g.data(), &status);
  EXPECT_EQ(status, 1);
}

TEST(SgmSurfGrid, NormalsThatCannotBeHadComeFromNeighbours) {
  // A surface of no known form: no evaluation succeeds, so every normal is
  // the neighbour's, and the first is (1, 0, 0).
  std::vector<int32_t> bad = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  bad[0] = 999;
  const int nu = 3, nv = 2, ncomp = 6, mode = 1;
  std::vector<float> g(nu * nv * ncomp, -9);
  int status = -1;
  SURFACE_POINT_GRID_UNIFORM(bad.data(), &nu, &nv, &ncomp, &mode, g.data(), &status);
  ASSERT_EQ(status, 0);
  for (int r = 0; r < nu * nv; ++r) {
    EXPECT_EQ(g[6 * r + 3], 1.0f) << r;
    EXPECT_EQ(g[6 * r + 4], 0.0f) << r;
    EXPECT_EQ(g[6 * r + 5], 0.0f) << r;
  }
}

TEST(SgmSurfGrid, TrimmingEdgeStartPoints) {
  // Outer square (4 edges) and a hole of 8 arcs (8 edges) on the unit plane.
  const trimclass::Surface s =
      trimclass::trimmedPlane({trimclass::polygon({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}),
                               trimclass::circle(0.5, 0.5, 0.2, 8, true)});
  std::vector<float> pts(4 * 12, -9);
  std::vector<int> ids(2 * 12, -9);
  int count = -1;
  TRIM_BOUNDARY_POINTS(s.blob.data(), pts.data(), ids.data(), &count);
  ASSERT_EQ(count, 12);
  const double square[4][2] = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(pts[4 * k], square[k][0], 1e-6);
    EXPECT_NEAR(pts[4 * k + 1], square[k][1], 1e-6);
    EXPECT_EQ(pts[4 * k + 3], 0.0f);
    EXPECT_EQ(ids[2 * k], 1);
    EXPECT_EQ(ids[2 * k + 1], k + 1);
  }
  for (int k = 0; k < 8; ++k) {
    const double a = -2 * kPi / 8 * k;
    EXPECT_NEAR(pts[4 * (4 + k)], 0.5 + 0.2 * std::cos(a), 1e-6) << k;
    EXPECT_NEAR(pts[4 * (4 + k) + 1], 0.5 + 0.2 * std::sin(a), 1e-6) << k;
    EXPECT_EQ(ids[2 * (4 + k)], 2);
    EXPECT_EQ(ids[2 * (4 + k) + 1], k + 1);
  }
  // The hole as one closed edge of 8 segments: no points from it. The edge
  // table at the blob's end holds 4, 1, 1, 1, 1, then 8 and eight 1s.
  std::vector<int32_t> single = s.blob;
  single.resize(single.size() - 9);
  single.push_back(1);
  single.push_back(8);
  single[1] = static_cast<int32_t>(single.size());
  TRIM_BOUNDARY_POINTS(single.data(), pts.data(), ids.data(), &count);
  EXPECT_EQ(count, 4);
  // Two edges of two segments each: points at segments 1 and 3.
  const trimclass::Surface two =
      trimclass::trimmedPlane({trimclass::polygon({{1.25, 0.2}, {1.5, 0.2}, {1.5, 0.8}, {1.25, 0.8}})});
  std::vector<int32_t> paired = two.blob;
  paired.resize(paired.size() - 5);
  for (int w : {2, 2, 2}) paired.push_back(w);
  paired[1] = static_cast<int32_t>(paired.size());
  TRIM_BOUNDARY_POINTS(paired.data(), pts.data(), ids.data(), &count);
  ASSERT_EQ(count, 2);
  // Starts above 1 are taken one period back: u 1.25 -> 0.25, 1.5 -> 0.5.
  EXPECT_NEAR(pts[0], 0.25, 1e-6);
  EXPECT_NEAR(pts[1], 0.2, 1e-6);
  EXPECT_EQ(ids[1], 1);
  EXPECT_NEAR(pts[4], 0.5, 1e-6);
  EXPECT_NEAR(pts[5], 0.8, 1e-6);
  EXPECT_EQ(ids[3], 3);
  // An untrimmed surface gives nothing.
  TRIM_BOUNDARY_POINTS(geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE).data(), pts.data(), ids.data(), &count);
  EXPECT_EQ(count, 0);
}

}  // namespace h61_surfgrid_test
