// The largest distance between two surfaces: one surface is sampled on the
// grid of break parameters (SURFACE_SPLIT_UV within the tolerance) and each
// sample is projected onto the other; the distance along the target's
// normal is measured. Every argument by reference. result: -1 when nothing
// was measured (no grid), 1e10 when a break-point split, the target's
// preparation or an evaluation fails.
#pragma once

#include <cstdint>

// A sampled on its own grid, projected onto B; stops once the result
// exceeds the threshold.
void SURFACE_POINT_PROJECT_E1(const int32_t* a, const int32_t* b, const float* tolerance, const float* threshold,
                              float* result);
// The surface with fewer break points sampled on the grid of the other,
// projected onto that other; stops once the result exceeds the threshold.
void SURFACE_POINT_PROJECT_E2(const int32_t* a, const int32_t* b, const float* tolerance, const float* threshold,
                              float* result);
// As E2 without the early stop.
void SURFACE_POINT_PROJECT_E3(const int32_t* a, const int32_t* b, const float* tolerance, float* result);
// By-value shim of E3.
float SurfacePointProjectE3(const int32_t* a, const int32_t* b, float tolerance);
