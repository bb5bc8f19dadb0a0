/*
 * Solves the crossing of two plane segments by cross products, and measures point distances in
 * single and double precision.
 */
#include "geom/math/segintersect.h"

#include <cfloat>
#include <cmath>

#include "geom/math/mathvec.h"

int LINE_INTERSECT_2D(const float* a, const float* b, const float* c, const float* d, float* s, float* t) {
  const float abx = b[0] - a[0], aby = b[1] - a[1];
  const float cdx = d[0] - c[0], cdy = d[1] - c[1];
  // For (0,0)-(2,0) and (1,-1)-(1,1) this is -4, giving s = t = 0.5; a zero-length segment makes
  // it 0 and counts as parallel.
  const float den = cdx * aby - cdy * abx;
  if (std::fabs(den) < FLT_MIN) return 0;
  const float acx = c[0] - a[0], acy = c[1] - a[1];
  *s = (cdx * acy - cdy * acx) / den;
  *t = (abx * acy - aby * acx) / den;
  const bool onAB = *s >= -FLT_MIN && *s <= 1.0f;
  const bool onCD = *t >= -FLT_MIN && *t <= 1.0f;
  return onAB && onCD ? 1 : 0;
}

float POINT_DISTANCE_3D(const float* p, const float* q) { return MathPointDistance(p, q); }

double POINT_DISTANCE_3D_DBL(const double* p, const double* q) {
  const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
