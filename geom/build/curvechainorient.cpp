/*
 * Chains a copy of the packed curves with SGM_CHAIN_MEMBER_CURVES, then finds each original in the
 * result and takes over its direction word alone. The caller's array keeps its order and is
 * written to only after the chaining has reported status 0.
 */
#include "geom/build/curvechainorient.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "geom/build/curvechain.h"

namespace {

// Lengths are compared first so that the bound a[1] holds for both curves; word 4 is skipped
// because the chaining may have changed it.
bool ccoSameExceptDirection(const int32_t* a, const int32_t* b) {
  if (a[1] != b[1]) return false;
  for (int k = 0; k < a[1]; ++k)
    if (k != 4 && a[k] != b[k]) return false;
  return true;
}

}  // namespace

void CURVE_CHAIN_CONTINUITY_CHECK(const int* nIn, int32_t* curves, int* status) {
  *status = 0;
  int n = *nIn;
  if (n <= 1) return;
  try {
    const auto N = static_cast<size_t>(n);
    std::vector<int> offsets(N + 1, 1);
    // Offsets count from 1: curves of 27 and 40 words give 1, 28 and 68, hence a total of 67.
    for (size_t k = 0; k < N; ++k) offsets[k + 1] = offsets[k] + curves[offsets[k] - 1 + 1];
    const int total = offsets[N] - 1;
    std::vector<int32_t> chained(curves, curves + total);
    std::vector<int> used(N), offsetCopy(N + 1);
    std::vector<float> starts(3 * N), ends(3 * N), work(static_cast<size_t>(std::max(6 * n, total)));
    std::vector<int> chainOffsets(offsets);
    int closed = 0;
    float gap = 0;
    SGM_CHAIN_MEMBER_CURVES(&n, chainOffsets.data(), chained.data(), used.data(), starts.data(), ends.data(),
                            work.data(), offsetCopy.data(), &closed, status, &gap);
    if (*status) return;
    // Each curve takes the direction word of its place in the chain; equal
    // curves are matched in turn.
    std::vector<char> taken(N, 0);
    for (size_t k = 0; k < N; ++k) {
      int32_t* curve = curves + offsets[k] - 1;
      for (size_t j = 0; j < N; ++j) {
        const int32_t* member = chained.data() + chainOffsets[j] - 1;
        if (!taken[j] && ccoSameExceptDirection(curve, member)) {
          curve[4] = member[4];
          taken[j] = 1;
          break;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    *status = 1;
  }
}
