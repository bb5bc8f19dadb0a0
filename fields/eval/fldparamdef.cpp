/*
 * Turns one element's nodes into polynomial coefficients in two steps: the nodes are fitted on a
 * grid, then the order and dimension returned by that fit choose the routine that converts the
 * grid.
 */
#include "fields/eval/fldparamdef.h"

#include "param/poly/parampoly.h"

int FLD_EVAL_PARAM_DEFINITION(const int* topology, const int* unused, const int* nodeIndex, const float* coords,
                              float* coeffs, int* order, int* dimension) {
  // Sized for the largest grid, three reals per grid point.
  float grid[3 * PARAM_POLY_MAX_GRID] = {};
  if (PARAM_ELEM_POLY_FIT(topology, unused, nodeIndex, coords, grid, order, dimension) != 0)
    return FLD_STS_PARAM_DEFINITION;
  int status = 0;
  // Tested before the dimension, so the corner polynomials never see order 4.
  if (*order == 4) {
    status = PARAM_COEFFS_BY_DIM(grid, dimension, coeffs);
  } else if (*dimension == 0) {
    // A point element is its position: the constant of each component.
    for (int c = 0; c < 3; ++c) coeffs[c] = grid[c];
  } else if (*dimension == 1) {
    status = PARAM_CORNER_POLY_C(order, unused, grid, coeffs);
  } else if (*dimension == 2) {
    status = PARAM_CORNER_POLY_B(order, unused, grid, coeffs);
  } else {
    status = PARAM_CORNER_POLY_A(order, unused, grid, coeffs);
  }
  // The callee's own status is replaced; callers can't tell which step failed.
  return status != 0 ? FLD_STS_PARAM_DEFINITION : 0;
}

int FldEvalParamDefinitionC(int topology, int unused, const int* nodeIndex, const float* coords, float* coeffs,
                            int* order, int* dimension) {
  return FLD_EVAL_PARAM_DEFINITION(&topology, &unused, nodeIndex, coords, coeffs, order, dimension);
}
