#include "geom/build/vectorproject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfutil.h"
#include "geom/math/blobheader.h"
#include "geom/math/gridhits.h"

namespace {

constexpr int kVpSamples = 25;
constexpr double kVpGrid[5] = {0.01, 0.25, 0.5, 0.75, 0.99};
constexpr double kVpFar = 4e11;

double vpDot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void vpCross3(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1], c[1] = a[2] * b[0] - a[0] * b[2], c[2] = a[0] * b[1] - a[1] * b[0];
}

// A parameter after a step: wrapped by one period across the seam of a
// closed direction, else held within [0, 1].
double vpStepParameter(double t, bool closed) {
  if (!closed) return std::clamp(t, 0.0, 1.0);
  if (t < 0.0) t += 1.0;
  if (t > 1.0) t -= 1.0;
  return std::clamp(t, 0.0, 1.0);
}

// The best hit of one shot and the closest approach of the ray.
struct VpShot {
  double closest = kVpFar, cu = 0.5, cv = 0.5;
  double t = kVpFar, u = 0.5, v = 0.5, point[3] = {}, normal[3] = {};
};

// Newton steps from one sample towards the point where the ray meets the
// surface; a converged point in front of the origin nearer than the best
// so far becomes the best. Returns true when the surface counts as tried.
bool vpShootFrom(const int32_t* blob, bool trimmed, bool closedU, bool closedV, const double* origin, const double* dir,
                 double u, double v, double size, VpShot* shot, float* uOut, float* vOut) {
  double r[SGM_SURFACE_RESULT_DOUBLES];
  double converge = 0.0, sPrevious = 0.0, wPrevious = 0.0;
  for (int step = 0; step < 25; ++step) {
    int status = 0;
    SrfevlDbl(blob, u, v, 1, r, &status);
    if (status == 1) return false;
    double D[3], N[3], off[3];
    for (int c = 0; c < 3; ++c) D[c] = r[c] - origin[c];
    const double t = vpDot3(D, dir), dd = vpDot3(D, D);
    vpCross3(r + 6, r + 9, N);
    if (step == 0) converge = 0.00001 * std::sqrt(dd);
    if (!(t > -size) || dd < 1e-9) return false;
    for (int c = 0; c < 3; ++c) off[c] = D[c] - t * dir[c];
    const double w = std::sqrt(vpDot3(off, off));
    if (w < shot->closest) shot->closest = w, shot->cu = u, shot->cv = v;
    const double nd = vpDot3(N, dir);
    if (std::fabs(nd) > 1e-6 && w > converge) {
      double a[3], b[3];
      vpCross3(r + 9, D, a);
      vpCross3(r + 6, D, b);
      double du = vpDot3(a, dir) / nd, dv = -vpDot3(b, dir) / nd;
      if (!std::isfinite(du) || !std::isfinite(dv)) return false;
      const double s = std::fabs(du) + std::fabs(dv);
      if (step > 0 && std::fabs(s - sPrevious) < 0.001 && std::fabs(w - wPrevious) / w < 0.001) return false;
      sPrevious = s, wPrevious = w;
      if (s >= 0.75) du *= 0.3 / s, dv *= 0.3 / s;
      u = vpStepParameter(u + du, closedU), v = vpStepParameter(v + dv, closedV);
      continue;
    }
    // A ray grazing the surface away from it is no hit.
    if (!(w <= converge)) return false;
    if (trimmed && status < -10) {
      *uOut = static_cast<float>(u), *vOut = static_cast<float>(v);
      return false;
    }
    if (t >= shot->t) return true;
    if (t > 1e-6) {
      const double len = std::sqrt(vpDot3(N, N));
      shot->t = t, shot->u = u, shot->v = v;
      for (int c = 0; c < 3; ++c) shot->point[c] = r[c], shot->normal[c] = len > 0.0 ? N[c] / len : 0.0;
    }
    return true;
  }
  return false;
}

