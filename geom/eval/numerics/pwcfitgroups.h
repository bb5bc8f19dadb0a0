// The fit of a given number of piecewise-cubic segments to a point sequence
// by groups of consecutive points, each group ending where the next begins.
// Single precision, every argument by reference; points are records of
// three reals, segments three Hermite records (12 reals).
#pragma once

// Groups of points for q segments: d = n + q - 1, e = d div q, r = d mod q;
// the first r groups hold e + 1 points, the others e, and each begins at the
// last point of the one before. The ends between groups take the direction
// of the chord-parameter cubic through the four points around them at
// t = 2/3. option goes to each segment fit as its iteration count.
// *fitStatus 1 when the pool is exhausted (the segments written so far
// stay), else 0; *maxDeviation the largest deviation of any group.
void PWC_FIT_BY_GROUPS(const float* points, const int* n, const int* q, const int* startFlag, const float* startTangent,
                       const int* endFlag, const float* endTangent, const int* option, const float* tolerance,
                       int* fitStatus, float* maxDeviation, float* segments);

// Points within the tolerance of the last point kept before them are
// removed in place (*n shrinks); fewer than 3q + 1 points left are first
// interpolated by a cubic spline whose n - 1 spans are each resampled at
// (7q + n - 2) div (n - 1) equally spaced parameters; then the fit by
// groups. Status 0, 1 fewer than two points left, 2 the fit failed.
void PWC_FIT_DISPATCH(float* points, int* n, const int* q, const int* startFlag, const float* startTangent,
                      const int* endFlag, const float* endTangent, const int* option, const float* tolerance,
                      float* maxDeviation, float* segments, int* status);
