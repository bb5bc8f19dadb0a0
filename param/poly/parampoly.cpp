/*
 * Places an element's nodes on a complete Lagrange grid and turns such a grid into monomial
 * coefficients. The fit yields the grid with its order and dimension, by which a caller can choose
 * the conversion: direct Lagrange expansion for orders 2 and 3, or the four-point cubic conversion
 * for order 4. Both conversions take the position of each grid number from the same element
 * layout, so a grid must be numbered that way. Nothing is kept between calls.
 */
#include "param/poly/parampoly.h"

#include <cmath>

#include "fem/femcubicform.h"
#include "fem/elemtopo.h"
#include "fem/paramlayout.h"
#include "fem/shapefn.h"

namespace {

// Coefficients (constant, t, t^2) of the 1-D Lagrange factors of the order-2
// grid (points 0, 1) and the order-3 grid (points 0, 1, 1/2), by position
// code 0 (at 0), 1 (at 1), 2 (at 1/2).
const double kParamPolyLagrange[2][3][3] = {
    {{1, -1, 0}, {0, 1, 0}, {0, 0, 0}},
    {{1, -3, 2}, {0, -1, 2}, {0, 4, -4}},
};

int paramPolyPower(int base, int exponent) {
  int v = 1;
  for (int k = 0; k < exponent; ++k) v *= base;
  return v;
}

// Per-axis grid index of each grid number (1-based input numbering, 0-based
// rows) of the complete grid: 0..order-1 along each axis at position k/(order-1).
bool paramPolyGridIndices(int dimension, int order, int (*index)[3]) {
  // These limits also protect the callers' arrays: the largest grid, order 4 in 3-D, has 4^3 = 64
  // points, which is PARAM_POLY_MAX_GRID.
  if (dimension < 1 || dimension > 3 || order < 2 || order > 4) return false;
  const int shape = dimension == 1 ? ELEM_SHAPE_BAR : dimension == 2 ? ELEM_SHAPE_QUAD : ELEM_SHAPE_HEX;
  const int count = paramPolyPower(order, dimension);
  const ElemParamPoint* layout = nullptr;
  ElemTopoNodeLayout(shape, count, &layout);
  if (!layout) return false;
  for (int g = 0; g < count; ++g) {
    for (int k = 0; k < 3; ++k) {
      // Rounding is needed because thirds are inexact in float: a position stored as 0.3333 gives
      // 0.9999 for order 4, which truncation would turn into index 0 instead of 1. Axes beyond the
      // dimension get index 0.
      index[g][k] = k < dimension ? static_cast<int>(std::lround(layout[g][k] * static_cast<float>(order - 1))) : 0;
    }
  }
  return true;
}

// Coefficient block of an order 2 or 3 grid: each grid point's tensor
// Lagrange factor expanded into monomials, times its coordinates.
int paramPolyCorner(int dimension, const int* order, const float* grid, float* coeffs) {
  const int sub = paramPolyPower(4, dimension);
  // Clearing comes before the order test, so an unsupported order still leaves a defined block of
  // zeros.
  for (int v = 0; v < 3 * sub; ++v) coeffs[v] = 0.0f;
  if (*order != 2 && *order != 3) return 0;
  const int p = *order;
  int index[PARAM_POLY_MAX_GRID][3];
  if (!paramPolyGridIndices(dimension, p, index)) return 0;
  const double(*lagrange)[3] = kParamPolyLagrange[p - 2];
  const int count = paramPolyPower(p, dimension);
  double sums[3][PARAM_POLY_MAX_GRID] = {};
  for (int g = 0; g < count; ++g) {
    // Order 3 holds the mid-point (index 1) in position code 2.
    int code[3];
    // For order 3 the indices 0, 1, 2 become codes 0, 2, 1; for order 2 index and code are the
    // same.
    for (int k = 0; k < 3; ++k) code[k] = p == 3 && index[g][k] == 1 ? 2 : index[g][k] == p - 1 ? 1 : 0;
    const int pk = dimension > 2 ? p : 1, pj = dimension > 1 ? p : 1;
    for (int k = 0; k < pk; ++k) {
      const double fk = dimension > 2 ? lagrange[code[2]][k] : 1.0;
      // Zero factors add nothing, so skipping them only saves work. The comparison is exact
      // because the values come straight from the table or are 1.0.
      if (fk == 0.0) continue;
      for (int j = 0; j < pj; ++j) {
        const double fj = dimension > 1 ? lagrange[code[1]][j] : 1.0;
        if (fj == 0.0) continue;
        for (int i = 0; i < p; ++i) {
          const double f = fk * fj * lagrange[code[0]][i];
          if (f == 0.0) continue;
          // Stores the highest powers first with a fixed stride of 4 per axis, whatever the order.
          // In 3-D, i = 1, j = 0, k = 2 gives 16 + 12 + 2 = 30.
          const int at = (dimension > 2 ? (3 - k) * 16 : 0) + (dimension > 1 ? (3 - j) * 4 : 0) + (3 - i);
          for (int c = 0; c < 3; ++c) sums[c][at] += f * static_cast<double>(grid[3 * g + c]);
        }
      }
    }
  }
  for (int c = 0; c < 3; ++c) {
    // Sums are kept in double and narrowed only here, so that cancelling terms do not build up
    // single-precision error.
    for (int v = 0; v < sub; ++v) coeffs[c * sub + v] = static_cast<float>(sums[c][v]);
  }
  return 0;
}

}  // namespace

