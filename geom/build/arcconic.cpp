/*
 * Writes two kinds of planar curve into word blobs: circular arcs, and arcs of a general conic.
 * For a conic, SGM_BUILD_CONIC_BLOB passes its record to CONIC_CANONICAL_FORM, which turns and
 * shifts the curve and its end points onto the curve's own axes; shape values and parameter limits
 * are then read off the canonical coefficients. The header is written first and the length word
 * last, so a conic refused on the way never gets its length set here.
 */
#include "geom/build/arcconic.h"

#include <cmath>

#include "geom/math/blobheader.h"

namespace {

constexpr float kConicTwoPi = 6.2831855f;
constexpr float kConicPi = 3.14159265f;
// With a tolerance of zero, a test that a magnitude is at most this passes for an exact zero
// alone.
constexpr double kConicEps = 0.0;

// Brings atan2's result from the range -pi to pi up to 0 to 2 pi: y = -1, x = 0 gives 1.5 pi
// instead of -0.5 pi.
float conicAngleOf(float y, float x) {
  float a = std::atan2(y, x);
  if (a < 0.0f) a += kConicTwoPi;
  return a;
}

}  // namespace

void SGM_BUILD_ARC_BLOB(const float* z, const float* centre, const float* startPoint, const float* endPoint,
                        const int* transformFlag, const float* matrix, const int* origin, int32_t* blob) {
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 104, *origin, *transformFlag, matrix, blob);
  const float dx = startPoint[0] - centre[0], dy = startPoint[1] - centre[1];
  const float r = std::sqrt(dx * dx + dy * dy);
  const float start = conicAngleOf(dy, dx);
  float end = conicAngleOf(endPoint[1] - centre[1], endPoint[0] - centre[0]);
  if (std::fabs(end - start) <= 0.0001f) end = start + kConicTwoPi;
  // The end must not lie below the start: an arc from 270 to 90 degrees is stored as 270 to 450.
  if (end < start) end += kConicTwoPi;
  const float body[6] = {*z, centre[0], centre[1], r, start, end};
  // Six reals from word 21 fill the blob up to word 26, hence the length of 27.
  GeomBlobSetReals(blob, 21, body, 6);
  blob[GEOM_BLOB_LENGTH] = GEOM_ARC_WORDS;
}

void CONIC_CANONICAL_FORM(float* record, int* type, float* canonical, float* x0, float* y0, float* theta, int* status) {
  *status = 1;
  *type = 0;
  if (std::fabs(record[5]) > 1e-6f) {
    // Dividing by the magnitude keeps every sign: 4x^2 + 9y^2 - 36 = 0 becomes 1/9, 1/4 and -1. A
    // conic through the origin has f near zero and stays unscaled.
    const float f = std::fabs(record[5]);
    for (int i = 0; i < 6; ++i) record[i] /= f;
  }
  for (int i = 0; i < 11; ++i) canonical[i] = record[i];
  const double a = record[0], b = record[1], c = record[2], d = record[3], e = record[4], f = record[5];
  // Determinant of the conic's symmetric 3 by 3 matrix; it is zero when the curve falls apart into
  // lines or shrinks to a point.
  const double det =
      a * (c * f - e * e / 4) - b / 2 * (b / 2 * f - e / 2 * d / 2) + d / 2 * (b / 2 * e / 2 - c * d / 2);
  if (std::fabs(det) <= kConicEps) return;
  // The discriminant of a parabola is zero only up to the rounding of its
  // coefficients (any rotation leaves it so): within that it is a parabola.
  const double h = a * c - b * b / 4, hTol = 1e-6 * (a * a + b * b / 4 + c * c);
  int t;
  if (std::fabs(h) <= hTol) {
    t = 3;
  } else if (h > kConicEps) {
    if (std::fabs(a + c) < kConicEps) return;
    // For x^2 + y^2 + 1 = 0 the determinant and a + c are both positive, so it is refused; with -1
    // as the constant the signs differ and it is a circle.
    if ((det > 0) == (a + c > 0)) return;  // no real points
    t = 1;
  } else if (h < -kConicEps) {
    t = 2;
  } else {
    t = 3;
  }
  *type = t;
  *status = 0;
  float th = 0.0f;
  float* k = canonical;
  if (std::fabs(b) > kConicEps) {
    // This angle removes the xy term. When a equals c the quotient is infinite and its arctangent
    // halves to 45 degrees; a negative angle moves up by a quarter turn, which swaps the axes.
    th = std::atan(static_cast<float>(b / (a - c))) / 2.0f;
    if (th < -1e-5f) th += kConicPi / 2.0f;
    const float C = std::cos(th), S = std::sin(th);
    const float fa = record[0], fb = record[1], fc = record[2], fd = record[3], fe = record[4];
    k[0] = fa * C * C + fb * C * S + fc * S * S;
    k[1] = 0.0f;
    k[2] = fa * S * S - fb * C * S + fc * C * C;
    k[3] = fd * C + fe * S;
    k[4] = fe * C - fd * S;
    // The start point (7, 8) and end point (9, 10) turn with the axes; the z at index 6 is
    // untouched.
    for (int p = 7; p <= 9; p += 2) {
      const float x = record[p], y = record[p + 1];
      k[p] = x * C + y * S;
      k[p + 1] = y * C - x * S;
    }
  } else {
    k[1] = 0.0f;
  }
  *theta = th;
  if (t == 3) {
    // The axis lies along the larger of the two squared terms.
    if (std::fabs(k[0]) >= std::fabs(k[2])) {
      // The smaller squared term is rounding residue and is cleared, then the square is completed:
      // x^2 - 2x - y + 3 = 0 has its vertex at (1, 2).
      k[2] = 0.0f;
      *x0 = -k[3] / (2.0f * k[0]);
      *y0 = k[3] * k[3] / (4.0f * k[0] * k[4]) - k[5] / k[4];
      k[3] = 0.0f;
    } else {
      k[0] = 0.0f;
      *x0 = k[4] * k[4] / (4.0f * k[2] * k[3]) - k[5] / k[3];
      *y0 = -k[4] / (2.0f * k[2]);
      k[4] = 0.0f;
    }
    k[5] = 0.0f;
  } else {
    const float W = k[1] * k[1] - 4.0f * k[0] * k[2];
    if (std::fabs(W) <= kConicEps) {
      *status = 1;
      return;
    }
    *x0 = -(k[1] * k[4] - 2.0f * k[2] * k[3]) / W;
    *y0 = -(k[1] * k[3] - 2.0f * k[0] * k[4]) / W;
    // The conic's value at its centre becomes the new constant, so this must come before the
    // linear terms are cleared.
    k[5] = k[2] * *y0 * *y0 + k[5] + k[0] * *x0 * *x0 + k[1] * *x0 * *y0 + k[3] * *x0 + k[4] * *y0;
    k[3] = k[4] = 0.0f;
  }
  k[7] -= *x0, k[8] -= *y0, k[9] -= *x0, k[10] -= *y0;
}

