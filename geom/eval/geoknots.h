// Data preparation of spline fits: point rows continued cyclically with
// chord-length parameters, and uniform knot vectors.
#pragma once

// n points (3 reals each, room for the added ones) are continued by copies
// from their other end, on the assumption that the last point repeats the
// first: flag 0 adds (k - 2) / 2 points at the end and as many, or one
// more for odd k - 2, at the start; any other flag k - 1 at each end. n
// becomes the new count. The m = n - k + 2 points from point a (a the
// count added at the end; the first point when a is 0) get chord
// parameters by CHORD_LENGTH_PARAMS and `method` in params(k) ..
// params(k + m - 1) (1-based, from 0 to 1), with the first chord after the
// added start points and the chord ending at point n - k + 1 as unit end
// directions; the k - 1 parameters at each end are extended beyond them:
// periodically for flag 0, mirrored for any other flag. params holds n + k
// reals.
void PAD_POINTS_AND_PARAMS(int* n, const int* k, float* points, float* params, const int* flag, const int* method);
// The same, with one integer tag per point moved like the points.
void PAD_POINTS_AND_PARAMS_TAGGED(int* n, const int* k, float* points, int* tags, float* params, const int* flag,
                                  const int* method);

// m + k knots for m control points of order k: k zeros, s = (m - k) /
// (k - 1) interior values i / (s + 1) repeated k - 1 times each, k ones;
// then the outermost knots are moved out to -1 / (s + 1) and
// 1 + 1 / (s + 1). status 1, nothing written, when s < 1, m < k, k < 2 or
// m - k is not a multiple of k - 1 (a knot would stay unset).
void UNIFORM_KNOTS(const int* m, const int* k, float* knots, int* status);
