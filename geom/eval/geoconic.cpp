/*
 * Evaluates a conic arc in two stages. The kind selects how the record is read and fills the local
 * point and its first three derivatives in X and Y, in double precision. A shared loop then turns
 * each pair by the record's cosine and sine and stores it as floats. The offset is added before
 * the turn, so it is rotated too.
 */
#include "geom/eval/geoconic.h"

#include <cmath>

void CONIC_EVAL(const float* record, const float* t, const int* order, float* out, int* status) {
  const float kind = record[0];
  // Kinds are compared exactly, so a NaN or a fractional kind is also refused.
  if (!(kind == 1.0f || kind == 2.0f || kind == 3.0f)) {
    *status = 1;
    return;
  }
  *status = 0;
  out[2] = record[1];
  double X[4], Y[4];  // local curve and derivatives in t
  double c, s;
  if (kind == 3.0f) {
    const double s0 = record[2], s1 = record[3], x2 = record[4], x1 = record[5], y2 = record[6], y1 = record[7];
    const double x0 = record[8], y0 = record[9];
    c = record[10], s = record[11];
    // Each derivative in t gains a factor d. With s0 = 1, s1 = 3 and t = 0.5, d is 2 and p is 2.
    const double d = s1 - s0, p = s0 + *t * d;
    X[0] = x0 + x1 * p + x2 * p * p, Y[0] = y0 + y1 * p + y2 * p * p;
    X[1] = d * (x1 + 2 * x2 * p), Y[1] = d * (y1 + 2 * y2 * p);
    X[2] = 2 * x2 * d * d, Y[2] = 2 * y2 * d * d;
    X[3] = Y[3] = 0.0;
  } else {
    const double a = record[2], b = record[3], th0 = record[4], th1 = record[5], x0 = record[6], y0 = record[7];
    c = record[8], s = record[9];
    const double d = static_cast<double>(th1) - th0, d2 = d * d, d3 = d2 * d;
    // The angle is rounded to float, as are its sine and cosine, and the derivatives reuse these
    // rounded values.
    const float th = static_cast<float>(th0 + *t * d);
    const double sn = std::sin(th), cs = std::cos(th);
    const double sf = static_cast<float>(sn), cf = static_cast<float>(cs);
    if (kind == 1.0f) {
      X[0] = x0 + a * cf, Y[0] = y0 + b * sf;
      X[1] = -a * sf * d, Y[1] = b * cf * d;
      X[2] = -a * cf * d2, Y[2] = -b * sf * d2;
      X[3] = a * sf * d3, Y[3] = -b * cf * d3;
    } else {
      const double tn = static_cast<float>(std::tan(th)), sec = 1.0 / cf;
      const double sec2 = sec * sec;
      // Secant and tangent terms with their derivatives in the angle.
      const double secTerms[4] = {sec, sec * tn, sec * (sec2 + tn * tn), sec * tn * tn * tn + 5 * sec2 * sec * tn};
      const double tanTerms[4] = {tn, sec2, 2 * sec2 * tn, 4 * sec2 * tn * tn + 2 * sec2 * sec2};
      const bool transverseX = record[10] < 0.0f;
      const double scale[4] = {1.0, d, d2, d3};
      for (int k = 0; k < 4; ++k) {
        const double* xs = transverseX ? secTerms : tanTerms;
        const double* ys = transverseX ? tanTerms : secTerms;
        X[k] = a * xs[k] * scale[k], Y[k] = b * ys[k] * scale[k];
      }
      // The offset is constant, so it joins the point alone, after the scaling loop.
      X[0] += x0, Y[0] += y0;
    }
  }
  // A negative order yields just the point; entries above the order stay unwritten.
  const int last = *order < 0 ? 0 : (*order > 3 ? 3 : *order);
  for (int k = 0; k <= last; ++k) {
    out[3 * k] = static_cast<float>(c * X[k] + s * Y[k]);
    out[3 * k + 1] = static_cast<float>(c * Y[k] - s * X[k]);
    if (k > 0) out[3 * k + 2] = 0.0f;
  }
}

int ConicEval(const float* record, float t, int order, float* out) {
  int status = 0;
  CONIC_EVAL(record, &t, &order, out, &status);
  return status;
}
