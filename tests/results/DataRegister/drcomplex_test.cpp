// Complex arithmetic and functions against the standard library's complex
// numbers in double precision.
#include "results/DataRegister/drcomplex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using cxtC = std::complex<double>;

// The tolerance is absolute up to a magnitude of 1 and relative above it: a result of size 10 may
// be off by 2e-5, which suits single-precision results.
void cxtNear(const DrComplex& got, const cxtC& want, const char* what) {
  const double tol = 2e-6 * std::max(1.0, std::abs(want));
  EXPECT_NEAR(got.re, want.real(), tol) << what;
  EXPECT_NEAR(got.im, want.imag(), tol) << what;
}

TEST(DrComplex, FunctionsMatchTheStandardLibrary) {
  // The points include both axes and several quadrants; (-0.9, 0) lies on the branch cut of log
  // and sqrt.
  const cxtC points[] = {{0.5, 0.3}, {2, -1}, {-1.5, 0.7}, {0.1, 0}, {0, 0.8}, {-0.4, -2.2}, {0.5, 0}, {-0.9, 0}};
  for (const cxtC& p : points) {
    const DrComplex z(float(p.real()), float(p.imag()));
    // The reference starts from the already rounded floats, so rounding 0.3 to single precision is
    // not counted as an error of the function.
    const cxtC zc(z.re, z.im);
    cxtNear(DrCSin(z), std::sin(zc), "sin");
    cxtNear(DrCCos(z), std::cos(zc), "cos");
    cxtNear(DrCTan(z), std::tan(zc), "tan");
    cxtNear(DrCExp(z), std::exp(zc), "exp");
    cxtNear(DrCLog(z), std::log(zc), "log");
    cxtNear(DrCLog10(z), std::log10(zc), "log10");
    cxtNear(DrCSqrt(z), std::sqrt(zc), "sqrt");
    cxtNear(DrCAsin(z), std::asin(zc), "asin");
    cxtNear(DrCAcos(z), std::acos(zc), "acos");
    cxtNear(DrCAtan(z), std::atan(zc), "atan");
    const DrComplex w(0.7f, -0.4f);
    cxtNear(DrCPow(z, w), std::pow(zc, cxtC(w.re, w.im)), "pow");
    cxtNear(DrCPow(z, DrComplex(2.5f, 0)), std::pow(zc, 2.5), "real pow");
    EXPECT_NEAR(DrCAbs(z), std::abs(zc), 1e-6 * std::abs(zc));
    EXPECT_NEAR(DrCArg(z), std::arg(zc), 1e-6);
    EXPECT_NEAR(DrCAbs(DrComplexD(zc.real(), zc.imag())), std::abs(zc), 1e-12 * std::abs(zc));
    // Dividing two single-precision numbers gives a double-precision quotient, hence the much
    // tighter 1e-12 below.
    const DrComplexD q = z / w;
    const cxtC qc = zc / cxtC(w.re, w.im);
    EXPECT_NEAR(q.re, qc.real(), 1e-12);
    EXPECT_NEAR(q.im, qc.imag(), 1e-12);
    // With w the real part was the larger one (0.7 against 0.4); here the imaginary part is, so
    // both cases of the divisor are covered.
    const DrComplexD s = DrComplexD(zc.real(), zc.imag()) / DrComplexD(0.1, 3.0);  // |Im w| > |Re w|
    const cxtC sc = zc / cxtC(0.1, 3.0);
    EXPECT_NEAR(s.re, sc.real(), 1e-12);
    EXPECT_NEAR(s.im, sc.imag(), 1e-12);
    // The expected value is the plain arctangent of the quotient, with no quadrant correction.
    cxtNear(DrCAtan2(z, w), std::atan(zc / cxtC(w.re, w.im)), "atan2");
  }
  // Familiar values.
  EXPECT_NEAR(DrCAsin(DrComplex(0.5f, 0)).re, 0.5235988, 1e-6);
  EXPECT_NEAR(DrCAcos(DrComplex(0.5f, 0)).re, 1.0471976, 1e-6);
  EXPECT_NEAR(DrCAtan(DrComplex(1, 0)).re, 0.7853982, 1e-6);
  // On the cut beyond 1: acos 3 = +-i acosh 3, asin 3 = pi / 2 -+ i acosh 3.
  EXPECT_NEAR(DrCAcos(DrComplex(3, 0)).re, 0, 1e-6);
  // Both signs are valid limits on the cut, so only the size, about 1.7627, is compared.
  EXPECT_NEAR(std::fabs(DrCAcos(DrComplex(3, 0)).im), std::acosh(3.0), 1e-6);
  EXPECT_NEAR(DrCAsin(DrComplex(3, 0)).re, 1.5707964, 1e-6);
  EXPECT_NEAR(std::fabs(DrCAsin(DrComplex(3, 0)).im), std::acosh(3.0), 1e-6);
  EXPECT_EQ(DrCArg(DrComplex()), 0.0f);
  EXPECT_NEAR(DrCAbs(DrComplex(3, 3)), 3 * std::sqrt(2.0), 1e-6);
}

