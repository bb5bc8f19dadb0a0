/*
 * Maps an element shape and node count to the parametric points of its nodes and to an array of
 * function pointers, one per node of the set. Templates turn the indexed set functions into
 * one-argument functions at compile time, and a table of rows is searched at run time. For an
 * unknown count both lookups hand out a fallback together with a nonzero status. The bar
 * evaluators bypass the table and work in positional order rather than node order.
 */
#include "fem/shapefn.h"

#include <utility>

#include "fem/nodelayouts.h"
#include "fem/shapefn_1d.h"
#include "fem/shapefn_sets.h"

namespace {

typedef float (*ShapeSetFn)(int, const float*);

// Node I of set F as a function of its own.
template <ShapeSetFn F, int I>
float shapeNodeFn(const float* p) {
  return F(I, p);
}

template <ShapeSetFn F, int... I>
struct ShapeSetTable {
  // A static member gives the array static storage, so the pointers handed out by the lookup stay
  // valid.
  static constexpr ElemShapeFn fns[sizeof...(I)] = {&shapeNodeFn<F, I>...};
};

template <ShapeSetFn F, int... I>
constexpr const ElemShapeFn* shapeSetOf(std::integer_sequence<int, I...>) {
  return ShapeSetTable<F, I...>::fns;
}

template <ShapeSetFn F, int N>
constexpr const ElemShapeFn* shapeSet() {
  return shapeSetOf<F>(std::make_integer_sequence<int, N>());
}

struct ShapeSetRow {
  int shape;
  int nodes;
  const ElemShapeFn* fns;
};

// Row 0 must stay the two-node bar, because point elements and the last return of shapeLinearSet
// take it by position. The lookups find the other rows by shape and node count.
constexpr ShapeSetRow shapeSetRows[] = {
    {2, 2, shapeSet<elemshape::bar2, 2>()},      {2, 3, shapeSet<elemshape::bar3, 3>()},
    {2, 4, shapeSet<elemshape::bar4, 4>()},      {3, 3, shapeSet<elemshape::tri3, 3>()},
    {3, 4, shapeSet<elemshape::tri4, 4>()},      {3, 6, shapeSet<elemshape::tri6, 6>()},
    {3, 7, shapeSet<elemshape::tri7, 7>()},      {3, 9, shapeSet<elemshape::tri9, 9>()},
    {3, 10, shapeSet<elemshape::tri10, 10>()},   {3, 13, shapeSet<elemshape::tri13, 13>()},
    {4, 4, shapeSet<elemshape::quad4, 4>()},     {4, 5, shapeSet<elemshape::quad5, 5>()},
    {4, 8, shapeSet<elemshape::quad8, 8>()},     {4, 9, shapeSet<elemshape::quad9, 9>()},
    {4, 12, shapeSet<elemshape::quad12, 12>()},  {4, 16, shapeSet<elemshape::quad16, 16>()},
    {5, 4, shapeSet<elemshape::tet4, 4>()},      {5, 10, shapeSet<elemshape::tet10, 10>()},
    {5, 16, shapeSet<elemshape::tet16, 16>()},   {7, 6, shapeSet<elemshape::wedge6, 6>()},
    {7, 15, shapeSet<elemshape::wedge15, 15>()}, {7, 18, shapeSet<elemshape::wedge18, 18>()},
    {7, 24, shapeSet<elemshape::wedge24, 24>()}, {8, 8, shapeSet<elemshape::hex8, 8>()},
    {8, 9, shapeSet<elemshape::hex9, 9>()},      {8, 20, shapeSet<elemshape::hex20, 20>()},
    {8, 21, shapeSet<elemshape::hex21, 21>()},   {8, 26, shapeSet<elemshape::hex26, 26>()},
    {8, 27, shapeSet<elemshape::hex27, 27>()},   {8, 32, shapeSet<elemshape::hex32, 32>()},
    {8, 64, shapeSet<elemshape::hex64, 64>()},
};
static_assert(sizeof shapeSetRows / sizeof shapeSetRows[0] == 31, "31 sets");

// Linear set of each shape: (nodes, functions) by shape code.
const ShapeSetRow* shapeLinearSet(int shape) {
  int nodes = 2;
  switch (shape) {
    case ELEM_SHAPE_TRIANGLE:
      nodes = 3;
      break;
    case ELEM_SHAPE_QUAD:
    case ELEM_SHAPE_TET:
      nodes = 4;
      break;
    case ELEM_SHAPE_WEDGE:
      nodes = 6;
      break;
    case ELEM_SHAPE_HEX:
      nodes = 8;
      break;
    default:
      // Rewriting shape lets the search below find the two-node bar for an unlisted code.
      shape = ELEM_SHAPE_BAR;
      break;
  }
  for (const ShapeSetRow& row : shapeSetRows) {
    if (row.shape == shape && row.nodes == nodes) return &row;
  }
  return &shapeSetRows[0];
}

// Positional bar sets: points 0, 1 / 0, 1/2, 1 / 0, 1/3, 2/3, 1.
void shapeBarPositional(int n, float xi, float* values) {
  // k is already a position along the bar, so no layout lookup is needed as in bar3 and bar4.
  if (n == 2) {
    values[0] = elemshape::lin(0, xi);
    values[1] = elemshape::lin(1, xi);
  } else if (n == 3) {
    for (int k = 0; k < 3; ++k) values[k] = elemshape::quad(k, xi);
  } else {
    for (int k = 0; k < 4; ++k) values[k] = elemshape::cubic(k, xi);
  }
}

}  // namespace

