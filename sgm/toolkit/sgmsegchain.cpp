/*
 * Puts the loose segments of a parameter-plane loop end to end, greedily, from one starting
 * segment. Both entry points hand over to scChain, which copies the table to scratch and then
 * writes the chain back over the caller's table record by record. Each round searches the unused
 * scratch segments for an end near the current chain end. An end within a small snap distance is
 * taken at once; the fallbacks for gaps, seams and wider jumps apply only when there is none.
 */
#include "sgm/toolkit/sgmsegchain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

float scDist(float u0, float v0, float u1, float v1) { return std::hypot(u1 - u0, v1 - v0); }

// Widens a segment's box (words 8-11) to take in (u, v).
void scWiden(float* s, float u, float v) {
  s[8] = std::min(s[8], u), s[9] = std::max(s[9], u);
  s[10] = std::min(s[10], v), s[11] = std::max(s[11], v);
}

// Writes segment `from` into `to`, turned round when reversed (values and
// tangents exchanged, tangents negated, box kept).
void scPlace(const float* from, float* to, bool reversed) {
  std::copy(from, from + 12, to);
  if (!reversed) return;
  // Running a cubic backwards flips the sign of its derivative: values (0.2, 0.7) with tangents
  // (1, 3) become (0.7, 0.2) with (-3, -1). The two records must not overlap, since h is written
  // while g is still read.
  for (int c = 0; c < 2; ++c) {
    float* h = to + 4 * c;
    const float* g = from + 4 * c;
    h[0] = g[1], h[1] = g[0], h[2] = -g[3], h[3] = -g[2];
  }
}

void scChain(int n, int cu, int cv, float* seg, float* scratch, int* work, float R, bool given, int* status) {
  *status = 0;
  if (n <= 0) return;
  float m = 100.0f;
  // Chords of 1e-6 or less are left out, so that a segment closed on itself cannot shrink the
  // tolerances to nothing. A shortest chord of 0.02 gives snap 0.0001 and, with no tolerance
  // given, R 0.01.
  for (int i = 0; i < n; ++i) {
    const float* s = seg + 12 * i;
    const float c = scDist(s[0], s[4], s[1], s[5]);
    if (c > 1e-6f) m = std::min(m, c);
  }
  const float snap = std::min(0.0001f, m);
  if (!given) R = m / 2;
  std::copy(seg, seg + 12 * n, scratch);
  int* order = work + 12 * n;
  std::vector<char> used(static_cast<std::size_t>(n), 0);
  int first = 0;
  // On a closed surface the chain starts at the segment reaching the largest u, or the largest v
  // when only v is closed; on a tie the earlier segment stays.
  if (cu > 0 || cv > 0) {
    float best = -1.0f;
    const int k = cu > 0 ? 0 : 4;
    for (int i = 0; i < n; ++i) {
      const float* s = scratch + 12 * i;
      if (s[k] > best) best = s[k], first = i;
      if (s[k + 1] > best) best = s[k + 1], first = i;
    }
  }
  scPlace(scratch + 12 * first, seg, false);
  used[static_cast<std::size_t>(first)] = 1;
  order[0] = first + 1;
  int current = first, placed = 1;
  bool widened = false;
  while (placed < n) {
    float* lastSeg = seg + 12 * (placed - 1);
    const float eu = lastSeg[1], ev = lastSeg[5];
    int pick = -1;
    bool reversed = false, close = true;
    float best = 1000.0f;
    int bestI = -1;
    bool bestRev = false;
    for (int i = 0; i < n && pick < 0; ++i) {
      if (used[static_cast<std::size_t>(i)]) continue;
      const float* s = scratch + 12 * i;
      for (int end = 0; end < 2; ++end) {
        const float d = scDist(eu, ev, s[end], s[4 + end]);
        if (d <= snap) {
          pick = i, reversed = end == 1, close = false;
          break;
        }
        if (d < best) best = d, bestI = i, bestRev = end == 1;
      }
    }
    if (pick < 0) {
      const bool oneClosed = (cu == 1) != (cv == 1);
      if (cu == 0 && cv == 0 && best <= R) {
        pick = bestI, reversed = bestRev;
      } else if (oneClosed) {
        // Across the seam: the matching end lies one period back.
        const int a = cu == 1 ? 0 : 4, b = cu == 1 ? 4 : 0;
        const float ea = cu == 1 ? eu : ev, eb = cu == 1 ? ev : eu;
        // The search starts behind the current segment and wraps round. With u closed, a chain end
        // at u = 1 matches a segment end at u = 0 and equal v; the segment and its u box then move
        // up by 1, so the chain runs on past 1.
        for (int step = 1; step < n && pick < 0; ++step) {
          const int i = (current + step) % n;
          if (used[static_cast<std::size_t>(i)]) continue;
          float* s = scratch + 12 * i;
          for (int end = 0; end < 2; ++end)
            if (std::fabs(eb - s[b + end]) <= snap && std::fabs(ea - s[a + end] - 1.0f) <= snap) {
              pick = i, reversed = end == 1, close = false;
              s[a] += 1.0f, s[a + 1] += 1.0f;
              s[8 + (cu == 1 ? 0 : 2)] += 1.0f, s[9 + (cu == 1 ? 0 : 2)] += 1.0f;
              break;
            }
        }
        if (pick < 0) {
          *status = 1;
          return;
        }
      } else {
        // Once per call the nearest end is accepted whatever its distance, and R grows tenfold for
        // later joins. A second such jump ends the call with status 1.
        if (widened || bestI < 0) {
          *status = 1;
          return;
        }
        widened = true;
        R *= 10.0f;
        pick = bestI, reversed = bestRev;
      }
    }
    float* to = seg + 12 * placed;
    scPlace(scratch + 12 * pick, to, reversed);
    used[static_cast<std::size_t>(pick)] = 1;
    order[placed] = pick + 1;
    if (close) {
      // Both segments give way by half the gap, and their boxes grow to hold the moved ends; the
      // tangents stay as they were.
      const float mu = 0.5f * (eu + to[0]), mv = 0.5f * (ev + to[4]);
      lastSeg[1] = to[0] = mu, lastSeg[5] = to[4] = mv;
      scWiden(lastSeg, mu, mv), scWiden(to, mu, mv);
    }
    current = pick;
    ++placed;
  }
  float* lastSeg = seg + 12 * (n - 1);
  if (scDist(lastSeg[1], lastSeg[5], seg[0], seg[4]) > snap) {
    const float mu = 0.5f * (lastSeg[1] + seg[0]), mv = 0.5f * (lastSeg[5] + seg[4]);
    lastSeg[1] = seg[0] = mu, lastSeg[5] = seg[4] = mv;
  }
}

}  // namespace

void GEOM_TABLE_AUX_E1(const int* n, const int* closedU, const int* closedV, float* segments, float* scratch, int* work,
                       const float* tolerance, int* status) {
  scChain(*n, *closedU, *closedV, segments, scratch, work, *tolerance, true, status);
}

void GEOM_TABLE_AUX(const int* n, const int* closedU, const int* closedV, float* segments, float* scratch, int* work,
                    int* status) {
  scChain(*n, *closedU, *closedV, segments, scratch, work, 0.0f, false, status);
}
