// Corner alignment before a loft: planes placed so that a known symmetry of
// the parameter square brings their corners into line, cones with collapsed
// edges, and degenerate surfaces.
#include "geom/build/loftalign.h"
#include "tests/geom/build/buildfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace h59_loftalign_test {

std::vector<int32_t> plane(float a, float b, const float* M) { return buildfixtures::planeBlob(a, b, M); }

// The cone (k t cos s, k t sin s, t + z) over s in [0, pi], t in [0, 1]:
// its edge v = 0 is the apex.
std::vector<int32_t> halfCone(float k, float z) {
  const float M[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, z};
  std::vector<int32_t> s(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1015, GEOM_ORIGIN_OWN, 1, M, s.data());
  GeomBlobSetReal(s.data(), 19, static_cast<float>(M_PI));
  GeomBlobSetReal(s.data(), 21, 1.0f);
  GeomBlobSetReal(s.data(), 27, k);
  s[GEOM_BLOB_LENGTH] = static_cast<int32_t>(s.size());
  return s;
}

std::vector<int32_t> concat(const std::vector<std::vector<int32_t>>& parts, std::vector<int>& offsets) {
  std::vector<int32_t> all;
  offsets.clear();
  for (const auto& p : parts) {
    offsets.push_back(static_cast<int>(all.size()) + 1);
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

// The points of two surfaces at the same (u, v) agree up to the offset.
void expectInStep(const int32_t* a, const int32_t* b, const float* offset) {
  for (float u : {0.0f, 0.3f, 1.0f})
    for (float v : {0.0f, 0.7f, 1.0f}) {
      float pa[3], pb[3];
      int s1 = 0, s2 = 0;
      SgmSurfaceEvaluate(a, u, v, 0, pa, &s1);
      SgmSurfaceEvaluate(b, u, v, 0, pb, &s2);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(pb[c] - pa[c], offset[c], 1e-5) << u << "," << v;
    }
}

TEST(LoftSurfacesOrient, PlanesTakeTheSymmetryThatLinesUpTheirCorners) {
  // A(u, v) = (2u, v, 0).
  const float up1[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1};
  const float down1[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1};
  // (x, y) -> (y, x) at height 1, over [0, 1] x [0, 2]: B(u, v) = (2v, u, 1).
  const float exchanged[12] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1};
  // Half a turn about (1, 0.5): B(u, v) = (2 - 2u, 1 - v, 1).
  const float halfTurn[12] = {-1, 0, 0, 2, 0, -1, 0, 1, 0, 0, 1, 1};
  struct Row {
    const char* name;
    std::vector<int32_t> b;
    int codeA, codeB;
    float offset[3];
  } rows[] = {
      {"parallel copy", plane(2, 1, up1), 0, 0, {0, 0, 1}},
      {"u and v exchanged", plane(1, 2, exchanged), 0, 1, {0, 0, 1}},
      {"half turn", plane(2, 1, halfTurn), 0, 4, {0, 0, 1}},
      // The first plane's normal (+z) points away from the second: it is
      // turned (code 1) and the second follows it.
      {"second below the first", plane(2, 1, down1), 1, 1, {0, 0, -1}},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<int32_t> a = plane(2, 1, nullptr);
    a[GEOM_BLOB_DIRECTION] = 5;  // reset by the alignment
    std::vector<int> off;
    std::vector<int32_t> all = concat({a, r.b}, off);
    all[off[1] - 1 + GEOM_BLOB_DIRECTION] = 3;  // reset as well
    const int n = 2, collapsed = 0;
    int status = -1;
    LOFT_SURFACES_ORIENT(&n, all.data(), off.data(), &collapsed, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(all[off[0] - 1 + GEOM_BLOB_DIRECTION], r.codeA);
    EXPECT_EQ(all[off[1] - 1 + GEOM_BLOB_DIRECTION], r.codeB);
    expectInStep(all.data() + off[0] - 1, all.data() + off[1] - 1, r.offset);
  }
}

TEST(LoftSurfacesOrient, ThreeSurfacesAreAlignedPairByPair) {
  const float exchanged[12] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1};
  const float halfTurn[12] = {-1, 0, 0, 2, 0, -1, 0, 1, 0, 0, 1, 2};
  std::vector<int> off;
  std::vector<int32_t> all = concat({plane(2, 1, nullptr), plane(1, 2, exchanged), plane(2, 1, halfTurn)}, off);
  const int n = 3, collapsed = 0;
  int status = -1;
  LOFT_SURFACES_ORIENT(&n, all.data(), off.data(), &collapsed, &status);
  ASSERT_EQ(status, 0);
  const float one[3] = {0, 0, 1}, two[3] = {0, 0, 2};
  expectInStep(all.data(), all.data() + off[1] - 1, one);
  expectInStep(all.data(), all.data() + off[2] - 1, two);
}

TEST(LoftSurfacesOrient, NestedConesShareTheirApexEdge) {
  std::vector<int> off;
  std::vector<int32_t> all = concat({halfCone(1, 0), halfCone(2, 0)}, off);
  const int n = 2, collapsed = 1;
  int status = -1;
  LOFT_SURFACES_ORIENT(&n, all.data(), off.data(), &collapsed, &status);
  ASSERT_EQ(status, 0);
  // The two cones open the same way at every matched corner.
  for (float u : {0.0f, 1.0f})
    for (float v : {0.0f, 1.0f}) {
      float pa[3], pb[3];
      int st = 0;
      SgmSurfaceEvaluate(all.data(), u, v, 0, pa, &st);
      SgmSurfaceEvaluate(all.data() + off[1] - 1, u, v, 0, pb, &st);
      EXPECT_NEAR(pb[0], 2 * pa[0], 1e-5);
      EXPECT_NEAR(pb[2], pa[2], 1e-5);
    }
}

TEST(LoftSurfacesOrient, DegenerateSurfaces) {
  // A line (zero area, two collapsed edges) after a plane stays as it is.
  const float up[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1};
  {
    std::vector<int> off;
    std::vector<int32_t> line = plane(0, 1, up);
    std::vector<int32_t> all = concat({plane(2, 1, nullptr), line}, off);
    const int n = 2, collapsed = 0;
    int status = -1;
    LOFT_SURFACES_ORIENT(&n, all.data(), off.data(), &collapsed, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(all[off[1] - 1 + GEOM_BLOB_DIRECTION], 0);
  }
  // A point as the first surface: four collapsed edges.
  {
    std::vector<int> off;
    std::vector<int32_t> all = concat({plane(0, 0, nullptr), plane(2, 1, up)}, off);
    const int n = 2, collapsed = 0;
    int status = -1;
    LOFT_SURFACES_ORIENT(&n, all.data(), off.data(), &collapsed, &status);
    EXPECT_EQ(status, 1);
  }
  // A surface of no form.
  {
    std::vector<int> off;
    std::vector<int32_t> bad = plane(2, 1, up);
    bad[0] = 1049;
    std::vector<int32_t> all = concat({plane(2, 1, nullptr), bad}, off);
    const int n = 2, collapsed = 0;
    int status = -1;
    LOFT_SURFACES_ORIENT(&n, all.data(), off.data(), &collapsed, &status);
    EXPECT_EQ(status, 1);
  }
}

TEST(GeomSurfaceReorient, ComposesWithTheStoredOrientation) {
  // Turning by code c on top of code d evaluates as d at the point c maps
  // to: checked at an interior point for every pair.
  std::vector<int32_t> s = plane(2, 1, nullptr);
  for (int d = 0; d < 8; ++d)
    for (int c = 0; c < 8; ++c) {
      s[GEOM_BLOB_DIRECTION] = d;
      float before[3], after[3];
      int st = 0;
      const double u = 0.2, v = 0.7;
      // Where c sends (u, v): evaluate the d-oriented surface there.
      const float cu[8] = {0.2f, 0.7f, 0.2f, 0.7f, 0.8f, 0.3f, 0.3f, 0.8f};
      const float cv[8] = {0.7f, 0.2f, 0.3f, 0.8f, 0.3f, 0.8f, 0.2f, 0.7f};
      SgmSurfaceEvaluate(s.data(), cu[c], cv[c], 0, before, &st);
      ASSERT_EQ(GeomSurfaceReorient(s.data(), c), 0);
      SgmSurfaceEvaluate(s.data(), static_cast<float>(u), static_cast<float>(v), 0, after, &st);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[k], before[k], 1e-6) << d << "," << c;
    }
  EXPECT_EQ(GeomSurfaceReorient(s.data(), 8), 1);
}

}  // namespace h59_loftalign_test
