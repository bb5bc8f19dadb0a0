// Intersections of a curve with a curve or a surface: the closest pair of
// two curves, and the points where a curve meets a second curve or a
// surface within a tolerance.
#pragma once

#include <cstdint>

// Closest pair of two curve blobs (parameters in [0, 1]): their distance,
// the parameters t1 on the first and t2 on the second and the points p1 and
// p2. The shorter curve is taken first. Nearest-point queries from five
// places on each curve (0.01 and 0.99 in place of the ends of a closed
// curve) against the other's 101 samples give the start; when that leaves a
// gap, a projected descent with a cubic line search over the unit square,
// then Newton steps, refine it. Double-precision Newton steps finish the
// pair, and a search over both curves' spans, cut into pieces with boxes
// that hold them, refines every pair of pieces whose boxes lie nearer than
// the best pair so far, nearest first, inside the two pieces. The distance
// is rounded towards 0. Every argument by reference.
void SGM_INTERSECT_CURVES(const int32_t* curve1, const int32_t* curve2, float* distance, float* t1, float* t2,
                          float* p1, float* p2);
// The five-start search (d2 the squared distance of the pair) and the local
// refinement from (t1, t2) in at most n descent steps.
void CURVE_CURVE_INTERSECT_A(const int32_t* c1, const int32_t* c2, float* d2, float* t1, float* t2, float* p1,
                             float* p2);
void CURVE_CURVE_INTERSECT_B(const int32_t* c1, const int32_t* c2, float* d2, float* t1, float* t2, float* p1,
                             float* p2, const int* n);
// By-value entry of SGM_INTERSECT_CURVES; returns 1 when its search of
// every pair of pieces stopped at its work bound (2^14 pairs, 2^16 pieces
// a curve), the nearest pair found written, else 0.
int SgmIntersectCurves(const int32_t* curve1, const int32_t* curve2, float* distance, float* t1, float* t2, float* p1,
                       float* p2);

// Up to `wanted` points where the curve meets the second blob within the
// tolerance: a surface (forms 1001 to 1050), searched from the curve's
// samples nearest to the surface and solved by Newton steps on C(t) =
// S(u, v) inside the parameter square, or a curve, through
// SgmIntersectCurves. *count receives the number found, *t the curve
// parameter of the first and point its point (3 floats); both are left
// alone when none is found.
void IntersectCurveCurveL1(const int32_t* curve, const int32_t* second, float tolerance, int wanted, int* count,
                           float* t, float* point);