void vpProjectAlongVector(float* P, const float* d, int32_t* blob, float* u, float* v, float* point, int* status,
                          bool trimTest) {
  *status = 1;
  double origin[SGM_SURFACE_RESULT_DOUBLES];
  int evalStatus = 0;
  SrfevlDbl(blob, 0.0, 0.0, 0, origin, &evalStatus);
  if (evalStatus == 1) return;
  const float O[3] = {static_cast<float>(origin[0]), static_cast<float>(origin[1]), static_cast<float>(origin[2])};
  float savedP[3];
  std::memcpy(savedP, P, sizeof savedP);
  // The placement moved so that the surface passes through the origin at
  // (0, 0).
  const int32_t savedFlag = blob[GEOM_BLOB_TRANSFORM];
  int32_t savedMatrix[12];
  std::memcpy(savedMatrix, blob + GEOM_BLOB_MATRIX, sizeof savedMatrix);
  if (savedFlag == 0) {
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    GeomBlobSetReals(blob, GEOM_BLOB_MATRIX, identity, 12);
    blob[GEOM_BLOB_TRANSFORM] = 1;
  }
  for (int c = 0; c < 3; ++c) {
    const int word = GEOM_BLOB_MATRIX + 4 * c + 3;
    GeomBlobSetReal(blob, word, GeomBlobReal(blob, word) - O[c]);
    P[c] -= O[c];
  }
  const int one = 1, index = 1, max = 2;
  float samples[7 * kVpSamples], box[6];
  TRIM_SURFACE_GRID_CLASSIFY(&one, blob, &one, samples, box);
  for (int c = 0; c < 3; ++c) P[c] -= 10.0f * d[c];
  float origin3[3] = {P[0], P[1], P[2]}, dir[3] = {d[0], d[1], d[2]}, hits[6];
  int count = 0;
  TRIM_SURFACE_GRID_EVAL(&one, blob, &index, origin3, dir, &max, samples, box, &count, hits, u, v);
  if (count == 2) {
    *status = 0;
    if (trimTest && SgmBlobIsTrimmed(blob) == 1 &&
        GeomBuildClassifyUvOnSurface(blob, static_cast<double>(*u), static_cast<double>(*v)) < 0)
      *status = 2;
    for (int c = 0; c < 3; ++c) point[c] = hits[3 + c] + O[c];
  }
  std::memcpy(P, savedP, sizeof savedP);
  std::memcpy(blob + GEOM_BLOB_MATRIX, savedMatrix, sizeof savedMatrix);
  blob[GEOM_BLOB_TRANSFORM] = savedFlag;
}

}  // namespace

void TRIM_SURFACE_GRID_CLASSIFY(const int* n, const int32_t* surface, const int* /*ignored*/, float* samples,
                                float* boxes) {
  for (int slot = 0; slot < *n; ++slot) {
    float* box = boxes + 6 * slot;
    double lo[3] = {kVpFar, kVpFar, kVpFar}, hi[3] = {-kVpFar, -kVpFar, -kVpFar};
    for (int a = 0; a < 5; ++a)
      for (int b = 0; b < 5; ++b) {
        double u = kVpGrid[a], v = kVpGrid[b];
        GeomBuildTrimUvInOutOn(1, surface, kVpGrid[a], kVpGrid[b], 1e-5, &u, &v);
        double r[SGM_SURFACE_RESULT_DOUBLES] = {};
        int status = 0;
        SrfevlDbl(surface, u, v, 1, r, &status);
        float* rec = samples + 7 * (kVpSamples * slot + 5 * a + b);
        for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], r[c]), hi[c] = std::max(hi[c], r[c]);
        const double len = std::max(std::sqrt(vpDot3(r + 3, r + 3)), 1e-9);
        for (int c = 0; c < 3; ++c) {
          rec[c] = static_cast<float>(r[c]);
          rec[3 + c] = status == 2 ? (c == 2 ? 0.0001f : 0.0f) : static_cast<float>(r[3 + c] / len);
        }
        const double s2 = vpDot3(r + 6, r + 6) + vpDot3(r + 9, r + 9) + 2.0 * vpDot3(r + 6, r + 9);
        rec[6] = static_cast<float>(0.16 * std::sqrt(std::max(0.0, s2)));
      }
    for (int c = 0; c < 3; ++c) {
      const double grow = 0.025 * (hi[c] - lo[c]);
      box[c] = static_cast<float>(lo[c] - grow), box[3 + c] = static_cast<float>(hi[c] + grow);
    }
  }
}

