// Complex numbers of the results numerics in single (DrComplex) and double
// (DrComplexD) precision, their arithmetic and elementary functions. Nothing
// here allocates. Division by zero and real powers of negative bases give
// values that are not numbers.
#pragma once

struct DrComplexD;

struct DrComplex {
  float re = 0.0f, im = 0.0f;
  DrComplex() = default;
  DrComplex(float r, float i) : re(r), im(i) {}
  explicit DrComplex(const float pair[2]) : re(pair[0]), im(pair[1]) {}
  explicit DrComplex(const double pair[2]) : re(static_cast<float>(pair[0])), im(static_cast<float>(pair[1])) {}
  explicit DrComplex(const DrComplexD& z);
  DrComplex& operator+=(const DrComplexD& z);
  DrComplex& operator/=(float r);
};

struct DrComplexD {
  double re = 0.0, im = 0.0;
  DrComplexD() = default;
  DrComplexD(double r, double i) : re(r), im(i) {}
  explicit DrComplexD(const float pair[2]) : re(pair[0]), im(pair[1]) {}
  explicit DrComplexD(const double pair[2]) : re(pair[0]), im(pair[1]) {}
  explicit DrComplexD(const DrComplex& z) : re(z.re), im(z.im) {}
  DrComplexD& operator+=(const DrComplexD& z);
  DrComplexD& operator/=(double r);
};

// Arithmetic. The product of two singles is a double; division of two
// complex values is by Smith's method in double precision.
DrComplex operator+(const DrComplex& a, const DrComplex& b);
DrComplexD operator+(const DrComplexD& a, const DrComplexD& b);
DrComplex operator-(const DrComplex& a, const DrComplex& b);
DrComplexD operator-(const DrComplexD& a, const DrComplexD& b);
DrComplexD operator*(const DrComplex& a, const DrComplex& b);
DrComplexD operator*(const DrComplexD& a, const DrComplexD& b);
DrComplex operator*(const DrComplex& z, float r);
DrComplex operator*(float r, const DrComplex& z);
DrComplexD operator*(const DrComplexD& z, double r);
DrComplexD operator*(double r, const DrComplexD& z);
DrComplex operator-(const DrComplex& z, int k);
DrComplexD operator-(const DrComplexD& z, int k);
DrComplexD operator/(const DrComplex& z, const DrComplex& w);
DrComplexD operator/(const DrComplexD& z, const DrComplexD& w);
DrComplex operator/(const DrComplex& z, float r);
DrComplex operator/(const DrComplex& z, int k);
DrComplexD operator/(const DrComplexD& z, double r);
DrComplexD operator/(const DrComplexD& z, int k);
// z times i r; i r minus z; z plus i r.
DrComplex DrCTimesI(const DrComplex& z, float r);
DrComplexD DrCTimesI(const DrComplexD& z, double r);
DrComplex DrCIMinus(float r, const DrComplex& z);
DrComplexD DrCIMinus(double r, const DrComplexD& z);
DrComplex DrCPlusI(const DrComplex& z, float r);
DrComplexD DrCPlusI(const DrComplexD& z, double r);

// Modulus (without overflow), argument (0 at the origin), polar form.
float DrCAbs(const DrComplex& z);
double DrCAbs(const DrComplexD& z);
float DrCArg(const DrComplex& z);
double DrCArg(const DrComplexD& z);
DrComplex DrCPolar(float r, float angle);
DrComplexD DrCPolar(double r, double angle);

// Elementary functions; the inverse trigonometric ones are evaluated in
// double precision.
DrComplex DrCSin(const DrComplex& z);
DrComplex DrCCos(const DrComplex& z);
DrComplex DrCTan(const DrComplex& z);
DrComplex DrCExp(const DrComplex& z);
DrComplex DrCLog(const DrComplex& z);
DrComplex DrCLog10(const DrComplex& z);
DrComplex DrCSqrt(const DrComplex& z);
DrComplexD DrCSqrt(const DrComplexD& z);
DrComplex DrCPow(const DrComplex& z, const DrComplex& w);
DrComplex DrCAsin(const DrComplex& z);
DrComplex DrCAcos(const DrComplex& z);
DrComplex DrCAtan(const DrComplex& z);
// The arctangent of the quotient y / x.
DrComplex DrCAtan2(const DrComplex& y, const DrComplex& x);
