/*
 * Fits a chain of q Hermite segments to a list of points by cutting it into q groups that share
 * their end points and fitting one cubic to each. The groups are fitted in order, because each one
 * starts along the end tangent of the segment before it. The dispatcher first drops coincident
 * points, and when too few remain for q groups it fits dense samples of an interpolating curve
 * instead. Work arrays are pool blocks held by a scope object, so the early returns release them
 * as well.
 */
#include "geom/eval/numerics/pwcfitgroups.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/numerics/cubicfit.h"
#include "geom/math/hermite.h"
#include "utilities/memory/mempool.h"

namespace {

// A cleared pool block of n reals, released on scope exit.
struct GroupPoolBlock {
  MemWordIndex index = 0;
  // Stays null when the allocation fails, so callers test it before use, and the destructor then
  // frees nothing.
  float* data = nullptr;
  explicit GroupPoolBlock(int n) {
    const int clear = 1;
    if (MEM_ALLOC_REAL(&n, &clear, &index) == 0) data = reinterpret_cast<float*>(MemElementAddress(index));
  }
  ~GroupPoolBlock() {
    if (data) MEM_FREE_REAL(&index);
  }
  // A copy would release the same pool block twice.
  GroupPoolBlock(const GroupPoolBlock&) = delete;
  GroupPoolBlock& operator=(const GroupPoolBlock&) = delete;
};

// The derivative at t = 2/3 of the cubic through the four points from
// `first` at chord-length parameters.
void groupBreakTangent(const float* points, int first, float* tangent) {
  float samples[12], cubic[12], params[2];
  // Regroups the points from x, y, z triples into four x, four y, four z, the layout the cubic
  // routine takes.
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) samples[4 * c + k] = points[3 * (first + k) + c];
  CUBIC_THROUGH_FOUR_CHORD_POINTS(samples, cubic, params);
  const float t = 2.0f / 3.0f;
  for (int c = 0; c < 3; ++c) {
    const float* a = cubic + 4 * c;
    tangent[c] = (3.0f * a[0] * t + 2.0f * a[1]) * t + a[2];
  }
}

}  // namespace

void PWC_FIT_BY_GROUPS(const float* points, const int* np, const int* qp, const int* startFlag,
                       const float* startTangent, const int* endFlag, const float* endTangent, const int* option,
                       const float* tolerance, int* fitStatus, float* maxDeviation, float* segments) {
  const int n = *np, q = *qp;
  *fitStatus = 0;
  *maxDeviation = 0.0f;
  if (q < 1 || n < 2) return;
  if (q == 1) {
    GroupPoolBlock params(n);
    if (!params.data) {
      *fitStatus = 1;
      return;
    }
    PWC_FIT_SINGLE_SEGMENT(points, np, startFlag, startTangent, endFlag, endTangent, option, tolerance, maxDeviation,
                           segments, params.data);
    return;
  }
  // Each of the q - 1 break points belongs to two groups, so the sizes add up to n + q - 1, the
  // first r groups taking one point more. For n = 11 and q = 3: d = 13, sizes 5, 4, 4, points 0-4,
  // 4-7, 7-10.
  const int d = n + q - 1, e = d / q, r = d % q;
  GroupPoolBlock params(e + r);
  if (!params.data) {
    *fitStatus = 1;
    return;
  }
  int first = 0;
  float startDir[3] = {0, 0, 0};
  for (int i = 0; i < q; ++i) {
    const int size = std::min(i < r ? e + 1 : e, n - first);
    const int last = first + size - 1;
    const bool isFirst = i == 0, isLast = i == q - 1;
    const int sFlag = isFirst ? *startFlag : 1;
    const float* sTangent = isFirst ? startTangent : startDir;
    float endDir[3] = {0, 0, 0};
    const int eFlag = isLast ? *endFlag : 1;
    // Starting at last - 2 makes the break point the third of the four, at t = 2/3 when they are
    // evenly spaced. The clamp shifts the window near the ends of the list.
    if (!isLast) groupBreakTangent(points, std::clamp(last - 2, 0, std::max(n - 4, 0)), endDir);
    const float* eTangent = isLast ? endTangent : endDir;
    float deviation = 0.0f;
    float* segment = segments + 12 * i;
    PWC_FIT_SINGLE_SEGMENT(points + 3 * first, &size, &sFlag, sTangent, &eFlag, eTangent, option, tolerance, &deviation,
                           segment, params.data);
    *maxDeviation = std::fmax(*maxDeviation, deviation);
    // The next group starts along this segment's end tangent.
    for (int c = 0; c < 3; ++c) startDir[c] = segment[4 * c + 3];
    // The next group begins at the point this one ended on, which keeps the segments joined.
    first = last;
  }
}

void PWC_FIT_DISPATCH(float* points, int* n, const int* q, const int* startFlag, const float* startTangent,
                      const int* endFlag, const float* endTangent, const int* option, const float* tolerance,
                      float* maxDeviation, float* segments, int* status) {
  *status = 0;
  // Changes the caller's points and count in place; the tests below rely on the reduced count.
  POINTS_REMOVE_COINCIDENT(points, n, tolerance);
  if (*n < 2) {
    *status = 1;
    return;
  }
  int fitStatus = 0;
  // 3 q + 1 points are what q groups of four need when they share ends: 10 for q = 3.
  if (*n < 3 * *q + 1) {
    // k is 7 q / (count - 1) rounded up, so at least 7 q + 1 samples result. For q = 2 and 5
    // points, k = 4 and m reaches 17.
    const int count = *n, k = (7 * *q + count - 2) / (count - 1);
    GroupPoolBlock dense(3 * count * (k + 1));
    GroupPoolBlock spline(12 * (count - 1));
    if (!dense.data || !spline.data) {
      *status = 2;
      return;
    }
    const int three = 3;
    int st = 0;
    PWC_SPLINE_THROUGH_POINTS(points, n, &three, spline.data, &st);
    // Straight pieces stand in when the spline cannot be built, so the sampling below has segments
    // to evaluate either way.
    if (st != 0) PWC_LINES_THROUGH_POINTS(points, n, &three, spline.data);
    int m = 0;
    for (int j = 0; j < count - 1; ++j) {
      // Only the last segment includes t = 1; elsewhere that point is the next segment's first
      // sample and would appear twice.
      const int lastSample = j == count - 2 ? k : k - 1;
      for (int i = 0; i <= lastSample; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(k);
        HERMITE_CUBIC_EVAL(spline.data + 12 * j, &t, &three, dense.data + 3 * m);
        ++m;
      }
    }
    // The deviation reported in this branch is measured on the dense samples, not on the caller's
    // points.
    PWC_FIT_BY_GROUPS(dense.data, &m, q, startFlag, startTangent, endFlag, endTangent, option, tolerance, &fitStatus,
                      maxDeviation, segments);
  } else {
    PWC_FIT_BY_GROUPS(points, n, q, startFlag, startTangent, endFlag, endTangent, option, tolerance, &fitStatus,
                      maxDeviation, segments);
  }
  if (fitStatus != 0) *status = 2;
}
