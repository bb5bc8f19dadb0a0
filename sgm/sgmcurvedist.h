// Nearest point of a curve: a distance function along the curve, a best
// sample of a row of parameters and a bracketed minimisation with first
// derivatives. Single precision, every argument by address.
#pragma once

#include <cstdint>

// Callback: (t, first pass-through, second pass-through, distance out,
// rate out), the rate being d(distance)/dt.
using SgmDistanceFn = void (*)(const float* t, const void* a, const void* b, float* distance, float* rate);

// Distance from point (3 reals) to the curve blob's point at t and its
// rate; distance 1e10 and rate 0 when a coordinate differs by more than 1e10.
void CURVE_POINT_DISTANCE(const float* t, const void* point, const void* curve, float* distance, float* rate);

// The same from a stored sample: the record is 6 reals, the curve point
// and its first derivative; t is not read.
void SAMPLE_RECORD_DISTANCE(const float* t, const void* point, const void* record, float* distance, float* rate);

// Evaluates fn at count parameters; index (1-based) of the smallest
// distance, earlier samples winning ties, with the closed-curve rule at the
// first and last sample; index 0 when count <= 0.
void MIN_DISTANCE_SAMPLE_B(const void* a, const void* b, SgmDistanceFn fn, const int* count, const float* params,
                           float* distances, float* rates, int* index);

// As MIN_DISTANCE_SAMPLE_B over stored samples (6 reals each) with the
// point and the sample as fn's pass-through arguments.
void MIN_DISTANCE_SAMPLE(const float* point, const int* count, const float* params, const float* samples,
                         SgmDistanceFn fn, float* distances, float* rates, int* index);

// Brent's minimisation with derivatives in the bracket [min(ta, tc),
// max(ta, tc)] from tb. limit = 1 when 100 iterations did not converge.
void MIN_DISTANCE_ITERATE(const void* a, const void* b, const float* ta, const float* tb, const float* tc,
                          SgmDistanceFn fn, const float* tolerance, float* tMin, float* distanceMin, int* limit);

// Nearest point of the curve blob to point: its parameter u in [0, 1] and
// its coordinates (near, the curve's point at u in double precision), found
// in double precision over every span of the curve (every distinct knot of
// a B-spline, else its break points; CrvNearestParamOverSpans); with no
// point that evaluates u is 0.
void SGM_NEAREST_POINT_ON_CURVE(const float* point, const int32_t* curve, float* u, float* near);
// As SGM_NEAREST_POINT_ON_CURVE, started from the caller's samples: count
// 101, the parameters k 0.01 and for each the point and first derivative
// (6 reals), the best refined in the bracket around it; the span search
// replaces that only by a nearer point. Any other count, or no samples,
// samples the curve itself. At an end sample the end is kept unless the
// distance falls away from it and a probe half a step (then a hundredth of
// a step at the start, a tenth at the end) inside is nearer.
void SGM_MDPTCV_XLST(const float* point, const int32_t* curve, const int* count, const float* params,
                     const float* samples, float* u, float* near);
// As SGM_MDPTCV_XLST on the curve's own samples, except that at an end
// sample whose rate points inward and whose probes are not nearer, the half
// step next to the end is still searched.
void SGM_NEAREST_POINT_ON_CURVE_AEA(const float* point, const int32_t* curve, float* u, float* near);