int ElemTopoNodeLayout(int shape, int n, const ElemParamPoint** layout) {
  using namespace elemshape;
  const ElemParamPoint* l = nullptr;
  // Node counts share a layout when the smaller set uses its leading points: eight- and nine-node
  // quads both get layoutQ9, and the former reads the first eight.
  switch (shape) {
    case ELEM_SHAPE_POINT:
    case ELEM_SHAPE_BAR:
      *layout = n <= 3 ? layoutB3 : n == 4 ? layoutB4 : layoutBN;
      return 0;
    case ELEM_SHAPE_TRIANGLE:
      l = n == 3 || n == 4 ? layoutT4 : n == 6 || n == 7 ? layoutT7 : n == 9 || n == 13 ? layoutT13 : nullptr;
      break;
    case ELEM_SHAPE_QUAD:
      l = n == 4 || n == 5 ? layoutQ5 : n == 8 || n == 9 ? layoutQ9 : n == 12 || n == 16 ? layoutQ16 : nullptr;
      break;
    case ELEM_SHAPE_TET:
      l = n == 4 || n == 5     ? layoutP5
          : n == 10 || n == 11 ? layoutP11
          : n == 14            ? layoutP14
          : n == 15            ? layoutP15
          : n == 16 || n == 20 ? layoutP20
          : n == 40            ? layoutP40
                               : nullptr;
      break;
    case ELEM_SHAPE_WEDGE:
      l = n == 6 || n == 7     ? layoutW7
          : n == 15 || n == 16 ? layoutW16
          : n == 18            ? layoutW18
          : n == 20 || n == 21 ? layoutW21
          : n == 24 || n == 40 ? layoutW40
          : n == 52            ? layoutW52
                               : nullptr;
      break;
    case ELEM_SHAPE_HEX:
      l = n == 8 || n == 9     ? layoutH9
          : n == 20 || n == 21 ? layoutH21
          : n == 26            ? layoutH26
          : n == 27            ? layoutH27
          : n == 32 || n == 64 ? layoutH64
                               : nullptr;
      break;
    default:
      break;
  }
  if (!l) {
    *layout = layoutH64;
    return ELEM_STS_NO_LAYOUT;
  }
  *layout = l;
  return 0;
}

int ElemTopoShapeFunctions(int shape, int nodeCount, int* setNodes, const ElemShapeFn** set) {
  *setNodes = nodeCount;
  // A point borrows the bar's functions while *setNodes keeps the caller's count; at xi = 0 the
  // first function is 1.
  if (shape == ELEM_SHAPE_POINT) {
    *set = shapeSetRows[0].fns;
    return 0;
  }
  for (const ShapeSetRow& row : shapeSetRows) {
    if (row.shape == shape && row.nodes == nodeCount) {
      *set = row.fns;
      return 0;
    }
  }
  // A ten-node hexahedron matches no row and gets the eight linear functions with *setNodes = 8,
  // so callers must loop to *setNodes and not to their own count.
  const ShapeSetRow* linear = shapeLinearSet(shape);
  *setNodes = linear->nodes;
  *set = linear->fns;
  return ELEM_STS_NO_SHAPE_FNS;
}

void ElemTopoEvalShapeFunctionsAt(int n, float xi, float* values) {
  if (n <= 0) return;
  // A count of 1 or above 4 is evaluated as the four-point set, and values then needs four places.
  shapeBarPositional(n == 2 || n == 3 ? n : 4, xi, values);
}

void ElemTopoEvalShapeFunctions(int n, int m, const float* nodalValues, float xi, float* out) {
  // Cleared before the early return, so n <= 0 yields zeros.
  for (int c = 0; c < m; ++c) out[c] = 0.f;
  if (n <= 0) return;
  const int k = n == 2 || n == 3 ? n : 4;
  float w[4];
  shapeBarPositional(k, xi, w);
  // Nodal values are stored point by point, m at a time. With n = 3, m = 1 and xi = 0.25 the
  // weights are 0.375, 0.75 and -0.125, so nodal values 0, 1, 4 give 0.25.
  for (int point = 0; point < k; ++point) {
    for (int c = 0; c < m; ++c) out[c] += w[point] * nodalValues[point * m + c];
  }
}
