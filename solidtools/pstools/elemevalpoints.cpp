/*
 * Computes one point per element in a single pass, either copying a node's coordinates or summing
 * weighted nodes. The sum is not divided by the weights' total, so the weights must add up to 1
 * for a true centre.
 */
#include "solidtools/pstools/elemevalpoints.h"

#include <algorithm>
#include <cstddef>

int ELEM_EVAL_POINTS(const int* POS, const int* N, const int* MAXN, const float* XYZ, const int* EVALNODE, const int*,
                     const int* TYPEIDX, const float* WEIGHTS, const int* TNUSED, float* LOC) {
  const std::size_t maxn = static_cast<std::size_t>(*MAXN);
  for (int i = 0; i < *N; ++i) {
    const int* pos = POS + static_cast<std::size_t>(i) * maxn;
    float* loc = LOC + 3 * static_cast<std::size_t>(i);
    if (EVALNODE[i] > 0 && EVALNODE[i] <= *MAXN) {
      const float* x = XYZ + 3 * static_cast<std::size_t>(pos[EVALNODE[i] - 1] - 1);
      loc[0] = x[0], loc[1] = x[1], loc[2] = x[2];
      continue;
    }
    // TYPEIDX is read only in this branch and must be at least 1; type 2 gives t = 1 and weights
    // from offset 64.
    const int t = TYPEIDX[i] - 1;
    const float* w = WEIGHTS + 64 * static_cast<std::size_t>(t);
    loc[0] = loc[1] = loc[2] = 0.0f;
    // At most the row's nodes and the kind's 64 weights enter.
    const int used = std::min({TNUSED[t], *MAXN, 64});
    for (int j = 0; j < used; ++j) {
      const float* x = XYZ + 3 * static_cast<std::size_t>(pos[j] - 1);
      for (int c = 0; c < 3; ++c) loc[c] += w[j] * x[c];
    }
  }
  return 0;
}
