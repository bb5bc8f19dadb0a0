#include "sgm/toolkit/sgmpwcubic.h"

#include <algorithm>

#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/math/pwcfit.h"
#include "sgm/toolkit/sgmtkreport.h"
#include "utilities/memory/membase.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kMaxSamples = 400;
constexpr int kSampleRoom = kMaxSamples + 1;

}  // namespace

void CURVE_SPAN_POINTS(const int32_t* curve, const float* fitTolerance, int32_t* result, int* status) {
  *status = 0;
  const float sampleTol = 0.01f * SgmToolkitGeoTol();
  const int L = std::max(curve[1], 0);
  if (L > (1 << 28)) {  // no blob this long fits the pool
    *status = 1;
    return;
  }
  // Points from word L, the sampler's tangents behind room for 401 points;
  // after sampling the tangents move right behind the n points, then n
  // flags, then the fit's scratch.
  const int words = std::max(2 * L + 10000, L + 7 * kSampleRoom + PwcFitScratchWords(kSampleRoom));
  const int noZero = 0;
  MemWordIndex block = 0;
  if (MEM_ALLOC_REAL(&words, &noZero, &block) != 0) {
    *status = 1;
    return;
  }
  float* work = reinterpret_cast<float*>(MemElementAddress(block));
  float* points = work + L;
  float* tangents = points + 3 * kSampleRoom;
  const float t0 = 0.0f, t1 = 1.0f;
  int n = 0;
  GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &sampleTol, curve, &kSampleRoom, points, tangents, &n);
  if (n > kMaxSamples) {
    n = kMaxSamples;
    const float step = 1.0f / static_cast<float>(kMaxSamples - 1);
    const int order = 1;
    for (int i = 1; i <= kMaxSamples; ++i) {
      const float t = i == kMaxSamples ? 1.0f : static_cast<float>(i - 1) * step;
      float value[12];
      int st = 0;
      SGM_CURVE_EVALUATE(curve, &t, &order, value, &st);
      if (st == 1) {
        MEM_FREE_REAL(&block);
        *status = 1;
        return;
      }
      std::copy(value, value + 3, points + 3 * (i - 1));
      std::copy(value + 3, value + 6, tangents + 3 * (i - 1));
    }
  }
  float* given = points + 3 * n;
  std::copy(tangents, tangents + 3 * n, given);  // the ranges may overlap
  int* flags = reinterpret_cast<int*>(points + 6 * n);
  std::fill(flags, flags + n, 1);
  float* scratch = points + 7 * n;
  const int mode = 3;
  const int origin = curve[2];
  PWC_FIT_POINTS(points, &n, &mode, result, scratch, reinterpret_cast<int*>(scratch), status, fitTolerance, flags,
                 given, &origin);
  MEM_FREE_REAL(&block);
}

void CurveSpanPoints(const int32_t* curve, float fitTolerance, int32_t* result, int* status) {
  CURVE_SPAN_POINTS(curve, &fitTolerance, result, status);
}
