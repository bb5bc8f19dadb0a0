/*
 * Builds the circular arc through three points in space. The points are moved and scaled to a
 * common size, their plane is turned level with xy, and the circle is solved there in two
 * dimensions. Two complementary arcs are then built with a placement that undoes the turn, scale
 * and move, and the one nearer the middle point is kept. The steps depend on this order, since the
 * tolerances apply to the scaled points and the circle solver reads x and y alone.
 */
#include "geom/build/arcthree.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/arcconic.h"
#include "geom/build/buildhooks.h"
#include "geom/math/blobheader.h"
#include "geom/math/mathvec.h"
#include "geom/math/matrixinvert.h"
#include "geom/math/segintersect.h"

namespace {

// R is stored by rows. out must not be p, because later rows still read the whole of p.
void rotate(const float* R, const float* p, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = R[3 * i] * p[0] + R[3 * i + 1] * p[1] + R[3 * i + 2] * p[2];
}

// Angle in [0, 360): y = -1, x = 0 gives -90 and comes back as 270.
float degrees(float y, float x) {
  float a = std::atan2(y, x) / 0.017453292f;
  if (a < 0) a += 360.0f;
  return a;
}

// Returns 0 or 1. Failure exits come before the first write to blob and centre, so a refused input
// leaves both untouched.
int arcThroughThreePoints(const float* p1, const float* p2, const float* p3, const float* minimumRadius, float* centre,
                          int32_t* blob) {
  const int one = 1;
  float tol = 0;
  SELECT_SMALL_TOLERANCE(&one, &tol);
  float s = 0, origin[3], Q[3][3];
  THREE_POINTS_NORMALISE(p1, p2, p3, minimumRadius, &s, origin, Q[0], Q[1], Q[2]);
  // Written as a negation so that a NaN scale is refused too.
  if (!(s > tol)) return 1;
  float normal[3];
  int st = 0;
  THREE_POINTS_PLANE_NORMAL(Q[0], Q[1], Q[2], &tol, normal, &st);
  if (st != 0) return 1;
  if (MathPointDistance(Q[0], Q[1]) <= tol) return 1;
  float R[9], Rq[3][3];
  ROTATION_NORMAL_TO_Z(normal, R);
  for (int i = 0; i < 3; ++i) rotate(R, Q[i], Rq[i]);
  float c2[2], radius = 0, a0 = 0, a1 = 0;
  CIRCLE_THROUGH_THREE_POINTS_2D(Rq[0], Rq[1], Rq[2], minimumRadius, c2, &radius, &a0, &a1, &st);
  if (st != 0) return 1;
  // The turn makes the plane of the points level, so one z serves the three of them and the
  // centre.
  const float z = Rq[0][2];
  // Placement: local points x go to R^T x / s + origin.
  float M[12];
  // The local points are s R (p - origin). The inverse needs the transpose of R, hence the swapped
  // indices, divided by s, with the origin in the fourth column.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) M[4 * i + j] = R[3 * j + i] / s;
    M[4 * i + 3] = origin[i];
  }
  const int origin52054 = GEOM_ORIGIN_OWN;
  std::vector<int32_t> arcA(GEOM_ARC_WORDS), arcB(GEOM_ARC_WORDS);
  // Together the two arcs cover the circle: from point 1 to point 3, and from point 3 to point 1.
  // Point 2 lies on one of them, which the distances below decide.
  SGM_BUILD_ARC_BLOB(&z, c2, Rq[0], Rq[2], &one, M, &origin52054, arcA.data());
  SGM_BUILD_ARC_BLOB(&z, c2, Rq[2], Rq[0], &one, M, &origin52054, arcB.data());
  float u = 0, nearA[3], nearB[3];
  GeomBuildCurveNearestPoint(p2, arcA.data(), &u, nearA);
  GeomBuildCurveNearestPoint(p2, arcB.data(), &u, nearB);
  if (POINT_DISTANCE_3D(p2, nearA) > POINT_DISTANCE_3D(p2, nearB)) {
    // This arc was built from point 3 to point 1, so the direction word turns it round to start at
    // point 1.
    arcB[GEOM_BLOB_DIRECTION] = 1;
    std::copy(arcB.begin(), arcB.end(), blob);
  } else {
    std::copy(arcA.begin(), arcA.end(), blob);
  }
  const float local[3] = {c2[0], c2[1], z};
  for (int i = 0; i < 3; ++i)
    centre[i] = M[4 * i] * local[0] + M[4 * i + 1] * local[1] + M[4 * i + 2] * local[2] + origin[i];
  return 0;
}

}  // namespace

void SELECT_SMALL_TOLERANCE(const int* selector, float* value) {
  if (*selector == 1) *value = 1e-6f;
  if (*selector == 2) *value = -1e9f;
}

void THREE_POINTS_NORMALISE(const float* p1, const float* p2, const float* p3, const float* minimumSize, float* scale,
                            float* origin, float* q1, float* q2, float* q3) {
  // Point 1 is copied before anything is written, so q1 may be the same array as p1.
  const float o[3] = {p1[0], p1[1], p1[2]};
  const float* in[3] = {p1, p2, p3};
  float* out[3] = {q1, q2, q3};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) out[i][c] = in[i][c] - o[c];
  float extent[3];
  for (int c = 0; c < 3; ++c) {
    const float lo = std::min({out[0][c], out[1][c], out[2][c]}), hi = std::max({out[0][c], out[1][c], out[2][c]});
    extent[c] = hi - lo;
  }
  // Extents of 0, 4 and 2 give size 4 and scale 25, so the largest side becomes 100.
  float size = extent[0] > *minimumSize ? extent[0] : 1.0f;
  size = std::max({size, extent[1], extent[2]});
  *scale = 100.0f / size;
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) out[i][c] *= *scale;
  std::copy(o, o + 3, origin);
}

