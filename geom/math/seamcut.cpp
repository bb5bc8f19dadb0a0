/*
 * Cuts an ordered run of curve samples where a parameter jumps across the seam of a closed
 * surface. The combined routine runs the u pass first and then the v pass on the samples it
 * leaves, both editing the same arrays and count in place. Since the v pass can add or drop
 * samples, the u table is renumbered before the two tables are intersected. Tables hold 1-based
 * inclusive (first, last) pairs.
 */
#include "geom/math/seamcut.h"

#include <algorithm>
#include <cmath>

namespace {

// Inserts a sample before the 1-based position `at`, shifting the rest.
void seamInsertAt(int* n, float* points, float* tangents, int at, const float* p, const float* t) {
  // Runs from the back so that a sample is copied on before its slot is overwritten.
  for (int i = *n; i >= at; --i)
    for (int c = 0; c < 3; ++c) {
      points[3 * i + c] = points[3 * (i - 1) + c];
      tangents[3 * i + c] = tangents[3 * (i - 1) + c];
    }
  for (int c = 0; c < 3; ++c) points[3 * (at - 1) + c] = p[c], tangents[3 * (at - 1) + c] = t[c];
  ++*n;
}

// Where the path between two samples crosses the seam: the part `toSeam`
// of the whole step `across`. Two samples on opposite sides of the seam
// (a step of no length around it) cross it halfway.
float seamFraction(float toSeam, float across) { return across <= 1e-6f ? 0.5f : toSeam / across; }

}  // namespace

int UvSamplesSeamPass(int direction, int* n, float* points, float* tangents, float tolerance, int* table, int* count,
                      int* inserted) {
  const int a = direction == 1 ? 0 : 1, b = 1 - a;
  auto P = [&](int i) { return points + 3 * (i - 1); };
  auto T = [&](int i) { return tangents + 3 * (i - 1); };
  inserted[0] = inserted[1] = 0;
  int N = *n;
  if (N < 2) {
    table[0] = 1, table[1] = N;
    *count = 1;
    return 0;
  }
  double sumD = 0, sumM = 0, sumA = 0;
  for (int i = 1; i <= N; ++i) {
    sumD += T(i)[a];
    sumM += std::min(P(i)[a], 1.0f - P(i)[a]);
    sumA += P(i)[a];
  }
  // Averages decide whether the run lies along the seam, and the mean coordinate picks the side:
  // 0.01, 0.99, 0.98 average 0.66 and go to 1.
  if (std::fabs(sumD / N) <= tolerance && sumM / N <= tolerance) {
    const float side = sumA / N > 0.5 ? 1.0f : 0.0f;
    for (int i = 1; i <= N; ++i) P(i)[a] = side, T(i)[a] = 0.0f;
    table[0] = 1, table[1] = N;
    *count = 1;
    return 0;
  }
  int pieces = 1;
  table[0] = 1;
  // A seam point between two samples i, i + 1 at fraction r, on side `seam`.
  auto seamPoint = [&](int i, float r, float seam, float* p, float* t) {
    p[a] = seam;
    p[b] = P(i)[b] + r * (P(i + 1)[b] - P(i)[b]);
    p[2] = 0.0f;
    for (int c = 0; c < 2; ++c) t[c] = T(i)[c] + r * (T(i + 1)[c] - T(i)[c]);
    t[2] = 0.0f;
  };
  // A jump right after the first sample gets a seam point on that sample's own side, so the first
  // piece keeps two samples. For u 0.1 then 0.9 the step is 0.1 + 0.1, the fraction 0.5 and the
  // new u 0; the main loop then cuts between 0 and 0.9.
  if (std::fabs(P(1)[a] - P(2)[a]) > 0.5f) {
    const float u1 = P(1)[a], u2 = P(2)[a];
    float p[3], t[3];
    if (u1 <= 0.5f)
      seamPoint(1, seamFraction(u1, u1 + 1.0f - u2), 0.0f, p, t);
    else
      seamPoint(1, seamFraction(1.0f - u1, u2 + 1.0f - u1), 1.0f, p, t);
    seamInsertAt(&N, points, tangents, 2, p, t);
    inserted[0] = 2;
  }
  if (std::fabs(P(N)[a] - P(N - 1)[a]) > 0.5f) {
    const float u1 = P(N - 1)[a], u2 = P(N)[a];
    float p[3], t[3];
    if (u1 <= 0.5f)
      seamPoint(N - 1, seamFraction(u1, u1 + 1.0f - u2), 1.0f, p, t);
    else
      seamPoint(N - 1, seamFraction(1.0f - u1, u2 + 1.0f - u1), 0.0f, p, t);
    seamInsertAt(&N, points, tangents, N, p, t);
    // N has already grown, so N - 1 is where the new sample now stands.
    inserted[1] = N - 1;
  }
  for (int i = 1; i <= N - 1; ++i) {
    float* p = P(i);
    float* q = P(i + 1);
    const float gap = std::fabs(p[a] - q[a]);
    if (!(gap > 0.5f)) continue;
    const bool down = q[a] <= p[a];  // from near 1 to near 0
    bool cut = false;
    if (gap <= 0.99999f) {
      // The step is measured the short way round: from 0.9 to 0.2 it is 0.1 + 0.2, so the crossing
      // lies a third of the way along. Both samples move there, one on each side.
      const float s = down ? std::fabs(1.0f - p[a]) + std::fabs(q[a]) : std::fabs(1.0f - q[a]) + std::fabs(p[a]);
      const float f = s <= 1e-6f ? 0.5f : (down ? (1.0f - p[a]) / s : p[a] / s);
      const float along = p[b] + f * (q[b] - p[b]);
      p[a] = down ? 1.0f : 0.0f;
      q[a] = down ? 0.0f : 1.0f;
      p[b] = q[b] = along;
      // A cut here would leave a last piece of one sample, so that sample is dropped and the piece
      // ends on the seam.
      if (i == N - 1) {
        --N;
        break;
      }
      cut = true;
    } else if (i == 1) {
      p[a] = 1.0f - p[a];
    } else {
      p[a] = down ? 1.0f : 0.0f;
      q[a] = down ? 0.0f : 1.0f;
      cut = true;
    }
    if (cut) {
      if (pieces >= UV_SEAM_MAX_PIECES) return 1;
      table[2 * (pieces - 1) + 1] = i;
      table[2 * pieces] = i + 1;
      ++pieces;
    }
  }
  table[2 * (pieces - 1) + 1] = N;
  *count = pieces;
  *n = N;
  return 0;
}

