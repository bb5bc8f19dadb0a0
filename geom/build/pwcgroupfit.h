// Piecewise-cubic fit with a prescribed number of Hermite segments: the
// points are split into groups that share their end points and one segment
// is fitted to each group, tangents passed from group to group. Every
// argument by reference; points are records of three reals, segments 12.
#pragma once

// Removes every point within the tolerance of the last point kept before
// it; status 1 when fewer than 2 points remain, else 0.
void PWC_FIT_CHECK_POINTS(float* points, int* n, const float* tolerance, int* status);
// The group-wise fit of q segments to the n points: the first r groups of
// e + 1 points, the rest of e (d = n + q - 1, e = d div q, r = d mod q);
// interior end tangents from the chord-parameter cubic through the four
// points around each group end, taken at parameter 2/3. Fit status 1 when
// the scratch pool is exhausted.
void PWC_FIT_BY_GROUPS(const float* points, const int* n, const int* q, const int* startFlag, const float* startTangent,
                       const int* endFlag, const float* endTangent, const int* option, const float* tolerance,
                       int* fitStatus, float* maxError, float* segments);
// The points interpolated by a piecewise cubic, each of its n - 1 spans
// resampled at (7q + n - 2) div (n - 1) equal steps, and the samples fitted
// by groups.
void PWC_FIT_RESAMPLED(const float* points, const int* n, const int* q, const int* startFlag, const float* startTangent,
                       const int* endFlag, const float* endTangent, const int* option, const float* tolerance,
                       int* fitStatus, float* maxError, float* segments);
// Cleans the points in place and fits exactly q segments, resampling first
// when n < 3q + 1. Status 0; 1 fewer than 2 points remain; 2 the fit failed.
void PWC_FIT_DISPATCH(float* points, int* n, const int* q, const int* startFlag, const float* startTangent,
                      const int* endFlag, const float* endTangent, const int* option, const float* tolerance,
                      float* maxError, float* segments, int* status);
