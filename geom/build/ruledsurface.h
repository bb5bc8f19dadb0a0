// Ruled surfaces between two curves (form 1005). Body from word 27: the
// mode, in mode 0 an arc-length table per curve (break count m, the m
// break values of normalised arc length from 0 to 1, then per span the
// Hermite cubic of the curve parameter over the span), then both curves
// whole. Mode 0 pairs the curves' points by arc length, any other mode by
// parameter. Every argument by reference.
#pragma once

#include <cstdint>

// Words of the arc-length table of a curve: 5 m - 3 for m break values.
constexpr int GeomArcLengthTableWords(int m) { return 5 * m - 3; }

// The table of a curve: 101 samples at t = 0, 0.01, ..., 1 with their
// chord-length sums sigma (normalised to 1) and slopes dt/dsigma; each
// span's cubic gives t over the span's share of sigma (end values and the
// slopes times the span's width), and each span reaches as far as that
// cubic stays within 0.001 of every sample inside it. Writes into table
// (room for 5 * 101 - 3 words) and returns its words; 0 when the curve
// cannot be evaluated, has no length or a vanishing derivative at a sample.
int SgmCurveArcLengthTable(const int32_t* curve, int32_t* table);

// Words the surface takes: at most 28 + 1 + 2 (5 * 101 - 3) + both curves.
int SgmTwoCurveSurfaceWords(int curveWords1, int curveWords2);

// Header (transform flag and matrix, origin), mode, the tables in mode 0,
// the curves, closure flags from the finished surface, then word 1. work
// is not read (scratch is the routine's own). status 0, or 1 (word 1 left
// 0) when a table cannot be made for either curve.
void SGM_BUILD_TWO_CURVE_SURFACE(const int* mode, const int32_t* curve1, const int32_t* curve2, float* work,
                                 const int* transformFlag, const float* matrix, const int* origin, int32_t* blob,
                                 int* status);
