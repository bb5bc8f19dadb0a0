/*
 * Gives the centre and radius of the circle that fits a curve at a parameter. The two entry points
 * by id go through acById, which fetches the blob, calls ARC_CENTER_RADIUS_DBL and turns its codes
 * into a status, a report or the radius -1. An arc is answered from its stored data; other forms
 * are sampled at three points, and the circle through them is solved in the plane they span.
 */
#include "sgm/toolkit/sgmarccenter.h"

#include <cmath>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmdbread.h"
#include "sgm/toolkit/sgmtkreport.h"

namespace {

bool acEvalPoint(const int32_t* blob, double t, double* p) {
  double r[48];
  int st = 0;
  CrvevlDbl(blob, t, 0, r, &st);
  if (st != 0) return false;
  p[0] = r[0], p[1] = r[1], p[2] = r[2];
  return true;
}

double acDist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void acCross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

int acById(const char* path, int readLine, int failLine, int curveId, float t, float* point, float* centre,
           float* radius) {
  const int32_t* blob = nullptr;
  if (int st = SgmUGetCurveBlobById(curveId, &blob)) return SgmToolkitReport(path, readLine, st);
  // The solver works on local copies, so the caller's centre survives when the curve is straight
  // and the outputs stay unwritten when an evaluation fails.
  float r = 0.0f, p[3], c[3] = {centre[0], centre[1], centre[2]};
  const int code = ARC_CENTER_RADIUS_DBL(blob, t, &r, p, c);
  if (code == SGM_ARC_CENTER_EVAL_FAILED) return SgmToolkitReport(path, failLine, 1);
  for (int k = 0; k < 3; ++k) point[k] = p[k];
  if (code == SGM_ARC_CENTER_STRAIGHT) {
    *radius = -1.0f;
    return 0;
  }
  for (int k = 0; k < 3; ++k) centre[k] = c[k];
  *radius = r;
  return 0;
}

}  // namespace

