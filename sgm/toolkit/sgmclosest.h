// Closest points: of a surface to a point, from a start guess of its
// parameters, and of the parameter-plane trace of a curve on a surface
// (form 110) to a parameter pair.
#pragma once

#include <cstdint>

// The surface point nearest to point (3 reals) from the start (u, v): its
// parameters in (uOut, vOut) and the kernel's 12 values (point, normal and
// first derivatives, zeros where the kernel writes nothing) in result; 0.
// ClosestPntSurf: the trimming-aware single-precision search; the Dbl
// entries: the double-precision minimum-distance kernel with the geometry
// tolerance (Dbl) or with a size tolerance of the geometry tolerance (1Dbl).
int ClosestPntSurf(const float* point, const int32_t* surface, float u, float v, float* uOut, float* vOut,
                   float* result);
int ClosestPntSurfDbl(const float* point, const int32_t* surface, float u, float v, float* uOut, float* vOut,
                      float* result);
int ClosestPntSurf1Dbl(const float* point, const int32_t* surface, float u, float v, float* uOut, float* vOut,
                       float* result);

// The point of the trace nearest to the parameter pair (a, b), given and
// returned as fractions of the window (umin, umax, vmin, vmax) under the
// orientation code (0 to 7; others act as 0), every segment searched whole
// (UvHermiteSegmentsNearest). t is the segment parameter, segment its
// 1-based number. status 0; 1 (nothing else
// written) when the blob is not a form-110 curve with a parameter-plane
// trace or the trace has no segments; 2 when the search spent its budget
// of halvings: the outputs hold the nearest point found, not shown to be
// the nearest. Every argument by reference.
void UV_TRACE_CLOSEST_POINT(const int32_t* trace, const int* orientation, const float* window, const float* a,
                            const float* b, float* ra, float* rb, float* t, int* segment, int* status);
// The same with a and b by value.
void UvTraceClosestPoint(const int32_t* trace, int orientation, const float* window, float a, float b, float* ra,
                         float* rb, float* t, int* segment, int* status);
