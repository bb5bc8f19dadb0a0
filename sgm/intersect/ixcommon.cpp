#include "sgm/intersect/ixcommon.h"

#include "geom/eval/geocurve.h"
#include "geom/eval/geotol.h"
#include "geom/eval/geosurface.h"
#include "geom/math/hermite.h"
#include "geom/math/uvchain.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmwrite.h"

#include <vector>

namespace sgmix {

void halveSegment(const UvSegment& g, double u, double v, UvSegment* first, UvSegment* second) {
  const double du = 0.5 * HermiteDerivative(g.data(), 0.5);
  const double dv = 0.5 * HermiteDerivative(g.data() + 4, 0.5);
  auto piece = [](double u0, double u1, double du0, double du1, double v0, double v1, double dv0, double dv1) {
    const double words[8] = {u0, u1, du0, du1, v0, v1, dv0, dv1};
    UvSegment h{};
    for (int k = 0; k < 8; ++k) h[static_cast<size_t>(k)] = static_cast<float>(words[k]);
    const int one = 1;
    float box[4];
    SEGMENT_TABLE_SCAN(&one, h.data(), box);
    return h;
  };
  *first = piece(g[0], u, 0.5 * g[2], du, g[4], v, 0.5 * g[6], dv);
  *second = piece(u, g[1], du, 0.5 * g[3], v, g[5], dv, 0.5 * g[7]);
}

bool curveD1(const int32_t* curve, double t, double* r) {
  double w[12] = {};
  int status = 0;
  CrvevlDbl(curve, t, 1, w, &status);
  if (status == 1) return false;
  for (int k = 0; k < 6; ++k) r[k] = w[k];
  return true;
}

bool surfaceD1(const int32_t* surface, double u, double v, double* r) {
  double w[SGM_SURFACE_RESULT_DOUBLES] = {};
  int status = 0;
  SrfevlDbl(surface, u, v, 1, w, &status);
  if (status == 1) return false;
  for (int k = 0; k < 12; ++k) r[k] = w[k];
  return true;
}

namespace {

// Newton steps on the foot-point condition from a guess inside the
// parameter square; false (nothing written) when they leave the square,
// meet a Hessian that is not positive definite or do not converge.
bool localFoot(const double* point, const int32_t* surface, double* uio, double* vio, double* r) {
  double u = *uio, v = *vio, w[SGM_SURFACE_RESULT_DOUBLES];
  for (int it = 0; it < 10; ++it) {
    int status = 0;
    SrfevlDbl(surface, u, v, 3, w, &status);
    if (status == 1) return false;
    double d[3];
    sub(w, point, d);
    const double* su = w + 6;
    const double* sv = w + 9;
    const double g0 = dot(d, su), g1 = dot(d, sv);
    const double h00 = dot(su, su) + dot(d, w + 12), h11 = dot(sv, sv) + dot(d, w + 15);
    const double h01 = dot(su, sv) + dot(d, w + 18);
    const double det = h00 * h11 - h01 * h01;
    if (!(h00 > 0.0) || !(det > 1e-24 * (h00 * h11 + 1e-300))) return false;
    const double du = -(h11 * g0 - h01 * g1) / det, dv = -(h00 * g1 - h01 * g0) / det;
    // Converged: the step left is below 1e-10 in the parameters, and the
    // evaluation at hand is returned with its parameters.
    if (std::fabs(du) + std::fabs(dv) <= 1e-10) {
      for (int k = 0; k < 12; ++k) r[k] = w[k];
      *uio = u, *vio = v;
      return true;
    }
    u += du, v += dv;
    if (u < 0.0 || u > 1.0 || v < 0.0 || v > 1.0) return false;
  }
  return false;
}

}  // namespace

void project(const double* point, const int32_t* surface, MemWordIndex prepared, double* u, double* v, double* r) {
  if (*u >= 0.0 && *u <= 1.0 && *v >= 0.0 && *v <= 1.0 && localFoot(point, surface, u, v, r)) return;
  SgmPointProjectToSurface(point, surface, prepared, u, v, r);
}

// Parameters in [0, 1] of the straight parameter segment (u0, v0) + t (du,
// dv) of a surface, split at midpoints until every piece's image lies
// within tol of its chord, at most room of them; none when the surface
// cannot be evaluated at the ends.
std::vector<double> segmentSamples(const int32_t* s, double u0, double v0, double du, double dv, double tol, int room) {
  struct Sample {
    double t, p[3];
  };
  auto at = [&](double t, Sample* x) {
    double e[12];
    if (!surfaceD1(s, u0 + t * du, v0 + t * dv, e)) return false;
    x->t = t;
    for (int c = 0; c < 3; ++c) x->p[c] = e[c];
    return true;
  };
  std::vector<Sample> list(2);
  if (!at(0.0, &list[0]) || !at(1.0, &list[1])) return {};
  bool split = true;
  for (int pass = 0; pass < 12 && split; ++pass) {
    split = false;
    std::vector<Sample> next;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
      next.push_back(list[i]);
      Sample mid;
      if (static_cast<int>(list.size() + next.size() - i) >= room || !at(0.5 * (list[i].t + list[i + 1].t), &mid))
        continue;
      // Deviation of the midpoint's image from the chord, and the chord
      // length against the room left.
      double chordMid[3];
      for (int c = 0; c < 3; ++c) chordMid[c] = 0.5 * (list[i].p[c] + list[i + 1].p[c]);
      if (dist(mid.p, chordMid) > tol || pass < 2) {
        next.push_back(mid);
        split = true;
      }
    }
    next.push_back(list.back());
    list.swap(next);
  }
  std::vector<double> ts;
  for (const Sample& x : list) ts.push_back(x.t);
  return ts;
}

void paramAlong(const double* su, const double* sv, const double* w, double* du, double* dv) {
  const double a = dot(su, su), b = dot(su, sv), c = dot(sv, sv);
  const double p = dot(su, w), q = dot(sv, w);
  const double reg = 1e-14 * (a + c) + 1e-300;
  const double det = (a + reg) * (c + reg) - b * b;
  *du = ((c + reg) * p - b * q) / det;
  *dv = ((a + reg) * q - b * p) / det;
}

double geometryTolerance() {
  float tol = SGM_GEO_TOL_FALLBACK;
  if (SgmGetGeoTol(0, &tol) != 0 || !(tol > 0.0f)) tol = SGM_GEO_TOL_FALLBACK;
  return tol;
}

int storeFace(int32_t* face, float tol, int* label, int* record) {
  int status = 0;
  if (*label < 0) *label = 0;
  if (face[0] == 1002)
    SgmDbWriteTrimmedSurface(face, tol, label, &record[0], &record[1], &record[2], &record[3], &status);
  else
    SgmDbWriteSurface(face, tol, label, &record[0], &record[1], &record[2], &record[3], &status);
  return status;
}

}  // namespace sgmix
