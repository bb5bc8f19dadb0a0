// The face refit's by-reference forwarders to the by-value entries of the
// piecewise-cubic fit and of the four-sided surface builder: every argument
// by address, the values the entries take by value read through it.
#pragma once

#include <cstdint>

// PWC_FIT_POINTS_SHIM with n, mode, tolerance (the eighth argument, a
// real) and origin read through their addresses.
void PWC_FIT_POINTS_FORWARD(const float* points, const int* n, const int* mode, int32_t* blob, float* realScratch,
                            int* intScratch, int* status, const float* tolerance, int* tangentFlags,
                            float* givenTangents, const int* origin);

// SGM_BUILD_SURFACE_BLOB_E2_SHIM (the four-sided surface with a known area)
// with nSides, origin, transformFlag and area (the eighth argument, a real)
// read through their addresses.
void SURFACE_BUILD_FORWARD(const int* nSides, const int32_t* base, const int* sideCounts, const float* segments,
                           const int* origin, const int* transformFlag, const float* matrix, const float* area,
                           int32_t* blob, int* status);
