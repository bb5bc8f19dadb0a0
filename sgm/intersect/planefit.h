// The curves in which a plane cuts a surface, traced and fitted as
// piecewise-cubic blobs (form 101); on a trimmed surface (form 1002) each
// run inside the trimming loops becomes a curve of its own. Every argument
// by reference.
#pragma once

#include <cstdint>

// Statuses of the plane/surface fit.
constexpr int PLANE_FIT_OK = 0;
constexpr int PLANE_FIT_NO_MEMORY = 1;
constexpr int PLANE_FIT_TRACE_FAILED = 2;
constexpr int PLANE_FIT_FIT_FAILED = 3;
constexpr int PLANE_FIT_NO_ROOM = 6;

// plane (a, b, c, d) for a x + b y + c z = d. The tracer records at most
// 1000 points in 50 chains with a step tolerance of traceTol / 10; fitTol
// goes to the fit. ncurves blobs one after another in words (maxWords
// words), offsets[k] the 1-based position of curve k + 1. The extrapolation
// word (24) of the surface, or of a trimmed surface's parent, is cleared
// for the run and put back on every way out. status PLANE_FIT_*: after 2,
// 3 or 6 the outputs hold the curves stored so far.
void INTERSECT_PLANE_SURFACE_BY_FIT(const float* plane, int32_t* surface, const float* traceTol, const float* fitTol,
                                    const int* maxWords, int* ncurves, int32_t* words, int* offsets, int* status);
// The same with the extrapolation word left as the caller set it.
void INTERSECT_PLANE_SURFACE_BY_FIT_EXT(const float* plane, int32_t* surface, const float* traceTol,
                                        const float* fitTol, const int* maxWords, int* ncurves, int32_t* words,
                                        int* offsets, int* status);
// By-value entry of INTERSECT_PLANE_SURFACE_BY_FIT.
void IntersectPlaneSurfaceByFitShim(const float* plane, int32_t* surface, float traceTol, float fitTol, int maxWords,
                                    int* ncurves, int32_t* words, int* offsets, int* status);
