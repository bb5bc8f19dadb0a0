// Vertex counts and vertex candidates of solid-modeller faces that no
// stored surface stands for: they come from the modeller tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/geopsderiv.h"
#include "sgm/sgmsurfnear.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace sgmsurfnearcad_test {
namespace {

// A CAD face blob (form 1010) with a 30-word header: the kernel tag in word
// 29, a tag id that names no tag in word 30.
std::vector<int32_t> cadFace(int32_t kernelTag) {
  std::vector<int32_t> b(34, 0);
  b[0] = 1010;
  b[1] = 34;
  b[5] = 30;
  b[29] = kernelTag;
  b[30] = 4321;
  return b;
}

std::vector<int> gAskedFaces;
int fiveVertices(int face, int* count) {
  gAskedFaces.push_back(face);
  *count = 5;
  return 0;
}
int failingVertexCount(int, int* count) {
  *count = 9;
  return 7;
}
// Vertices k = 0 .. n - 2 at (k, 0, 0) with (u, v) = (k / 10, 1 - k / 10);
// the last one is left unwritten, as the modeller tools leave a vertex they
// fail on.
int lineOfVertices(const int32_t*, const int* n, double* out) {
  for (int k = 0; k + 1 < *n; ++k) {
    const double r[5] = {double(k), 0, 0, k / 10.0, 1 - k / 10.0};
    std::copy(r, r + 5, out + 5 * k);
  }
  return 0;
}

class SgmSurfNearCad : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    saved_ = SgmPsGetDerivHooks();
    SgmPsSetDerivHooks(SgmPsDerivHooks{});
  }
  void TearDown() override {
    SgmPsSetDerivHooks(saved_);
    GeomSession::TearDown();
  }
  SgmPsDerivHooks saved_;
};

TEST_F(SgmSurfNearCad, VertexCountFromTheModellerByTheKernelTag) {
  const std::vector<int32_t> face = cadFace(77);
  int count = -1;
  // Without the modeller tools there is no count.
  EXPECT_EQ(SgmBlobSurfaceVertexCount(face.data(), &count), 1);
  EXPECT_EQ(count, 0);
  SgmPsDerivHooks hooks;
  hooks.faceVertexCount = fiveVertices;
  SgmPsSetDerivHooks(hooks);
  gAskedFaces.clear();
  EXPECT_EQ(SgmBlobSurfaceVertexCount(face.data(), &count), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(gAskedFaces, std::vector<int>{77});
  hooks.faceVertexCount = failingVertexCount;
  SgmPsSetDerivHooks(hooks);
  EXPECT_EQ(SgmBlobSurfaceVertexCount(face.data(), &count), 7);
  EXPECT_EQ(count, 0);
}

TEST_F(SgmSurfNearCad, NearestVertexAmongTheModellersVertices) {
  const std::vector<int32_t> face = cadFace(77);
  SgmPsDerivHooks hooks;
  hooks.faceVertexCount = fiveVertices;
  hooks.surfaceVertices = lineOfVertices;
  SgmPsSetDerivHooks(hooks);
  // Nearest to (2.2, 0.1, 0): vertex 2, 0.2236 away.
  const double point[3] = {2.2, 0.1, 0.0}, tol = 0.3;
  double u = -1, v = -1, d = -1;
  int status = -1;
  NEAREST_POINT_ON_TRIMMED_SURFACE_B(face.data(), point, &tol, &u, &v, &d, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(u, 0.2, 1e-12);
  EXPECT_NEAR(v, 0.8, 1e-12);
  EXPECT_NEAR(d, std::hypot(0.2, 0.1), 1e-12);
  // The unwritten fifth vertex is never the nearest, even from the origin
  // of the model far below the others.
  const double low[3] = {0.0, -50.0, 0.0};
  NEAREST_POINT_ON_TRIMMED_SURFACE_B(face.data(), low, &tol, &u, &v, &d, &status);
  EXPECT_EQ(status, 1);
  EXPECT_NEAR(u, 0.0, 1e-12);
  EXPECT_NEAR(d, 50.0, 1e-12);
  // The first entry without a face id and without a grid takes the same
  // vertices.
  const int none = 0;
  const MemWordIndex grid = 0;
  NEAREST_POINT_ON_TRIMMED_SURFACE(&none, face.data(), &grid, point, &tol, &u, &v, &d, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(u, 0.2, 1e-12);
}

}  // namespace
}  // namespace sgmsurfnearcad_test
