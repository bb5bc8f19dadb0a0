/*
 * Does complex arithmetic and elementary functions in single and double precision. Helpers in the
 * unnamed namespace compute modulus, argument, quotient, logarithm and square root, and the public
 * operators and functions are built on them. Products and quotients of two complex singles come
 * back in double, so the rounding to single happens where the result is converted. The
 * single-precision elementary functions widen their argument, work in double and narrow the result
 * at the end. No state is kept between calls.
 */
#include "results/DataRegister/drcomplex.h"

#include <cmath>
#include <limits>

namespace {

// Factors out the larger part, so the squared ratio stays below 1 and cannot overflow: 3 and 4
// give 4 * sqrt(1 + 0.75 * 0.75) = 5. Equal parts take the last return, which yields 0 at the
// origin without forming 0 / 0.
template <class T>
T cxAbs(T x, T y) {
  const T a = std::fabs(x), b = std::fabs(y);
  if (a > b) return a * std::sqrt(T(1) + (b / a) * (b / a));
  if (a < b) return b * std::sqrt(T(1) + (a / b) * (a / b));
  return a * std::sqrt(T(2));
}

// The origin is answered separately because std::atan2 can return pi there, depending on the signs
// of the zeros.
template <class T>
T cxArg(T x, T y) {
  return x == T(0) && y == T(0) ? T(0) : std::atan2(y, x);
}

// Smith's method in double precision.
DrComplexD cxDivide(double zr, double zi, double wr, double wi) {
  if (wr == 0.0 && wi == 0.0) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan};
  }
  // Scales by the larger part of w, so |q| is at most 1 and the squares of w are not formed. (1 +
  // 2i) / (3 + 4i) takes the second form: q = 0.75, e = 6.25, result 0.44 + 0.08i.
  if (std::fabs(wr) >= std::fabs(wi)) {
    const double q = wi / wr, e = wr + wi * q;
    return {(zr + q * zi) / e, (zi - q * zr) / e};
  }
  const double q = wr / wi, e = wi + wr * q;
  return {(q * zr + zi) / e, (q * zi - zr) / e};
}

DrComplexD cxLog(const DrComplexD& z) { return {std::log(cxAbs(z.re, z.im)), cxArg(z.re, z.im)}; }

// Halving an argument within -pi to pi selects the principal root: -4 has modulus 4 and argument
// pi, and gives 2i up to rounding.
DrComplexD cxSqrt(const DrComplexD& z) { return DrCPolar(std::sqrt(cxAbs(z.re, z.im)), cxArg(z.re, z.im) / 2.0); }

// -i times z.
DrComplexD cxTimesMinusI(const DrComplexD& z) { return {z.im, -z.re}; }

}  // namespace

DrComplex::DrComplex(const DrComplexD& z) : re(static_cast<float>(z.re)), im(static_cast<float>(z.im)) {}
// Adds in double and rounds each part once.
DrComplex& DrComplex::operator+=(const DrComplexD& z) {
  re = static_cast<float>(re + z.re);
  im = static_cast<float>(im + z.im);
  return *this;
}
DrComplex& DrComplex::operator/=(float r) {
  re /= r;
  im /= r;
  return *this;
}
DrComplexD& DrComplexD::operator+=(const DrComplexD& z) {
  re += z.re;
  im += z.im;
  return *this;
}
DrComplexD& DrComplexD::operator/=(double r) {
  re /= r;
  im /= r;
  return *this;
}

