// The B-spline curve blob as the closest-pair search reads it.
#include "sgm/sgmixspline.h"

#include <cmath>
#include <cstring>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geocurvespline.h"

namespace {

// Unpacks a B-spline curve blob into double-precision knots and homogeneous control points. Form
// and lengths are checked before any count is used, then range and knot order, then each weight
// and placed point as it is converted, so a late refusal leaves the output partly filled. Stored
// reals are float bit patterns in integer words, copied out bytewise.
double sgmIxReal(const int32_t* w, long long k) {
  float f = 0.0f;
  std::memcpy(&f, w + k, sizeof f);
  return f;
}

}  // namespace

bool SgmIxSplineRead(const int32_t* blob, int maxOrder, bool positiveWeights, SgmIxSplineBlob* out) {
  if (blob[0] != SGM_CURVE_FORM_NURBS || blob[1] < SGM_CURVE_HEADER_LENGTH || !SgmCurveFormDataFits(blob) ||
      !SgmCurveRealsFinite(blob))
    return false;
  // blob[5] counts words from 1, hence the -1. With n = 4, k = 4 and weights, knots take
  // data[4..11], weights data[12..15], points data[16..27].
  const int32_t* data = blob + blob[5] - 1;
  const long long n = data[0], k = data[1], e = data[3] == 1 ? 1 : 0;
  if (data[2] != 3 || k < 1 || k > maxOrder || n < k) return false;
  out->n = static_cast<int>(n), out->k = static_cast<int>(k);
  out->r0 = sgmIxReal(blob, 18), out->r1 = sgmIxReal(blob, 19), out->reversed = blob[4] != 0;
  if (!(out->r1 > out->r0)) return false;
  // Points into the caller's blob, so it is valid only while that blob stays in place.
  out->knotWords = data + 4;
  out->knots.resize(static_cast<size_t>(n + k));
  for (long long j = 0; j < n + k; ++j) out->knots[static_cast<size_t>(j)] = sgmIxReal(data, 4 + j);
  for (size_t j = 1; j < out->knots.size(); ++j)
    if (!(out->knots[j] >= out->knots[j - 1])) return false;
  if (out->r0 < out->knots[static_cast<size_t>(k - 1)] || out->r1 > out->knots[static_cast<size_t>(n)]) return false;
  double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  if (blob[3] != 0)
    for (int j = 0; j < 12; ++j) m[j] = sgmIxReal(blob, 6 + j);
  out->ctrl.resize(static_cast<size_t>(4 * n));
  const int32_t* weights = data + 4 + n + k;
  const int32_t* points = weights + e * n;
  for (long long j = 0; j < n; ++j) {
    const double w = e != 0 ? sgmIxReal(weights, j) : 1.0;
    if (!std::isfinite(w) || (positiveWeights && !(w > 0.0))) return false;
    const double x[3] = {sgmIxReal(points, 3 * j), sgmIxReal(points, 3 * j + 1), sgmIxReal(points, 3 * j + 2)};
    for (int q = 0; q < 3; ++q) {
      const double y = m[4 * q] * x[0] + m[4 * q + 1] * x[1] + m[4 * q + 2] * x[2] + m[4 * q + 3];
      if (!std::isfinite(y)) return false;
      // Placed first, weighted second, so the translation is scaled too: w = 2, y = 3 stores 6.
      out->ctrl[static_cast<size_t>(4 * j + q)] = w * y;
    }
    out->ctrl[static_cast<size_t>(4 * j + 3)] = w;
  }
  return true;
}
