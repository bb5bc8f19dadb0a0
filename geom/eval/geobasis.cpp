// Basis tables shared by the curve, surface and solid evaluators.
#include "geom/eval/geobasis.h"

#include <algorithm>
#include <cstring>

namespace {

// The breakpoints are floats stored in integer words. Copying the bytes reads the bits as a float
// without breaking the aliasing rules.
float basisReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

// e! / (e - r)!, 0 when r > e.
double basisFalling(int e, int r) {
  if (r > e) return 0.0;
  double f = 1.0;
  // For e = 3 and r = 2 this gives 3 * 2 = 6, the factor of t in the second derivative of t^3. For
  // r = 0 the empty product is 1.
  for (int q = 0; q < r; ++q) f *= e - q;
  return f;
}

}  // namespace

int FindSpanDbl(int n, const int32_t* breaks, double t) {
  if (n < 2) return 0;
  for (int i = 2; i <= n; ++i) {
    const float a = basisReal(breaks, i - 2), b = basisReal(breaks, i - 1);
    // Spans count from 1. With breaks 0, 0, 1 and t = -0.5 the empty first span is skipped and the
    // answer is 2. A t at or past the last break, or a NaN, fails every test and falls through to
    // n - 1.
    if (!(a == b) && t < static_cast<double>(b)) return i - 1;
  }
  return n - 1;
}

// A float widens to double exactly, so the double search decides alike.
int FIND_SPAN(const int* n, const int32_t* breaks, const float* t) {
  return FindSpanDbl(*n, breaks, static_cast<double>(*t));
}

void POWER_BASIS_DBL(const int* k, const double* t, const int* m, double* table) {
  const int n = *k;
  if (n < 1) return;
  const int rows = *m <= 0 ? 0 : (*m > 3 ? 3 : *m);
  const double x = *t;
  double pw[4] = {1.0, 0.0, 0.0, 0.0};  // x^(j-1), x^(j-2), x^(j-3), x^(j-4)
  for (int j = 1; j <= n; ++j) {
    const int e = j - 1;
    if (j == 1) {
      pw[0] = 1.0;
    } else {
      // The shift runs from the top down so that no power is overwritten before it is moved.
      // Powers are built by multiplying only, so t = 0 needs no special case.
      for (int r = 3; r >= 1; --r) pw[r] = pw[r - 1];
      pw[0] = pw[1] * x;
    }
    // At this point pw[r] is x^(e - r). For k = 4, t = 2 and j = 4 the rows receive 8, 3 * 4 = 12,
    // 6 * 2 = 12 and 6, at table[3], [7], [11] and [15].
    for (int r = 0; r <= rows; ++r) table[r * n + j - 1] = e < r ? 0.0 : basisFalling(e, r) * (e == r ? 1.0 : pw[r]);
  }
}

void HermiteBasisDbl(double t, int rows, double* table) {
  // The end value function is 1 - h1, so its derivatives are those of h1 negated. Derivatives are
  // with respect to t itself, and a caller with a span of another length must scale them.
  const double h1 = t * t * (2.0 * t - 3.0) + 1.0;
  table[0] = h1, table[1] = 1.0 - h1, table[2] = t * (t - 1.0) * (t - 1.0), table[3] = t * t * (t - 1.0);
  if (rows >= 2) {
    const double a = 6.0 * t * (t - 1.0);
    table[4] = a, table[5] = -a, table[6] = (t - 1.0) * (3.0 * t - 1.0), table[7] = t * (3.0 * t - 2.0);
  }
  if (rows >= 3) {
    const double a = 12.0 * t - 6.0;
    table[8] = a, table[9] = -a, table[10] = 6.0 * t - 4.0, table[11] = 6.0 * t - 2.0;
  }
  if (rows >= 4) table[12] = 12.0, table[13] = -12.0, table[14] = 6.0, table[15] = 6.0;
  if (rows >= 5) table[16] = table[17] = table[18] = table[19] = 0.0;
}

void BezierBasisDbl(double t, int rows, double* table) {
  const double u = 1.0 - t;
  const double r[16] = {u * u * u,
                        3 * t * u * u,
                        3 * t * t * u,
                        t * t * t,
                        -3 * u * u,
                        3 * u * u - 6 * t * u,
                        6 * t * u - 3 * t * t,
                        3 * t * t,
                        6 * u,
                        6 * t - 12 * u,
                        6 * u - 12 * t,
                        6 * t,
                        -6,
                        18,
                        -18,
                        6};
  // At least one row is copied even for a count of zero or less, and never more than four, so a
  // fifth row has to be written by the caller.
  std::copy(r, r + 4 * std::clamp(rows, 1, 4), table);
}

void CubicPowerTermsDbl(double t, int rows, double* table) {
  const double r[16] = {t * t * t, t * t, t, 1, 3 * t * t, 2 * t, 1, 0, 6 * t, 2, 0, 0, 6, 0, 0, 0};
  std::copy(r, r + 4 * std::clamp(rows, 1, 4), table);
}

namespace {

// Rows a by-reference cubic basis fills for a row count.
int cubicRows(int n) { return n >= 1 && n <= 4 ? n : 5; }

void zeroFourthRow(int rows, double* out) {
  if (rows == 5) out[16] = out[17] = out[18] = out[19] = 0.0;
}

}  // namespace

// No extra zeroing is needed here, unlike in the two functions below: HermiteBasisDbl fills row 4
// itself when cubicRows gives 5, as it does for n = 0 or n = 7.
void HERMITE_BASIS(const double* t, const int* n, double* out) { HermiteBasisDbl(*t, cubicRows(*n), out); }

void BEZIER_BASIS(const double* t, const int* n, double* out) {
  const int rows = cubicRows(*n);
  BezierBasisDbl(*t, rows, out);
  zeroFourthRow(rows, out);
}

void CUBIC_POWER_TERMS(const double* t, const int* n, double* out) {
  const int rows = cubicRows(*n);
  CubicPowerTermsDbl(*t, rows, out);
  zeroFourthRow(rows, out);
}

int FIND_SPAN_SHIM(int n, const int32_t* breaks, float t) { return FIND_SPAN(&n, breaks, &t); }

void HERMITE_BASIS_SHIM(double t, int n, double* out) { HERMITE_BASIS(&t, &n, out); }

void BEZIER_BASIS_SHIM(double t, int n, double* out) { BEZIER_BASIS(&t, &n, out); }
