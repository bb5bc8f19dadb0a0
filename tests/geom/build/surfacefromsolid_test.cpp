// The face surface of a solid (form 1024) against closed forms: the blob's
// layout, its evaluation through the embedded solid in the cyclic parameter
// order, the normal length of the first entry and the refusal of a bad
// direction.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/build/surfaceforms.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfutil.h"
#include "geom/math/blobheader.h"

namespace surfacefromsolid_test {
namespace {

// Tricubic Bezier cell of the map (u + 0.2 v w, v + 0.2 u^2, w + 0.2 u v w);
// a = 0 gives the unit cube x = u, y = v, z = w.
std::vector<int32_t> cell(double a) {
  const double b1[4] = {0, 1.0 / 3, 2.0 / 3, 1}, b2[4] = {0, 0, 1.0 / 3, 1};
  std::vector<int32_t> blob(29 + 192, 0);
  GeomBlobHeaderInit(GEOM_SOLID_BODY, 2001, 321, 0, nullptr, blob.data());
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const double xyz[3] = {b1[i] + a * b1[j] * b1[k], b1[j] + a * b2[i], b1[k] + a * b1[i] * b1[j] * b1[k]};
        for (int c = 0; c < 3; ++c)
          GeomBlobSetReal(blob.data(), 28 + 64 * c + 16 * k + 4 * j + i, static_cast<float>(xyz[c]));
      }
  blob[1] = static_cast<int32_t>(blob.size());
  return blob;
}

// The bent map and its derivatives in u, v and w.
void bent(double a, double u, double v, double w, double* p, double* du, double* dv, double* dw) {
  p[0] = u + a * v * w, p[1] = v + a * u * u, p[2] = w + a * u * v * w;
  du[0] = 1, du[1] = 2 * a * u, du[2] = a * v * w;
  dv[0] = a * w, dv[1] = 1, dv[2] = a * u * w;
  dw[0] = a * v, dw[1] = 0, dw[2] = 1 + a * u * v;
}

// Solid parameters of the face point (s, t) for direction d at value c.
void solidParams(int d, double c, double s, double t, double* uvw) {
  if (d == 1) uvw[0] = c, uvw[1] = s, uvw[2] = t;
  if (d == 2) uvw[0] = t, uvw[1] = c, uvw[2] = s;
  if (d == 3) uvw[0] = s, uvw[1] = t, uvw[2] = c;
}

using Entry = void (*)(const int32_t*, const int*, const float*, int32_t*, int*);

TEST(SurfaceFromSolid, BadDirectionIsRefusedAndLeavesTheOutputAlone) {
  const std::vector<int32_t> solid = cell(0.0);
  for (Entry entry : {SURFACE_FROM_EVALUATIONS_A, SURFACE_FROM_EVALUATIONS_B})
    for (int direction : {0, 4, -1}) {
      std::vector<int32_t> out(30 + solid.size(), -7);
      const float value = 0.0f;
      int status = 0;
      entry(solid.data(), &direction, &value, out.data(), &status);
      EXPECT_EQ(status, 1) << direction;
      for (int32_t w : out) ASSERT_EQ(w, -7) << "direction " << direction;
    }
}

TEST(SurfaceFromSolid, BlobCarriesTheSolidBehindItsHeader) {
  const std::vector<int32_t> solid = cell(0.2);
  const int L = solid[1];
  std::vector<int32_t> out(30 + L + 5, -7);
  const int direction = 2;
  const float value = 0.375f;
  int status = -1;
  SURFACE_FROM_EVALUATIONS_B(solid.data(), &direction, &value, out.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(out[0], 1024);
  EXPECT_EQ(out[1], 30 + L);
  EXPECT_EQ(out[2], 321) << "the solid's word 2";
  EXPECT_EQ(out[5], 28);
  EXPECT_EQ(GeomBlobReal(out.data(), 26), -1.0f) << "entry B leaves the area unknown";
  EXPECT_EQ(out[27], 2);
  EXPECT_EQ(GeomBlobReal(out.data(), 28), 0.375f);
  EXPECT_EQ(out[29], 4);
  for (int k = 0; k < L; ++k) ASSERT_EQ(out[30 + k], solid[k]) << k;
  for (int k = 30 + L; k < 30 + L + 5; ++k) EXPECT_EQ(out[k], -7) << "nothing past the length";
}

TEST(SurfaceFromSolid, FaceEvaluatesTheSolidInCyclicOrder) {
  const double a = 0.2;
  const std::vector<int32_t> solid = cell(a);
  for (int d = 1; d <= 3; ++d)
    for (float c : {0.0f, 0.4f, 1.0f}) {
      std::vector<int32_t> face(30 + solid.size());
      int status = -1;
      SURFACE_FROM_EVALUATIONS_A(solid.data(), &d, &c, face.data(), &status);
      ASSERT_EQ(status, 0);
      for (double s : {0.0, 0.3, 0.5, 0.9})
        for (double t : {0.1, 0.5, 1.0}) {
          double rec[SGM_SURFACE_RESULT_DOUBLES];
          int st = -1;
          SrfevlDbl(face.data(), s, t, 1, rec, &st);
          ASSERT_EQ(st, 0);
          double uvw[3], p[3], du[3], dv[3], dw[3];
          solidParams(d, c, s, t, uvw);
          bent(a, uvw[0], uvw[1], uvw[2], p, du, dv, dw);
          for (int k = 0; k < 3; ++k) EXPECT_NEAR(rec[k], p[k], 1e-5) << d << " " << c << " " << s << " " << t;
        }
      // The normal length at the middle is |S_s x S_t| of the map.
      double uvw[3], p[3], du[3], dv[3], dw[3];
      solidParams(d, c, 0.5, 0.5, uvw);
      bent(a, uvw[0], uvw[1], uvw[2], p, du, dv, dw);
      const double* Ss = d == 1 ? dv : d == 2 ? dw : du;
      const double* St = d == 1 ? dw : d == 2 ? du : dv;
      const double n[3] = {Ss[1] * St[2] - Ss[2] * St[1], Ss[2] * St[0] - Ss[0] * St[2], Ss[0] * St[1] - Ss[1] * St[0]};
      EXPECT_NEAR(GeomBlobReal(face.data(), 26), std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1e-5);
    }
}

TEST(SurfaceFromSolid, BottomOfTheUnitCubeIsAnOpenFlatSquare) {
  const std::vector<int32_t> solid = cell(0.0);
  std::vector<int32_t> face(30 + solid.size());
  const int direction = 3;
  const float value = 0.0f;
  int status = -1;
  SURFACE_FROM_EVALUATIONS_A(solid.data(), &direction, &value, face.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(face[22], 0);
  EXPECT_EQ(face[23], 0);
  EXPECT_FLOAT_EQ(GeomBlobReal(face.data(), 26), 1.0f);
  for (double s : {0.0, 0.25, 1.0})
    for (double t : {0.0, 0.7}) {
      double rec[SGM_SURFACE_RESULT_DOUBLES];
      int st = -1;
      SrfevlDbl(face.data(), s, t, 1, rec, &st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(rec[0], s, 1e-6);
      EXPECT_NEAR(rec[1], t, 1e-6);
      EXPECT_NEAR(rec[2], 0.0, 1e-6);
    }
}

}  // namespace
}  // namespace surfacefromsolid_test
