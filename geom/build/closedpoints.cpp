#include "geom/build/closedpoints.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "geom/math/chordparams.h"

namespace {

// Parameter of the extended index i (0 at P1, m at the closing P1), the
// closed polygon's parameters repeated once per period.
float cpParam(const std::vector<float>& c, int m, int i) {
  const int q = i >= 0 ? i / m : -((-i + m - 1) / m);
  const int r = i - q * m;
  return c[static_cast<size_t>(r)] + static_cast<float>(q);
}

// Point of the closed list at the extended index i.
const float* cpPoint(const float* points, int m, int i) {
  const int r = ((i % m) + m) % m;
  return points + 3 * r;
}

}  // namespace

void POINT_LIST_CHORD_PARAMS_B(int* count, const int* kIn, const float* points, float* scratch, const int* q,
                               const int* r) {
  const int m = *count - 1, k = *kIn;
  if (m < 2 || k < 2) {
    *count = 0;
    return;
  }
  // The closed polygon P1 .. Pm, P1.
  std::vector<float> polygon(static_cast<size_t>(3 * (m + 1)));
  for (int i = 0; i <= m; ++i)
    for (int d = 0; d < 3; ++d) polygon[static_cast<size_t>(3 * i + d)] = cpPoint(points, m, i)[d];
  float tangent[3] = {0, 0, 0};
  double length = 0;
  for (int d = 0; d < 3; ++d) {
    tangent[d] = points[3 + d] - points[3 * (m - 1) + d];
    length += static_cast<double>(tangent[d]) * tangent[d];
  }
  length = std::sqrt(length);
  for (float& t : tangent) t = length > 0 ? static_cast<float>(t / length) : 0.0f;
  const int n = m + 1, ld = 3, nc = 3, mode = *r >= 1 && *r <= 3 ? *r : 1;
  std::vector<float> c(static_cast<size_t>(n));
  float lengths[2];
  CHORD_LENGTH_PARAMS(&n, &ld, &nc, polygon.data(), tangent, tangent, &mode, c.data(), lengths);

  const bool interpolate = *q != 0;
  const int N = interpolate ? m + 2 * k - 1 : m + k - 1;
  // Index of the first point in the extended numbering from 0 at P1.
  const int first = interpolate ? -(k - 1) : 0;
  float* out = scratch;
  for (int i = 0; i < N; ++i)
    for (int d = 0; d < 3; ++d) out[3 * i + d] = cpPoint(points, m, first + i)[d];
  float* knots = scratch + 3 * N;
  // Knot j: the parameter of extended index j - k (periodic list) or
  // j - k - k / 2 (interpolation; for odd k the mean of the two indices
  // about it), so that the Greville abscissa of point i lies at about the
  // parameter of its index i - k.
  for (int j = 1; j <= N + k; ++j) {
    if (!interpolate)
      knots[j - 1] = cpParam(c, m, j - k);
    else if (k % 2 == 0)
      knots[j - 1] = cpParam(c, m, j - k - k / 2);
    else
      knots[j - 1] = 0.5f * (cpParam(c, m, j - k - (k + 1) / 2) + cpParam(c, m, j - k - (k - 1) / 2));
  }
  *count = N;
}