bool ParamPolyGridOrder(int dimension, int order, int* numbers) {
  int index[PARAM_POLY_MAX_GRID][3];
  if (!paramPolyGridIndices(dimension, order, index)) return false;
  const int count = paramPolyPower(order, dimension);
  for (int g = 0; g < count; ++g) {
    // Inverts the layout: the point at index (2, 1) of a 2-D order-4 grid goes to slot 1 * 4 + 2 =
    // 6. Unused axes have index 0 and drop out.
    const int lex = (index[g][2] * order + index[g][1]) * order + index[g][0];
    numbers[lex] = g + 1;
  }
  return true;
}

// Works in three passes: collect the node behind each grid point, copy the coordinates, then
// compute the points that still lack a node. Later passes skip what earlier ones filled, so
// coordinates supplied by the element are never overwritten by a completion rule.
int PARAM_ELEM_POLY_FIT(const int* topology, const int* /*unused*/, const int* nodeIndex, const float* coords,
                        float* grid, int* order, int* dimension) {
  int nodes = 0, gridOf[PARAM_POLY_MAX_GRID];
  const int status = FEM_PARAM_ELEM_LAYOUT(topology, dimension, order, &nodes, gridOf);
  if (status != 0) return status;
  const int p = *order, d = *dimension;
  if (p == 1) return PARAM_POLY_STS_ORDER_ONE;
  const int count = d == 0 ? 1 : paramPolyPower(p, d);
  int source[PARAM_POLY_MAX_GRID] = {};
  for (int j = 0; j < nodes; ++j) {
    const int g = gridOf[j];
    // A zero in nodeIndex marks an absent node; its grid point keeps source 0 and counts as
    // lacking.
    if (nodeIndex[j] != 0 && g >= 1 && g <= count) source[g - 1] = nodeIndex[j];
  }
  // A corner the element lacks repeats the one before it (degenerate shapes).
  const int corners = 1 << d;
  // Relies on the corners being the first 2^d grid numbers. Going upwards lets a value carry on:
  // if corners 3 and 4 are both lacking, both take the node of corner 2.
  for (int g = 1; g < corners && g < count; ++g) {
    if (source[g] == 0) source[g] = source[g - 1];
  }
  bool filled[PARAM_POLY_MAX_GRID] = {};
  int filledCount = 0;
  for (int g = 0; g < count; ++g) {
    if (source[g] == 0) continue;
    // Node numbers are 1-based: node 5 is read from coords[12] to coords[14].
    for (int c = 0; c < 3; ++c) grid[3 * g + c] = coords[3 * (source[g] - 1) + c];
    filled[g] = true;
    ++filledCount;
  }
  // An order-2 grid consists of corners only, so the completion tables have nothing to add.
  if (p == 2 || filledCount == count || d == 1) return 0;
  int listed = 0, list[PARAM_POLY_MAX_GRID];
  int tableStatus = FEM_PARAM_EDGE_NODES(order, dimension, &listed, list);
  // pos stays 1-based because it is passed on by reference as the table position. Results go
  // straight into grid, so a later rule can use a point completed by an earlier one; keep the list
  // order.
  for (int pos = 1; pos <= listed; ++pos) {
    const int g = list[pos - 1] - 1;
    if (g < 0 || g >= count || filled[g]) continue;
    int terms = 0, termNodes[12];
    float weights[12];
    tableStatus = FEM_PARAM_EDGE_DATA(order, dimension, &pos, &terms, termNodes, weights);
    if (terms == 0) continue;
    for (int c = 0; c < 3; ++c) {
      double v = 0.0;
      for (int t = 0; t < terms; ++t) {
        v += static_cast<double>(weights[t]) * static_cast<double>(grid[3 * (termNodes[t] - 1) + c]);
      }
      grid[3 * g + c] = static_cast<float>(v);
    }
    filled[g] = true;
  }
  return tableStatus;
}

int PARAM_CORNER_POLY_C(const int* order, const int* /*unused*/, const float* grid, float* coeffs) {
  return paramPolyCorner(1, order, grid, coeffs);
}

int PARAM_CORNER_POLY_B(const int* order, const int* /*unused*/, const float* grid, float* coeffs) {
  return paramPolyCorner(2, order, grid, coeffs);
}

int PARAM_CORNER_POLY_A(const int* order, const int* /*unused*/, const float* grid, float* coeffs) {
  return paramPolyCorner(3, order, grid, coeffs);
}

int PARAM_COEFFS_BY_DIM(const float* grid, const int* dimension, float* coeffs) {
  int numbers[PARAM_POLY_MAX_GRID];
  // Also checks the dimension, so it must come before the sizes derived from it below.
  if (!ParamPolyGridOrder(*dimension, 4, numbers)) return FEM_CUBIC_STS_BAD_CASE;
  const int sub = paramPolyPower(4, *dimension);
  float components[3 * PARAM_POLY_MAX_GRID];
  for (int lex = 0; lex < sub; ++lex) {
    // Regroups the points from x, y, z per point into one run per component. In 1-D, where sub is
    // 4, the y value of slot 2 lands at 4 + 2 = 6.
    for (int c = 0; c < 3; ++c) components[c * sub + lex] = grid[3 * (numbers[lex] - 1) + c];
  }
  const int kase = FEM_CUBIC_FOUR_POINT_TO_ALGEBRAIC, blocks = 3;
  int status = 0;
  if (*dimension == 1) return FEM_SHAPE_BICUBIC_COEFFS(components, &kase, &blocks, coeffs, &status);
  if (*dimension == 2) return FEM_SHAPE_CUBIC_COEFFS(components, &kase, &blocks, coeffs, &status);
  return FEM_SHAPE_TENSOR_COEFFS(components, &kase, &blocks, coeffs, &status);
}
