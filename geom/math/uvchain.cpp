/*
 * Splits, shifts, reverses, boxes and measures chains of parameter-plane segments held in the
 * caller's arrays. A record keeps start, end and the two end derivatives of u in words 0 to 3, the
 * same for v in 4 to 7, and its u and v ranges in 8 to 11. Moving a chain therefore changes end
 * values and box words together, while the derivatives stay.
 */
#include "geom/math/uvchain.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/math/hermite.h"

namespace {

constexpr float kUvChainAlignTol = 0.0001f;

bool uvChainJumpIn(const float* prev, const float* cur, int w) {
  const float gap = std::fabs(cur[w] - prev[w + 1]);
  const float span = std::max(std::fabs(prev[w + 1] - prev[w]), std::fabs(cur[w + 1] - cur[w]));
  // The threshold follows segment size: 0.6 to 1.0 followed by 0.0 to 0.3 leaves a gap of 1.0
  // against half of 0.4, which is a jump.
  return gap > 0.5f * span;
}

void uvChainShift(int n, float* s, int w, int boxWord, float d) {
  for (int k = 0; k < n; ++k) {
    float* r = s + UV_SEGMENT_WORDS * k;
    r[w] += d, r[w + 1] += d, r[boxWord] += d, r[boxWord + 1] += d;
  }
}

// Reverses n records into scratch and back; false when no scratch.
bool uvChainReverseInPlace(int n, float* segments) {
  std::vector<float> scratch;
  try {
    scratch.resize(static_cast<size_t>(UV_SEGMENT_WORDS) * static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Scratch is needed because source and target records overlap; when it cannot be allocated the
  // segments are left untouched.
  for (int k = 0; k < n; ++k)
    PWC_SEGMENT_REVERSE(segments + UV_SEGMENT_WORDS * (n - 1 - k), scratch.data() + UV_SEGMENT_WORDS * k);
  std::copy(scratch.begin(), scratch.end(), segments);
  return true;
}

}  // namespace

void UV_CHAIN_SPLIT_AT_JUMPS(const int* closedU, const int* closedV, const int* n, const float* segments, int* runCount,
                             int* runLengths, int* split) {
  for (int i = 0; i < 3; ++i) runLengths[i] = 0;
  *split = 0;
  int start = 1, recorded = 0, sum = 0;
  for (;;) {
    int jump = 0;
    for (int k = start + 1; k <= *n; ++k) {
      const float* prev = segments + UV_SEGMENT_WORDS * (k - 2);
      const float* cur = prev + UV_SEGMENT_WORDS;
      if ((*closedU == 1 && uvChainJumpIn(prev, cur, 0)) || (*closedV == 1 && uvChainJumpIn(prev, cur, 4))) {
        jump = k;
        break;
      }
    }
    if (jump == 0) {
      *runCount = recorded + 1;
      // Up to 100 jumps are recorded, so runLengths needs room for 101 entries. Five segments with
      // jumps before the 3rd and 5th give 2, 2, 1.
      runLengths[recorded] = *n - sum;
      return;
    }
    if (recorded >= 100) {
      *runCount = 0;
      return;
    }
    runLengths[recorded++] = jump - start;
    sum += jump - start;
    *split = 1;
    start = jump;
  }
}

void UV_CHAIN_FIND_BIG_JUMP(const int* n, const float* segments, int* first, int* second, int* found) {
  *first = *second = *found = 0;
  for (int k = 2; k <= *n; ++k) {
    const float* prev = segments + UV_SEGMENT_WORDS * (k - 2);
    const float* cur = prev + UV_SEGMENT_WORDS;
    const float du = cur[0] - prev[1], dv = cur[4] - prev[5];
    // The outputs are the segment counts before and after the first such gap: n = 5 with the gap
    // before the 4th segment gives 3 and 2.
    if (std::sqrt(du * du + dv * dv) > 0.75f) {
      *first = k - 1;
      *second = *n - k + 1;
      *found = 1;
      return;
    }
  }
}

void UV_SEGMENTS_SHIFT_INTO_UNIT(const int* n, float* segments, float* box, const int* closedU, const int* closedV) {
  (void)closedV;
  const bool inU = *closedU == 1;
  const int w = inU ? 0 : 4, boxWord = inU ? 8 : 10, b = inU ? 0 : 2;
  if (box[b] < -0.0001f) {
    uvChainShift(*n, segments, w, boxWord, 1.0f);
    box[b] += 1.0f;
    box[b + 1] += 1.0f;
  }
}

void UV_CHAIN_ALIGN(const int* closedU, const int* closedV, const int* n, float* segments, const float* previous) {
  if (*n < 1) return;
  int w, boxWord;
  if (*closedU != 0)
    w = 0, boxWord = 8;
  else if (*closedV != 0)
    w = 4, boxWord = 10;
  else
    return;
  const float d = segments[w] - previous[w + 1];
  if (std::fabs(d) <= kUvChainAlignTol) return;
  const float lastEnd = segments[UV_SEGMENT_WORDS * (*n - 1) + w + 1];
  // A chain whose far end already meets the previous end is reversed; otherwise it is moved. With
  // a previous end of 1.0, a chain from 0.0 to 0.5 becomes 1.0 to 1.5.
  if (std::fabs(lastEnd - previous[w + 1]) <= kUvChainAlignTol) {
    uvChainReverseInPlace(*n, segments);
    return;
  }
  uvChainShift(*n, segments, w, boxWord, -d);
}

void UV_CHAIN_REVERSE(const int* n, float* segments, int* status) {
  *status = 0;
  if (*n < 1) return;
  if (!uvChainReverseInPlace(*n, segments)) *status = 1;
}

void SEGMENT_TABLE_SCAN(const int* n, float* segments, float* box) {
  box[0] = box[2] = 1e9f;
  box[1] = box[3] = -1e9f;
  for (int k = 0; k < *n; ++k) {
    float* r = segments + UV_SEGMENT_WORDS * k;
    for (int c = 0; c < 2; ++c) {
      const float* h = r + 4 * c;
      // These are the Bezier control values, whose range encloses the curve but may be loose: ends
      // 0, 0 with derivatives 3, -3 give a box of 0 to 1, while the curve peaks at 0.75.
      const float cp[4] = {h[0], h[0] + h[2] / 3.0f, h[1] - h[3] / 3.0f, h[1]};
      const float lo = *std::min_element(cp, cp + 4), hi = *std::max_element(cp, cp + 4);
      r[8 + 2 * c] = lo;
      r[9 + 2 * c] = hi;
      box[2 * c] = std::min(box[2 * c], lo);
      box[2 * c + 1] = std::max(box[2 * c + 1], hi);
    }
  }
}

void PWC_SEGMENT_SPLIT(float* record, const float* t, float* second) {
  const float s = *t;
  if (s == 0.0f || s == 1.0f) {
    std::copy(record, record + 12, second);
    return;
  }
  for (int c = 0; c < 3; ++c) {
    float* h = record + 4 * c;
    // Both are taken before h is overwritten. Derivatives scale by s and 1 - s because each part
    // runs over 0 to 1 again. Words 8 to 11 are split as a third coordinate, not kept as a box.
    const double v = HermiteValue(h, s), d = HermiteDerivative(h, s);
    float* g = second + 4 * c;
    g[0] = static_cast<float>(v);
    g[1] = h[1];
    g[2] = static_cast<float>(d * (1.0 - s));
    g[3] = static_cast<float>(h[3] * (1.0 - s));
    h[1] = static_cast<float>(v);
    h[2] = static_cast<float>(h[2] * s);
    h[3] = static_cast<float>(d * s);
  }
}

double UvLoopSignedArea(int m, const float* segments) {
  // 1/2 of the integral of u v' - v u' over each segment, exactly from the
  // power forms: u = sum a_i t^i, v = sum b_j t^j.
  double area = 0.0;
  for (int k = 0; k < m; ++k) {
    const float* s = segments + UV_SEGMENT_WORDS * k;
    double pu[4], pv[4];
    HermiteToPower(s, pu);
    HermiteToPower(s + 4, pv);
    double a[4], b[4];  // ascending powers
    for (int i = 0; i < 4; ++i) a[i] = pu[3 - i], b[i] = pv[3 - i];
    // t^i times the derivative of t^j integrates to j / (i + j); starting j at 1 skips the
    // constant's zero derivative and keeps the divisor above 0.
    for (int i = 0; i < 4; ++i)
      for (int j = 1; j < 4; ++j) area += (a[i] * j * b[j] - b[i] * j * a[j]) / (i + j);
  }
  return 0.5 * area;
}

int TRIM_LOOP_IS_CLOCKWISE(const int* m, const float* segments) {
  const double area = UvLoopSignedArea(*m, segments);
  // Zero area, as for an empty loop, counts as clockwise.
  return area > 0.0 ? 0 : 1;
}