DrComplex operator+(const DrComplex& a, const DrComplex& b) { return {a.re + b.re, a.im + b.im}; }
DrComplexD operator+(const DrComplexD& a, const DrComplexD& b) { return {a.re + b.re, a.im + b.im}; }
DrComplex operator-(const DrComplex& a, const DrComplex& b) { return {a.re - b.re, a.im - b.im}; }
DrComplexD operator-(const DrComplexD& a, const DrComplexD& b) { return {a.re - b.re, a.im - b.im}; }
// Widened first, because the product of two singles is exact in double.
DrComplexD operator*(const DrComplex& a, const DrComplex& b) { return DrComplexD(a) * DrComplexD(b); }
DrComplexD operator*(const DrComplexD& a, const DrComplexD& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
DrComplex operator*(const DrComplex& z, float r) { return {z.re * r, z.im * r}; }
DrComplex operator*(float r, const DrComplex& z) { return z * r; }
DrComplexD operator*(const DrComplexD& z, double r) { return {z.re * r, z.im * r}; }
DrComplexD operator*(double r, const DrComplexD& z) { return z * r; }
DrComplex operator-(const DrComplex& z, int k) { return {z.re - static_cast<float>(k), z.im}; }
DrComplexD operator-(const DrComplexD& z, int k) { return {z.re - k, z.im}; }
DrComplexD operator/(const DrComplex& z, const DrComplex& w) { return cxDivide(z.re, z.im, w.re, w.im); }
DrComplexD operator/(const DrComplexD& z, const DrComplexD& w) { return cxDivide(z.re, z.im, w.re, w.im); }
DrComplex operator/(const DrComplex& z, float r) { return {z.re / r, z.im / r}; }
DrComplex operator/(const DrComplex& z, int k) { return z / static_cast<float>(k); }
DrComplexD operator/(const DrComplexD& z, double r) { return {z.re / r, z.im / r}; }
DrComplexD operator/(const DrComplexD& z, int k) { return z / static_cast<double>(k); }

DrComplex DrCTimesI(const DrComplex& z, float r) { return {-z.im * r, z.re * r}; }
DrComplexD DrCTimesI(const DrComplexD& z, double r) { return {-z.im * r, z.re * r}; }
DrComplex DrCIMinus(float r, const DrComplex& z) { return {-z.re, r - z.im}; }
DrComplexD DrCIMinus(double r, const DrComplexD& z) { return {-z.re, r - z.im}; }
DrComplex DrCPlusI(const DrComplex& z, float r) { return {z.re, z.im + r}; }
DrComplexD DrCPlusI(const DrComplexD& z, double r) { return {z.re, z.im + r}; }

float DrCAbs(const DrComplex& z) { return cxAbs(z.re, z.im); }
double DrCAbs(const DrComplexD& z) { return cxAbs(z.re, z.im); }
float DrCArg(const DrComplex& z) { return cxArg(z.re, z.im); }
double DrCArg(const DrComplexD& z) { return cxArg(z.re, z.im); }
DrComplex DrCPolar(float r, float angle) { return {r * std::cos(angle), r * std::sin(angle)}; }
DrComplexD DrCPolar(double r, double angle) { return {r * std::cos(angle), r * std::sin(angle)}; }

DrComplex DrCSin(const DrComplex& z) {
  const double x = z.re, y = z.im;
  return DrComplex(DrComplexD(std::sin(x) * std::cosh(y), std::cos(x) * std::sinh(y)));
}

DrComplex DrCCos(const DrComplex& z) {
  const double x = z.re, y = z.im;
  return DrComplex(DrComplexD(std::cos(x) * std::cosh(y), -std::sin(x) * std::sinh(y)));
}

// Uses (tan x + i tanh y) / (1 - i tan x tanh y). tanh stays within -1 to 1, whereas cosh would
// overflow for large y.
DrComplex DrCTan(const DrComplex& z) {
  const double x = z.re, y = z.im;
  if (y == 0.0) return {static_cast<float>(std::tan(x)), 0.0f};
  if (x == 0.0) return {0.0f, static_cast<float>(std::tanh(y))};
  const double tx = std::tan(x), ty = std::tanh(y);
  return DrComplex(cxDivide(tx, ty, 1.0, -tx * ty));
}

DrComplex DrCExp(const DrComplex& z) { return DrComplex(DrCPolar(std::exp(double(z.re)), double(z.im))); }
DrComplex DrCLog(const DrComplex& z) { return DrComplex(cxLog(DrComplexD(z))); }
DrComplex DrCLog10(const DrComplex& z) { return DrComplex(cxLog(DrComplexD(z)) * (1.0 / std::log(10.0))); }
DrComplex DrCSqrt(const DrComplex& z) { return DrComplex(cxSqrt(DrComplexD(z))); }
DrComplexD DrCSqrt(const DrComplexD& z) { return cxSqrt(z); }

DrComplex DrCPow(const DrComplex& z, const DrComplex& w) {
  // The logarithm of a zero modulus is infinite, so a zero base is settled here: exponent 0 gives
  // 1, any other exponent 0.
  if (z.re == 0.0f && z.im == 0.0f) return w.re == 0.0f && w.im == 0.0f ? DrComplex(1.0f, 0.0f) : DrComplex();
  // For modulus m, argument a and exponent p + iq, the result has modulus m^p * exp(-q a) and
  // angle p a + q ln m. A real exponent skips the q terms.
  const double modulus = cxAbs<double>(z.re, z.im), arg = cxArg<double>(z.re, z.im);
  double r = std::pow(modulus, double(w.re));
  double angle = w.re * arg;
  if (w.im != 0.0f) {
    r *= std::exp(-double(w.im) * arg);
    angle += std::log(modulus) * w.im;
  }
  return DrComplex(DrCPolar(r, angle));
}

// The principal branch: -i ln(i z + sqrt(1 - z^2)).
DrComplex DrCAsin(const DrComplex& z) {
  const DrComplexD zd(z);
  const DrComplexD root = cxSqrt(DrComplexD(1.0, 0.0) - zd * zd);
  return DrComplex(cxTimesMinusI(cxLog(DrCTimesI(zd, 1.0) + root)));
}

// The principal branch: pi / 2 - asin z.
DrComplex DrCAcos(const DrComplex& z) {
  const DrComplexD zd(z);
  const DrComplexD root = cxSqrt(DrComplexD(1.0, 0.0) - zd * zd);
  const DrComplexD asinz = cxTimesMinusI(cxLog(DrCTimesI(zd, 1.0) + root));
  return DrComplex(DrComplexD(1.5707963267948966 - asinz.re, -asinz.im));
}

// Evaluates (i / 2) ln((z + i) / (i - z)). For z = 1 the ratio is -i, its logarithm -i pi / 2 and
// the result pi / 4.
DrComplex DrCAtan(const DrComplex& z) {
  const DrComplexD zd(z);
  const DrComplexD ratio = DrCPlusI(zd, 1.0) / DrCIMinus(1.0, zd);
  const DrComplexD l = cxLog(ratio);
  return DrComplex(DrComplexD(-l.im / 2.0, l.re / 2.0));
}

// Depends on the quotient alone: y = x = 1 and y = x = -1 both give pi / 4, unlike std::atan2.
DrComplex DrCAtan2(const DrComplex& y, const DrComplex& x) { return DrCAtan(DrComplex(y / x)); }
