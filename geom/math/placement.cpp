/*
 * Builds a 3 x 4 placement matrix from an origin and three axes, and multiplies two such matrices
 * into one placement.
 */
#include "geom/math/placement.h"

#include <cmath>

void FRAME_FROM_DIRECTION(const float* origin, float* axis1, float* axis2, float* axis3, float* matrix, int* flag) {
  float* axes[3] = {axis1, axis2, axis3};
  bool zero = false;
  for (float* a : axes) {
    const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (l == 0.0f) {
      zero = true;
      continue;
    }
    // Axes already within the tolerance keep their exact values, so repeated calls do not shift
    // them by rounding.
    if (std::fabs(l - 1.0f) > 0.0001f)
      for (int c = 0; c < 3; ++c) a[c] /= l;
  }
  auto dot = [](const float* p, const float* q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
  *flag = (zero || dot(axis1, axis2) > 0.0001f || dot(axis1, axis3) > 0.0001f || dot(axis2, axis3) > 0.0001f) ? 1 : 0;
  for (int r = 0; r < 3; ++r) {
    matrix[4 * r] = axis1[r];
    matrix[4 * r + 1] = axis2[r];
    matrix[4 * r + 2] = axis3[r];
    matrix[4 * r + 3] = origin[r];
  }
}

void XFORM_COMPOSE(const float* a, const float* b, float* c) {
  // The product is collected here first, so that c may share storage with a or b.
  float out[12];
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += static_cast<double>(a[4 * r + k]) * b[4 * k + col];
      out[4 * r + col] = static_cast<float>(s);
    }
    double t = a[4 * r + 3];
    // The origin of b is carried through a's axes and added to a's origin.
    for (int k = 0; k < 3; ++k) t += static_cast<double>(a[4 * r + k]) * b[4 * k + 3];
    out[4 * r + 3] = static_cast<float>(t);
  }
  for (int i = 0; i < 12; ++i) c[i] = out[i];
}
