// Bezier form of one knot span of a B-spline, on homogeneous points of four
// doubles (w x, w y, w z, w), and the binomial coefficients the span
// evaluators fold into their nets.
#pragma once

#include <array>
#include <cstdint>

// Binomial coefficients C(r, 0) ... C(r, r) of rows r = 0 to 24, row after
// row (325 integers).
extern const std::array<int32_t, 325> BinomialTable;
// The starts of the 25 rows of BinomialTable; filled by
// EvBinomialRowsFill.
extern const int32_t* EvBinomialRows[25];
void EvBinomialRowsFill();

// Converts the p + 1 control points of span i (points i - p .. i, point k at
// points + 4 k stride) into the p + 1 Bezier points of the span, written to
// out with the same stride; knots points at knot[i - p] of the 2p + 2 knots
// around the span. out may be points.
void BsplineSpanToBezier(int p, const double* knots, const double* points, int stride, double* out);
