/*
 * Fits a set number of Hermite cubics to a point list, one per group of consecutive points. The
 * dispatcher thins the points in place, then fits them by groups directly or, when they are too
 * few, after resampling a curve through them. The tangent estimated at a group's end becomes the
 * next group's start tangent, so groups are fitted in order.
 */
#include "geom/build/pwcgroupfit.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/evrec/evfoot.h"
#include "geom/eval/numerics/cubicfit.h"
#include "geom/math/hermite.h"
#include "utilities/memory/membase.h"
#include "utilities/memory/mempool.h"

namespace {

// Cleared words of the by-reference pool, released on scope exit.
struct PoolReals {
  MemWordIndex index = 0;
  float* data = nullptr;
  // A count below 1 or a failed allocation leaves data null, which callers must test before use.
  explicit PoolReals(int n) {
    const int zero = 1;
    if (n > 0 && MEM_ALLOC_REAL(&n, &zero, &index) == 0) data = reinterpret_cast<float*>(MemElementAddress(index));
  }
  ~PoolReals() {
    if (data != nullptr) MEM_FREE_REAL(&index);
  }
  // A copy would release the same pool index twice.
  PoolReals(const PoolReals&) = delete;
  PoolReals& operator=(const PoolReals&) = delete;
};

// Tangent at point h (0-based, 2 <= h <= n - 2) from the chord-parameter
// cubic through points h - 2 .. h + 1, at parameter 2/3.
void groupEndTangent(const float* points, int h, float tangent[3]) {
  float samples[12], cubic[12], params[2];
  // Stored by coordinate: four x, four y, four z. Point h is the third of the four, at 2/3 if they
  // are evenly spaced.
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) samples[4 * c + k] = points[3 * (h - 2 + k) + c];
  CUBIC_THROUGH_FOUR_CHORD_POINTS(samples, cubic, params);
  const float t = 2.0f / 3.0f;
  CUBIC_CURVE_TANGENT(cubic, &t, tangent);
}

}  // namespace

void PWC_FIT_CHECK_POINTS(float* points, int* n, const float* tolerance, int* status) {
  POINTS_REMOVE_COINCIDENT(points, n, tolerance);
  *status = *n < 2 ? 1 : 0;
}

void PWC_FIT_BY_GROUPS(const float* points, const int* np, const int* qp, const int* startFlag,
                       const float* startTangent, const int* endFlag, const float* endTangent, const int* option,
                       const float* tolerance, int* fitStatus, float* maxError, float* segments) {
  const int n = *np, q = *qp;
  *fitStatus = 0;
  *maxError = 0.0f;
  if (q == 1) {
    PoolReals params(n);
    if (params.data == nullptr) {
      *fitStatus = 1;
      return;
    }
    PWC_FIT_SINGLE_SEGMENT(points, np, startFlag, startTangent, endFlag, endTangent, option, tolerance, maxError,
                           segments, params.data);
    return;
  }
  // The q - 1 shared points count twice. For n = 11 and q = 3, d = 13, e = 4 and r = 1: groups of
  // 5, 4 and 4 points at 0..4, 4..7 and 7..10. q must not be 0.
  const int d = n + q - 1, e = d / q, r = d % q;
  // Enough for the largest group, which has e + 1 points only when r > 0.
  PoolReals params(e + r);
  if (params.data == nullptr) {
    *fitStatus = 1;
    return;
  }
  int first = 0;
  float previousEnd[3] = {0, 0, 0};
  for (int i = 0; i < q; ++i) {
    const int size = i < r ? e + 1 : e;
    const int last = first + size - 1;
    const int one = 1;
    const int* sFlag = i == 0 ? startFlag : &one;
    const float* sTangent = i == 0 ? startTangent : previousEnd;
    float endT[3] = {0, 0, 0};
    const int* eFlag = endFlag;
    const float* eTangent = endTangent;
    if (i < q - 1) {
      groupEndTangent(points, last, endT);
      eFlag = &one;
      eTangent = endT;
    }
    float error = 0.0f;
    PWC_FIT_SINGLE_SEGMENT(points + 3 * first, &size, sFlag, sTangent, eFlag, eTangent, option, tolerance, &error,
                           segments + 12 * i, params.data);
    *maxError = std::max(*maxError, error);
    // The next group starts with this tangent, so both segments at the joint are given the same
    // one.
    std::copy(endT, endT + 3, previousEnd);
    first = last;
  }
}

void PWC_FIT_RESAMPLED(const float* points, const int* np, const int* q, const int* startFlag,
                       const float* startTangent, const int* endFlag, const float* endTangent, const int* option,
                       const float* tolerance, int* fitStatus, float* maxError, float* segments) {
  const int n = *np;
  *fitStatus = 0;
  // This is 7q / (n - 1) rounded up, so at least 7q + 1 samples result: n = 4 and q = 2 give k = 5
  // and 16 samples. n must exceed 1.
  const int k = (n + 7 * *q - 2) / (n - 1);
  PoolReals dense(3 * n * (k + 1));
  PoolReals spline(12 * (n - 1));
  if (dense.data == nullptr || spline.data == nullptr) {
    *fitStatus = 1;
    return;
  }
  const int three = 3;
  int st = 0;
  PWC_SPLINE_THROUGH_POINTS(points, np, &three, spline.data, &st);
  if (st != 0) PWC_LINES_THROUGH_POINTS(points, np, &three, spline.data);
  int w = 0;
  for (int j = 0; j < n - 1; ++j) {
    // Only the last span samples its end; elsewhere the next span's first sample is that vertex,
    // which would otherwise appear twice.
    const int lastStep = j == n - 2 ? k : k - 1;
    for (int i = 0; i <= lastStep; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(k);
      HERMITE_CUBIC_EVAL(spline.data + 12 * j, &t, &three, dense.data + 3 * w);
      ++w;
    }
  }
  PWC_FIT_BY_GROUPS(dense.data, &w, q, startFlag, startTangent, endFlag, endTangent, option, tolerance, fitStatus,
                    maxError, segments);
}

void PWC_FIT_DISPATCH(float* points, int* n, const int* q, const int* startFlag, const float* startTangent,
                      const int* endFlag, const float* endTangent, const int* option, const float* tolerance,
                      float* maxError, float* segments, int* status) {
  *status = 0;
  int st = 0;
  // Thinning may lower n, so it precedes the choice of route.
  PWC_FIT_CHECK_POINTS(points, n, tolerance, &st);
  if (st != 0) {
    *status = 1;
    return;
  }
  if (*q < 1) {
    *status = 2;
    return;
  }
  int fit = 0;
  // With n >= 3q + 1, d is at least 4q, so no group has fewer than 4 points.
  if (*n < 3 * *q + 1)
    PWC_FIT_RESAMPLED(points, n, q, startFlag, startTangent, endFlag, endTangent, option, tolerance, &fit, maxError,
                      segments);
  else
    PWC_FIT_BY_GROUPS(points, n, q, startFlag, startTangent, endFlag, endTangent, option, tolerance, &fit, maxError,
                      segments);
  if (fit != 0) *status = 2;
}
