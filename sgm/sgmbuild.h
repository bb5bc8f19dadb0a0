// Building surfaces through curves and solids between surfaces: the ruled
// surface (form 1005) through two curve blobs and the solid through its
// section surfaces (form 2004), each with an identity placement and unit
// parameter ranges.
#pragma once

#include <cstdint>

// The ruled surface through the curveCount (2) curve blobs that follow each
// other in curves (inputWords words in all), with the company code, into out
// (room words). status 0, or 1 for another count, a curve whose length does
// not fit the input, or too little room.
void SURFACE_FROM_CURVES_SHIM(int curveCount, const int32_t* curves, int inputWords, int company, int32_t* out,
                              int room, int* status);
// The solid through the surfaceCount (2 to 25) surface blobs that follow
// each other in surfaces, as sections at evenly spaced parameters from 0 to
// 1, into out (room words). status 0, or 1 as above.
void SOLID_FROM_SURFACES_SHIM(int surfaceCount, const int32_t* surfaces, int inputWords, int company, int32_t* out,
                              int room, int* status);
