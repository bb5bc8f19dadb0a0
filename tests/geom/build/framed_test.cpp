// Planes, arcs and analytic surfaces placed in a frame evaluate as the
// modelling library's surfaces on the same axes.
#include "geom/build/framed.h"

#include <gtest/gtest.h>

#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <cmath>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace h53_framed_test {

const double kPi = 3.14159265358979323846;

// A tilted right-handed frame: x along (1, 1, 0)/sqrt 2, z along (0, 0, 1).
struct Frame {
  float o[3] = {1, -2, 0.5f};
  float x[3] = {0.70710678f, 0.70710678f, 0};
  float y[3] = {-0.70710678f, 0.70710678f, 0};
  float z[3] = {0, 0, 1};
  // The library gets only z and x and derives y as z cross x, here (-0.7071, 0.7071, 0). That has
  // to equal the y field handed to the builders, so changed defaults must stay orthonormal and
  // right-handed.
  gp_Ax3 ax3() const { return gp_Ax3(gp_Pnt(o[0], o[1], o[2]), gp_Dir(z[0], z[1], z[2]), gp_Dir(x[0], x[1], x[2])); }
};

// Largest distance between the blob's points and the reference's at the
// mapped parameters over a grid.
template <typename Ref>
double gridDifference(const std::vector<int32_t>& blob, Ref ref) {
  double worst = 0;
  // Nine samples a side include both ends, 0 and 1, so the borders of the parameter square are
  // compared as well as its inside.
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      const double u = i / 8.0, v = j / 8.0;
      double r[SGM_SURFACE_RESULT_DOUBLES];
      int st = -1;
      // The blob is evaluated over the unit square whatever its own ranges are. Order 0 asks for
      // the point alone, in r[0] to r[2]; ref has to turn the same u and v into the library's
      // angles and lengths.
      SrfevlDbl(blob.data(), u, v, 0, r, &st);
      EXPECT_NE(st, 1);
      const gp_Pnt p = ref(u, v);
      worst = std::max(worst, std::hypot(r[0] - p.X(), r[1] - p.Y(), r[2] - p.Z()));
    }
  return worst;
}

