/*
 * Computes the axes of a coordinate frame at a point, an orthonormal frame about a connector axis
 * and the square patches at two connector ends, and unpacks small integer fields from two words.
 * The axis-frame routine calls the frame-axes routine for its reference direction; the patch and
 * unpacking routines stand alone. No state is shared between calls. Layouts differ: coordinate
 * axes come back as matrix columns, while connector and patch frames store each axis as a row.
 */
#include "fem/connector/util/connframe.h"

#include <cmath>

#include "db/fem/coord/dbcoord.h"

namespace {

double cfDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double cfLen(const double* a) { return std::sqrt(cfDot(a, a)); }
// The local copy lets out be the same array as a or b.
void cfCross(const double* a, const double* b, double* out) {
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  for (int k = 0; k < 3; ++k) out[k] = c[k];
}
double cfDist(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return cfLen(d);
}
void cfScale(double* v, double f) {
  for (int k = 0; k < 3; ++k) v[k] *= f;
}

void cfIdentity(double* m) {
  for (int k = 0; k < 9; ++k) m[k] = k % 4 == 0 ? 1.0 : 0.0;
}

// Columns of local vectors (given in the frame's axes) turned into global
// components: result column j = M^T local_j, M's rows being the axes.
void cfToGlobal(const double* m, const double local[3][3], double* axes) {
  for (int j = 0; j < 3; ++j)
    for (int g = 0; g < 3; ++g)
      axes[g * 3 + j] = m[0 * 3 + g] * local[j][0] + m[1 * 3 + g] * local[j][1] + m[2 * 3 + g] * local[j][2];
}

}  // namespace

