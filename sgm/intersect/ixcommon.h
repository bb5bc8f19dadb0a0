// Small vector helpers and evaluation wrappers shared by the intersection
// routines.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/math/hermite.h"
#include "utilities/memory/membase.h"

namespace sgmix {

inline double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double norm(const double* a) { return std::sqrt(dot(a, a)); }
inline void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
inline void sub(const double* a, const double* b, double* c) {
  for (int k = 0; k < 3; ++k) c[k] = a[k] - b[k];
}
inline double dist(const double* a, const double* b) {
  double d[3];
  sub(a, b, d);
  return norm(d);
}
inline double det3(const double* a, const double* b, const double* c) {
  double x[3];
  cross(b, c, x);
  return dot(a, x);
}
inline double clamp01(double x) { return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x; }

// A fitted segment of a uv chain: u0, u1, du0, du1, v0, v1, dv0, dv1 (a
// cubic Hermite piece in each parameter over [0, 1]) and the four words of
// its box.
using UvSegment = std::array<float, 12>;

// The middle (u, v) of a segment.
inline void segmentMiddle(const UvSegment& g, double* u, double* v) {
  *u = HermiteValue(g.data(), 0.5), *v = HermiteValue(g.data() + 4, 0.5);
}

// The two halves of a segment cut at (u, v), its middle moved there: the
// first from its start to (u, v), the second on to its end, each keeping
// the segment's end slope and taking its slope at the middle (both halved
// to the half's parameter), their boxes scanned.
void halveSegment(const UvSegment& g, double u, double v, UvSegment* first, UvSegment* second);

// Point and first derivative of a curve (6 doubles); false when it cannot
// be evaluated.
bool curveD1(const int32_t* curve, double t, double* r);
// Point, normal, dP/du and dP/dv of a surface (12 doubles); false when it
// cannot be evaluated.
bool surfaceD1(const int32_t* surface, double u, double v, double* r);
// Foot of point on the surface: (u, v) the start in ((-1, -1) for none) and
// the foot's parameters out; r the point, normal, dP/du, dP/dv there.
void project(const double* point, const int32_t* surface, MemWordIndex prepared, double* u, double* v, double* r);
// Parameters in [0, 1] of the straight parameter segment (u0, v0) + t (du,
// dv) of a surface, split at midpoints until every piece's image lies
// within tol of its chord, at most room of them; none when the surface
// cannot be evaluated at the ends.
std::vector<double> segmentSamples(const int32_t* s, double u0, double v0, double du, double dv, double tol, int room);
// Parameter increments (du, dv) along the model-space vector w on a surface
// with first derivatives su and sv (least squares).
void paramAlong(const double* su, const double* sv, const double* w, double* du, double* dv);
// The geometry tolerance, 0.005 when it cannot be read.
double geometryTolerance();

// Stores a new face in the database: a trimmed surface (form 1002) through
// the trimmed-surface writer, any other surface through the surface writer.
// label in/out as the writers take it (a negative one taken as 0); record
// the four answer flags of a batch (overwrite all, refuse overwrite all,
// duplicate all, refuse duplicate all). The writer's status.
int storeFace(int32_t* face, float tol, int* label, int* record);

// Where the storing entries of the splits write their faces: the labels of
// the new faces (in/out), the writers' four batch answers, the count of
// faces written and the geometry tolerance.
struct FaceStore {
  int* ids;
  int* record;
  int* count;
  float tol;
  // Writes face under ids[which] and counts it when the writer succeeds;
  // the writer's status.
  int write(int32_t* face, int which) const {
    const int status = storeFace(face, tol, &ids[which], record);
    if (status == 0) ++*count;
    return status;
  }
};

}  // namespace sgmix
