/*
 * Solves for the closest points of two lines in space and accepts when both fall inside their
 * segments; the distance between those points is not measured.
 */
#include "geom/math/segcross3d.h"

namespace {

void scCross3(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float scDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

int SEGMENTS_CROSS_3D(const float* a, const float* b, const float* c, const float* d) {
  float d1[3], d2[3], ca[3], n[3], t[3];
  for (int k = 0; k < 3; ++k) d1[k] = b[k] - a[k], d2[k] = d[k] - c[k], ca[k] = c[k] - a[k];
  scCross3(d1, d2, n);
  const float nn = scDot3(n, n);
  // Written negated so that a NaN is rejected along with parallel or zero-length segments.
  if (!(nn > 1e-12f)) return 0;
  scCross3(ca, d2, t);
  const float s = scDot3(t, n) / nn;
  scCross3(ca, d1, t);
  const float r = scDot3(t, n) / nn;
  return (s > 0.001f && s < 0.999f && r > 0.001f && r < 0.999f) ? 1 : 0;
}
