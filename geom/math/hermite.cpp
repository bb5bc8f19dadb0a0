/*
 * Hermite cubics are evaluated, converted, reversed and adjusted here, each stored as four
 * consecutive values: start, end, start tangent, end tangent. Conversions to and from power form
 * put the highest power first. HermiteToPower is the common step behind the double-precision value
 * and derivative, while the array routines work on floats and repeat the same formula for n
 * cubics.
 */
#include "geom/math/hermite.h"

#include <cmath>
#include <cstdlib>

void HERMITE_CUBIC_EVAL(const float* cubics, const float* t, const int* n, float* values) {
  const float s = *t, s2 = s * s, s3 = s2 * s;
  const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f, h3 = s3 - 2.0f * s2 + s;
  // The weights of the two end values sum to 1, and h4 reduces to s^3 - s^2. At t = 0.5 the four
  // weights are 0.5, 0.5, 0.125 and -0.125.
  const float h2 = 1.0f - h1, h4 = s2 + h3 - s;
  for (int i = 0; i < *n; ++i) {
    const float* c = cubics + 4 * i;
    values[i] = h1 * c[0] + h2 * c[1] + h3 * c[2] + h4 * c[3];
  }
}

void HERMITE_CUBIC_THIRDS(const float* cubics, float* samples, const int* n) {
  for (int i = 0; i < *n; ++i) {
    const float* c = cubics + 4 * i;
    float* o = samples + 4 * i;
    // Copying the inputs first allows samples and cubics to be the same array.
    const float p0 = c[0], p1 = c[1], t0 = c[2], t1 = c[3];
    o[0] = p0;
    // These are the Hermite weights at t = 1/3: 20/27, 7/27, 4/27 and -2/27. The next line mirrors
    // them for t = 2/3.
    o[1] = (20.0f * p0 + 7.0f * p1 + 4.0f * t0 - 2.0f * t1) / 27.0f;
    o[2] = (7.0f * p0 + 20.0f * p1 + 2.0f * t0 - 4.0f * t1) / 27.0f;
    o[3] = p1;
  }
}

void HERMITE_LINE_FROM_POINTS(const float* start, const float* end, float* cubics, const int* n) {
  for (int i = 0; i < *n; ++i) {
    const float a = start[i], b = end[i];
    float* c = cubics + 4 * i;
    // With both tangents equal to b - a the cubic and quadratic terms cancel, leaving a + (b - a)
    // t.
    c[0] = a, c[1] = b, c[2] = b - a, c[3] = b - a;
  }
}

void CUBIC_POWER_TO_HERMITE(const float* power, float* cubics, const int* n) {
  for (int i = 0; i < *n; ++i) {
    const float a = power[4 * i], b = power[4 * i + 1], c = power[4 * i + 2], d = power[4 * i + 3];
    float* o = cubics + 4 * i;
    o[0] = d, o[1] = a + b + c + d, o[2] = c, o[3] = 3.0f * a + 2.0f * b + c;
  }
}

void QUADRATIC_THROUGH_THREE_VALUES(const float* values, const float* t, const int* n, float* power, int* status) {
  const double s = *t;
  // Written as a negated range test so that a NaN parameter is refused too.
  if (!(s >= 0.0 && s <= 1.0) || *n < 1 || *n > 3) {
    *status = 1;
    return;
  }
  // b s^2 + c s = v2 - v1 and b + c = v3 - v1: singular at s = 0 and s = 1.
  const double det = s * s - s;
  if (std::fabs(det) < 1e-6) {
    *status = 1;
    return;
  }
  *status = 0;
  for (int j = 0; j < *n; ++j) {
    const double v1 = values[3 * j], v2 = values[3 * j + 1], v3 = values[3 * j + 2];
    const double r1 = v2 - v1, r2 = v3 - v1;
    // Values 1, 2, 5 at t = 0.5 give r1 = 1, r2 = 4 and det = -0.25, hence b = 4 and c = 0: the
    // curve 4t^2 + 1.
    const double b = (r1 - s * r2) / det, c = (s * s * r2 - r1) / det;
    float* o = power + 4 * j;
    o[0] = 0.0f, o[1] = static_cast<float>(b), o[2] = static_cast<float>(c), o[3] = static_cast<float>(v1);
  }
}

// Running the parameter backwards swaps the ends and flips the sign of the derivative, so the
// tangents are both swapped and negated.
void HERMITE_CUBIC_REVERSE(float* cubics, const int* n) {
  for (int i = 0; i < *n; ++i) {
    float* c = cubics + 4 * i;
    const float p0 = c[0], t0 = c[2];
    c[0] = c[1], c[1] = p0;
    c[2] = -c[3], c[3] = -t0;
  }
}

