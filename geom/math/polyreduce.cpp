/*
 * Thins an ordered point list by testing how far the points to be skipped lie from the line that
 * would replace them. The reduction reads from the copy while it overwrites the front of the list.
 */
#include "geom/math/polyreduce.h"

#include <cmath>
#include <cstring>

float POINT_LINE_DISTANCE_3D(const float* a, const float* b, const float* p) {
  float d[3], ap[3];
  float g = 0, along = 0;
  for (int c = 0; c < 3; ++c) {
    d[c] = b[c] - a[c];
    ap[c] = p[c] - a[c];
    g += d[c] * d[c];
    along += ap[c] * d[c];
  }
  if (std::fabs(g) <= 1e-20f) return 0.0f;
  const float t = along / g;
  float sum = 0;
  for (int c = 0; c < 3; ++c) {
    const float r = ap[c] - t * d[c];
    sum += r * r;
  }
  return std::sqrt(sum);
}

void POLYLINE_REDUCE(int* np, float* points, float* copy, const float* tolerance) {
  const int n = *np;
  if (n < 3) return;
  std::memcpy(copy, points, sizeof(float) * 3 * static_cast<size_t>(n));
  auto at = [copy](int i) { return copy + 3 * i; };
  int kept = 1;  // output position 0 holds point 0 already
  int anchor = 0;
  for (int end = 2; end < n; ++end) {
    for (int j = anchor + 1; j < end; ++j) {
      // For (0, 0), (1, 0), (2, 1) in a plane and tolerance 0.1, the middle point lies 0.447 off
      // the line, so it is kept and becomes the new anchor.
      if (POINT_LINE_DISTANCE_3D(at(anchor), at(end), at(j)) > *tolerance) {
        anchor = end - 1;
        std::memcpy(points + 3 * kept, at(anchor), sizeof(float) * 3);
        ++kept;
        break;
      }
    }
  }
  std::memcpy(points + 3 * kept, at(n - 1), sizeof(float) * 3);
  *np = kept + 1;
}
