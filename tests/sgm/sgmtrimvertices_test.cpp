// Loop vertices of trimmed and untrimmed surfaces: the corners of planes
// and of a hemisphere whose pole and seam collapse corners, and the edge
// starts of a trimmed plane with an outer loop and a hole.
#include "sgm/sgmtrimvertices.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/eval/geosurface.h"
#include "tests/sgm/toolkit/toolkitcurves.h"
#include "tests/sgm/trimclassfixtures.h"

namespace h57_trimvertices_test {

using namespace tktest;

std::vector<float> vertices(const std::vector<int32_t>& blob, int room) {
  std::vector<float> r(5 * static_cast<std::size_t>(room), -9);
  int n = 0;
  TRIM_LOOP_SAMPLE(blob.data(), &n, r.data());
  r.resize(5 * static_cast<std::size_t>(n));
  return r;
}

TEST(SgmTrimVertices, UntrimmedSurfacesGiveTheirDistinctCorners) {
  // The cylinder of radius 2 and height 3: u runs once around, so (1, 1)
  // and (1, 0) fall on (0, 1) and (0, 0) and are dropped.
  const std::vector<float> c = vertices(cylinder(2, 3), 4);
  ASSERT_EQ(c.size(), 10u);
  EXPECT_NEAR(c[0], 2.0, 1e-5);
  EXPECT_NEAR(c[7], 3.0, 1e-5);
  EXPECT_EQ(c[8], 0.0f);
  EXPECT_EQ(c[9], 1.0f);
  // A quarter of the cylinder keeps all four corners, in the order (0, 0),
  // (0, 1), (1, 1), (1, 0).
  const std::vector<float> q = vertices(geomtest::surfaceBlob(1014, {word(2)}, kPi / 2, 3), 4);
  ASSERT_EQ(q.size(), 20u);
  const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const float xyz[4][3] = {{2, 0, 0}, {2, 0, 3}, {0, 2, 3}, {0, 2, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(q[5 * k + 3], uv[k][0]);
    EXPECT_EQ(q[5 * k + 4], uv[k][1]);
    for (int c3 = 0; c3 < 3; ++c3) EXPECT_NEAR(q[5 * k + c3], xyz[k][c3], 1e-5);
  }
  // A quarter of a hemisphere: the pole takes (0, 1) and (1, 1) together.
  const std::vector<float> h = vertices(geomtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, {word(1)}, kPi / 2, kPi / 2), 4);
  ASSERT_EQ(h.size(), 15u);
  EXPECT_NEAR(h[7], 1.0, 1e-5);  // the pole
  EXPECT_EQ(h[13], 1.0f);        // then (1, 0)
  EXPECT_EQ(h[14], 0.0f);
}

TEST(SgmTrimVertices, TrimmedSurfacesGiveTheStartOfEveryEdge) {
  using trimclass::Seg;
  // An outer square of 4 edges and a triangular hole of 3.
  const trimclass::Loop square = {{{0.1, 0.1}, {0.9, 0.1}, {0.8, 0}, {0.8, 0}},
                                  {{0.9, 0.1}, {0.9, 0.9}, {0, 0.8}, {0, 0.8}},
                                  {{0.9, 0.9}, {0.1, 0.9}, {-0.8, 0}, {-0.8, 0}},
                                  {{0.1, 0.9}, {0.1, 0.1}, {0, -0.8}, {0, -0.8}}};
  const trimclass::Loop hole = {{{0.4, 0.4}, {0.4, 0.6}, {0, 0.2}, {0, 0.2}},
                                {{0.4, 0.6}, {0.6, 0.5}, {0.2, -0.1}, {0.2, -0.1}},
                                {{0.6, 0.5}, {0.4, 0.4}, {-0.2, -0.1}, {-0.2, -0.1}}};
  trimclass::Surface s = trimclass::trimmedPlane({square, hole});
  int ne = 0;
  EDGE_LOOP_COUNT(s.blob.data(), &ne);
  EXPECT_EQ(ne, 7);
  const std::vector<float> v = vertices(s.blob, ne);
  ASSERT_EQ(v.size(), 35u);
  const float starts[7][2] = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f},
                              {0.4f, 0.4f}, {0.4f, 0.6f}, {0.6f, 0.5f}};
  for (int k = 0; k < 7; ++k) {
    EXPECT_FLOAT_EQ(v[5 * k + 3], starts[k][0]) << k;
    EXPECT_FLOAT_EQ(v[5 * k + 4], starts[k][1]) << k;
    // The plane maps (u, v) to (u, v, 0).
    float r[24];
    int st = 0;
    SgmSurfaceEvaluate(s.blob.data() + 27 + s.blob[28] - 1, starts[k][0], starts[k][1], 0, r, &st);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(v[5 * k + c], r[c]) << k;
  }
  // Exchanged parameters: v first.
  std::vector<int32_t> swapped = s.blob;
  swapped[4] = 1;
  const std::vector<float> w = vertices(swapped, ne);
  ASSERT_EQ(w.size(), 35u);
  EXPECT_FLOAT_EQ(w[5 * 5 + 3], 0.6f);
  EXPECT_FLOAT_EQ(w[5 * 5 + 4], 0.4f);
  // The nearest vertex.
  float u = -1, vv = -1, d = 0, tol = 0.01f;
  int status = -1;
  // Below the first vertex, farther than the tolerance.
  const float mid[3] = {v[0], v[1] - 0.3f, 0.0f};
  TRIM_LOOP_SAMPLE_DRIVER(s.blob.data(), v.data() + 25, &tol, &u, &vv, &d, &status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(u, 0.4f);
  EXPECT_FLOAT_EQ(vv, 0.6f);
  EXPECT_EQ(d, 0.0f);
  TRIM_LOOP_SAMPLE_DRIVER(s.blob.data(), mid, &tol, &u, &vv, &d, &status);
  EXPECT_EQ(status, 1);
  EXPECT_FLOAT_EQ(u, 0.1f);
  EXPECT_FLOAT_EQ(vv, 0.1f);
  EXPECT_NEAR(d, 0.3, 1e-6);
  // An untrimmed surface has no edges.
  const std::vector<int32_t> cyl = cylinder(1, 1);
  TRIM_LOOP_SAMPLE_DRIVER(cyl.data(), mid, &tol, &u, &vv, &d, &status);
  EXPECT_EQ(status, 2);
}