// Looks for the highest interior extremum and, if it reaches 1, scales both tangents by one factor
// so that the cubic equals 1 at that parameter. End values stay as they are. With ends 0 and
// tangents 8 and -8, the peak is 2 at t = 0.5, lambda is 0.5 and the tangents become 4 and -4.
void HERMITE_CUBIC_CAP_AT_ONE(float* cubic) {
  const float p0 = cubic[0], p1 = cubic[1], t0 = cubic[2], t1 = cubic[3];
  const float a3 = 2.0f * (p0 - p1) + t0 + t1;
  const float a2 = 3.0f * (p1 - p0) - 2.0f * t0 - t1;
  float roots[2];
  int count = 0;
  if (a3 != 0.0f) {
    // The derivative is 3 a3 t^2 + 2 a2 t + t0; a negative discriminant means it has no real zero,
    // so there is no extremum to cap.
    const float disc = a2 * a2 - 3.0f * a3 * t0;
    if (!(disc >= 0.0f)) return;
    const float s = std::sqrt(disc);
    roots[0] = (s - a2) / (3.0f * a3);
    roots[1] = (-a2 - s) / (3.0f * a3);
    count = 2;
  } else {
    if (std::fabs(a2) <= 1e-6f) return;
    roots[0] = -t0 / (2.0f * a2);
    count = 1;
  }
  float best = 0.0f, bestValue = 0.0f;
  bool found = false;
  for (int i = 0; i < count; ++i) {
    const float r = roots[i];
    if (!(r > 0.0f && r < 1.0f)) continue;
    const float v = ((a3 * r + a2) * r + t0) * r + p0;
    if (!found || v > bestValue) best = r, bestValue = v, found = true;
  }
  if (!found || bestValue < 1.0f) return;
  const double t = best, tt = t * t, ttt = tt * t;
  const double h1 = 2 * ttt - 3 * tt + 1, h2 = 1 - h1, h3 = t * (t - 1) * (t - 1), h4 = tt * (t - 1);
  const double g = h3 * t0 + h4 * t1;
  // A tangent contribution near 0 cannot be scaled to reach 1, and the limit on lambda below
  // rejects extreme tangents; both cases leave the cubic unchanged.
  if (std::fabs(g) < 1e-8) return;
  const double lambda = (1.0 - h1 * p0 - h2 * p1) / g;
  if (std::fabs(lambda) > 10.0) return;
  cubic[2] = static_cast<float>(lambda * t0);
  cubic[3] = static_cast<float>(lambda * t1);
}

void PWC_SEGMENT_REVERSE(const float* segment, float* reversed) {
  // Working on a copy lets reversed be the segment itself. Only the first two cubics are reversed;
  // the last four values are carried over unchanged.
  float tmp[12];
  for (int i = 0; i < 12; ++i) tmp[i] = segment[i];
  const int two = 2;
  HERMITE_CUBIC_REVERSE(tmp, &two);
  for (int i = 0; i < 12; ++i) reversed[i] = tmp[i];
}

void PWC_SEGMENT_ENDPOINTS(const int* n, const float* segments, float* starts, float* ends) {
  for (int k = 0; k < *n; ++k) {
    const float* s = segments + 12 * k;
    for (int c = 0; c < 3; ++c) {
      starts[3 * k + c] = s[4 * c];
      ends[3 * k + c] = s[4 * c + 1];
    }
  }
}

int VALUES_WITHIN_TOL(const float* a, const float* b, const int* n, const float* tolerance) {
  for (int i = 0; i < *n; ++i)
    if (!(std::fabs(a[i] - b[i]) <= *tolerance)) return 0;
  return 1;
}

int VALUES_WITHIN_TOL_DBL(const double* a, const double* b, const int* n, const double* tolerance) {
  for (int i = 0; i < *n; ++i)
    if (!(std::fabs(a[i] - b[i]) <= *tolerance)) return 0;
  return 1;
}

void HermiteToPower(const float* c, double power[4]) {
  // Widening to double before the sums keeps their rounding below float precision.
  const double p0 = c[0], p1 = c[1], t0 = c[2], t1 = c[3];
  power[0] = 2 * p0 - 2 * p1 + t0 + t1;
  power[1] = -3 * p0 + 3 * p1 - 2 * t0 - t1;
  power[2] = t0;
  power[3] = p0;
}

double HermiteValue(const float* c, double t) {
  double p[4];
  HermiteToPower(c, p);
  return p[3] + t * (p[2] + t * (p[1] + t * p[0]));
}

double HermiteDerivative(const float* c, double t) {
  double p[4];
  HermiteToPower(c, p);
  // Horner form of the derivative 3a t^2 + 2b t + c, where a, b and c are the first three power
  // coefficients.
  return p[2] + t * (2 * p[1] + t * 3 * p[0]);
}
