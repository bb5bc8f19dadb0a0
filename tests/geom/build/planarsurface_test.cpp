// Planes fitted through curves and trimmed planes bounded by chained
// curves, against closed forms: the plane's centre, axes and extent, and
// the area of the trimmed region (the loop's parameter area times the
// plane's parameter rectangle).
#include "geom/build/planarsurface.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/framed.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "tests/geom/build/buildfixtures.h"

namespace h59c_planarsurface_test {

using buildfixtures::lineBlob;

const double kPi = 3.14159265358979323846;

// The plane of a planar curve: centroid of 64 samples and Newell's normal.
void newellPlane(int32_t* blob, const int*, float* plane, int* status) {
  double c[3] = {}, n[3] = {}, p[64][3];
  for (int i = 0; i < 64; ++i) {
    float r[12];
    int st = 0;
    SgmCurveEvaluate(blob, static_cast<float>(i) / 64.0f, 0, r, &st);
    for (int k = 0; k < 3; ++k) p[i][k] = r[k], c[k] += r[k] / 64.0;
  }
  for (int i = 0; i < 64; ++i) {
    const double* a = p[i];
    const double* b = p[(i + 1) % 64];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]), n[1] += (a[2] - b[2]) * (a[0] + b[0]), n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  for (int k = 0; k < 3; ++k) plane[k] = static_cast<float>(c[k]), plane[3 + k] = static_cast<float>(n[k]);
  *status = 0;
}

struct Hooks {
  Hooks() {
    GeomBuildHooks h;
    h.leastSquaresPlane = newellPlane;
    h.curveProjectOntoSurface = buildfixtures::lineOntoPlane;
    GeomBuildSetHooks(h);
  }
  ~Hooks() { GeomBuildSetHooks(GeomBuildHooks{}); }
};

// Curves at a fixed stride in one array.
std::vector<int32_t> strided(const std::vector<std::vector<int32_t>>& parts, int stride) {
  std::vector<int32_t> all(parts.size() * stride + 600, 0);
  for (size_t i = 0; i < parts.size(); ++i) std::copy(parts[i].begin(), parts[i].end(), all.begin() + i * stride);
  return all;
}

// Signed (u, v) area of the single loop of a trimmed surface, from its
// straight records' ends.
double loopArea(const int32_t* blob) {
  const int body = blob[5] - 1, m = blob[body + 6];
  double a = 0.0;
  for (int i = 0; i < m; ++i) {
    float s[12];
    GeomBlobGetReals(blob, body + 7 + 12 * i, s, 12);
    a += 0.5 * (static_cast<double>(s[0]) * s[5] - static_cast<double>(s[1]) * s[4]);
  }
  return a;
}

TEST(PlanarTrimmedSurface, SquareGivenInAnyOrderAndDirection) {
  Hooks hooks;
  // The square [0, 2] x [0, 2] at z = 1: bottom, top reversed, left
  // reversed, right.
  const int N = 4, stride = 40;
  std::vector<int32_t> curves = strided(
      {lineBlob(0, 0, 1, 2, 0, 1), lineBlob(0, 2, 1, 2, 2, 1), lineBlob(0, 0, 1, 0, 2, 1), lineBlob(2, 0, 1, 2, 2, 1)},
      stride);
  std::vector<int32_t> blob(4000, 0);
  ASSERT_EQ(SGM_BUILD_PLANAR_TRIMMED_SURFACE(&N, &stride, curves.data(), blob.data()), GEOM_PLANAR_OK);
  EXPECT_EQ(blob[0], 1002);
  EXPECT_EQ(blob[2], GEOM_ORIGIN_OWN);
  const int body = blob[5] - 1;
  EXPECT_EQ(blob[body], 1);
  const int32_t* base = blob.data() + body + blob[body + 1] - 1;
  EXPECT_EQ(base[0], 1013);
  // The plane: centred at (1, 1, 1), half side 1.1 R with R = sqrt 2.
  float c[3];
  int st = 0;
  SgmSurfaceEvaluate(base, 0.5f, 0.5f, 0, c, &st);
  EXPECT_NEAR(c[0], 1.0, 1e-5);
  EXPECT_NEAR(c[1], 1.0, 1e-5);
  EXPECT_NEAR(c[2], 1.0, 1e-5);
  const double side = 2.2 * std::sqrt(2.0);
  float box[4];
  GeomBlobGetReals(blob.data(), body + 2, box, 4);
  for (float b : box) {
    EXPECT_GE(b, 0.0f);
    EXPECT_LE(b, 1.0f);
  }
  // The trimmed region is the square: area 4.
  EXPECT_NEAR(std::fabs(loopArea(blob.data())) * side * side, 4.0, 1e-4);
}