// Leaves the identity when the id is not positive or the frame cannot be read, and the caller gets
// no status to tell these cases apart.
void FEM_CONN_FRAME_AXES_AT(const int* frameId, const double point[3], double axes[9]) {
  cfIdentity(axes);
  if (*frameId <= 0) return;
  int id = 0, type = 0;
  double origin[3], m[9];
  if (DbFGetCoordinateFrameD(*frameId, &id, &type, origin, m) != 0) return;
  const double rect[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double p[3];
  for (int i = 0; i < 3; ++i)
    p[i] = m[i * 3] * (point[0] - origin[0]) + m[i * 3 + 1] * (point[1] - origin[1]) +
           m[i * 3 + 2] * (point[2] - origin[2]);
  const double rho = std::sqrt(p[0] * p[0] + p[1] * p[1]);
  const double r = cfLen(p);
  if (type == 2 && rho != 0.0) {
    // Radial, tangential and axial directions. For p = (3,4,7) rho is 5, giving (0.6,0.8,0) and
    // (-0.8,0.6,0). On the axis rho is 0 and no radial direction exists, so the plain frame axes
    // are used instead.
    const double local[3][3] = {{p[0] / rho, p[1] / rho, 0}, {-p[1] / rho, p[0] / rho, 0}, {0, 0, 1}};
    cfToGlobal(m, local, axes);
  } else if (type == 3 && r != 0.0) {
    // The second and third rows given here serve a point on the polar axis, where rho is 0; the
    // sign of p[2] keeps the triad right-handed. Elsewhere they are replaced: p = (3,0,4) gives
    // theta (0.8,0,-0.6) and phi (0,1,0).
    double local[3][3] = {{p[0] / r, p[1] / r, p[2] / r}, {p[2] / r, 0, 0}, {0, 1, 0}};
    if (rho != 0.0) {
      const double theta[3] = {p[0] * p[2] / (r * rho), p[1] * p[2] / (r * rho), -rho / r};
      const double phi[3] = {-p[1] / rho, p[0] / rho, 0};
      for (int k = 0; k < 3; ++k) {
        local[1][k] = theta[k];
        local[2][k] = phi[k];
      }
    }
    cfToGlobal(m, local, axes);
  } else {
    cfToGlobal(m, rect, axes);
  }
}

// A negative axisMode derives the second and third axes from the connector axis alone; 1 does the
// same but also sets the name; 0 and values above 1 take them from the coordinate frame at the
// first node. With status 1 neither frame nor name is written.
void FEM_CONN_AXIS_FRAME(int* status, const int* sizeMode, const int* nodeCount, const double a[3], const double bc[6],
                         const double* nodes, double frame[9], double* sizeTolerance, const int* axisMode,
                         const int* frameId, char name[3], const void*, const void*) {
  const int n = *nodeCount;
  const double* x = nodes;
  // The tolerance is 0.0001 of the mean diagonal for 4 or 8 nodes, otherwise of the mean edge
  // between the first three nodes. With sizeMode 1 or more the caller's value is used and must be
  // set beforehand.
  if (*sizeMode < 1) {
    if (n == 4 || n == 8)
      *sizeTolerance = 0.5 * (cfDist(x, x + 6) + cfDist(x + 3, x + 9)) * 0.0001;
    else
      *sizeTolerance = (cfDist(x + 3, x) + cfDist(x + 6, x + 3) + cfDist(x, x + 6)) / 3.0 * 0.0001;
  }
  const double* b = bc;
  const double* c = bc + 3;
  double d1[3], d2[3], e[3];
  for (int k = 0; k < 3; ++k) {
    d1[k] = a[k] - b[k];
    d2[k] = a[k] - c[k];
    e[k] = c[k] - b[k];
  }
  const double l1 = cfLen(d1), l2 = cfLen(d2), tol = *sizeTolerance;
  double u[3] = {0, 0, 0};
  bool normalise = false;
  // When a coincides with one of the two points, the axis is the line to the other one, flipped
  // where needed to run from b towards c.
  if (l1 > tol && l2 <= tol) {
    for (int k = 0; k < 3; ++k) u[k] = d1[k] / l1;
    if (cfDot(u, e) < 0) cfScale(u, -1.0);
  } else if (l1 <= tol && l2 > tol) {
    for (int k = 0; k < 3; ++k) u[k] = d2[k] / l2;
    if (cfDot(u, e) < 0) cfScale(u, -1.0);
  } else {
    normalise = true;
    if (l1 > tol && l2 > tol) {
      double u1[3], u2[3];
      for (int k = 0; k < 3; ++k) {
        u1[k] = d1[k] / l1;
        u2[k] = d2[k] / l2;
      }
      // From 0.1 upwards the two directions are less than about 84 degrees apart, so a lies off to
      // one side and their bisector is taken. Below that a lies roughly between b and c, and the
      // line joining them serves.
      if (cfDot(u1, u2) >= 0.1) {
        for (int k = 0; k < 3; ++k) u[k] = u1[k] + u2[k];
        if (cfDot(u, e) < 0) cfScale(u, -1.0);
      } else {
        for (int k = 0; k < 3; ++k) u[k] = e[k];
      }
    }
  }
  if (normalise) {
    // The axis is still zero here when a coincides with both points; the plane normal of the first
    // three nodes then stands in. If those nodes lie on one line it stays zero, and a length test
    // below ends in status 1.
    if (cfLen(u) <= tol) {
      const double p[3] = {x[3] - x[0], x[4] - x[1], x[5] - x[2]};
      const double q[3] = {x[6] - x[0], x[7] - x[1], x[8] - x[2]};
      cfCross(p, q, u);
    }
    const double len = cfLen(u);
    if (len > 0.0) cfScale(u, 1.0 / len);
    for (int k = 0; k < 3; ++k)
      if (std::fabs(u[k]) < 1e-12) u[k] = 0.0;
  }
  double y[3] = {0, 0, 0}, z[3] = {0, 0, 0};
  if (*axisMode != 0) {
    int axis = 0;
    // Starting from the smallest component keeps y well away from zero length, at least about 0.82
    // for a unit axis. For u = (0,0,1) the tie goes to the first axis, giving y (1,0,0) and z
    // (0,1,0).
    for (int k = 1; k < 3; ++k)
      if (std::fabs(u[k]) < std::fabs(u[axis])) axis = k;
    for (int k = 0; k < 3; ++k) y[k] = (k == axis ? 1.0 : 0.0) - u[axis] * u[k];
    double len = cfLen(y);
    if (len <= 0.0001) {
      *status = 1;
      return;
    }
    cfScale(y, 1.0 / len);
    cfCross(u, y, z);
    len = cfLen(z);
    if (len <= 0.0001) {
      *status = 1;
      return;
    }
    cfScale(z, 1.0 / len);
  }
  *status = 0;
  if (*axisMode >= 0) {
    double axes[9];
    FEM_CONN_FRAME_AXES_AT(frameId, x, axes);
    if (*axisMode != 1) {
      // The second column is the frame's second axis. After the two cross products y is the unit
      // direction of its part perpendicular to u, so an axis nearly parallel to it has no usable z
      // and gives status 1.
      const double ref[3] = {axes[1], axes[4], axes[7]};
      cfCross(u, ref, z);
      const double len = cfLen(z);
      if (len <= 0.0001) {
        *status = 1;
        return;
      }
      cfScale(z, 1.0 / len);
      cfCross(z, u, y);
    }
    name[0] = 'M';
    name[1] = 'D';
    name[2] = 'G';
  }
  for (int k = 0; k < 3; ++k) {
    frame[k] = u[k];
    frame[3 + k] = y[k];
    frame[6 + k] = z[k];
  }
}

// The normals must have unit length and v must not be parallel to either, since the first patch
// axis is the part of v lying in the patch plane. For normal (0,0,1) and v (3,0,4) that part is
// (3,0,0), giving axes (1,0,0) and (0,1,0).
void FEM_CONN_PATCH_SQUARES(const double v[3], const double* halfSize, const double endA[3], const double endB[3],
                            const double normalA[3], const double normalB[3], double patchA[12], double patchB[12],
                            double frameA[9], double frameB[9]) {
  const double s = *halfSize;
  const double* ends[2] = {endA, endB};
  const double* normals[2] = {normalA, normalB};
  double* patches[2] = {patchA, patchB};
  double* frames[2] = {frameA, frameB};
  const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int end = 0; end < 2; ++end) {
    const double* nrm = normals[end];
    const double nv = cfDot(nrm, v);
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) e1[k] = v[k] - nv * nrm[k];
    cfScale(e1, 1.0 / cfLen(e1));
    cfCross(nrm, e1, e2);
    for (int k = 0; k < 3; ++k) {
      frames[end][k] = e1[k];
      frames[end][3 + k] = e2[k];
      frames[end][6 + k] = nrm[k];
    }
    // Corners run counterclockwise seen against the normal. In that example, with half size 0.5
    // and the end at the origin, the first is (-0.5,-0.5,0) and the third (0.5,0.5,0).
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 3; ++k)
        patches[end][3 * c + k] = ends[end][k] + corners[c][0] * s * e1[k] + corners[c][1] * s * e2[k];
  }
}

// A count of 6 takes four values from the first word and two from the second, leaving the last two
// zero. The limit of four per word keeps writes inside values even for a count above 8, which is
// still returned unchanged.
int FEM_CONN_UNPACK_FIELDS(const int* count, const int words[2], int values[8]) {
  const int n = *count;
  for (int k = 0; k < 8; ++k) values[k] = 0;
  const int first = n == 3 ? 3 : 4;
  for (int k = 0; k < first; ++k) values[k] = static_cast<int>((static_cast<unsigned>(words[0]) >> (6 * k)) & 31u);
  for (int k = 0; n > 4 && k < n - 4 && k < 4; ++k)
    values[4 + k] = static_cast<int>((static_cast<unsigned>(words[1]) >> (6 * k)) & 31u);
  return n;
}
