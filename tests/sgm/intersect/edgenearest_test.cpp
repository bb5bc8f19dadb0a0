// The nearest point of a numbered surface edge: the sides of a plane's
// parameter square, the trimming edges of a trimmed plane through all its
// loops (straight edges, worked by hand), exchanged parameters, and the
// hand-over of solid-modeller faces; a composite trimmed surface of two
// planar members whose edges lie on the members, not on its base plane.
#include "sgm/intersect/edgenearest.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geopsderiv.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmhooks.h"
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

// A composite trimmed surface (form 1030) projecting its member 0, the
// plane z = 0 trimmed to the square [0.1, 0.9]^2, along z onto two planar
// members: member 1 the plane z = 1 over x in [0, 0.5], member 2 the plane
// z = 1 + (x - 0.5) over x in [0.5, 1]. Its point at (S, T) is therefore
// (S, T, 1) for S <= 0.5 and (S, T, 0.5 + S) beyond.
std::vector<int32_t> twoPlaneComposite() {
  const std::vector<int32_t> base =
      trimclass::trimmedPlane({trimclass::polygon({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}})}).blob;
  // A plane whose (s, t) maps by rows (x, y, z) = M (s, t, 0) + c.
  auto plane = [](const std::array<float, 12>& rows) {
    std::vector<int32_t> p(27, 0);
    p[0] = SGM_SURFACE_FORM_PLANE, p[1] = 27, p[3] = 1, p[5] = SGM_SURFACE_HEADER_LENGTH;
    for (int k = 0; k < 12; ++k) p[6 + k] = trimclass::word(rows[k]);
    p[19] = p[21] = trimclass::word(1.0f);
    p[26] = trimclass::word(-1.0f);
    return p;
  };
  const std::vector<int32_t> flat = plane({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1});
  const std::vector<int32_t> sloped = plane({0.5f, 0, 0, 0.5f, 0, 1, 0, 0, 0.5f, 0, 0, 1});
  const int n = 3, proj = 8, work = proj + 12, cache = work + 16, records = cache + 12;
  std::vector<int32_t> d(static_cast<size_t>(records + 10 * n), 0);
  d[2] = proj, d[3] = work, d[4] = n, d[5] = cache, d[7] = trimclass::word(0.001f);
  const double up = 1.0;
  std::memcpy(&d[proj + 10], &up, sizeof up);
  const std::vector<int32_t>* blobs[3] = {&base, &flat, &sloped};
  const float boxes[3][4] = {{0, 1, 0, 1}, {0, 0.5f, 0, 1}, {0.5f, 1, 0, 1}};
  for (int j = 0; j < n; ++j) {
    const int rec = records + 10 * j;
    d[rec] = 1;
    d[rec + 3] = static_cast<int32_t>(d.size());
    for (int k = 0; k < 4; ++k) d[rec + 6 + k] = trimclass::word(boxes[j][k]);
    d.insert(d.end(), blobs[j]->begin(), blobs[j]->end());
  }
  std::vector<int32_t> c(27, 0);
  c[0] = SGM_SURFACE_FORM_COMPOSITE_TRIM, c[5] = SGM_SURFACE_HEADER_LENGTH;
  c[6] = c[11] = c[16] = trimclass::word(1.0f);
  c[19] = c[21] = trimclass::word(1.0f);
  c[26] = trimclass::word(-1.0f);
  c.insert(c.end(), d.begin(), d.end());
  c[1] = static_cast<int32_t>(c.size());
  return c;
}

class CompositeEdgeNearest : public ::testing::Test {
 protected:
  void SetUp() override { SgmRegisterSurfaceFormHooks(); }
};

