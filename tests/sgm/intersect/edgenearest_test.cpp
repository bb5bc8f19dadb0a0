// The nearest point of a numbered surface edge: the sides of a plane's
// parameter square, the trimming edges of a trimmed plane through all its
// loops (straight edges, worked by hand), exchanged parameters, and the
// hand-over of solid-modeller faces.
#include "sgm/intersect/edgenearest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/sgmpsderiv.h"
#include "geom/eval/sgmsurface.h"
#include "tests/sgm/trimclassfixtures.h"

namespace edgenearest_test {
namespace {

trimclass::Surface squareWithTriangle() {
  return trimclass::trimmedPlane({trimclass::polygon({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}),
                                  trimclass::polygon({{0.4, 0.4}, {0.4, 0.6}, {0.6, 0.5}})});
}

struct Answer {
  double u = -9, v = -9, out[21] = {};
  int status = -1;
};

Answer nearest(const std::vector<int32_t>& blob, const double* point, int edge, int order) {
  Answer a;
  const double t = 0.0;
  SURFACE_EDGE_NEAREST_UV(blob.data(), point, &edge, &t, &order, &a.u, &a.v, a.out, &a.status);
  return a;
}

TEST(SurfaceEdgeNearestUv, SidesOfAnUntrimmedPlane) {
  const trimclass::Surface s = squareWithTriangle();
  // The parent plane maps (u, v) to (u, v, 0).
  const std::vector<int32_t> plane(s.blob.begin() + 26 + s.blob[28], s.blob.end());
  const double point[3] = {1.2, 0.3, 0.5};
  const Answer a = nearest(plane, point, 2, 0);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.u, 1.0);
  EXPECT_NEAR(a.v, 0.3, 1e-8);
  EXPECT_NEAR(a.out[0], 1.0, 1e-8);
  EXPECT_NEAR(a.out[1], 0.3, 1e-8);
  const Answer b = nearest(plane, point, 1, 1);  // v = 0, evaluated there
  EXPECT_EQ(b.status, 0);
  EXPECT_NEAR(b.u, 1.0, 1e-8);
  EXPECT_EQ(b.v, 0.0);
  EXPECT_NEAR(b.out[0], 1.0, 1e-8);
  EXPECT_NEAR(b.out[1], 0.0, 1e-8);
  EXPECT_EQ(nearest(plane, point, 5, 0).status, 1);
}

TEST(SurfaceEdgeNearestUv, TrimmingEdgesThroughAllLoops) {
  const trimclass::Surface s = squareWithTriangle();
  // Edge 6 is edge 2 of the triangle, from (0.4, 0.6) to (0.6, 0.5); the
  // point stands 0.05 off its middle along the normal (1, 2) / sqrt(5).
  const double k = 0.05 / std::sqrt(5.0);
  const double point[3] = {0.5 + k, 0.55 + 2 * k, 0.2};
  const Answer a = nearest(s.blob, point, 6, 0);
  EXPECT_EQ(a.status, 0);
  EXPECT_NEAR(a.u, 0.5, 1e-6);
  EXPECT_NEAR(a.v, 0.55, 1e-6);
  EXPECT_NEAR(a.out[0], 0.5, 1e-6);
  EXPECT_NEAR(a.out[1], 0.55, 1e-6);
  const Answer e = nearest(s.blob, point, 6, 1);
  EXPECT_EQ(e.status, 0);
  EXPECT_NEAR(e.out[0], 0.5, 1e-6);
  EXPECT_NEAR(e.out[1], 0.55, 1e-6);
  // Edge 3 of the square: v = 0.9; the foot of the point lies at u = 0.5 + k.
  const Answer top = nearest(s.blob, point, 3, 0);
  EXPECT_EQ(top.status, 0);
  EXPECT_NEAR(top.u, 0.5 + k, 1e-6);
  EXPECT_NEAR(top.v, 0.9, 1e-6);
  // There are 7 edges.
  EXPECT_EQ(nearest(s.blob, point, 8, 0).status, 1);
  EXPECT_EQ(nearest(s.blob, point, 0, 0).status, 1);
  // Exchanged parameters come back exchanged.
  std::vector<int32_t> swapped = s.blob;
  swapped[4] = 1;
  const Answer w = nearest(swapped, point, 6, 0);
  EXPECT_EQ(w.status, 0);
  EXPECT_NEAR(w.u, 0.55, 1e-6);
  EXPECT_NEAR(w.v, 0.5, 1e-6);
}

std::vector<int> gProjected;
void fakeProjectToFace(const int32_t*, const double* point, const int* edgeNumber, const double* t, const int* order,
                       double* u, double* v, double* xyz, int* status) {
  gProjected = {*edgeNumber, static_cast<int>(*t * 10), *order};
  *u = 0.25, *v = 0.75;
  xyz[0] = point[0];
  *status = 0;
}

TEST(SurfaceEdgeNearestUv, ModellerFacesGoToTheModellerTools) {
  std::vector<int32_t> face(34, 0);
  face[0] = 1010, face[1] = 34, face[5] = 30;
  const SgmPsDerivHooks saved = SgmPsGetDerivHooks();
  SgmPsSetDerivHooks(SgmPsDerivHooks{});
  const double point[3] = {4, 5, 6}, t = 0.3;
  const int edge = 3, order = 1;
  double u = -1, v = -1, out[21] = {};
  int status = -1;
  SURFACE_EDGE_NEAREST_UV(face.data(), point, &edge, &t, &order, &u, &v, out, &status);
  EXPECT_EQ(status, 1);
  SgmPsDerivHooks hooks;
  hooks.projectToFace = fakeProjectToFace;
  SgmPsSetDerivHooks(hooks);
  SURFACE_EDGE_NEAREST_UV(face.data(), point, &edge, &t, &order, &u, &v, out, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(gProjected, (std::vector<int>{3, 3, 1}));
  EXPECT_EQ(u, 0.25);
  EXPECT_EQ(v, 0.75);
  EXPECT_EQ(out[0], 4.0);
  SgmPsSetDerivHooks(saved);
}

}  // namespace
}  // namespace edgenearest_test
