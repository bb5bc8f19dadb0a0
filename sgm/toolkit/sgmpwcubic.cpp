#include "sgm/toolkit/sgmpwcubic.h"

#include <algorithm>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/math/pwcfit.h"
#include "sgm/toolkit/sgmtkreport.h"
#include "utilities/memory/membase.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kMaxSamples = 400;
constexpr int kSampleRoom = kMaxSamples + 1;
constexpr int kMaxRoom = 1 << 20;

}  // namespace

void CURVE_SPAN_POINTS(const int32_t* curve, const float* fitTolerance, int32_t* result, int* status) {
  *status = 0;
  const float sampleTol = 0.01f * SgmToolkitGeoTol();
  const int L = std::max(curve[1], 0);
  if (L > (1 << 28)) {  // no blob this long fits the pool
    *status = 1;
    return;
  }
  // Points from word L, the sampler's tangents behind room for the
  // samples; after sampling the tangents move right behind the n points,
  // then n flags, then the fit's scratch. The room doubles while the
  // sampler fills it.
  const float t0 = 0.0f, t1 = 1.0f;
  int n = 0, room = kSampleRoom;
  MemWordIndex block = 0;
  float* points = nullptr;
  for (;;) {
    const int words = std::max(2 * L + 10000, L + 7 * room + PwcFitScratchWords(room));
    const int noZero = 0;
    if (MEM_ALLOC_REAL(&words, &noZero, &block) != 0) {
      *status = 1;
      return;
    }
    float* work = reinterpret_cast<float*>(MemElementAddress(block));
    points = work + L;
    float* tangents = points + 3 * room;
    GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &sampleTol, curve, &room, points, tangents, &n);
    if (n < room) {
      std::copy(tangents, tangents + 3 * n, points + 3 * n);  // the ranges may overlap
      break;
    }
    MEM_FREE_REAL(&block);
    if (room >= kMaxRoom) {
      *status = 2;
      return;
    }
    room = std::min(2 * room, kMaxRoom);
  }
  float* given = points + 3 * n;
  int* flags = reinterpret_cast<int*>(points + 6 * n);
  std::fill(flags, flags + n, 1);
  float* scratch = points + 7 * n;
  const int mode = 3;
  const int origin = curve[2];
  if (n <= kMaxSamples) {
    PWC_FIT_POINTS(points, &n, &mode, result, scratch, reinterpret_cast<int*>(scratch), status, fitTolerance, flags,
                   given, &origin);
  } else {
    // More samples than the result's room is sized for: the fit is kept
    // when it fits that room.
    std::vector<int32_t> fitted(static_cast<size_t>(PwcFitBlobWords(n)) + 8, 0);
    PWC_FIT_POINTS(points, &n, &mode, fitted.data(), scratch, reinterpret_cast<int*>(scratch), status, fitTolerance,
                   flags, given, &origin);
    if (*status == 0 && fitted[1] > PwcFitBlobWords(kMaxSamples))
      *status = 2;
    else if (*status == 0)
      std::copy(fitted.begin(), fitted.begin() + fitted[1], result);
  }
  MEM_FREE_REAL(&block);
}

void CurveSpanPoints(const int32_t* curve, float fitTolerance, int32_t* result, int* status) {
  CURVE_SPAN_POINTS(curve, &fitTolerance, result, status);
}
