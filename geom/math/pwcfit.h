// Piecewise-cubic curves through ordered 3-D points: unit tangents from a
// chord-length spline, Hermite segments between points with tangent
// directions, break-point selection within a tolerance, the form-101 fit
// and the form-103 blob from given segments, and the compaction of
// coincident points. Every argument by reference.
#pragma once

#include <cstdint>

// Unit tangent at each of m points (3 reals each). Flag 1: the tangent is
// the given vector; flag 2: it is kept perpendicular to the given vector;
// flag 0: free. Given vectors with a flag are normalised in place when
// longer than 1e-6. Free tangents follow circle-like local rules: an
// interior tangent from the arcs through its neighbours (in the first pass
// the circle through the three points), an end tangent by reflecting its
// neighbour's tangent across the end chord; rows of three or more points
// repeat red-black sweeps until no interior tangent changes, at most 30
// times. Chords below 1e-6 count as 1 long. work: 5m reals (chord lengths,
// unit chords, last change per point). m < 2 returns at once.
void SPLINE_TANGENTS(const float* points, float* given, float* tangents, const int* flags, const int* m, float* work);
constexpr int SplineTangentsWorkWords(int m) { return 5 * m; }

// 12-real Hermite segment from P to Q; TP and TQ are normalised in place
// when longer than 1e-6; a chord below 1e-6 gives zero tangents; otherwise
// each end's tangent is its direction times 2L/(1 + c) (c > 0) or
// 2L(1 - c), c being the other end's direction along the chord.
void AXIS_RECORD_BUILD(const float* p, float* tp, const float* q, float* tq, float* segment);

// Distance from a point to a 12-real Hermite segment (closest point search
// from samples of the segment refined by Newton steps, the parameter kept in
// [0, 1]); points out: the closest point and the tangent there.
void PWC_SEGMENT_POINT_DISTANCE(const float* point, const float* segment, float* distance, float* points,
                                float* parameter);

// Segment between two points with unit tangent directions; the length at
// each end comes from the angle at the other end.
void PWC_SEGMENT_FROM_POINTS_TANGENTS(const float* p, const float* tp, const float* q, const float* tq, float* segment);

// Indices (1-based) of the points that stay break points so that every
// point lies within the tolerance of the segment of its span; the first and
// last point always. tangents: unit tangents of the points (normalised in
// place when a trial segment is built).
void PWC_SELECT_BREAKPOINTS(const float* points, float* tangents, const int* n, const float* tolerance, int* indices,
                            int* count);

// Words of the scratch that PWC_FIT_POINTS takes for n points, and of the
// largest blob it writes.
int PwcFitScratchWords(int n);
constexpr int PwcFitBlobWords(int n) { return 13 * (n < 2 ? 1 : n - 1) + 23; }

// Fits a form-101 curve through n points (3 reals each). mode 1: tangents
// from the spline and break points selected within the tolerance; 2: every
// point a break point, given tangents where the flag is 1 (other flag values
// are set to 0 in place, flagged tangents normalised in place); 3: as 1 with
// given tangents where flagged (the caller's tangents are not changed);
// other modes: spline tangents, every point a break point. realScratch and
// intScratch are the same storage of PwcFitScratchWords(n) words. status 0
// when the curve was built; 1 for fewer than 2 points (header only, word 1
// left 0).
void PWC_FIT_POINTS(const float* points, const int* n, const int* mode, int32_t* blob, float* realScratch,
                    int* intScratch, int* status, const float* tolerance, int* tangentFlags, float* givenTangents,
                    const int* origin);
// Form-103 blob from N segments and their N+1 parameters, with the caller's
// placement.
void PWC_BLOB_FROM_SEGMENTS(const int* n, const float* parameters, const float* segments, const int* transformFlag,
                            const float* matrix, const int* origin, int32_t* blob);

// Removal of coincident consecutive points in place (the first point always
// kept; a point is kept when farther than the tolerance from the last kept
// one); with a companion list its entries move with their points. n is
// shortened; lists of at most two points are left as they are.
void PWC_COMPACT_POINTS_TOL(float* list, int* n, const float* tolerance);
void PWC_COMPACT_POINT_LISTS_TOL(float* list, float* companion, int* n, const float* tolerance);
void PWC_COMPACT_POINTS(float* list, int* n);
void PWC_COMPACT_POINT_LISTS(float* list, float* companion, int* n);
