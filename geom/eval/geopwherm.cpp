/*
 * Evaluates piecewise cubic Hermite functions and their derivatives straight from records of
 * 32-bit words, which mix integers with the bit patterns of floats. Each evaluator finds the span
 * for the parameter, turns the parameter into a local tau that is 0 and 1 at the span's ends, and
 * leaves the cubic to one shared scalar routine. The by-value and by-reference entries forward to
 * the same code.
 */
#include "geom/eval/geopwherm.h"

#include <cmath>
#include <initializer_list>
#include <cstring>

#include "geom/eval/geobasis.h"

namespace {

float pwWordReal(const int32_t* w, int i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

// Value and derivatives up to `order` (at most 3; higher stay 0) of one
// scalar Hermite cubic (4 reals at c) at tau over a span of length len.
void pwHermiteScalar(const int32_t* c, double tau, double len, int order, float* out) {
  double table[20];
  const int last = order > 3 ? 3 : order;
  HermiteBasisDbl(tau, last + 1, table);
  double scale = 1.0;
  // Row r of the table is the r-th derivative in tau, so the chain rule divides it by len^r: with
  // len 2 the second derivative is divided by 4.
  for (int r = 0; r <= last; ++r) {
    double s = 0.0;
    for (int j = 0; j < 4; ++j) s += table[4 * r + j] * pwWordReal(c, j);
    out[r] = static_cast<float>(s / scale);
    scale *= len;
  }
}

// The law whose m is at 0-based index `at`: value and first three
// derivatives at t (those above `order` 0); *next is the index after it.
// false for a degenerate law at t.
bool pwEvalLaw(const int32_t* record, int at, float t, int order, float* out, int* next) {
  // After its count a law takes m breakpoints and 4 (m - 1) reals: for m = 3 that is 11 words, so
  // *next is at + 12. It is set even when the law is refused.
  const int m = record[at];
  *next = at + 1 + (m < 2 ? 0 : 5 * m - 4);
  if (m < 2) return false;
  const int32_t* b = record + at + 1;
  // With breakpoints 0, 1, 3 a t of 1 gives k = 1, while a t of 5 stays on the last span with tau
  // (5 - 1) / 2 = 2.
  int k = m - 1;
  for (int i = 2; i <= m; ++i)
    if (t <= pwWordReal(b, i - 1)) {
      k = i - 1;
      break;
    }
  const float len = pwWordReal(b, k) - pwWordReal(b, k - 1);
  if (len == 0.0f || !std::isfinite(len)) return false;
  const double tau = (static_cast<double>(t) - pwWordReal(b, k - 1)) / len;
  for (int r = 0; r < 4; ++r) out[r] = 0.0f;
  pwHermiteScalar(b + m + 4 * (k - 1), tau, len, order, out);
  return true;
}

int pwLawPair(const int32_t* record, float t, int order, float* out1, float* out2, int* p, int* q) {
  if (record[0] != 0) {
    for (float* o : {out1, out2}) o[0] = t, o[1] = 1.0f, o[2] = 0.0f, o[3] = 0.0f;
    *p = 2;
    *q = 2 + record[2];
    return 0;
  }
  const int ord = order < 0 ? 0 : order;
  float a[4], b[4];
  int second = 0, after = 0;
  const bool first = pwEvalLaw(record, 1, t, ord, a, &second);
  if (!first || !pwEvalLaw(record, second, t, ord, b, &after)) return 1;
  for (int r = 0; r <= ord; ++r) out1[r] = r < 4 ? a[r] : 0.0f, out2[r] = r < 4 ? b[r] : 0.0f;
  *p = after + 1;
  *q = *p + record[after + 1];
  return 0;
}

}  // namespace

void PIECEWISE_CURVE_EVAL(const int32_t* record, const float* t, const int* order, float* out, int* status) {
  const int n = record[2];
  if (record[0] != 2 || n < 1) {
    *status = 1;
    return;
  }
  const int32_t* b = record + 3;  // b0 at b[0]
  int k = n;
  for (int i = 1; i <= n; ++i)
    if (*t <= pwWordReal(b, i)) {
      k = i;
      break;
    }
  float len = pwWordReal(b, k) - pwWordReal(b, k - 1);
  // Breakpoints 0, 0, 1 with t = 0 find span 1 of zero length; the loop moves on to span 2, where
  // len is 1 and tau 0.
  while (!(std::fabs(len) > 1e-20f)) {
    if (++k > n) {
      *status = 1;
      return;
    }
    len = pwWordReal(b, k) - pwWordReal(b, k - 1);
  }
  *status = 0;
  const int ord = *order < 0 ? 0 : *order;
  for (int i = 0; i < 2 * (ord + 1); ++i) out[i] = 0.0f;
  const double tau = (static_cast<double>(*t) - pwWordReal(b, k - 1)) / len;
  const int32_t* span = b + n + 1 + 8 * (k - 1);
  for (int c = 0; c < 2; ++c) {
    float vals[4];
    pwHermiteScalar(span + 4 * c, tau, len, ord, vals);
    for (int r = 0; r <= ord && r < 4; ++r) out[2 * r + c] = vals[r];
  }
}

int PiecewiseCurveEval(const int32_t* record, float t, int order, float* out) {
  int status = 0;
  PIECEWISE_CURVE_EVAL(record, &t, &order, out, &status);
  return status;
}

void HERMITE_LAW_PAIR_EVAL(const int32_t* record, const float* t, const int* order, float* out1, float* out2, int* p,
                           int* q) {
  pwLawPair(record, *t, *order, out1, out2, p, q);
}

int HermiteLawPairEval(const int32_t* record, float t, int order, float* out1, float* out2, int* p, int* q) {
  return pwLawPair(record, t, order, out1, out2, p, q);
}