void INTERVAL_LIST_INTERSECT(int* a, int* A, const int* b, const int* B) {
  int out[2 * 2 * UV_SEAM_MAX_PIECES + 4];
  int m = 0;
  for (int i = 0; i < *a; ++i)
    for (int j = 0; j < *b; ++j) {
      const int lo = std::max(A[2 * i], B[2 * j]), hi = std::min(A[2 * i + 1], B[2 * j + 1]);
      // An overlap of a single index is kept. (1,5),(6,9) against (1,7),(8,9) gives
      // (1,5),(6,7),(8,9), collected in a buffer because A is still being read.
      if (lo <= hi && m < 2 * UV_SEAM_MAX_PIECES + 1) out[2 * m] = lo, out[2 * m + 1] = hi, ++m;
    }
  std::copy(out, out + 2 * m, A);
  *a = m;
}

int UvSamplesCutAtSeams(int closedU, int closedV, int* n, float* points, float* tangents, float tolerance, int* table,
                        int* count) {
  int uTable[2 * UV_SEAM_MAX_PIECES + 2], vTable[2 * UV_SEAM_MAX_PIECES + 2], uCount = 0, vCount = 0;
  int uIns[2], vIns[2];
  if (closedU == 1 && UvSamplesSeamPass(1, n, points, tangents, tolerance, uTable, &uCount, uIns) != 0) return 1;
  if (closedV == 1) {
    if (UvSamplesSeamPass(2, n, points, tangents, tolerance, vTable, &vCount, vIns) != 0) return 1;
    if (vCount >= UV_SEAM_MAX_PIECES) return 1;
    // Renumber the u table for the samples the v pass inserted (each moves
    // the samples from its position on by one) and keep it within the
    // samples that remain.
    if (closedU == 1)
      for (int k = 0; k < 2 * uCount; ++k) {
        int idx = uTable[k];
        // The order matters, as the second position is counted after the first insertion. With
        // insertions at 2 and 7, pieces (1,3),(4,6) become (1,4),(5,8).
        if (vIns[0] != 0 && idx >= vIns[0]) ++idx;
        if (vIns[1] != 0 && idx >= vIns[1]) ++idx;
        uTable[k] = std::min(idx, *n);
      }
  }
  if (closedU == 1 && closedV == 1) {
    INTERVAL_LIST_INTERSECT(&uCount, uTable, &vCount, vTable);
    std::copy(uTable, uTable + 2 * uCount, table);
    *count = uCount;
  } else if (closedU == 1) {
    std::copy(uTable, uTable + 2 * uCount, table);
    *count = uCount;
  } else if (closedV == 1) {
    std::copy(vTable, vTable + 2 * vCount, table);
    *count = vCount;
  } else {
    table[0] = 1, table[1] = *n;
    *count = 1;
  }
  return 0;
}
