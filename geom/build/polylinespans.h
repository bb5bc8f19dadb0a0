// The part of a polyline curve (form 108: straight spans between vertices
// that carry their own parameters) between two curve parameters, and evenly
// spaced points of any curve. Every argument by reference.
//
// The span entries take t_a and t_b (normalised curve parameters), the
// curve blob and the capacity (the most points the caller takes), then
// their outputs and the point count: the point at t_a, every vertex
// strictly between, and the point at t_b, in the order t_a to t_b. Chord
// vectors: the span direction at the two end points, else the point minus
// the previous one; point-direction records (6 reals): the point and the
// direction of the span that ends there (the span direction at the end
// points); parameters: normalised curve parameters. Directions keep the
// curve's own sense when t_b < t_a. Placed curves give placed points and
// rotated directions.
#pragma once

#include <cstdint>

void GEOM_SPAN_CHORD_KERNEL_E1(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* records, int* count);
void GEOM_SPAN_CHORD_KERNEL_E2(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* points, float* params, int* count);
void GEOM_SPAN_CHORD_KERNEL_E3(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* params, int* count);
void GEOM_SPAN_CHORD_KERNEL_E4(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* records, float* params, int* count);
void GEOM_SPAN_CHORD_KERNEL_E5(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* points, float* chords, int* count);
void GEOM_SPAN_CHORD_KERNEL_E6(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* points, int* count);

// The parameter interval of span m (at most the last span) of a polyline:
// (B(m), B(m + 1)), and (0, B(2)) for the first span; count 2.
void POLYLINE_SPAN_INTERVAL(const void* unused1, const void* unused2, const int32_t* blob, const int* m,
                            const void* unused3, float* interval, int* count);

// n points of the curve at n equally spaced parameters from t0 to t1
// (nothing for n of 1 or less).
void CURVE_EVEN_POINTS(const float* t0, const float* t1, const int32_t* blob, const int* n, float* points);