TEST(PlanarTrimmedSurface, RefusesTooManyCurvesGapsAndLines) {
  Hooks hooks;
  const int stride = 40;
  {
    const int N = 21;
    std::vector<std::vector<int32_t>> parts(21, lineBlob(0, 0, 0, 1, 0, 0));
    std::vector<int32_t> curves = strided(parts, stride);
    const std::vector<int32_t> before = curves;
    std::vector<int32_t> blob(100, 0);
    EXPECT_EQ(SGM_BUILD_PLANAR_TRIMMED_SURFACE(&N, &stride, curves.data(), blob.data()), GEOM_PLANAR_TOO_MANY);
    EXPECT_EQ(curves, before);
    EXPECT_EQ(blob, std::vector<int32_t>(100, 0));
  }
  {
    // Three sides of a triangle leaving a gap of 0.1.
    const int N = 3;
    std::vector<int32_t> curves =
        strided({lineBlob(0, 0, 0, 2, 0, 0), lineBlob(2, 0, 0, 0, 2, 0), lineBlob(0, 2, 0, 0, 0.1f, 0)}, stride);
    std::vector<int32_t> blob(4000, 0);
    EXPECT_EQ(SGM_BUILD_PLANAR_TRIMMED_SURFACE(&N, &stride, curves.data(), blob.data()), GEOM_PLANAR_NOT_CLOSED);
    EXPECT_EQ(blob, std::vector<int32_t>(4000, 0));
  }
  {
    // A closed chain along one line: no plane.
    const int N = 3;
    std::vector<int32_t> curves =
        strided({lineBlob(0, 0, 0, 2, 0, 0), lineBlob(2, 0, 0, 1, 0, 0), lineBlob(1, 0, 0, 0, 0, 0)}, stride);
    std::vector<int32_t> blob(4000, 0);
    EXPECT_EQ(SGM_BUILD_PLANAR_TRIMMED_SURFACE(&N, &stride, curves.data(), blob.data()), GEOM_PLANAR_NO_PLANE);
    EXPECT_EQ(curves[0], 105) << "the array holds the composite";
    EXPECT_EQ(blob, std::vector<int32_t>(4000, 0));
  }
}

TEST(PlaneThroughCurve, TiltedCircleGivesItsPlaneAroundItsBox) {
  Hooks hooks;
  // The circle of radius 1 about (1, 2, 3) in the plane spanned by (1, 0, 0)
  // and (0, 0.6, 0.8): normal (0, -0.8, 0.6).
  float x[3] = {1, 0, 0}, y[3] = {0, 0.6f, 0.8f}, o[3] = {1, 2, 3};
  const float a0 = 0.0f, a1 = static_cast<float>(2 * kPi), r = 1.0f;
  const int none = 0;
  int st = 0;
  std::vector<int32_t> circle(64, 0);
  SGM_BUILD_ARC_IN_FRAME(x, y, o, &a0, &a1, &r, &none, nullptr, circle.data(), &st);
  ASSERT_EQ(st, 0);
  std::vector<int32_t> plane(28, 0);
  SGM_PLANE_THROUGH_CURVE(circle.data(), plane.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(plane[0], 1013);
  float p[12];
  SgmSurfaceEvaluate(plane.data(), 0.5f, 0.5f, 1, p, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(p[0], 1.0, 1e-4);
  EXPECT_NEAR(p[1], 2.0, 1e-4);
  EXPECT_NEAR(p[2], 3.0, 1e-4);
  const double len = std::sqrt(p[3] * p[3] + p[4] * p[4] + p[5] * p[5]);
  EXPECT_NEAR(std::fabs(p[4] / len), 0.8, 1e-4);
  EXPECT_NEAR(std::fabs(p[5] / len), 0.6, 1e-4);
  EXPECT_NEAR(p[3] / len, 0.0, 1e-4);
  // Every point of the circle lies within the plane's rectangle.
  for (int i = 0; i < 16; ++i) {
    const float t = static_cast<float>(i) / 16.0f;
    float q[12];
    SgmCurveEvaluate(circle.data(), t, 0, q, &st);
    float u = 0, v = 0, uv[2];
    float O[3], U[3], V[3];
    SgmSurfaceEvaluate(plane.data(), 0, 0, 0, O, &st);
    SgmSurfaceEvaluate(plane.data(), 1, 0, 0, U, &st);
    SgmSurfaceEvaluate(plane.data(), 0, 1, 0, V, &st);
    for (int k = 0; k < 3; ++k) U[k] -= O[k], V[k] -= O[k], q[k] -= O[k];
    u = (q[0] * U[0] + q[1] * U[1] + q[2] * U[2]) / (U[0] * U[0] + U[1] * U[1] + U[2] * U[2]);
    v = (q[0] * V[0] + q[1] * V[1] + q[2] * V[2]) / (V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
    uv[0] = u, uv[1] = v;
    for (float w : uv) {
      EXPECT_GT(w, 0.0f);
      EXPECT_LT(w, 1.0f);
    }
  }
  // Without a plane fit: its status, the blob untouched.
  GeomBuildSetHooks(GeomBuildHooks{});
  std::vector<int32_t> untouched(28, -3);
  SGM_PLANE_THROUGH_CURVE(circle.data(), untouched.data(), &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(untouched, std::vector<int32_t>(28, -3));
}

}  // namespace h59c_planarsurface_test