TEST(DrComplex, ArithmeticAndEdges) {
  const DrComplex a(1, 2), b(3, -4);
  // (1 + 2i)(3 - 4i) = 3 + 8 + (6 - 4)i = 11 + 2i. Small integers are exact in floating point, so
  // equality can be tested directly.
  const DrComplexD p = a * b;
  EXPECT_EQ(p.re, 11.0);
  EXPECT_EQ(p.im, 2.0);
  const DrComplex sum = a + b, diff = a - b;
  EXPECT_EQ(sum.re, 4.0f);
  EXPECT_EQ(diff.im, 6.0f);
  const DrComplex ti = DrCTimesI(a, 2);  // (1 + 2i) 2i = -4 + 2i
  EXPECT_EQ(ti.re, -4.0f);
  EXPECT_EQ(ti.im, 2.0f);
  const DrComplex im = DrCIMinus(5, a);  // 5i - (1 + 2i)
  EXPECT_EQ(im.re, -1.0f);
  EXPECT_EQ(im.im, 3.0f);
  const DrComplex pi = DrCPlusI(a, 5);
  EXPECT_EQ(pi.im, 7.0f);
  EXPECT_EQ((a - 3).re, -2.0f);
  EXPECT_EQ((b / 2).im, -2.0f);
  EXPECT_EQ((2.0f * a).im, 4.0f);
  DrComplex acc(1, 1);
  // (1, 1) becomes (1.5, 0.75) and, halved, (0.75, 0.375), all exact in binary.
  acc += DrComplexD(0.5, -0.25);
  acc /= 2.0f;
  EXPECT_EQ(acc.re, 0.75f);
  EXPECT_EQ(acc.im, 0.375f);
  const double pair[2] = {7, 8};
  EXPECT_EQ(DrComplex(pair).im, 8.0f);
  EXPECT_EQ(DrComplexD(pair).re, 7.0);
  // The angle is pi / 2 rounded to a float, so the real part is only nearly zero.
  const DrComplex polar = DrCPolar(2.0f, 1.5707964f);
  EXPECT_NEAR(polar.re, 0, 1e-6);
  EXPECT_NEAR(polar.im, 2, 1e-6);
  // 0^0 = 1, 0^w = 0; division by zero is not a number.
  EXPECT_EQ(DrCPow(DrComplex(), DrComplex()).re, 1.0f);
  EXPECT_EQ(DrCPow(DrComplex(), DrComplex(2, 1)).re, 0.0f);
  // NaN never compares equal, even to itself, so it needs isnan.
  EXPECT_TRUE(std::isnan((a / DrComplex()).re));
  // tan with one part zero.
  EXPECT_NEAR(DrCTan(DrComplex(0, 0.5f)).im, std::tanh(0.5), 1e-7);
  // On the real axis the result must reduce to the ordinary tangent, within a tighter bound than
  // at the general points.
  EXPECT_NEAR(DrCTan(DrComplex(0.5f, 0)).re, std::tan(0.5), 1e-7);
}

}  // namespace
