/*
 * Joins a chain of curve blobs into one composite blob. It first derives a gap tolerance, then
 * flips members so that each starts where the previous one ended, accumulating break values on the
 * way, and finally normalises the breaks and copies the members in. Flipping edits the caller's
 * members in place, so the copying has to come last.
 */
#include "geom/build/compositecurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"

namespace {

struct CompositeEnds {
  double p0[3], p1[3], d0[3], d1[3];
};

double compositeDist(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }
double compositeNorm(const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// Points and first derivatives at 0 and 1; a failed evaluation leaves zeros.
CompositeEnds compositeEndsOf(const int32_t* member) {
  CompositeEnds e{};
  double r[12] = {};
  int st = 0;
  CrvevlDbl(member, 0.0, 1, r, &st);
  if (st == 0) std::copy(r, r + 3, e.p0), std::copy(r + 3, r + 6, e.d0);
  std::fill(r, r + 12, 0.0);
  CrvevlDbl(member, 1.0, 1, r, &st);
  if (st == 0) std::copy(r, r + 3, e.p1), std::copy(r + 3, r + 6, e.d1);
  return e;
}

void compositeToggle(int32_t* member) { member[GEOM_BLOB_DIRECTION] = 1 - member[GEOM_BLOB_DIRECTION]; }

}  // namespace

void SGM_BUILD_COMPOSITE_CURVE(const int* n, const int* offsets, int32_t* members, const int* transformFlag,
                               const float* matrix, const int* origin, float* breaks, float* total, int32_t* blob) {
  const int N = *n;
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 105, *origin, *transformFlag, matrix, blob);
  auto member = [&](int j) { return members + offsets[j - 1] - 1; };  // 1-based
  // With a positive total the caller's breaks are kept as cumulative values and breaks[N] becomes
  // the divisor.
  const bool measure = !(*total > 0.0f);
  double sum = measure ? 0.0 : static_cast<double>(breaks[N]);
  if (measure) breaks[0] = 0.0f;
  const float tol = GeomBuildGeometryTolerance();
  double shortest = 1.0e10;
  for (int j = 1; j <= N; ++j) {
    const double l = GeomBuildCurveLength(member(j));
    if (l >= 0.0) shortest = std::min(shortest, l);
  }
  // Half the shortest member caps the tolerance: 0.005 with a shortest length of 0.004 gives
  // 0.002. A zero length would give 0, hence the floor below.
  double eps = std::min(static_cast<double>(tol), shortest / 2);
  if (eps < 1.0e-10 && eps < tol) eps = 1.0e-10;
  if (N > 1) {
    const CompositeEnds a = compositeEndsOf(member(1)), b = compositeEndsOf(member(2));
    const double toStart = compositeDist(a.p1, b.p0), toEnd = compositeDist(a.p1, b.p1);
    // The loop below takes member 1's end as its fixed reference, so its direction is settled
    // here: it flips when its end misses both ends of member 2 and its start lies nearer to one of
    // them.
    if (toStart > eps && toEnd > eps) {
      const double P = std::min(toStart, toEnd);
      if (P > compositeDist(a.p0, b.p0) || P > compositeDist(a.p0, b.p1)) compositeToggle(member(1));
    }
  }
  double prev[3] = {};
  for (int j = 1; j <= N; ++j) {
    const CompositeEnds e = compositeEndsOf(member(j));
    if (measure) {
      // The sum of the end speeds is twice their mean, but the factor cancels in the division:
      // straight members of lengths 1 and 3 add 2 and 6, giving breaks 0, 0.25 and 1.
      sum += compositeNorm(e.d0) + compositeNorm(e.d1);
      breaks[j] = static_cast<float>(sum);
    }
    if (j == 1) {
      std::copy(e.p1, e.p1 + 3, prev);
      continue;
    }
    const double F = compositeDist(e.p0, prev);
    if (F <= eps) {
      std::copy(e.p1, e.p1 + 3, prev);
    } else if (compositeDist(e.p1, prev) < F) {
      compositeToggle(member(j));
      // After the flip the chain leaves through what was evaluated as the start.
      std::copy(e.p0, e.p0 + 3, prev);
    } else {
      // Neither end meets the chain and flipping brings no gain, so the gap stays and the chain
      // goes on from this member's end.
      std::copy(e.p1, e.p1 + 3, prev);
    }
  }
  *total = static_cast<float>(sum);
  for (int j = 1; j <= N; ++j) breaks[j] = sum != 0.0 ? static_cast<float>(breaks[j] / sum) : breaks[j];
  blob[21] = N;
  GeomBlobSetReals(blob, 22, breaks, N + 1);
  // For N = 2 the breaks fill words 22 to 24 and the pointers 25 and 26, so members start at word
  // 27 with pointer 7, or at 28 with pointer 8 for form 114.
  int w = 23 + 2 * N;
  for (int j = 1; j <= N; ++j) {
    const int32_t* m = member(j);
    if (m[0] == 114 && w % 2 == 1) ++w;
    blob[22 + N + j] = w - 20;
    std::copy(m, m + m[GEOM_BLOB_LENGTH], blob + w);
    w += m[GEOM_BLOB_LENGTH];
  }
  blob[GEOM_BLOB_LENGTH] = w;
}
