// Intersection curves fitted through traced branches, against closed
// forms: a sphere and a plane, a torus and a plane, a trimmed floor and a
// wall; the blobs' extrapolation words, the capacity and the offsets.
#include "sgm/intersect/surfacefit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "geom/eval/geocurve.h"
#include "ixfixtures.h"

namespace {

using ixtest::surface;

// Outcome of one call. The negative start values of status and count show up in the checks if the
// call leaves them unset. The offsets are word positions in curves counted from 1, so a reader
// subtracts 1 before indexing.
struct Fitted {
  int status = -1, count = -1;
  std::vector<int32_t> curves;
  std::vector<int> offsets;
};

// The blobs are taken by reference and handed over writable, so a test can look at its own blobs
// afterwards for words the call changed and did not put back.
Fitted fit(std::vector<int32_t>& a, std::vector<int32_t>& b, int capacity = 20000, bool untrimmed = false) {
  Fitted f;
  // One word beyond the capacity told to the call, so the buffer has an element even for a
  // capacity of 0.
  f.curves.assign(static_cast<size_t>(capacity) + 1, 0);
  f.offsets.assign(60, 0);
  const float traceTol = 0.005f, fitTol = 0.005f;
  (untrimmed ? INTERSECT_SURFACES_BY_FIT_UNTRIMMED : INTERSECT_SURFACES_BY_FIT)(
      a.data(), b.data(), &traceTol, &fitTol, &capacity, &f.count, f.curves.data(), f.offsets.data(), &f.status);
  return f;
}

// Largest deviation of the k-th curve from the closed-form condition over
// 200 samples, and its end points.
double worst(const Fitted& f, int k, const std::function<double(const float*)>& off, float* first = nullptr,
             float* last = nullptr) {
  const int32_t* c = f.curves.data() + f.offsets[static_cast<size_t>(k)] - 1;
  double w = 0;
  // Parameters run over i / 200 from 0 to 1 inclusive, so the first and last samples are the exact
  // ends of the curve.
  for (int i = 0; i <= 200; ++i) {
    float r[12];
    // Starts nonzero so that an evaluation that never sets its status fails the check.
    int st = 1;
    SgmCurveEvaluate(c, i / 200.0f, 0, r, &st);
    EXPECT_EQ(st, 0);
    w = std::max(w, off(r));
    if (i == 0 && first) std::copy(r, r + 3, first);
    if (i == 200 && last) std::copy(r, r + 3, last);
  }
  return w;
}

std::vector<int32_t> sphere() {
  std::vector<int32_t> s = surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {2.0});
  // Word 22 flags the surface as closed in u, matching the full turn of the first range.
  s[22] = 1;
  return s;
}
std::vector<int32_t> planeAt(double z, double half) {
  // Three rows of four, the fourth column being the shift: only the last entry moves the plane, to
  // height z.
  const double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, z};
  return surface(SGM_SURFACE_FORM_PLANE, -half, half, -half, half, {}, m);
}

TEST(IntersectSurfacesByFit, SphereAndPlaneGiveTheirCircle) {
  std::vector<int32_t> a = sphere(), b = planeAt(1.0, 3);
  const Fitted f = fit(a, b);
  ASSERT_EQ(f.status, 0);
  ASSERT_EQ(f.count, 1);
  EXPECT_EQ(f.offsets[0], 1);
  EXPECT_EQ(f.curves[0], 101);
  EXPECT_EQ(f.curves[2], 52054);
  float p0[3], p1[3];
  EXPECT_LT(worst(
                f, 0,
                [](const float* r) {
                  // The larger of the radial and height errors. The sphere of radius 2 cut at
                  // height 1 gives a circle of radius sqrt(4 - 1).
                  return std::max(std::fabs(std::hypot(r[0], r[1]) - std::sqrt(3.0)), std::fabs(r[2] - 1.0));
                },
                p0, p1),
            0.005);
  // A closed curve.
  EXPECT_LT(std::hypot(p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]), 1e-4);
}

TEST(IntersectSurfacesByFit, TorusAndPlaneGiveTwoCirclesWithConsecutiveOffsets) {
  std::vector<int32_t> a = surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {3, 1, 0, 2 * M_PI, 0, 2 * M_PI});
  a[22] = a[23] = 1;
  std::vector<int32_t> b = planeAt(0.5, 5);
  const Fitted f = fit(a, b);
  ASSERT_EQ(f.status, 0);
  ASSERT_EQ(f.count, 2);
  // Word 1 of a curve blob is its length in words, so the second curve starts right where the
  // first ends.
  EXPECT_EQ(f.offsets[1], f.offsets[0] + f.curves[static_cast<size_t>(f.offsets[0] - 1) + 1]);
  // The tube of radius 1 cut at height 0.5 has half width sqrt(1 - 0.25), giving circles of radius
  // 3 + r and 3 - r.
  const double r = std::sqrt(0.75);
  for (int k = 0; k < 2; ++k)
    EXPECT_LT(worst(f, k,
                    [r](const float* p) {
                      const double rho = std::hypot(p[0], p[1]);
                      // Measured to the nearer circle, since the order in which the two curves
                      // come back is not fixed here.
                      return std::max(std::min(std::fabs(rho - 3 - r), std::fabs(rho - 3 + r)), std::fabs(p[2] - 0.5));
                    }),
              0.005);
  // Exactly the room of both curves succeeds; one word less keeps the first.
  const int both = f.offsets[1] - 1 + f.curves[static_cast<size_t>(f.offsets[1] - 1) + 1];
  const Fitted exact = fit(a, b, both);
  EXPECT_EQ(exact.status, 0);
  EXPECT_EQ(exact.count, 2);
  const Fitted short1 = fit(a, b, both - 1);
  EXPECT_EQ(short1.status, 6);
  EXPECT_EQ(short1.count, 1);
}

