// The intersection of two surfaces as a fitted curve: a point common to both
// is found from a grid of samples, the intersection is marched from it in
// both directions, and a piecewise cubic Hermite curve (form 101) is fitted
// to the marched points within the tolerance.
#pragma once

#include <cstdint>

// Intersects the surface blobs s1 and s2. Points count as common within
// tolerance (closeness); the fitted curve keeps within fitTolerance of the
// marched points. The curve blob, with the company code, goes to out (room
// words). *count: 1 with a
// curve, 0 when the surfaces have no common point. status 0, or 1 when a
// surface cannot be evaluated, the curve does not fit the room, or the
// march fills its room of 4,000 points either way before it reaches an
// edge or closes (count 0).
void IntersectCurvesByFitShim(const int32_t* s1, const int32_t* s2, float tolerance, float fitTolerance, int company,
                              int room, int* count, int32_t* out, int* status);
