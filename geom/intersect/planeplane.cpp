/*
 * Classifies a pair of planes and measures how they meet. Both entry points first run relate,
 * which scales the normals to unit length, forms the plane constants and settles the status. The
 * info call then turns the result into an angle or a signed distance, while the line call solves
 * three plane equations for a point and steps along the cross product for a second one.
 */
#include "geom/intersect/planeplane.h"

#include <cmath>

#include "geom/eval/evrec/evfoot.h"

namespace {

float length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The shared steps: unit normals and plane constants, the cross product of
// the normals as given and its length; status 0, 1 or 2.
struct Relation {
  float u1[3], u2[3], d1, d2, c[3], s, l1, l2;
  int status;
};

Relation relate(const float* p1, const float* n1, const float* p2, const float* n2, float tol) {
  Relation r{};
  r.l1 = length(n1);
  if (r.l1 < tol) {
    r.status = 2;
    return r;
  }
  for (int k = 0; k < 3; ++k) r.u1[k] = n1[k] / r.l1;
  r.d1 = dot(r.u1, p1);
  r.l2 = length(n2);
  if (r.l2 < tol) {
    r.status = 2;
    return r;
  }
  for (int k = 0; k < 3; ++k) r.u2[k] = n2[k] / r.l2;
  r.d2 = dot(r.u2, p2);
  r.c[0] = n1[1] * n2[2] - n1[2] * n2[1];
  r.c[1] = n1[2] * n2[0] - n1[0] * n2[2];
  r.c[2] = n1[0] * n2[1] - n1[1] * n2[0];
  // The length is |N1||N2| times the sine of the angle, so the parallel test depends on the
  // normals' lengths too: perpendicular normals of length 0.1 give 0.01.
  r.s = length(r.c);
  r.status = r.s < tol ? 1 : 0;
  return r;
}

}  // namespace

void GET_PLANE_PLANE_INFO(const float* p1, const float* n1, const float* p2, const float* n2, const float* tol,
                          float* angle, float* distance, int* status) {
  *angle = 0.0f, *distance = 0.0f;
  const Relation r = relate(p1, n1, p2, n2, *tol);
  *status = r.status;
  if (r.status == 1) *distance = dot(r.u1, p2) - r.d1;
  if (r.status != 0) return;
  // Dividing out both lengths leaves the sine; the cap at 1 keeps rounding from pushing asin out
  // of its domain.
  const float ratio = std::fmin(1.0f, r.s / (r.l1 * r.l2));
  *angle = std::asin(ratio) / 0.017453292f;
}

void PLANE_PLANE_LINE(const float* p1, const float* n1, const float* p2, const float* n2, const float* tol,
                      const int* flip, float* x, float* y, int* status) {
  const Relation r = relate(p1, n1, p2, n2, *tol);
  *status = r.status;
  if (r.status != 0) return;
  float t[3];
  for (int k = 0; k < 3; ++k) t[k] = r.c[k] / r.s;
  // Rows U1, U2, T by columns.
  float a[9] = {r.u1[0], r.u2[0], t[0], r.u1[1], r.u2[1], t[1], r.u1[2], r.u2[2], t[2]};
  // The third equation puts the point in the plane through P1 across the line, which makes it the
  // point of the line nearest to P1.
  float b[3] = {r.d1, r.d2, dot(t, p1)};
  const int n = 3;
  int pivot[3], solved = 1;
  float scale[3];
  SOLVE_LINEAR_SCALED_PIVOT(a, x, b, &n, tol, pivot, scale, &solved);
  if (solved != 0) {
    *status = 2;
    return;
  }
  for (int k = 0; k < 3; ++k) y[k] = *flip ? x[k] - r.c[k] : x[k] + r.c[k];
}