void SGM_BUILD_CONIC_BLOB(float* record, const int* transformFlag, const float* matrix, const int* origin,
                          int32_t* blob, int* status) {
  *status = 0;
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 107, *origin, *transformFlag, matrix, blob);
  int type = 0, st = 0;
  float k[11], x0 = 0, y0 = 0, theta = 0;
  CONIC_CANONICAL_FORM(record, &type, k, &x0, &y0, &theta, &st);
  if (type == 0 || st != 0) {
    *status = 1;
    return;
  }
  blob[21] = type;
  GeomBlobSetReal(blob, 22, record[6]);
  const float a = k[0], c = k[2], d = k[3], e = k[4], f = k[5];
  const float xs = k[7], ys = k[8], xe = k[9], ye = k[10];
  const float ct = std::cos(theta), mst = -std::sin(theta);
  if (type == 3) {
    float body[10];
    // The unused squared term was set to exactly zero, so an exact test tells the axis. The
    // parameter is x itself here: x^2 - 4y = 0 gives y = 0.25 t^2. In the other branch it is y.
    if (a != 0.0f) {
      const float v[10] = {xs, xe, 0.0f, 1.0f, -a / e, 0.0f, x0, y0, ct, mst};
      for (int i = 0; i < 10; ++i) body[i] = v[i];
    } else {
      const float v[10] = {ys, ye, -c / d, 0.0f, 0.0f, 1.0f, x0, y0, ct, mst};
      for (int i = 0; i < 10; ++i) body[i] = v[i];
    }
    GeomBlobSetReals(blob, 23, body, 10);
    blob[GEOM_BLOB_LENGTH] = 33;
    return;
  }
  if (type == 2) {
    float A, B, s, en, orient;
    if (a * f < 0.0f && c * f > 0.0f) {
      A = std::sqrt(-f / a), B = std::sqrt(f / c);
      s = std::atan(ys / B);
      // The arctangent finds the angle on the positive branch, where x = A / cos(s); a point on
      // the other branch needs half a turn more. On x^2 - y^2 = 1 the point (-1.414, 1) gives 45
      // degrees, then 225.
      if (A / std::cos(s) * xs < 0.0f) s += kConicPi;
      en = std::atan(ye / B);
      if (A / std::cos(en) * xe < 0.0f) en += kConicPi;
      orient = -1.0f;
    } else if (a * f > 0.0f && c * f < 0.0f) {
      A = std::sqrt(f / a), B = std::sqrt(-f / c);
      s = std::atan(xs / A);
      if (B / std::cos(s) * ys < 0.0f) s += kConicPi;
      en = std::atan(xe / A);
      if (B / std::cos(en) * ye < 0.0f) en += kConicPi;
      orient = 1.0f;
    } else {
      *status = 1;
      return;
    }
    const float body[9] = {A, B, s, en, x0, y0, ct, mst, orient};
    GeomBlobSetReals(blob, 23, body, 9);
    blob[GEOM_BLOB_LENGTH] = 32;
    return;
  }
  // For 4x^2 + 9y^2 = 36 the scaled coefficients give semi-axes 3 and 2.
  const float A = std::sqrt(-f / a), B = std::sqrt(-f / c);
  GeomBlobSetReal(blob, 23, A);
  GeomBlobSetReal(blob, 24, B);
  // Written as negated comparisons so that a NaN from a negative root is refused too.
  if (!(A > kConicEps) || !(B > kConicEps)) {
    *status = 1;
    return;
  }
  // Dividing by the semi-axes gives the parameter of x = A cos(s), y = B sin(s), which differs
  // from the polar angle unless A equals B.
  const float s = conicAngleOf(ys / B, xs / A);
  float en = conicAngleOf(ye / B, xe / A);
  if (std::fabs(s - en) < 1e-6f) en = s + kConicTwoPi;
  if (en < s) en += kConicTwoPi;
  const float body[8] = {A, B, s, en, x0, y0, ct, mst};
  GeomBlobSetReals(blob, 23, body, 8);
  blob[GEOM_BLOB_LENGTH] = 31;
}