TEST(IntersectSurfacesByFit, TrimmedFloorGivesOneCurvePerStretchEitherWay) {
  std::vector<int32_t> floor = ixtest::floorFace(), wall = ixtest::wallPlane();
  for (bool floorFirst : {true, false}) {
    const Fitted f = floorFirst ? fit(floor, wall) : fit(wall, floor);
    ASSERT_EQ(f.status, 0);
    ASSERT_EQ(f.count, 2);
    std::vector<std::array<double, 2>> ranges;
    for (int k = 0; k < 2; ++k) {
      float a[3], b[3];
      EXPECT_LT(
          worst(
              f, k,
              [](const float* p) { return std::max(std::fabs(p[0] - 2.0), std::fabs(static_cast<double>(p[2]))); }, a,
              b),
          1e-3);
      // The running direction of a curve is left open, so its y range is put in ascending order;
      // the product with 1.0 widens float to double.
      ranges.push_back({std::min(a[1], b[1]) * 1.0, std::max(a[1], b[1]) * 1.0});
    }
    // Sorted because swapping the surfaces may change the order of the curves.
    std::sort(ranges.begin(), ranges.end());
    EXPECT_NEAR(ranges[0][0], 0.4, 1e-3);
    EXPECT_NEAR(ranges[0][1], 1.6, 1e-3);
    EXPECT_NEAR(ranges[1][0], 2.4, 1e-3);
    EXPECT_NEAR(ranges[1][1], 3.6, 1e-3);
  }
  // Taken as untrimmed: the whole line across the base.
  const Fitted whole = fit(floor, wall, 20000, true);
  ASSERT_EQ(whole.status, 0);
  EXPECT_EQ(whole.count, 1);
}

TEST(IntersectSurfacesByFit, FacesSharingAnEdgeMeetInThatEdge) {
  // The wall x = 0.4 kept over y in [0.4, 3.6] runs along the floor's
  // outer loop: one curve along the shared edge.
  std::vector<int32_t> floor = ixtest::floorFace();
  // The rows give x = 0.4, y = u and z = v, so the wall spans z from -1 to 1 and meets the floor
  // at z = 0, halfway up.
  const double m[12] = {0, 0, 1, 0.4, 1, 0, 0, 0, 0, 1, 0, 0};
  std::vector<int32_t> wall =
      ixtest::trimmed(surface(SGM_SURFACE_FORM_PLANE, 0.4, 3.6, -1, 1, {}, m), {{0.0f, 1.0f, 0.0f, 1.0f}});
  const Fitted f = fit(floor, wall);
  ASSERT_EQ(f.status, 0);
  ASSERT_EQ(f.count, 1);
  float a[3], b[3];
  EXPECT_LT(
      worst(
          f, 0, [](const float* p) { return std::max(std::fabs(p[0] - 0.4), std::fabs(static_cast<double>(p[2]))); }, a,
          b),
      1e-3);
  EXPECT_NEAR(std::min(a[1], b[1]), 0.4, 1e-3);
  EXPECT_NEAR(std::max(a[1], b[1]), 3.6, 1e-3);
}

TEST(IntersectSurfacesByFit, ExtrapolationWordsComeBackOnEveryPath) {
  std::vector<int32_t> a = sphere(), b = planeAt(1.0, 3), far = planeAt(9.0, 3);
  // Word 24 is set to 1 in each blob, and the same blobs go through a successful fit, one out of
  // room and one without a curve. A path that left the word altered would fail the check after it.
  a[24] = 1, b[24] = 1, far[24] = 1;
  EXPECT_EQ(fit(a, b).status, 0);
  EXPECT_EQ(a[24], 1);
  EXPECT_EQ(b[24], 1);
  EXPECT_EQ(fit(a, b, 10).status, 6);
  EXPECT_EQ(a[24], 1);
  EXPECT_EQ(b[24], 1);
  // Surfaces apart: no curve, status 0.
  const Fitted none = fit(a, far);
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(far[24], 1);
}

}  // namespace
