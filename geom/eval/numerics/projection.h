// Foot points on cubic segments, real roots of quadratics and the sampling
// of a surface along a line of its parameter plane.
#pragma once

#include <cstdint>

// The point of a Hermite segment (three records) nearest to p: distance,
// foot point, unit tangent and parameter t (single precision, every
// argument by reference).
void PWC_SEGMENT_PROJECT_POINT(const float* p, const float* segment, float* distance, float* foot, float* tangent,
                               float* t);
// The same in double precision: kind 1 a Hermite segment (three records of
// four doubles), kind 2 a rational cubic as power records X, Y, Z, W.
void CURVE_PROJECT_POINT_DBL(int kind, const double* curve, const double* p, double* distance, double* foot,
                             double* tangent, double* t);
// Real roots of a x^2 + b x + c: count 0 to 2; status -1 when all three
// coefficients are below the tolerance.
void QUADRATIC_ROOTS_DBL(const double* a, const double* b, const double* c, const double* tolerance, int* count,
                         double* roots, int* status);
// Cosine of the angle between a and b, both normalised in place; 0 (vectors
// unchanged) when either is no longer than the tolerance.
float VEC_COS_ANGLE(float* a, float* b, const float* tolerance);
double VEC_COS_ANGLE_DBL(double* a, double* b, const double* tolerance);
// Samples of a surface blob along the parameter line from start to end,
// refined until consecutive chords turn by less than the angle tolerance
// (at most 100 points), with the unit directions of the image at both ends;
// status 1 for an end direction of zero length.
void SURFACE_LINE_SAMPLE(const int32_t* surface, const float* start, const float* end, int* count,
                         const float* angleTol, const float* lengthTol, float* points, int* written, float* startDir,
                         float* endDir, int* status);
