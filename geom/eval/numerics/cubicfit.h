// Natural cubic splines through points and the piecewise-cubic fitting
// workers: point cleaning, chord-parameter cubics, the least-squares fit of
// one Hermite segment, the multi-segment fit and the few-points method.
// Single precision, every argument by reference. Points are records of
// three reals; segments are three Hermite records (12 reals).
#pragma once

// Thomas solve of a tridiagonal system: l(i) the coefficient of x(i - 1),
// d(i) of x(i), u(i) of x(i + 1); r receives the solution. Status 1 for a
// pivot below the tolerance.
void TRIDIAG_SOLVE(float* l, float* d, const float* u, float* r, const int* n, const float* tolerance, int* status);
// Power records of the n - 1 segments of the natural spline (unit spacing)
// through y.
void NATURAL_SPLINE_COEFFS(const int* n, const float* y, float* l, float* u, float* d, float* r, float* power,
                           int* status);
// The natural spline through n points of m coordinates as n - 1 segments of
// m Hermite records; status 1 for a singular system or no scratch memory.
void PWC_SPLINE_THROUGH_POINTS(const float* points, const int* n, const int* m, float* segments, int* status);
// Straight segments between consecutive points.
void PWC_LINES_THROUGH_POINTS(const float* points, const int* n, const int* m, float* segments);

// Drops points within the tolerance of their predecessor; the keeping form
// stops before n falls below 3 x segments + 1; the cleaning form sets status
// 1 when fewer than two points remain.
void POINTS_REMOVE_COINCIDENT(float* points, int* n, const float* tolerance);
void POINTS_REMOVE_COINCIDENT_KEEP(float* points, int* n, const int* segments, const float* tolerance);
void POINTS_CLEAN_FOR_FIT(float* points, int* n, const int* segments, const float* tolerance, int* status);

// The cubic (three power records) through four samples (x at the four
// points, then y, then z) at parameters 0, t1, t2, 1; status 1 for a
// parameter outside [0, 1] or a singular system.
void CUBIC_THROUGH_FOUR_SAMPLES_AT(const float* samples, const float* t1, const float* t2, float* cubic, int* status);
// The same at chord-length parameters (written to params), equally spaced
// when the points coincide or the system is singular.
void CUBIC_THROUGH_FOUR_CHORD_POINTS(const float* samples, float* cubic, float* params);

// Least-squares Hermite segment through the first and last points, tangent
// directions fixed where the flags are set, parameters corrected up to
// maxIter times; the largest deviation to *maxError.
void PWC_FIT_SINGLE_SEGMENT(const float* points, const int* n, const int* startFlag, const float* startTangent,
                            const int* endFlag, const float* endTangent, const int* maxIter, const float* tolerance,
                            float* maxError, float* segment, float* params);
// `count` segments fitted to the points: the points split evenly by index,
// interior end tangents from the chord-parameter cubic through four points
// around each break, each segment by the single-segment fit. Status 1 when
// a segment has fewer than two points or the largest deviation exceeds the
// tolerance.
void PWC_FIT_MULTI_SEGMENT(const float* points, const int* n, const int* count, const int* startFlag,
                           const float* startTangent, const int* endFlag, const float* endTangent, const int* maxIter,
                           const float* tolerance, int* status, float* maxError, float* segments);
// Few points: the spline through them sampled densely (k per spline
// segment), then the multi-segment fit. dense holds n (k + 1) records.
void PWC_FIT_FEW_POINTS(const float* points, const int* n, const int* count, const int* startFlag,
                        const float* startTangent, const int* endFlag, const float* endTangent, const int* maxIter,
                        const float* tolerance, float* dense, int* status, float* maxError, float* segments);
void PWC_FIT_FEW_POINTS_ENTRY(const float* points, const int* n, const int* count, const int* startFlag,
                              const float* startTangent, const int* endFlag, const float* endTangent,
                              const int* maxIter, const float* tolerance, int* status, float* maxError,
                              float* segments);
// Cleans the points in place and fits `count` segments: status 0, 1 fewer
// than two points left, 2 the fit failed.
void PWC_FIT_DISPATCH_KEEP(float* points, int* n, const int* count, const int* startFlag, const float* startTangent,
                           const int* endFlag, const float* endTangent, const int* maxIter, const float* tolerance,
                           float* maxError, float* segments, int* status);