int ARC_CENTER_RADIUS_DBL(const int32_t* blob, float t, float* radius, float* point, float* centre) {
  const float tol = SgmToolkitGeoTol();
  if (blob[GEOM_BLOB_FORM] == SGM_CURVE_FORM_ARC) {
    // The full circle of the arc, from a copy: range 0 to 1, angles 0 to 2 pi.
    std::vector<int32_t> full(blob, blob + blob[GEOM_BLOB_LENGTH]);
    const int h = blob[GEOM_BLOB_BODY_START];
    GeomBlobSetReal(full.data(), 18, 0.0f);
    GeomBlobSetReal(full.data(), 19, 1.0f);
    GeomBlobSetReal(full.data(), h + 3, 0.0f);
    GeomBlobSetReal(full.data(), h + 4, 6.2831855f);
    double a[3] = {}, b[3] = {}, p[3] = {};
    // On the full circle the parameters 0 and 0.5 lie opposite each other, so half their distance
    // is the radius, with the blob's transform already applied by the evaluator.
    acEvalPoint(full.data(), 0.0, a);
    acEvalPoint(full.data(), 0.5, b);
    *radius = static_cast<float>(acDist(a, b) / 2.0);
    const double local[3] = {GeomBlobReal(blob, h), GeomBlobReal(blob, h + 1), GeomBlobReal(blob, h - 1)};
    for (int r = 0; r < 3; ++r) {
      if (blob[GEOM_BLOB_TRANSFORM] == 0) {
        centre[r] = static_cast<float>(local[r]);
        continue;
      }
      // The transform is stored by rows of four from word 6, the translation last in each row: the
      // rows start at words 6, 10 and 14.
      const int w = 6 + 4 * r;
      centre[r] = static_cast<float>(GeomBlobReal(blob, w) * local[0] + GeomBlobReal(blob, w + 1) * local[1] +
                                     GeomBlobReal(blob, w + 2) * local[2] + GeomBlobReal(blob, w + 3));
    }
    acEvalPoint(blob, t, p);
    for (int k = 0; k < 3; ++k) point[k] = static_cast<float>(p[k]);
    return SGM_ARC_CENTER_OK;
  }
  double a, m, b;
  // The middle of the curve is fitted through both ends, which uses the whole curve. A closed
  // curve would give no chord that way, so it falls back to a short window around 0.5.
  if (t == 0.5f) {
    double p0[3], p1[3];
    const bool ok = acEvalPoint(blob, 0.0, p0) && acEvalPoint(blob, 1.0, p1);
    if (ok && acDist(p0, p1) < tol)
      a = 0.49, m = 0.5, b = 0.51;
    else
      a = 0.0, m = 0.5, b = 1.0;
  } else if (t > 0.99f) {
    // Near an end the window slides inwards so that no sample leaves 0 to 1: t = 0.995 samples
    // 0.975, 0.985 and 0.995.
    a = t - 0.02, m = t - 0.01, b = t;
  } else if (t < 0.01f) {
    a = t, m = t + 0.01, b = t + 0.02;
  } else {
    a = t - 0.01, m = t, b = t + 0.01;
  }
  double A[3], M[3], B[3];
  const bool okA = acEvalPoint(blob, a, A), okM = acEvalPoint(blob, m, M), okB = acEvalPoint(blob, b, B);
  // The sample that sits at t itself depends on the window: the last near the end, the first near
  // the start, otherwise the middle one.
  const double* at = t > 0.99f ? B : (t < 0.01f ? A : M);
  if (!okA || !okM || !okB) return SGM_ARC_CENTER_EVAL_FAILED;
  for (int k = 0; k < 3; ++k) point[k] = static_cast<float>(at[k]);
  const double L = acDist(A, B);
  if (L < 1e-6) {
    *radius = 0.0f;
    for (int k = 0; k < 3; ++k) centre[k] = point[k];
    return SGM_ARC_CENTER_NO_CHORD;
  }
  const double h2 = L / 2.0;
  const double w[3] = {(B[0] - A[0]) / L, (B[1] - A[1]) / L, (B[2] - A[2]) / L};
  const double d[3] = {M[0] - A[0], M[1] - A[1], M[2] - A[2]};
  if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < 1e-6) return SGM_ARC_CENTER_STRAIGHT;
  double n[3], v[3];
  acCross(w, d, n);
  const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // w has unit length, so nl is the distance of M from the chord; below 1e-6 the three points
  // count as collinear.
  if (nl < 1e-6) return SGM_ARC_CENTER_STRAIGHT;
  for (double& x : n) x /= nl;
  acCross(n, w, v);
  const double X = w[0] * d[0] + w[1] * d[1] + w[2] * d[2], U = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
  if (U == 0.0) return SGM_ARC_CENTER_STRAIGHT;
  // In the plane with origin A, w along the chord and v towards M, the centre is (h2, k), and
  // equal distance to A and M gives k. For B (8, 0) and M (4, 2): k = (16 + 4 - 32) / 4 = -3 and
  // the radius is 5.
  const double k = (X * X + U * U - 2.0 * h2 * X) / (2.0 * U);
  *radius = static_cast<float>(std::sqrt(k * k + h2 * h2));
  for (int c = 0; c < 3; ++c) centre[c] = static_cast<float>(A[c] + h2 * w[c] + k * v[c]);
  return SGM_ARC_CENTER_OK;
}

int SgmGetArcCenterRadius(int curveId, float* point, float* centre, float* radius) {
  return acById("sgm/toolkit/SgmGetArcCenterRadius", 47, 61, curveId, 0.5f, point, centre, radius);
}

int SgmUGetArcCenterRadius(int curveId, float t, float* point, float* centre, float* radius) {
  return acById("sgm/toolkit/SgmUGetArcCenterRadius", 50, 63, curveId, t, point, centre, radius);
}
