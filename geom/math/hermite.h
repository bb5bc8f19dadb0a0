// Hermite coordinate cubics (value at 0, value at 1, derivative at 0,
// derivative at 1: 4 reals) and piecewise-cubic segments (the cubics of x,
// y and z: 12 reals; in parameter space the cubics of u and v followed by
// the segment's box min u, max u, min v, max v). Every argument by
// reference; arrays of n cubics are 4n consecutive reals.
#pragma once

// values(i) = cubic i at t.
void HERMITE_CUBIC_EVAL(const float* cubics, const float* t, const int* n, float* values);
// P0, f(1/3), f(2/3), P1 of each cubic.
void HERMITE_CUBIC_THIRDS(const float* cubics, float* samples, const int* n);
// Cubic i is the straight line from start(i) to end(i).
void HERMITE_LINE_FROM_POINTS(const float* start, const float* end, float* cubics, const int* n);
// Power coefficients (a, b, c, d of t^3, t^2, t, 1) to Hermite form; the two
// arrays may be the same.
void CUBIC_POWER_TO_HERMITE(const float* power, float* cubics, const int* n);
// Power coefficients of the quadratic through values(1) at 0, values(2) at
// t and values(3) at 1, per coordinate (three values each, n from 1 to 3);
// status 1 (nothing written) for t outside [0, 1] or too near 0 or 1.
void QUADRATIC_THROUGH_THREE_VALUES(const float* values, const float* t, const int* n, float* power, int* status);
// In place: ends exchanged, tangents exchanged and negated.
void HERMITE_CUBIC_REVERSE(float* cubics, const int* n);
// Lowers an interior maximum that reaches 1 to exactly 1 by scaling both
// tangents; leaves the cubic alone when there is none or the scale would
// exceed 10 in magnitude.
void HERMITE_CUBIC_CAP_AT_ONE(float* cubic);
// Reversed parameter-space segment: u and v cubics reversed, box copied.
void PWC_SEGMENT_REVERSE(const float* segment, float* reversed);
// Start and end points of n segments.
void PWC_SEGMENT_ENDPOINTS(const int* n, const float* segments, float* starts, float* ends);
// 1 when every |a(i) - b(i)| is at most the tolerance, else 0.
int VALUES_WITHIN_TOL(const float* a, const float* b, const int* n, const float* tolerance);
int VALUES_WITHIN_TOL_DBL(const double* a, const double* b, const int* n, const double* tolerance);

// Power coefficients (a, b, c, d) of one Hermite cubic, in double.
void HermiteToPower(const float* cubic, double power[4]);
// Value and derivative of one Hermite cubic at t, in double.
double HermiteValue(const float* cubic, double t);
double HermiteDerivative(const float* cubic, double t);
