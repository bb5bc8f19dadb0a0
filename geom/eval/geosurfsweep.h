// Two-rail sweep surface (form 1027, kinds 2 and above) and the small
// double-precision routines on vectors with derivatives that it uses.
//
// A vector block holds a vector of n doubles and then its derivatives with
// respect to one parameter, one vector after the other.
#pragma once

#include <cstdint>

// Dot product of two arrays of n doubles.
double DotProductDbl(const double* a, const double* b, int n);
// Length of an array of n doubles.
double VecLengthDblShim(const double* a, int n);
// Widens n single-precision reals (held in words) to doubles.
void Sng2DblArray(const int32_t* words, double* out, int n);
// d = p - q for the vector and its first k derivatives; 1 when k > 3
// (nothing written), else 0.
int VecDiffDerivsDbl(const double* p, const double* q, double* d, int n, int k);
// W = V / |V| and its derivatives up to order k; 1 when k > 3 or |V| < 1e-9
// (nothing written), else 0.
int UnitVectorDerivsDbl(const double* V, int n, int k, double* W);

// Form data: kind, the offsets of the second rail and of the profile curve
// in words from word 16, the reference rail distance r, the origin and the
// three axes of the profile's reference frame, the first rail curve blob at
// word 16. The profile (parameter u), given in the reference frame, is
// placed into the frame (U, B, n) of the rails at v: U the unit chord from
// the first to the second rail, n the unit vector of U x R1', B = n x U;
// kinds other than 2 scale it by |R2 - R1| / r. Where the rails meet the
// point is the first rail's and the normal 0.001 along R1' x R2'. status:
// 0, or the non-zero status of a curve evaluation or of a unit vector that
// cannot be formed (the result may then be partly written).
void SrfTwoRailSweepEvalDbl(const int32_t* data, double u, double v, int order, double* out, int* status);
// Form 1027. Kind 1: words 1 to 3 the origin O, word 4 the end scale m, the
// profile curve A from word 5 and the path B after it; P = B(T) + q(T)
// (A(S) - O) with q = 1 + (m - 1) T. Kind 0: O, the axes e1, e2, e3 (words 4
// to 12), m (word 13), the profile from word 14 and the path after it; the
// coordinates (A(S) - O).e_i go along the path's unit tangent, the unit of
// r x tangent (r the path's reference direction, a fixed direction when r is
// shorter than 1e-3) and their cross product; a tangent or binormal shorter
// than 1e-6 gives status 1. Derivatives are exact, the degenerate normal
// recovered at the tolerance. Kinds 2 and above are the two-rail sweep;
// other kinds give status 1.
void SrfevlDblForm1027(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
