// Smooth curves through sequences of evaluated points: unit tangents at the
// points of a sequence and the cubic Hermite segment between two points.
#pragma once

// Tangent flags of PointSequenceTangentsDbl.
constexpr int SGM_TANGENT_FREE = 0;
constexpr int SGM_TANGENT_GIVEN = 1;
constexpr int SGM_TANGENT_IN_PLANE = 2;
constexpr int SGM_SEQUENCE_MAX_POINTS = 401;

// Unit tangents (3n doubles, out) at the n points (3n doubles) of a
// sequence, 2 <= n <= 401 (otherwise nothing is written). flags: per point
// free (0), given (1: the tangent is given[i]) or in the plane normal to
// given[i] (2); given vectors longer than 1e-6 are normalised in place.
// work: 7n doubles. Two points get the tangents of the circle through them
// tangent to a given one (the chord when none is given); longer sequences
// are smoothed by at most 30 passes over the interior points.
void PointSequenceTangentsDbl(const double* points, double* given, double* tangents, const int* flags, int n,
                              double* work);
// Geometry matrix (12 doubles: rows x, y, z of start point, end point,
// start tangent, end tangent) of the cubic Hermite segment from a to b
// leaving along d1 and arriving along d2 (both normalised in place when
// longer than 1e-10). Tangent lengths follow the chord L and the chord's
// unit vector c: 2L / (1 + a) for a > 0, 2L (1 - a) otherwise, a = d2 . c
// for the start and d1 . c for the end; zero for a chord below 1e-10.
void HermiteSegmentFromEndsDbl(const double* a, double* d1, const double* b, double* d2, double* matrix);

// By-value entries.
void PointSequenceTangentsShim(const double* points, double* given, double* tangents, const int* flags, int n,
                               double* work);
void HermiteSegmentFromEndsShim(const double* a, double* d1, const double* b, double* d2, double* matrix);

// Single-precision twin of HermiteSegmentFromEndsDbl with the threshold
// 1e-6 (directions normalised when longer, zero tangents for a shorter
// chord); arithmetic in double precision, the matrix rounded.
void HERMITE_SEGMENT_FROM_ENDS(const float* a, float* d1, const float* b, float* d2, float* matrix);
