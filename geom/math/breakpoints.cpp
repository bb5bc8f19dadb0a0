/*
 * Builds ascending break-point lists and re-expresses them on part of a curve. Collecting filters
 * candidates against the last one kept; conversion maps the list linearly so that t0 becomes 0 and
 * t1 becomes 1, then optionally mirrors it. Both write into the caller's list.
 */
#include "geom/math/breakpoints.h"

#include <cmath>
#include <new>
#include <vector>

void BREAKPOINT_COLLECT(const int* n, const float* values, const float* p, const float* q, int* count, float* list) {
  int j = 1;
  list[0] = *p;
  float last = *p;
  for (int i = 0; i < *n; ++i) {
    if (values[i] > last && values[i] <= *q) {
      list[j++] = values[i];
      last = values[i];
      if (j + 1 >= *n) break;
    }
  }
  *count = j;
}

void BREAKPOINTS_TO_RANGE(int* n, float* list, const float* t0, const float* t1, const int* reverse) {
  const int count = *n;
  if (!(*t0 <= 0.0001f && *t1 >= 0.9999f)) {
    const float d = *t1 - *t0;
    if (std::fabs(d) <= 1e-20f) {
      list[0] = 0.0f, list[1] = 1.0f;
      *n = 2;
      return;
    }
    // The list is rewritten while it is being read, so the old values are taken from a copy.
    std::vector<float> S;
    try {
      S.assign(list, list + count);
    } catch (const std::bad_alloc&) {
      return;
    }
    int m = 0;
    auto at = [&](int g) { return S[g - 1]; };
    if (d > 0.0f) {
      // With list (0, 0.4, 1) and range 0.2 to 0.7, the 0 before the range becomes 0, 0.4 becomes
      // 0.2 / 0.5 = 0.4, and the 1 beyond it becomes 1.
      for (int g = 1; g <= count; ++g) {
        if (at(g) < *t0) {
          if (g < count && *t0 <= at(g + 1)) list[m++] = 0.0f;
        } else if (at(g) <= *t1) {
          list[m++] = (at(g) - *t0) / d;
        } else if (g > 1 && *t1 >= at(g - 1)) {
          list[m++] = 1.0f;
          break;
        }
      }
    } else {
      // Walking down keeps the result ascending, since d is negative here: 0.4 in the range 0.7 to
      // 0.2 maps to -0.3 / -0.5 = 0.6.
      for (int g = count; g >= 1; --g) {
        if (at(g) > *t0) {
          if (g > 1 && *t0 >= at(g - 1)) list[m++] = 0.0f;
        } else if (at(g) >= *t1) {
          list[m++] = (at(g) - *t0) / d;
        } else if (g < count && *t1 <= at(g + 1)) {
          list[m++] = 1.0f;
          break;
        }
      }
    }
    *n = m;
  }
  if (*reverse != 0) {
    const int m = *n;
    // Swapping the ends while taking 1 - value keeps the list ascending: (0, 0.3, 1) becomes (0,
    // 0.7, 1).
    for (int i = 0; i < m / 2; ++i) {
      const float a = list[i], b = list[m - 1 - i];
      list[i] = 1.0f - b;
      list[m - 1 - i] = 1.0f - a;
    }
    if (m % 2 == 1) list[m / 2] = 1.0f - list[m / 2];
  }
}
