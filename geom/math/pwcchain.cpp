/*
 * Puts cubic segments end to end by growing a chain from the end of the first segment, which is
 * neither moved nor reversed. A tolerance scaled to the segments' chords and arc lengths decides
 * whether two ends meet. The next slot is then filled by the segment already there, by that
 * segment reversed, or by a later one swapped in. The chain stops at the first gap, and closure is
 * tested only when no segment is left over.
 */
#include "geom/math/pwcchain.h"

#include <cmath>
#include <utility>

#include "geom/math/hermite.h"

namespace {

float* segmentAt(float* segments, int k) { return segments + 12 * k; }

void startOf(const float* s, float p[3]) {
  for (int c = 0; c < 3; ++c) p[c] = s[4 * c];
}

void endOf(const float* s, float p[3]) {
  for (int c = 0; c < 3; ++c) p[c] = s[4 * c + 1];
}

int coincide(const float a[3], const float b[3], float tol) {
  const int three = 3;
  return VALUES_WITHIN_TOL(a, b, &three, &tol);
}

void reverseSegment(float* s) {
  const int three = 3;
  HERMITE_CUBIC_REVERSE(s, &three);
}

void swapSegments(float* segments, int* companions, int i, int j) {
  float* a = segmentAt(segments, i);
  float* b = segmentAt(segments, j);
  for (int k = 0; k < 12; ++k) std::swap(a[k], b[k]);
  std::swap(companions[i], companions[j]);
}

}  // namespace

float PWC_SEGMENT_ARC_LENGTH(const float* segment) {
  // Speed at 0, 1/3, 2/3 and 1 from the end points and end tangents.
  double speed0 = 0, speed1 = 0, speed2 = 0, speed3 = 0;
  // At t = 1/3 the start tangent drops out of the Hermite derivative, leaving (4d - t1) / 3; at
  // 2/3 the end tangent does, leaving (4d - t0) / 3. A straight segment along x with d = t0 = t1 =
  // 3 has speed 3 at all four places and so length 3.
  for (int c = 0; c < 3; ++c) {
    const float* h = segment + 4 * c;
    const double d = double(h[1]) - h[0], t0 = h[2], t1 = h[3];
    speed0 += t0 * t0;
    speed1 += (4 * d - t1) * (4 * d - t1) / 9;
    speed2 += (4 * d - t0) * (4 * d - t0) / 9;
    speed3 += t1 * t1;
  }
  // The integral over [0, 1] of the cubic through four equally spaced
  // values: (f0 + 3 f1 + 3 f2 + f3) / 8.
  const double f0 = std::sqrt(speed0), f1 = std::sqrt(speed1), f2 = std::sqrt(speed2), f3 = std::sqrt(speed3);
  return static_cast<float>((f0 + 3 * f1 + 3 * f2 + f3) / 8);
}

void PWC_CHAIN_SEGMENTS(float* segments, const int* np, int* companions, const float* tolerance, int* chained,
                        int* closed) {
  const int n = *np;
  *chained = 0;
  *closed = 0;
  if (n <= 0) return;
  const float q = *tolerance;
  float first[3], chainEnd[3];
  startOf(segments, first);
  endOf(segments, chainEnd);

  // Size measures: the shortest squared chord and arc length above q.
  float dmin = 1e10f, lmin = 1e10f;
  for (int k = 0; k < n; ++k) {
    const float* s = segmentAt(segments, k);
    float a[3], b[3];
    startOf(s, a);
    endOf(s, b);
    float chord2 = 0;
    for (int c = 0; c < 3; ++c) chord2 += (b[c] - a[c]) * (b[c] - a[c]);
    if (chord2 > q && chord2 < dmin) dmin = chord2;
    const float length = PWC_SEGMENT_ARC_LENGTH(s);
    if (length > q && length < lmin) lmin = length;
  }
  // With q = 0.01 and a shortest chord and arc length of 0.2, this is max(min(0.01, 0.002),
  // 0.00002) = 0.002.
  const float tol = std::fmax(std::fmin(q, q * std::sqrt(dmin)), q * lmin / 100);

  int count = n;
  for (int m = 1; m < n; ++m) {
    float a[3], b[3];
    float* next = segmentAt(segments, m);
    startOf(next, a);
    endOf(next, b);
    if (coincide(a, chainEnd, tol)) {
      // In place as it is.
    } else if (coincide(b, chainEnd, tol)) {
      reverseSegment(next);
    } else {
      int found = -1;
      bool reverse = false;
      for (int i = m + 1; i < n && found < 0; ++i) {
        const float* s = segmentAt(segments, i);
        startOf(s, a);
        endOf(s, b);
        if (coincide(a, chainEnd, tol))
          found = i;
        else if (coincide(b, chainEnd, tol))
          found = i, reverse = true;
      }
      if (found < 0) {
        // Segments from m on stay behind the chain in whatever order the swaps have left them.
        count = m;
        break;
      }
      if (reverse) reverseSegment(segmentAt(segments, found));
      swapSegments(segments, companions, m, found);
    }
    // After a swap, next still points at slot m, which now holds the segment just chained.
    endOf(next, chainEnd);
    *chained = m + 1;
  }
  *chained = count;
  if (count == n) *closed = coincide(first, chainEnd, tol);
}