void TRIM_SURFACE_GRID_EVAL(const int* n, const int32_t* store, const int* index, float* origin, float* direction,
                            const int* max, const float* samples, const float* boxes, int* count, float* hits, float* u,
                            float* v) {
  *count = 1;
  std::copy(origin, origin + 3, hits);
  const int surfaces = *n;
  if (surfaces < 1) return;
  double o[3] = {origin[0], origin[1], origin[2]}, d[3] = {direction[0], direction[1], direction[2]};
  const double length = std::sqrt(vpDot3(d, d));
  if (!(length > 1e-20) || !std::isfinite(length) || !std::isfinite(vpDot3(o, o))) return;
  for (double& c : d) c /= length;
  const bool closedU = store[GEOM_SURFACE_CLOSED_U] == 1, closedV = store[GEOM_SURFACE_CLOSED_V] == 1;
  const int records = kVpSamples * surfaces, wanted = 2, allBlocks = 1;
  std::vector<char> tried(surfaces);
  while (*count < *max) {
    VpShot shot;
    std::fill(tried.begin(), tried.end(), 0);
    const float fo[3] = {static_cast<float>(o[0]), static_cast<float>(o[1]), static_cast<float>(o[2])};
    const float fd[3] = {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
    int candidates[2] = {0, 0};
    RAY_SAMPLE_CANDIDATES(fo, fd, &records, samples, boxes, &wanted, candidates, &allBlocks);
    for (int k : candidates) {
      if (k < 1 || k > records) continue;
      const int g = (k - 1) / kVpSamples, sample = (k - 1) % kVpSamples;
      if (tried[g]) continue;
      const int32_t* blob = store + index[g] - 1;
      const bool trimmed = SgmBlobIsTrimmed(blob) == 1;
      if (vpShootFrom(blob, trimmed, closedU, closedV, o, d, kVpGrid[sample / 5], kVpGrid[sample % 5],
                      samples[7 * (k - 1) + 6], &shot, u, v))
        tried[g] = 1;
    }
    if (shot.t >= 1e11) {
      *u = static_cast<float>(shot.cu), *v = static_cast<float>(shot.cv);
      return;
    }
    // Reflect the ray at the hit and shoot again.
    const double dn = vpDot3(d, shot.normal);
    for (int c = 0; c < 3; ++c) o[c] = shot.point[c], d[c] -= 2.0 * dn * shot.normal[c];
    const double l = std::sqrt(vpDot3(d, d));
    if (l > 0.0)
      for (double& c : d) c /= l;
    for (int c = 0; c < 3; ++c) {
      origin[c] = static_cast<float>(o[c]), direction[c] = static_cast<float>(d[c]);
      hits[3 * *count + c] = static_cast<float>(shot.point[c]);
    }
    ++*count;
    *u = static_cast<float>(shot.u), *v = static_cast<float>(shot.v);
  }
}

void SURFACE_PROJECT_ALONG_VECTOR(float* P, const float* d, int32_t* blob, float* u, float* v, float* point,
                                  int* status) {
  vpProjectAlongVector(P, d, blob, u, v, point, status, true);
}

void SURFACE_PROJECT_ALONG_VECTOR_E2(float* P, const float* d, int32_t* blob, float* u, float* v, float* point,
                                     int* status) {
  vpProjectAlongVector(P, d, blob, u, v, point, status, false);
}
