/*
 * Compares the points at the middles of opposite sides of the parameter square to decide whether a
 * surface closes on itself in u and in v.
 */
#include "geom/build/surfclosure.h"

#include <cmath>

#include "geom/build/buildhooks.h"
#include "geom/eval/geosurface.h"

namespace {

// 1 when the two points are within tol or either evaluation fails.
int closureEdgesMeet(const int32_t* blob, float u1, float v1, float u2, float v2, float tol) {
  float p[3], q[3];
  int s1 = 0, s2 = 0;
  const int order = 0;
  SGM_SURFACE_EVALUATE(blob, &u1, &v1, &order, p, &s1);
  if (s1 != 0) return 1;
  SGM_SURFACE_EVALUATE(blob, &u2, &v2, &order, q, &s2);
  if (s2 != 0) return 1;
  const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  return tol >= d ? 1 : 0;
}

}  // namespace

void SGM_SURFACE_IS_CLOSED_UV(const int32_t* blob, int* closedU, int* closedV) {
  *closedU = 0;
  *closedV = 0;
  float tol = GeomBuildGeometryTolerance();
  const double area = GeomBuildSurfaceArea(blob);
  // At area 0.25 the tolerance drops to a quarter; at area 0 only points whose computed distance
  // is exactly 0 still meet.
  if (area < 1.0) tol = static_cast<float>(tol * area);
  *closedU = closureEdgesMeet(blob, 0.0f, 0.5f, 1.0f, 0.5f, tol);
  *closedV = closureEdgesMeet(blob, 0.5f, 0.0f, 0.5f, 1.0f, tol);
}
