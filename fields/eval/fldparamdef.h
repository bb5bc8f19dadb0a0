// Polynomial representation of one element for parametric definitions:
// its grid fitted on the complete Lagrange grid of its topology and the
// coefficients of the polynomial through it (layout of param/poly).
#pragma once

#include "fields/eval/fldeval.h"

// Any failure of the representation.
constexpr int FLD_STS_PARAM_DEFINITION = FLD_STS_NO_PARAMETRIC_MAP;
// Largest coefficient block: 3 components of 4^3 values.
constexpr int FLD_PARAM_DEF_MAX_COEFFS = 192;

// Coefficients of the element of topology *topology whose node j (0-based)
// is node nodeIndex[j] of coords (three reals each, 1-based; 0: the element
// lacks the node) into coeffs (3 * 4^d values: 12, 48 or 192; 3 for a point
// element, its position), with its grid order and dimension. Order 4 goes
// through the four-point cubic conversion, orders 2 and 3 through the
// corner polynomials of the dimension. 0, or 30001431 on any failure. The
// second argument is unused.
int FLD_EVAL_PARAM_DEFINITION(const int* topology, const int* unused, const int* nodeIndex, const float* coords,
                              float* coeffs, int* order, int* dimension);
// Plain entry: the topology and the unused argument by value.
int FldEvalParamDefinitionC(int topology, int unused, const int* nodeIndex, const float* coords, float* coeffs,
                            int* order, int* dimension);
