// A parameter-space B-spline trimming edge as the cubic Hermite segments in
// which trimmed-surface blobs keep their boundaries.
#pragma once

// Twelve values a segment: u at start and end, du/dt at start and end, v at
// start and end, dv/dt at start and end, then the box u min, u max, v min,
// v max (t runs from 0 to 1 over the segment).
constexpr int PS_TRIMSEG_WORDS = 12;

// Converts the polynomial (dimension 2) B-spline of nVertices control points
// (u, v pairs) and order 2 to 4 with knots (the first nVertices + order are
// used; knots equal within 1e-5 after normalisation to [0, 1] are one knot)
// into one Hermite segment a span. Output mode 1 writes floats into segments,
// any other mode doubles; nSegments counts them (from 0) and box (u min,
// u max, v min, v max) encloses them. Inputs are left unchanged.
// Returns 0; 1 fewer than 2 vertices or a dimension other than 2; 2 an order
// outside 2 to 4; 3 fewer than 2 distinct knots; 4 an end knot not of full
// multiplicity, or knots (nKnots of them) that do not match the vertex count;
// 5 a cubic with a simple interior knot; 6 any other order. periodic only
// appears in the trace that the PS2TS environment variable turns on.
int PSFace2TrimSfLp2dCoef(int outputMode, int nVertices, int order, int dimension, int periodic, int nKnots,
                          const double* knots, const double* vertices, int* nSegments, void* segments, double box[4]);
