#include "geom/build/knotbreaks.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/math/blobheader.h"
#include "geom/math/breakpoints.h"

namespace {

// The knot values the list is taken from, in the order stored (form 116)
// or as collected over the range (102); false for other forms, data that
// do not fit and scratch that cannot be had.
bool knotValues(const int32_t* blob, std::vector<float>* knots) {
  knots->clear();
  if (blob[0] != 116 && blob[0] != 102) return false;
  // Counts that reach past the blob's length are bad data.
  if (!SgmCurveFormDataFits(blob)) return false;
  const long long words = SgmCurveDataWords(blob);
  const int body = blob[GEOM_BLOB_BODY_START] - 1;
  try {
    if (blob[0] == 116) {
      const int m = blob[body + 1];
      if (m < 0 || 3LL + m > words) return false;
      knots->resize(static_cast<size_t>(m));
      GeomBlobGetReals(blob, body + 3, knots->data(), m);
      return true;
    }
    const long long knotCount = static_cast<long long>(blob[body]) + blob[body + 1];
    if (knotCount < 1 || 4 + knotCount > words) return false;
    const int nk = static_cast<int>(knotCount);
    std::vector<float> all(static_cast<size_t>(nk));
    knots->resize(static_cast<size_t>(nk) + 1);
    GeomBlobGetReals(blob, body + 4, all.data(), nk);
    const float p = GeomBlobReal(blob, GEOM_BLOB_RANGE), q = GeomBlobReal(blob, GEOM_BLOB_RANGE + 1);
    int m = 0;
    BREAKPOINT_COLLECT(&nk, all.data(), &p, &q, &m, knots->data());
    knots->resize(static_cast<size_t>(std::clamp(m, 0, nk + 1)));
  } catch (const std::bad_alloc&) {
    knots->clear();
    return false;
  }
  return true;
}

// The break-point list of the blob.
std::vector<float> knotBreaks(const int32_t* blob) {
  std::vector<float> knots;
  if (!knotValues(blob, &knots)) return {0.0f, 1.0f};
  const int m = static_cast<int>(knots.size());
  // The knots are parameters of the underlying curve; the evaluator takes
  // the curve's own parameter over its range and direction.
  const double r0 = GeomBlobReal(blob, GEOM_BLOB_RANGE), r1 = GeomBlobReal(blob, GEOM_BLOB_RANGE + 1);
  auto own = [&](double k) {
    if (r1 == r0) return k;
    const double s = (k - r0) / (r1 - r0);
    return blob[GEOM_BLOB_DIRECTION] == 0 ? s : 1.0 - s;
  };
  std::vector<float> list;
  list.reserve(static_cast<size_t>(std::max(m, 2)));
  list.push_back(0.0f);
  for (int i = 1; i + 1 < m; ++i) {
    // The derivatives a thousandth of the span into the spans on either
    // side, in double precision: a narrow span's step is below a single
    // precision parameter's resolution.
    const double k = knots[i];
    const double t1 = own(k - 0.001 * (k - knots[i - 1])), t2 = own(k + 0.001 * (knots[i + 1] - k));
    double a[12] = {}, b[12] = {};
    int s1 = 0, s2 = 0;
    CrvevlDbl(blob, t1, 1, a, &s1);
    CrvevlDbl(blob, t2, 1, b, &s2);
    if (s1 == 1 || s2 == 1) continue;
    const double* d1 = a + 3;
    const double* d2 = b + 3;
    const double p = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]) *
                     std::sqrt(d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2]);
    if (!(p > 0.0)) continue;
    const double x = (d1[1] * d2[2] - d1[2] * d2[1]) / p, y = (d1[2] * d2[0] - d1[0] * d2[2]) / p,
                 z = (d1[0] * d2[1] - d1[1] * d2[0]) / p;
    const double sine = std::min(std::sqrt(x * x + y * y + z * z), 1.0);
    if (std::asin(sine) >= 0.15) list.push_back(knots[i]);
  }
  list.push_back(1.0f);
  return list;
}

}  // namespace

std::vector<double> CurveInteriorKnotParams(const int32_t* blob) {
  std::vector<float> knots;
  std::vector<double> out;
  if (!knotValues(blob, &knots) || knots.size() < 3) return out;
  const double r0 = GeomBlobReal(blob, GEOM_BLOB_RANGE), r1 = GeomBlobReal(blob, GEOM_BLOB_RANGE + 1);
  if (!(r1 != r0) || !std::isfinite(r1 - r0)) return out;
  for (size_t i = 1; i + 1 < knots.size(); ++i) {
    const double s = (knots[i] - r0) / (r1 - r0);
    const double t = blob[GEOM_BLOB_DIRECTION] == 0 ? s : 1.0 - s;
    if (t > 0.0 && t < 1.0) out.push_back(t);
  }
  return out;
}

int CURVE_KNOT_BREAKPOINTS_ROOM(const int32_t* blob) {
  if ((blob[0] != 116 && blob[0] != 102) || !SgmCurveFormDataFits(blob)) return 2;
  const long long words = SgmCurveDataWords(blob);
  const int body = blob[GEOM_BLOB_BODY_START] - 1;
  long long n = 2;
  if (blob[0] == 116) {
    const long long m = blob[body + 1];
    if (m >= 0 && 3 + m <= words) n = m;
  } else {
    const long long knotCount = static_cast<long long>(blob[body]) + blob[body + 1];
    if (knotCount >= 1 && 4 + knotCount <= words) n = knotCount + 1;
  }
  return static_cast<int>(std::clamp(n, 2LL, words + 2));
}

void CURVE_KNOT_BREAKPOINTS_E1(const int32_t* blob, const int* room, int* count, float* list, int* status) {
  std::vector<float> out;
  try {
    out = knotBreaks(blob);
  } catch (const std::bad_alloc&) {
    out = {0.0f, 1.0f};
  }
  *count = static_cast<int>(out.size());
  if (*count > *room) {
    *status = 1;
    return;
  }
  std::copy(out.begin(), out.end(), list);
  *status = 0;
}

void CURVE_KNOT_BREAKPOINTS(const int32_t* blob, int* count, float* list) {
  const int room = CURVE_KNOT_BREAKPOINTS_ROOM(blob);
  int status = 0;
  CURVE_KNOT_BREAKPOINTS_E1(blob, &room, count, list, &status);
}
