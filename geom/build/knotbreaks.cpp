#include "geom/build/knotbreaks.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/math/blobheader.h"
#include "geom/math/breakpoints.h"

void CURVE_KNOT_BREAKPOINTS(const int32_t* blob, int* count, float* list) {
  auto whole = [&]() {
    list[0] = 0.0f, list[1] = 1.0f;
    *count = 2;
  };
  std::vector<float> knots;
  try {
    knots.resize(GEOM_KNOT_BREAKPOINTS_MAX);
  } catch (const std::bad_alloc&) {
    whole();
    return;
  }
  // Counts that reach past the blob's length are bad data: the whole range.
  if (!SgmCurveFormDataFits(blob)) return whole();
  const long long words = SgmCurveDataWords(blob);
  const int body = blob[GEOM_BLOB_BODY_START] - 1;
  int m = 0;
  if (blob[0] == 116) {
    m = blob[body + 1];
    if (m > GEOM_KNOT_BREAKPOINTS_MAX || m < 0 || 3LL + m > words) return whole();
    GeomBlobGetReals(blob, body + 3, knots.data(), m);
  } else if (blob[0] == 102) {
    const long long knotCount = static_cast<long long>(blob[body]) + blob[body + 1];
    if (knotCount < 1 || 4 + knotCount > words) return whole();
    const int nk = static_cast<int>(knotCount);
    std::vector<float> all(static_cast<size_t>(nk)), collected(static_cast<size_t>(nk) + 1);
    GeomBlobGetReals(blob, body + 4, all.data(), nk);
    const float p = GeomBlobReal(blob, GEOM_BLOB_RANGE), q = GeomBlobReal(blob, GEOM_BLOB_RANGE + 1);
    BREAKPOINT_COLLECT(&nk, all.data(), &p, &q, &m, collected.data());
    if (m > GEOM_KNOT_BREAKPOINTS_MAX) return whole();
    std::copy(collected.begin(), collected.begin() + m, knots.begin());
  } else {
    return whole();
  }
  // The knots are parameters of the underlying curve; the evaluator takes
  // the curve's own parameter over its range and direction.
  const float r0 = GeomBlobReal(blob, GEOM_BLOB_RANGE), r1 = GeomBlobReal(blob, GEOM_BLOB_RANGE + 1);
  auto own = [&](float k) {
    if (r1 == r0) return k;
    const float s = (k - r0) / (r1 - r0);
    return blob[GEOM_BLOB_DIRECTION] == 0 ? s : 1.0f - s;
  };
  int c = 0;
  list[c++] = 0.0f;
  for (int i = 1; i + 1 < m; ++i) {
    const float t1 = own(knots[i] - 0.001f * (knots[i] - knots[i - 1]));
    const float t2 = own(knots[i] + 0.001f * (knots[i + 1] - knots[i]));
    float a[6] = {}, b[6] = {};
    int s = 0;
    const int order = 1;
    SGM_CURVE_EVALUATE(blob, &t1, &order, a, &s);
    SGM_CURVE_EVALUATE(blob, &t2, &order, b, &s);
    const float* d1 = a + 3;
    const float* d2 = b + 3;
    const float p = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]) *
                    std::sqrt(d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2]);
    if (p == 0.0f) continue;
    const float x = (d1[1] * d2[2] - d1[2] * d2[1]) / p, y = (d1[2] * d2[0] - d1[0] * d2[2]) / p,
                z = (d1[0] * d2[1] - d1[1] * d2[0]) / p;
    const float sine = std::min(std::sqrt(x * x + y * y + z * z), 1.0f);
    if (std::asin(sine) >= 0.15f) list[c++] = knots[i];
  }
  list[c++] = 1.0f;
  *count = c;
}