void THREE_POINTS_PLANE_NORMAL(const float* p1, const float* p2, const float* p3, const float* tolerance, float* normal,
                               int* status) {
  *status = 1;
  const int three = 3;
  float r[3], s[3];
  MathVecSub(&three, p2, p1, r);
  MathVecSub(&three, p3, p1, s);
  if (MATH_VEC_CLEAN_UNIT(tolerance, r) != 0 || MATH_VEC_CLEAN_UNIT(tolerance, s) != 0) return;
  // Taking the part along r out of s leaves t at right angles to r. For collinear points nothing
  // is left, and the normalising of t fails.
  const float along = MathVecDot(s, r);
  float t[3] = {s[0] - along * r[0], s[1] - along * r[1], s[2] - along * r[2]};
  if (MATH_VEC_CLEAN_UNIT(tolerance, t) != 0) return;
  float n[3];
  MathVecCross(r, t, n, 1);
  if (MATH_VEC_CLEAN_UNIT(tolerance, n) != 0) return;
  std::copy(n, n + 3, normal);
  *status = 0;
}

void ROTATION_NORMAL_TO_Z(const float* n, float* R) {
  // About x: (ny, nz) onto the z axis.
  float Rx[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float d = std::sqrt(n[1] * n[1] + n[2] * n[2]);
  // A normal along x has no part to turn here and would divide by zero; the turn about y alone
  // then brings it to z. For (0, 1, 0) this turn already gives (0, 0, 1).
  if (d > 1e-6f) {
    const float c = n[2] / d, s = n[1] / d;
    const float m[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    std::copy(m, m + 9, Rx);
  }
  float v[3];
  rotate(Rx, n, v);
  // About y: (vx, vz) onto the z axis.
  float Ry[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float e = std::sqrt(v[0] * v[0] + v[2] * v[2]);
  if (e > 1e-6f) {
    const float c = v[2] / e, s = v[0] / e;
    const float m[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    std::copy(m, m + 9, Ry);
  }
  // R = Ry Rx, since the turn about x has to act first.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      R[3 * i + j] = Ry[3 * i] * Rx[j] + Ry[3 * i + 1] * Rx[3 + j] + Ry[3 * i + 2] * Rx[6 + j];
}

void CIRCLE_THROUGH_THREE_POINTS_2D(const float* p1, const float* p2, const float* p3, const float* minimumRadius,
                                    float* centre, float* radius, float* startAngle, float* endAngle, int* status) {
  const float* p[3] = {p1, p2, p3};
  // Rows (x, y, 1), stored by columns.
  float A[9];
  for (int i = 0; i < 3; ++i) A[i] = p[i][0], A[3 + i] = p[i][1], A[6 + i] = 1.0f;
  const int three = 3;
  const float smallestPivot = 1e-6f;
  MATRIX_INVERT(A, &three, &smallestPivot, status);
  if (*status != 0) return;
  float rhs[3], def[3];
  // Solves x^2 + y^2 + D x + E y + F = 0 for the three points, using the inverse left in A. The
  // centre is (-D/2, -E/2). Points (1, 0), (0, 1), (-1, 0) give D = E = 0, F = -1 and radius 1.
  for (int i = 0; i < 3; ++i) rhs[i] = -(p[i][0] * p[i][0] + p[i][1] * p[i][1]);
  for (int i = 0; i < 3; ++i) def[i] = A[i] * rhs[0] + A[3 + i] * rhs[1] + A[6 + i] * rhs[2];
  const float cx = -def[0] / 2, cy = -def[1] / 2;
  const float r2 = def[0] * def[0] / 4 + def[1] * def[1] / 4 - def[2];
  if (!(r2 >= *minimumRadius * *minimumRadius)) {
    *status = 1;
    return;
  }
  centre[0] = cx, centre[1] = cy;
  *radius = std::sqrt(r2);
  float a1 = degrees(p1[1] - cy, p1[0] - cx), a2 = degrees(p2[1] - cy, p2[0] - cx),
        a3 = degrees(p3[1] - cy, p3[0] - cx);
  // Angles are measured on from point 1. For points at 0, 270 and 180 degrees, d2 = 270 exceeds d3
  // = 180, so the ends swap to 180 and 0, and the start drops to -180.
  float d2 = a2 - a1, d3 = a3 - a1;
  if (d2 < 0) d2 += 360.0f;
  if (d3 < 0) d3 += 360.0f;
  if (d2 > d3) std::swap(a1, a3);
  *startAngle = a1;
  *endAngle = a3;
  if (*endAngle < *startAngle) *startAngle -= 360.0f;
}

void ARC_THROUGH_THREE_POINTS(const float* p1, const float* p2, const float* p3, const float* minimumRadius,
                              float* centre, int32_t* blob, int* status) {
  *status = arcThroughThreePoints(p1, p2, p3, minimumRadius, centre, blob);
  // Runs after a refused input as well as after a built arc.
  GeomBuildDeleteUnassociatedGeometry();
}
