// Bezier conversion of B-spline spans by knot insertion.
#include "geom/eval/evrec/evbezier.h"

#include <array>

namespace {

constexpr std::array<int32_t, 325> evbBinomials() {
  std::array<int32_t, 325> t{};
  int at = 0;
  for (int r = 0; r <= 24; ++r) {
    int64_t c = 1;
    for (int k = 0; k <= r; ++k) {
      t[at++] = static_cast<int32_t>(c);
      // The division is exact, as C(r, k) (r - k) equals C(r, k + 1) (k + 1). Row 4 runs 1, 4, 6,
      // 4, 1.
      c = c * (r - k) / (k + 1);
    }
  }
  return t;
}

constexpr std::array<int32_t, 325> kEvbBinomials = evbBinomials();

}  // namespace

const std::array<int32_t, 325> BinomialTable = kEvbBinomials;

const int32_t* EvBinomialRows[25] = {};

// Row r starts at r (r + 1) / 2, so row 3 starts at 6. The pointers are null until this has run.
void EvBinomialRowsFill() {
  int at = 0;
  for (int r = 0; r <= 24; ++r) {
    EvBinomialRows[r] = BinomialTable.data() + at;
    at += r + 1;
  }
}

void BsplineSpanToBezier(int p, const double* U, const double* points, int stride, double* out) {
  const int step = 4 * stride;
  if (out != points)
    for (int k = 0; k <= p; ++k)
      for (int c = 0; c < 4; ++c) out[k * step + c] = points[k * step + c];
  if (p < 2) return;
  // These sizes limit p to 25.
  double L[25], R[26];
  for (int k = 0; k < p; ++k) L[k] = U[p] - U[k + 1];
  for (int k = 1; k <= p; ++k) R[k] = U[p + k] - U[p];
  const double delta = U[p + 1] - U[p];
  // The start knot, raised to multiplicity p.
  for (int r = 0; r <= p - 2; ++r)
    for (int k = 0; k <= p - 2 - r; ++k) {
      // Ascending k reads the next point before it is overwritten. With p = 2 and uniform knots a
      // is 1/2, so point 0 becomes the midpoint of points 0 and 1. The span must have positive
      // length, or the divisor can be zero.
      const double a = R[k + 1] / (L[r + k] + R[k + 1]);
      double* q = out + k * step;
      for (int c = 0; c < 4; ++c) q[c] = a * q[c] + (1.0 - a) * q[step + c];
    }
  // The end knot.
  for (int r = 1; r <= p - 1; ++r)
    for (int k = p; k >= r + 1; --k) {
      // Descending k keeps the previous point unmodified until it is read.
      const double g = delta / R[k - r + 1];
      double* q = out + k * step;
      for (int c = 0; c < 4; ++c) q[c] = g * q[c] + (1.0 - g) * q[c - step];
    }
}
