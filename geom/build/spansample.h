// Curve sampling within a chord tolerance: a stretch [t0, t1] of a curve
// blob's normalised parameter is cut into spans at the knot breaks of a
// B-spline or power-form curve (forms 102, 116) and the equal pieces of a
// form-114 curve, and each span is walked with a step that adapts to the
// curve's turning so that the polygon through the samples stays within the
// tolerance. Consecutive spans share their joint sample. Every argument by
// reference; count 0 means nothing could be sampled.
#pragma once

#include <cstdint>

// Points (3 reals) and unit tangents (3 reals) of the samples, at most room.
void GEOM_SPAN_SUBDIVIDE_E2(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* points, float* tangents, int* count);
// Parameters of the samples, at most room.
void GEOM_SPAN_SUBDIVIDE_E4(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* params, int* count);
// Points and parameters of the samples, at most room.
void GEOM_SPAN_SUBDIVIDE_E5(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* points, float* params, int* count);

// As long as 2n - 1 stays below maximum, inserts the midpoint between every
// two neighbours (n becomes 2n - 1), stopping once n reaches minimum; out is
// the final n (values needs room for it).
void PARAM_LIST_BISECT(const int* n, float* values, const int* maximum, const int* minimum, int* out);