TEST(SgmTrimVertices, VertexParametersAreTheCallersInEveryOrientation) {
  // The square's second edge starts at (0.9, 0.1) of the plane (u, v, 0).
  // Its parameters as the caller evaluates the blob, by the orientation
  // table (s, t from u, v): 1 (v, u), 2 (u, 1 - v), 3 (v, 1 - u), 4
  // (1 - u, 1 - v), 5 (1 - v, 1 - u), 6 (1 - v, u), 7 (1 - u, v).
  const trimclass::Loop square = {{{0.1, 0.1}, {0.9, 0.1}, {0.8, 0}, {0.8, 0}},
                                  {{0.9, 0.1}, {0.9, 0.9}, {0, 0.8}, {0, 0.8}},
                                  {{0.9, 0.9}, {0.1, 0.9}, {-0.8, 0}, {-0.8, 0}},
                                  {{0.1, 0.9}, {0.1, 0.1}, {0, -0.8}, {0, -0.8}}};
  const trimclass::Surface s = trimclass::trimmedPlane({square});
  const float want[8][2] = {{0.9f, 0.1f}, {0.1f, 0.9f}, {0.9f, 0.9f}, {0.9f, 0.9f},
                            {0.1f, 0.9f}, {0.9f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.1f}};
  for (int code = 0; code < 8; ++code) {
    std::vector<int32_t> blob = s.blob;
    blob[4] = code;
    const std::vector<float> v = vertices(blob, 4);
    ASSERT_EQ(v.size(), 20u) << code;
    EXPECT_NEAR(v[5 + 0], 0.9, 1e-6) << code;
    EXPECT_NEAR(v[5 + 1], 0.1, 1e-6) << code;
    EXPECT_NEAR(v[5 + 3], want[code][0], 1e-6) << code;
    EXPECT_NEAR(v[5 + 4], want[code][1], 1e-6) << code;
  }
}

TEST(SgmTrimVertices, TablesRunningPastTheBlobEndTheList) {
  using trimclass::Seg;
  const trimclass::Loop tri = {{{0.1, 0.1}, {0.9, 0.1}, {0.8, 0}, {0.8, 0}},
                               {{0.9, 0.1}, {0.5, 0.9}, {-0.4, 0.8}, {-0.4, 0.8}},
                               {{0.5, 0.9}, {0.1, 0.1}, {-0.4, -0.8}, {-0.4, -0.8}}};
  const trimclass::Loop hole = {{{0.4, 0.3}, {0.4, 0.5}, {0, 0.2}, {0, 0.2}},
                                {{0.4, 0.5}, {0.6, 0.4}, {0.2, -0.1}, {0.2, -0.1}},
                                {{0.6, 0.4}, {0.4, 0.3}, {-0.2, -0.1}, {-0.2, -0.1}}};
  const trimclass::Surface s = trimclass::trimmedPlane({tri, hole});
  std::vector<float> whole(30, -9);
  int all = 0;
  TRIM_LOOP_SAMPLE(s.blob.data(), &all, whole.data());
  EXPECT_EQ(all, 6);
  std::vector<float> r(30, -9);
  int n = -1;
  // The length word cuts the second loop's edge counts (4 words at the end).
  std::vector<int32_t> cut = s.blob;
  cut[1] -= 2;
  TRIM_LOOP_SAMPLE(cut.data(), &n, r.data());
  EXPECT_EQ(n, 3);
  // A parent position outside the blob: no trimming data, no vertex.
  std::vector<int32_t> wild = s.blob;
  wild[SGM_SURFACE_HEADER_LENGTH] = 1 << 28;
  n = -1;
  TRIM_LOOP_SAMPLE(wild.data(), &n, r.data());
  EXPECT_EQ(n, 0);
  int ne = -1;
  EDGE_LOOP_COUNT(wild.data(), &ne);
  EXPECT_EQ(ne, 0);
}

}  // namespace h57_trimvertices_test