// The blocks share one pattern: build into words filled with -7, check header words, then compare
// positions with the library. Forty words leave room for the longest blob here, the torus with 33.
// The 1e-5 bound allows for ranges, axes and radii passed in single precision.
TEST(FramedSurfaces, CylinderConeSphereAndTorusMatchTheModellingLibrary) {
  const int none = 0, noClamp = 1, code = 777;
  int status = -1;
  {
    Frame f;
    std::vector<int32_t> b(40, -7);
    // A full turn in u and heights -1 to 2 in v, which the reference below repeats as 2 pi u and
    // -1 + 3v: v = 0.5 is height 0.5.
    const float mins[2] = {0, -1}, maxes[2] = {static_cast<float>(2 * kPi), 2}, second = 9, r = 1.5f;
    SGM_BUILD_CYLINDER_BLOB(mins, maxes, &second, f.x, f.y, f.z, f.o, &r, &none, nullptr, &noClamp, b.data(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(b[0], 1014);
    EXPECT_EQ(b[1], 29);
    EXPECT_EQ(b[2], GEOM_ORIGIN_FRAMED);
    // Words 22 and 23 tell whether the surface closes in u and in v. The full turn closes u, while
    // the straight height leaves v open.
    EXPECT_EQ(b[22], 1);
    EXPECT_EQ(b[23], 0);
    EXPECT_EQ(b[24], 1);  // not closed both ways: the no-clamp flag
    Handle(Geom_CylindricalSurface) ref = new Geom_CylindricalSurface(f.ax3(), 1.5);
    EXPECT_LT(gridDifference(b, [&](double u, double v) { return ref->Value(2 * kPi * u, -1 + 3 * v); }), 1e-5);
  }
  {
    Frame f;
    std::vector<int32_t> b(40, -7);
    // Here v is a height measured from the apex at the frame's origin, and u covers only 2
    // radians, from 0.5 to 2.5.
    const float mins[2] = {0.5f, 0.5f}, maxes[2] = {2.5f, 3}, second = 0, half = 0.4f;
    SGM_BUILD_CONE_BLOB(mins, maxes, &second, f.x, f.y, f.z, f.o, &half, &none, nullptr, &noClamp, b.data(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(b[0], 1015);
    // Reference radius 0 puts the library's apex at the frame's origin too. At height 3 the
    // library's v is 3 / cos 0.4 = 3.257 and the radius is 3 tan 0.4 = 1.268.
    Handle(Geom_ConicalSurface) ref = new Geom_ConicalSurface(f.ax3(), 0.4f, 0.0);
    // Height h along the axis is the library's v = h / cos(half angle).
    EXPECT_LT(gridDifference(
                  b, [&](double u, double v) { return ref->Value(0.5 + 2 * u, (0.5 + 2.5 * v) / std::cos(0.4f)); }),
              1e-5);
  }
  {
    Frame f;
    std::vector<int32_t> b(40, -7);
    // Half a turn of longitude from pole to pole, so the grid rows v = 0 and v = 1 each shrink to
    // a single point.
    const float mins[2] = {0, static_cast<float>(-kPi / 2)},
                maxes[2] = {static_cast<float>(kPi), static_cast<float>(kPi / 2)};
    const float r = 2;
    SGM_BUILD_SPHERE_BLOB(mins, maxes, nullptr, f.x, f.y, f.z, f.o, &none, nullptr, &code, &r, b.data(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(b[0], 1032);
    EXPECT_EQ(b[1], 28);
    // The sphere builder is given a code by its caller and stores it in word 2, where the cylinder
    // above has GEOM_ORIGIN_FRAMED.
    EXPECT_EQ(b[2], code);
    EXPECT_EQ(GeomBlobReal(b.data(), 26), -1.0f);
    Handle(Geom_SphericalSurface) ref = new Geom_SphericalSurface(f.ax3(), 2);
    EXPECT_LT(gridDifference(b, [&](double u, double v) { return ref->Value(kPi * u, -kPi / 2 + kPi * v); }), 1e-5);
  }
  {
    Frame f;
    std::vector<int32_t> b(40, -7);
    const float mins[2] = {0, 0}, maxes[2] = {static_cast<float>(2 * kPi), static_cast<float>(2 * kPi)};
    const float R = 3, r = 0.75f;
    SGM_BUILD_TORUS_BLOB(mins, maxes, nullptr, f.x, f.y, f.z, f.o, &R, &r, &none, nullptr, &noClamp, b.data(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(b[1], 33);
    EXPECT_EQ(b[22], 1);
    EXPECT_EQ(b[23], 1);
    EXPECT_EQ(b[24], 0);  // closed both ways: no-clamp flag not stored
    Handle(Geom_ToroidalSurface) ref = new Geom_ToroidalSurface(f.ax3(), 3, 0.75);
    EXPECT_LT(gridDifference(b, [&](double u, double v) { return ref->Value(2 * kPi * u, 2 * kPi * v); }), 1e-5);
  }
}

TEST(FramedSurfaces, TransformFollowsTheFrameAndBadAxesAreReported) {
  Frame f;
  std::vector<int32_t> b(40, -7);
  const float mins[2] = {0, 0}, maxes[2] = {1, 1}, second = 0, r = 1;
  // A translation by (0, 0, 10) after the frame.
  const float t[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 10};
  const int one = 1, none = 0;
  int status = -1;
  SGM_BUILD_CYLINDER_BLOB(mins, maxes, &second, f.x, f.y, f.z, f.o, &r, &one, t, &none, b.data(), &status);
  double p[SGM_SURFACE_RESULT_DOUBLES];
  int st = 0;
  // At u = v = 0 the local point is radius 1 along x at height 0. The frame takes it to (1.7071,
  // -1.2929, 0.5), and the translation then lifts z to 10.5.
  SrfevlDbl(b.data(), 0, 0, 0, p, &st);
  EXPECT_NEAR(p[0], 1 + 0.70710678, 1e-6);
  EXPECT_NEAR(p[1], -2 + 0.70710678, 1e-6);
  EXPECT_NEAR(p[2], 10.5, 1e-6);
  // Skewed axes: status 38000832 and a complete blob.
  float x[3] = {1, 0, 0}, y[3] = {0.1f, 1, 0}, z[3] = {0, 0, 1}, o[3] = {0, 0, 0};
  SGM_BUILD_CYLINDER_BLOB(mins, maxes, &second, x, y, z, o, &r, &none, nullptr, &none, b.data(), &status);
  EXPECT_EQ(status, GEOM_STS_AXES_NOT_ORTHOGONAL);
  EXPECT_EQ(b[1], 29);
  // A cone whose half angle has a zero cosine in single precision is
  // refused after its header; half angle 0 stores c = 0.
  float hx[3] = {1, 0, 0}, hy[3] = {0, 1, 0}, hz[3] = {0, 0, 1};
  const float zero = 0;
  std::vector<int32_t> cone(40, -7);
  SGM_BUILD_CONE_BLOB(mins, maxes, &second, hx, hy, hz, o, &zero, &none, nullptr, &none, cone.data(), &status);
  EXPECT_EQ(status, 0);
  // Word 27 of a cone is the radius gained per unit of height, so a half angle of 0 must replace
  // the filled -7 by 0.
  EXPECT_EQ(GeomBlobReal(cone.data(), 27), 0.0f);
}

TEST(PlaneBlob, StoresTheRectangleAndFlags) {
  // The world axes in cyclic order: local x is world y, local y is world z and the normal is world
  // x. Swapped axes would therefore move the point checked below.
  float x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, z[3] = {1, 0, 0}, o[3] = {5, 0, 0};
  const float lo[2] = {-2, 0}, hi[2] = {3, 1};
  const int body = 1, none = 0, noClamp = 1;
  std::vector<int32_t> b(40, -7);
  int status = -1;
  SGM_BUILD_PLANE_BLOB(lo, hi, &body, x, y, z, o, &none, nullptr, &noClamp, b.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b[0], 1013);
  EXPECT_EQ(b[1], 28);
  EXPECT_EQ(b[27], 1);
  // Words 18 and 19 hold the two ends of the u range; word 21 is the upper end of v.
  EXPECT_EQ(GeomBlobReal(b.data(), 18), -2.0f);
  EXPECT_EQ(GeomBlobReal(b.data(), 19), 3.0f);
  EXPECT_EQ(GeomBlobReal(b.data(), 21), 1.0f);
  EXPECT_EQ(b[24], 1);
  EXPECT_EQ(b[22], 0);
  double p[SGM_SURFACE_RESULT_DOUBLES];
  int st = 0;
  // Unit parameters are spread over the rectangle: u = 0.5 gives -2 + 0.5 * 5 = 0.5, and v = 0.25
  // gives 0 + 0.25 * 1 = 0.25.
  SrfevlDbl(b.data(), 0.5, 0.25, 0, p, &st);
  // Local (0.5, 0.25, 0) on axes y, z from (5, 0, 0).
  EXPECT_NEAR(p[0], 5, 1e-6);
  EXPECT_NEAR(p[1], 0.5, 1e-6);
  EXPECT_NEAR(p[2], 0.25, 1e-6);
  float sx[3] = {1, 0, 0}, sy[3] = {0.5f, 1, 0}, sz[3] = {0, 0, 1};
  SGM_BUILD_PLANE_BLOB(lo, hi, &body, sx, sy, sz, o, &none, nullptr, &noClamp, b.data(), &status);
  EXPECT_EQ(status, GEOM_STS_AXES_NOT_ORTHOGONAL);
  EXPECT_EQ(b[1], 28);
}

TEST(ArcInFrame, LiesInThePlaneOfTheAxes) {
  // x has length 2 and is still accepted: the axes give directions only, so the arc reaches 3
  // along x, not 6.
  float x[3] = {0, 0, 2}, y[3] = {0, 1, 0}, o[3] = {1, 1, 1};
  const float a0 = 0.25f, a1 = 2.0f, r = 3;
  const int none = 0;
  std::vector<int32_t> b(40, -7);
  int status = -1;
  SGM_BUILD_ARC_IN_FRAME(x, y, o, &a0, &a1, &r, &none, nullptr, b.data(), &status);
  // Stops the test on failure, because the evaluations below need a finished blob.
  ASSERT_EQ(status, 0);
  EXPECT_EQ(b[0], 104);
  EXPECT_EQ(b[2], GEOM_ORIGIN_FRAMED);
  for (double t : {0.0, 0.5, 1.0}) {
    double p[12];
    int st = 0;
    CrvevlDbl(b.data(), t, 0, p, &st);
    // t runs linearly over the angles: t = 0.5 gives 0.25 + 0.5 * 1.75 = 1.125, hence the point
    // (1, 3.707, 2.294). The first coordinate stays 1 because neither axis has a world x
    // component.
    const double a = a0 + t * (a1 - a0);
    EXPECT_NEAR(p[0], 1, 1e-6);
    EXPECT_NEAR(p[1], 1 + 3 * std::sin(a), 1e-5);
    EXPECT_NEAR(p[2], 1 + 3 * std::cos(a), 1e-5);
  }
  // A negative radius puts the arc opposite: stored radius 3, angles + pi.
  const float neg = -3;
  float x2[3] = {1, 0, 0}, y2[3] = {0, 1, 0};
  SGM_BUILD_ARC_IN_FRAME(x2, y2, o, &a0, &a1, &neg, &none, nullptr, b.data(), &status);
  EXPECT_NEAR(GeomBlobReal(b.data(), 24), 3, 1e-6);
  // Since -3 (cos a, sin a) = 3 (cos(a + pi), sin(a + pi)), the start angle 0.25 in word 25
  // becomes about 3.3916.
  EXPECT_NEAR(GeomBlobReal(b.data(), 25), a0 + kPi, 1e-5);
  // Skewed axes: status 1, blob untouched.
  float x3[3] = {1, 0, 0}, y3[3] = {0.5f, 1, 0};
  std::vector<int32_t> untouched(40, -7);
  // Unlike the surface builders above, which report skewed axes with their own status, this one
  // returns plain 1 and leaves the output as it was, so a caller must not read the blob
  // afterwards.
  SGM_BUILD_ARC_IN_FRAME(x3, y3, o, &a0, &a1, &r, &none, nullptr, untouched.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(untouched, std::vector<int32_t>(40, -7));
}

}  // namespace h53_framed_test
