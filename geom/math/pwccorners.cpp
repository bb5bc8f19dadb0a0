/*
 * Cuts chains of cubic segments where neighbouring tangents turn too far, and runs a point fit
 * with scratch from one block of pool memory. The splitter walks the chains one after another and
 * records piece lengths. The fit wrapper checks the room for the result before it takes the block,
 * and frees the block whatever status the fit returns.
 */
#include "geom/math/pwccorners.h"

#include <algorithm>
#include <cmath>

#include "geom/math/pwcfit.h"
#include "utilities/memory/membase.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr float kPcCornerAngle = 0.0174532905f;

// Whether the join of segment k with segment k + 1 turns by more than the
// corner angle.
bool pcIsCorner(const float* segments, int k) {
  const float* s = segments + 12 * static_cast<size_t>(k);
  const float* t = s + 12;
  const float ax = s[3], ay = s[7], bx = t[2], by = t[6];
  const float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  if (!(la >= 1.0e-6f) || !(lb >= 1.0e-6f)) return false;
  const float sine = std::clamp(std::fabs(ax * by - ay * bx) / (la * lb), -1.0f, 1.0f);
  return std::asin(sine) > kPcCornerAngle;
}

}  // namespace

void SGM_PWC_SPLIT_AT_CORNERS(const int* np, const int* counts, const float* segments, int* pieces, int* table) {
  const int n = *np;
  int first = 0;
  for (int c = 0; c < n; ++c) {
    const int last = first + counts[c] - 1;
    int count = 0, start = first;
    for (int k = start; k < last; ++k) {
      if (!pcIsCorner(segments, k)) continue;
      // A chain of 5 segments with a corner after the third gets 3 here and 2 after the loop; with
      // n = 2 and c = 1 these land at table[1] and table[3].
      table[count * n + c] = k + 1 - start;
      ++count;
      start = k + 1;
    }
    table[count * n + c] = last - start + 1;
    pieces[c] = count + 1;
    first = last + 1;
  }
}

void PWC_FIT_POINTS_POOLED(const int* np, const float* points, const int* capacity, int32_t* blob, int* status) {
  const int n = *np;
  // The fit makes n - 1 segments, and 13 (n - 1) + 23 words equal 13 n + 10.
  if (13 * n + 10 > *capacity) {
    *status = 1;
    return;
  }
  const int words = 20 * n + 6000, zero = 0;
  MemWordIndex block = 0;
  if (MEM_ALLOC_REAL(&words, &zero, &block) != 0) {
    *status = 2;
    return;
  }
  int* pool = MemElementAddress(block);
  // The flags take n words and the tangents 3n, which leaves 16n + 6000 words of scratch that the
  // fit's real and integer areas share without overlapping.
  int* flags = pool;
  float* tangents = reinterpret_cast<float*>(pool + n);
  float* scratch = reinterpret_cast<float*>(pool + 4 * n);
  const int mode = 0, origin = 0;
  const float tolerance = 0.0f;
  PWC_FIT_POINTS(points, np, &mode, blob, scratch, pool + 4 * n, status, &tolerance, flags, tangents, &origin);
  MEM_FREE_REAL(&block);
}
