// Foot points on cubic segments against hand-worked points and the
// library's curve projection, quadratic roots, and line samples of planes
// and cylinders.
#include "geom/eval/numerics/projection.h"

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/math/hermite.h"

namespace {

int32_t prjWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

const float kSeg[12] = {0, 3, 2, 2, 0, 1, 3, -1, 0, 0.5f, 0, 1};

TEST(Projection, SegmentFootPoints) {
  // A point on the segment at t = 0.3.
  float on[3];
  const float t3 = 0.3f;
  const int three = 3;
  HERMITE_CUBIC_EVAL(kSeg, &t3, &three, on);
  float d, foot[3], tan[3], t;
  PWC_SEGMENT_PROJECT_POINT(on, kSeg, &d, foot, tan, &t);
  EXPECT_NEAR(d, 0.0f, 1e-5);
  EXPECT_NEAR(t, 0.3f, 1e-4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(foot[k], on[k], 1e-5);
  EXPECT_NEAR(tan[0] * tan[0] + tan[1] * tan[1] + tan[2] * tan[2], 1.0f, 1e-5);
  // Off the segment: the library's projection onto the same cubic (Bezier form).
  TColgp_Array1OfPnt poles(1, 4);
  for (int i = 0; i < 4; ++i) {
    const float* x = kSeg;
    const float* y = kSeg + 4;
    const float* z = kSeg + 8;
    auto b = [](const float* r, int i) {
      return i == 0 ? double(r[0]) : i == 1 ? r[0] + r[2] / 3.0 : i == 2 ? r[1] - r[3] / 3.0 : double(r[1]);
    };
    poles.SetValue(i + 1, gp_Pnt(b(x, i), b(y, i), b(z, i)));
  }
  Handle(Geom_BezierCurve) lib = new Geom_BezierCurve(poles);
  const float P[3] = {1.2f, 1.1f, 0.9f};
  PWC_SEGMENT_PROJECT_POINT(P, kSeg, &d, foot, tan, &t);
  GeomAPI_ProjectPointOnCurve proj(gp_Pnt(P[0], P[1], P[2]), lib);
  ASSERT_GT(proj.NbPoints(), 0);
  EXPECT_NEAR(t, proj.LowerDistanceParameter(), 1e-4);
  EXPECT_NEAR(d, proj.LowerDistance(), 1e-5);
  // The double twin, and a rational form with W = 1 on the same cubic.
  double hd[12], pw[16] = {}, Pd[3] = {P[0], P[1], P[2]};
  for (int i = 0; i < 12; ++i) hd[i] = kSeg[i];
  for (int k = 0; k < 3; ++k) {
    const double* h = hd + 4 * k;
    pw[4 * k] = 2 * (h[0] - h[1]) + h[2] + h[3], pw[4 * k + 1] = 3 * (h[1] - h[0]) - 2 * h[2] - h[3];
    pw[4 * k + 2] = h[2], pw[4 * k + 3] = h[0];
  }
  pw[15] = 1.0;
  double dd, fd[3], td[3], tt, dd2, fd2[3], td2[3], tt2;
  CURVE_PROJECT_POINT_DBL(1, hd, Pd, &dd, fd, td, &tt);
  CURVE_PROJECT_POINT_DBL(2, pw, Pd, &dd2, fd2, td2, &tt2);
  EXPECT_NEAR(tt, proj.LowerDistanceParameter(), 1e-8);
  EXPECT_NEAR(dd, proj.LowerDistance(), 1e-9);
  EXPECT_NEAR(tt2, tt, 1e-10);
  EXPECT_NEAR(dd2, dd, 1e-10);
  // Beyond the end of a straight segment along its direction: t = 1, the end.
  const float line[12] = {0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  const float beyond[3] = {3, 0, 0};
  PWC_SEGMENT_PROJECT_POINT(beyond, line, &d, foot, tan, &t);
  EXPECT_EQ(t, 1.0f);
  EXPECT_NEAR(foot[0], 1.0f, 1e-6);
  EXPECT_NEAR(d, 2.0f, 1e-6);
}

TEST(Projection, QuadraticRoots) {
  struct Case {
    double a, b, c;
    int count;
    double r0, r1;
    int status;
  };
  const Case cases[] = {{1, -3, 2, 2, 2, 1, 0}, {1, -2, 1, 1, 1, 0, 0}, {0, 2, -4, 1, 2, 0, 0},
                        {0, 0, 0, 0, 0, 0, -1}, {1, 0, 1, 0, 0, 0, 0},  {0, 0, 3, 0, 0, 0, 0}};
  const double tol = 1e-9;
  for (const Case& k : cases) {
    int count = -1, status = -5;
    double roots[2] = {0, 0};
    QUADRATIC_ROOTS_DBL(&k.a, &k.b, &k.c, &tol, &count, roots, &status);
    EXPECT_EQ(count, k.count) << k.a << " " << k.b << " " << k.c;
    EXPECT_EQ(status, k.status);
    if (count >= 1) {
      EXPECT_NEAR(roots[0], k.r0, 1e-12);
    }
    if (count >= 2) {
      EXPECT_NEAR(roots[1], k.r1, 1e-12);
    }
  }
  // A chord shorter than the tolerance has cosine 0, vectors unchanged.
  float a[3] = {1e-7f, 0, 0}, b[3] = {1, 0, 0};
  const float lt = 1e-6f;
  EXPECT_EQ(VEC_COS_ANGLE(a, b, &lt), 0.0f);
  EXPECT_EQ(b[0], 1.0f);
}

std::vector<int32_t> prjSurface(int32_t form, float a1, float b1, const std::vector<int32_t>& data = {}) {
  std::vector<int32_t> b(27, 0);
  b[0] = form;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = prjWord(1.0f);
  b[19] = prjWord(a1), b[21] = prjWord(b1);
  b[26] = prjWord(-1.0f);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

TEST(Projection, SurfaceLineSamples) {
  const std::vector<int32_t> plane = prjSurface(SGM_SURFACE_FORM_PLANE, 10, 5);
  const float s[2] = {0.1f, 0.2f}, e[2] = {0.9f, 0.6f};
  float pts[300], sd[3], ed[3];
  int count = 0, written = 0, status = -1;
  const float angle = 1e-3f, len = 1e-6f;
  SURFACE_LINE_SAMPLE(plane.data(), s, e, &count, &angle, &len, pts, &written, sd, ed, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(written, 10) << "a straight image passes the first pass";
  EXPECT_NEAR(pts[0], 1.0f, 1e-5);
  EXPECT_NEAR(pts[3 * 9 + 1], 3.0f, 1e-5);
  const float dl = std::sqrt(8.0f * 8.0f + 2.0f * 2.0f);
  EXPECT_NEAR(sd[0], 8.0f / dl, 1e-5);
  EXPECT_NEAR(ed[1], 2.0f / dl, 1e-5);
  // Around a cylinder of radius 2 over a half turn: refined until the chords
  // turn by less than the tolerance, or 100 samples.
  const std::vector<int32_t> cyl =
      prjSurface(SGM_SURFACE_FORM_CYLINDER, static_cast<float>(std::acos(-1.0)), 4, {prjWord(2.0f)});
  const float cs[2] = {0.0f, 0.5f}, ce[2] = {1.0f, 0.5f};
  count = 10;
  SURFACE_LINE_SAMPLE(cyl.data(), cs, ce, &count, &angle, &len, pts, &written, sd, ed, &status);
  EXPECT_EQ(status, 0);
  // 10, 15, 23, 35, 53 samples turn by more than 1 - cos(pi / (c - 1)) allows; 80 pass.
  EXPECT_EQ(written, 80);
  for (int i = 0; i < written; ++i) EXPECT_NEAR(pts[3 * i] * pts[3 * i] + pts[3 * i + 1] * pts[3 * i + 1], 4.0f, 1e-4);
  const float fine = 1e-4f;
  SURFACE_LINE_SAMPLE(cyl.data(), cs, ce, &count, &fine, &len, pts, &written, sd, ed, &status);
  EXPECT_EQ(written, 100) << "capped at 100 samples";
  // A degenerate line (start = end): zero direction, status 1.
  SURFACE_LINE_SAMPLE(plane.data(), s, s, &count, &angle, &len, pts, &written, sd, ed, &status);
  EXPECT_EQ(status, 1);
}

}  // namespace
