/*
 * Finds the centre of an arc in space by solving it in a plane, and carries point and Hermite data
 * through a 4 x 4 matrix. GET_ARC_CENTER_3D takes a rotation from ARC3D_FRAME, turns both points
 * with it, solves in x and y with ARC3D_CHECK and turns the result back. The order matters: the
 * planar step ignores z, so the axis must already lie along z.
 */
#include "sgm/toolkit/sgmarc3d.h"

#include <algorithm>
#include <cmath>

#include "sgm/toolkit/sgmtkreport.h"

namespace {

// Whether vector k (1-based) of an item of dimension r is a corner position.
bool isPosition(int r, int k) {
  // Corner slots have index 0 or 1 in each direction of the array: 22 is 1 + 1 + 4 + 16.
  switch (r) {
    case 1:
      return k == 1;
    case 2:
      return k == 1 || k == 2;
    case 3:
      return k == 1 || k == 2 || k == 5 || k == 6;
    default:
      return k == 1 || k == 2 || k == 5 || k == 6 || k == 17 || k == 18 || k == 21 || k == 22;
  }
}

template <typename Real>
void xform(Real* data, int n, int r, const Real* m) {
  if (n <= 0 || r < 1 || r > 4) return;
  int a = 1;
  // a becomes 4^(r - 1) vectors an item, so a patch (r = 3) has 16 and fills 48 values.
  for (int i = 1; i < r; ++i) a *= 4;
  for (int item = 0; item < n; ++item) {
    Real* x = data + 3 * a * item;
    for (int k = 0; k < a; ++k) {
      // The old components are copied out first because the results overwrite them.
      const Real v[4] = {x[k], x[a + k], x[2 * a + k], isPosition(r, k + 1) ? Real(1) : Real(0)};
      Real out[3];
      for (int i = 0; i < 3; ++i) out[i] = m[i] * v[0] + m[i + 4] * v[1] + m[i + 8] * v[2] + m[i + 12] * v[3];
      x[k] = out[0], x[a + k] = out[1], x[2 * a + k] = out[2];
    }
  }
}

}  // namespace

void ARC3D_FRAME(const float* p1, const float* d, float* matrix, int* status) {
  for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  *status = 0;
  const float x = d[0] - p1[0], y = d[1] - p1[1], z = d[2] - p1[2];
  const float f = std::sqrt(y * y + z * z);
  float g = 0.0f, h = 1.0f;
  // An axis along x keeps g = 0 and h = 1, which avoids dividing by zero: (2, 0, 0) gives the rows
  // (0, 0, -1), (0, 1, 0), (1, 0, 0).
  if (f >= 1e-6f) g = y / f, h = z / f;
  const float m = std::sqrt(x * x + y * y + z * z);
  if (m < 1e-6f) {
    *status = 1;
    return;
  }
  const float o = f / m, t = x / m;
  const float rows[3][3] = {{o, -g * t, -h * t}, {0.0f, h, -g}, {t, g * o, h * o}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) matrix[i + 4 * j] = rows[i][j];
}

void ARC3D_CHECK(const float* a, const float* b, const float* radius, float* centre, float* halfAngle, float* halfChord,
                 int* status) {
  const float tol = SgmToolkitGeoTol();
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  const float c = std::sqrt(dx * dx + dy * dy);
  const float h = c / 2.0f;
  *halfChord = h;
  const float r = *radius;
  // A radius below half the chord leaves no circle through both points.
  if (c < tol || std::fabs(r) <= 1e-20f || r < tol || h > r) {
    *status = 1;
    return;
  }
  const float wx = dx / c, wy = dy / c;
  const float angle = std::asin(h / r);
  // u is the distance from the chord's middle to the centre. A (0, 0), B (6, 0) and radius 5 give
  // h = 3, u = 4 and the centre (3, 4).
  const float u = r * std::cos(angle);
  *halfAngle = angle;
  centre[0] = a[0] + h * wx - wy * u;
  centre[1] = a[1] + h * wy + wx * u;
  *status = 0;
}

void GET_ARC_CENTER_3D(const float* p1, const float* p2, const float* radius, const float* axis, float* centre,
                       float* halfAngle, float* halfChord, int* status) {
  const float d[3] = {p1[0] + axis[0], p1[1] + axis[1], p1[2] + axis[2]};
  float m[16];
  ARC3D_FRAME(p1, d, m, status);
  if (*status == 1) return;
  float a[3] = {p1[0], p1[1], p1[2]}, b[3] = {p2[0], p2[1], p2[2]};
  const int one = 1;
  XFORM_HERMITE_DATA(a, &one, &one, m);
  XFORM_HERMITE_DATA(b, &one, &one, m);
  float c[3];
  ARC3D_CHECK(a, b, radius, c, halfAngle, halfChord, status);
  if (*status == 1) return;
  // The planar step leaves z unset; the mean height is exact when the chord is normal to the axis.
  c[2] = (a[2] + b[2]) / 2.0f;
  // The transpose of the rotation turns back.
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) std::swap(m[i + 4 * j], m[j + 4 * i]);
  XFORM_HERMITE_DATA(c, &one, &one, m);
  std::copy(c, c + 3, centre);
}

void XFORM_HERMITE_DATA(float* data, const int* n, const int* r, const float* matrix) { xform(data, *n, *r, matrix); }

void XFORM_HERMITE_DATA_DBL(double* data, const int* n, const int* r, const double* matrix) {
  xform(data, *n, *r, matrix);
}