TEST_F(CompositeEdgeNearest, EdgesLieOnTheMembers) {
  const std::vector<int32_t> c = twoPlaneComposite();
  struct Case {
    int edge;
    double point[3];
    double u, v, nearest[3];
  };
  const Case cases[] = {
      // Edge 4 (u = 0.1) on member 1: the line (0.1, y, 1).
      {4, {-0.3, 0.4, 1.5}, 0.1, 0.4, {0.1, 0.4, 1.0}},
      // Edge 2 (u = 0.9) on member 2: the line (0.9, y, 1.4).
      {2, {1.5, 0.7, 0.2}, 0.9, 0.7, {0.9, 0.7, 1.4}},
      // Edge 1 (v = 0.1) runs over both members and bends at x = 0.5; the
      // point stands off (0.7, 0.1, 1.2) by (-0.1, -0.3, 0.1), square to the
      // sloped part (1, 0, 1); the bend lies further off. On the base plane
      // the foot would be u = 0.6.
      {1, {0.6, -0.2, 1.3}, 0.7, 0.1, {0.7, 0.1, 1.2}},
      // Edge 3 (v = 0.9) above the flat part.
      {3, {0.25, 1.3, 1.0}, 0.25, 0.9, {0.25, 0.9, 1.0}},
  };
  for (const Case& k : cases) {
    std::vector<int32_t> blob = c;
    const Answer a = nearest(blob, k.point, k.edge, 0);
    ASSERT_EQ(a.status, 0) << k.edge;
    EXPECT_NEAR(a.u, k.u, 1e-5) << k.edge;
    EXPECT_NEAR(a.v, k.v, 1e-5) << k.edge;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.out[i], k.nearest[i], 1e-5) << k.edge << " " << i;
    // Evaluated there: the point and the composite's derivatives.
    const Answer e = nearest(blob, k.point, k.edge, 1);
    ASSERT_EQ(e.status, 0) << k.edge;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e.out[i], k.nearest[i], 1e-5) << k.edge << " " << i;
    const double slope = k.u > 0.5 ? 1.0 : 0.0;
    EXPECT_NEAR(e.out[6], 1.0, 1e-5) << k.edge;
    EXPECT_NEAR(e.out[8], slope, 1e-5) << k.edge;
    EXPECT_NEAR(e.out[10], 1.0, 1e-5) << k.edge;
  }
  // The loop has 4 edges.
  std::vector<int32_t> blob = c;
  const double point[3] = {0.5, 0.5, 1.0};
  EXPECT_EQ(nearest(blob, point, 5, 0).status, 1);
  EXPECT_EQ(nearest(blob, point, 0, 0).status, 1);
}

TEST_F(CompositeEdgeNearest, ExchangedParametersOfAComposite) {
  // Orientation word 1: the edges keep their stored numbering, (u, v) come
  // back exchanged, and the composite evaluated at them is the edge point.
  std::vector<int32_t> c = twoPlaneComposite();
  c[4] = 1;
  const double point[3] = {-0.3, 0.4, 1.5};
  const Answer a = nearest(c, point, 4, 0);
  ASSERT_EQ(a.status, 0);
  EXPECT_NEAR(a.u, 0.4, 1e-5);
  EXPECT_NEAR(a.v, 0.1, 1e-5);
  EXPECT_NEAR(a.out[0], 0.1, 1e-5);
  EXPECT_NEAR(a.out[1], 0.4, 1e-5);
  EXPECT_NEAR(a.out[2], 1.0, 1e-5);
  const Answer e = nearest(c, point, 4, 1);
  ASSERT_EQ(e.status, 0);
  EXPECT_NEAR(e.out[0], 0.1, 1e-5);
  EXPECT_NEAR(e.out[1], 0.4, 1e-5);
  EXPECT_NEAR(e.out[2], 1.0, 1e-5);
  EXPECT_EQ(c[4], 1);
  const Answer r = nearest(c, std::array<double, 3>{1.5, 0.7, 0.2}.data(), 2, 0);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.u, 0.7, 1e-5);
  EXPECT_NEAR(r.v, 0.9, 1e-5);
  EXPECT_NEAR(r.out[2], 1.4, 1e-5);
}

TEST(SurfaceEdgeNearestUv, ReorientedTrimmedSurfaceTakesALoopsEdgesReversed) {
  // Orientation word 1 on a trimmed surface: edge k of a loop of h edges is
  // stored edge h - k + 1, so edge 1 of the square is its side u = 0.1.
  const trimclass::Surface s =
      trimclass::trimmedPlane({trimclass::polygon({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}})});
  std::vector<int32_t> blob = s.blob;
  blob[4] = 1;
  const double point[3] = {-0.3, 0.4, 0.5};
  const Answer a = nearest(blob, point, 1, 0);
  ASSERT_EQ(a.status, 0);
  EXPECT_NEAR(a.u, 0.4, 1e-6);
  EXPECT_NEAR(a.v, 0.1, 1e-6);
  EXPECT_NEAR(a.out[0], 0.1, 1e-6);
  EXPECT_NEAR(a.out[1], 0.4, 1e-6);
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
