// Vertex counts, vertex candidates and the nearest vertex of trimmed and
// untrimmed planes, against the polygons they are made of.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "sgm/sgmsurface.h"
#include "sgm/sgmsurfnear.h"
#include "trimclassfixtures.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmtrimvertex_test {
namespace {

using trimclass::polygon;
using trimclass::Pts;

const Pts kOuter = {{0.1, 0.1}, {0.8, 0.1}, {0.8, 0.7}, {0.1, 0.7}};
const Pts kHole = {{0.3, 0.3}, {0.3, 0.5}, {0.5, 0.4}};

std::vector<double> candidates(const std::vector<int32_t>& blob, int entry, int loop = 1) {
  std::vector<double> c(200, -9);
  int n = -1;
  if (entry == 0) TRIM_VERTEX_CANDIDATES_B(blob.data(), &n, c.data());
  if (entry == 1) TRIM_VERTEX_CANDIDATES_C(blob.data(), &loop, &n, c.data());
  if (entry == 2) TRIM_VERTEX_CANDIDATES_D(blob.data(), &n, c.data());
  c.resize(static_cast<size_t>(5 * n));
  return c;
}

void expectVertices(const std::vector<double>& c, const Pts& want, bool swapped = false) {
  ASSERT_EQ(c.size(), 5 * want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(c[5 * k], want[k][0], 1e-6) << k;
    EXPECT_NEAR(c[5 * k + 1], want[k][1], 1e-6) << k;
    EXPECT_NEAR(c[5 * k + 2], 0.0, 1e-12);
    EXPECT_NEAR(c[5 * k + (swapped ? 4 : 3)], want[k][0], 1e-6) << k;
    EXPECT_NEAR(c[5 * k + (swapped ? 3 : 4)], want[k][1], 1e-6) << k;
  }
}

TEST(TrimVertices, CountsAndCandidates) {
  trimclass::Surface s = trimclass::trimmedPlane({polygon(kOuter), polygon(kHole)});
  int count = -1;
  EXPECT_EQ(SgmBlobSurfaceVertexCount(s.blob.data(), &count), 0);
  EXPECT_EQ(count, 7);
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  EXPECT_EQ(SgmBlobSurfaceVertexCount(plane.data(), &count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(SgmBlobSurfaceVertexCount(nullptr, &count), 1);
  Pts all = kOuter;
  all.insert(all.end(), kHole.begin(), kHole.end());
  expectVertices(candidates(s.blob, 0), all);
  expectVertices(candidates(s.blob, 1, 2), kHole);
  expectVertices(candidates(s.blob, 1, 1), kOuter);
  // The plane's corners in their fixed order.
  expectVertices(candidates(plane, 0), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // Orientation code 1 stores the parameters exchanged.
  s.blob[4] = 1;
  expectVertices(candidates(s.blob, 0), all, true);
  // A repeated vertex (an edge of no length) is kept by B, dropped by D.
  const Pts repeated = {{0.1, 0.1}, {0.8, 0.1}, {0.8, 0.1}, {0.8, 0.7}};
  const trimclass::Surface r = trimclass::trimmedPlane({polygon(repeated)});
  expectVertices(candidates(r.blob, 0), repeated);
  expectVertices(candidates(r.blob, 2), {{0.1, 0.1}, {0.8, 0.1}, {0.8, 0.7}});
}

TEST(TrimVertices, ClosestCandidateTiesAndTolerance) {
  const double c[15] = {1, 0, 0, 0.1, 0.2, 0, 1, 0, 0.3, 0.4, 0, 0, 3, 0.5, 0.6};
  const double p[3] = {0, 0, 0};
  double u = -1, v = -1, d = -1;
  int status = -1;
  const int three = 3, none = 0;
  // (1,0,0) and (0,1,0) are equally near: the first wins.
  double tol = 1.0;
  FIND_CLOSEST_CANDIDATE_POINT_DBL(&three, p, c, &tol, &u, &v, &d, &status);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(u, 0.1);
  EXPECT_EQ(v, 0.2);
  EXPECT_EQ(status, 0);  // a tolerance equal to the distance
  tol = 0.999;
  FIND_CLOSEST_CANDIDATE_POINT_DBL(&three, p, c, &tol, &u, &v, &d, &status);
  EXPECT_EQ(status, 1);
  u = v = -5;
  FIND_CLOSEST_CANDIDATE_POINT_DBL(&none, p, c, &tol, &u, &v, &d, &status);
  EXPECT_EQ(d, 1e10);
  EXPECT_EQ(u, -5);
  EXPECT_EQ(status, 1);
}

TEST(TrimVertices, NearestPointOnTrimmedSurfaces) {
  const trimclass::Surface s = trimclass::trimmedPlane({polygon(kOuter), polygon(kHole)});
  // At a vertex: its parameters, distance 0.
  const double atVertex[3] = {0.5, 0.4, 0};
  double u = -1, v = -1, d = -1, tol = 1e-6;
  int status = -1;
  NEAREST_POINT_ON_TRIMMED_SURFACE_B(s.blob.data(), atVertex, &tol, &u, &v, &d, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(d, 0.0, 1e-7);
  EXPECT_NEAR(u, 0.5, 1e-6);
  EXPECT_NEAR(v, 0.4, 1e-6);
  // Elsewhere the nearest vertex answers: (0.8, 0.7) for a point near it.
  const double near[3] = {0.75, 0.6, 0.2};
  NEAREST_POINT_ON_TRIMMED_SURFACE_B(s.blob.data(), near, &tol, &u, &v, &d, &status);
  EXPECT_EQ(status, 1);
  EXPECT_NEAR(d, std::sqrt(0.05 * 0.05 + 0.1 * 0.1 + 0.2 * 0.2), 1e-6);
  EXPECT_NEAR(u, 0.8, 1e-6);
  // Without vertices (no loops): the kernel's point, left where it is.
  const trimclass::Surface empty = trimclass::trimmedPlane({});
  const double above[3] = {0.3, 0.6, 0.25};
  u = v = -1;
  tol = 0.3;
  NEAREST_POINT_ON_TRIMMED_SURFACE_B(empty.blob.data(), above, &tol, &u, &v, &d, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(u, 0.3, 1e-6);
  EXPECT_NEAR(v, 0.6, 1e-6);
  EXPECT_NEAR(d, 0.25, 1e-6);
  const int face = 0;
  const MemWordIndex grid = 0;
  NEAREST_POINT_ON_TRIMMED_SURFACE(&face, s.blob.data(), &grid, atVertex, &tol, &u, &v, &d, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(u, 0.5, 1e-6);
}

}  // namespace
}  // namespace sgmtrimvertex_test
