// Intersections of a curve with a curve or a surface: the closest pair of
// two curves, and the points where a curve meets a second curve or a
// surface within a tolerance.
#pragma once

#include <cstdint>

// Closest pair of two curve blobs (parameters in [0, 1]): their distance,
// the parameters t1 on the first and t2 on the second and the points p1 and
// p2. Nearest-point queries from five places on each curve (0.01 and 0.99
// in place of the ends of a closed curve) give the start; when that leaves
// a gap, Newton steps on the squared distance over the unit square refine
// it, a step being taken only when it brings the curves closer. Returns 0.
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
