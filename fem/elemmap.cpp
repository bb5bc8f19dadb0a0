/*
 * Maps parametric coordinates of an element to space by completing its nodes to a full grid of
 * order points per axis. The build step places the nodes the element has, then derives the lacking
 * corners and after them the other lacking points. Evaluation sums the grid points weighted by
 * products of 1D Lagrange factors, and needs a map whose build returned 0.
 */
#include "fem/elemmap.h"

#include "db/fem/elem/elemtopcache.h"
#include "fem/paramlayout.h"
#include "fem/shapefn.h"

namespace {

// Value and derivative of the 1D Lagrange factor k of a grid of `order`
// equally spaced points on [0, 1].
void femMapLagrange(int order, int k, double t, double* v, double* dv) {
  // The order must be at least 2, since n is a divisor.
  const int n = order - 1;
  double value = 1.0, deriv = 0.0;
  const double tk = static_cast<double>(k) / n;
  for (int j = 0; j <= n; ++j) {
    if (j == k) continue;
    const double tj = static_cast<double>(j) / n;
    const double f = (t - tj) / (tk - tj);
    // Product rule, one factor at a time; it needs the value before this factor is multiplied in.
    // For order 3, k = 1 and t = 0.25 the derivative goes 2, then 2 * 1.5 - 1 = 2, and the value
    // 0.5, then 0.75.
    deriv = deriv * f + value / (tk - tj);
    value *= f;
  }
  *v = value;
  *dv = deriv;
}

// Layout of the complete grid of (dimension, order).
const ElemParamPoint* femMapGridLayout(int dimension, int order) {
  const ElemParamPoint* layout = nullptr;
  const int shape = dimension == 1 ? ELEM_SHAPE_BAR : dimension == 2 ? ELEM_SHAPE_QUAD : ELEM_SHAPE_HEX;
  int count = 1;
  for (int k = 0; k < dimension; ++k) count *= order;
  ElemTopoNodeLayout(shape, count, &layout);
  return layout;
}

}  // namespace

int FemElemMapBuild(int shape, int nodeCount, const double* xyz, const int* present, FemElemMap* map) {
  int topology = 0;
  if (FemGetKorvin25Etop(shape, nodeCount, &topology) != 0) return 1;
  return FemElemMapBuildTopology(topology, nodeCount, xyz, present, map);
}

int FemElemMapBuildTopology(int topology, int nodeCount, const double* xyz, const int* present, FemElemMap* map) {
  int dim = 0, order = 2, nodes = 0, gridOf[FEM_ELEM_MAP_MAX_GRID];
  const int status = FEM_PARAM_ELEM_LAYOUT(&topology, &dim, &order, &nodes, gridOf);
  if (status != 0) return status;
  map->dimension = dim;
  map->order = order;
  if (dim == 0) {
    map->gridCount = 1;
    for (int c = 0; c < 3; ++c) map->grid[0][c] = xyz[c];
    return 0;
  }
  int count = 1;
  for (int k = 0; k < dim; ++k) count *= order;
  map->gridCount = count;
  const ElemParamPoint* layout = femMapGridLayout(dim, order);
  for (int g = 0; g < count; ++g) {
    for (int k = 0; k < 3; ++k) {
      // Adding 0.5 rounds to the nearest step, so a third stored slightly low still gives 1 for
      // order 4 instead of being cut to 0.
      map->index[g][k] = static_cast<signed char>(k < dim ? static_cast<int>(layout[g][k] * (order - 1) + 0.5f) : 0);
    }
  }
  bool have[FEM_ELEM_MAP_MAX_GRID] = {};
  for (int k = 0; k < nodes && k < nodeCount; ++k) {
    if (present && present[k] == 0) continue;
    const int g = gridOf[k] - 1;
    have[g] = true;
    for (int c = 0; c < 3; ++c) map->grid[g][c] = xyz[3 * k + c];
  }
  // A corner the element lacks coincides with the last corner it has.
  int current = -1;
  // The corners are the first 2^dim grid nodes. If a quadrilateral grid has corners 0, 1 and 2
  // only, corner 3 takes the place of corner 2 and that side shrinks to a point.
  for (int g = 0; g < (1 << dim); ++g) {
    if (have[g]) {
      current = g;
    } else if (current >= 0) {
      for (int c = 0; c < 3; ++c) map->grid[g][c] = map->grid[current][c];
      have[g] = true;
    }
  }
  // The other lacking grid nodes from their rules, in derivation order.
  int listed = 0, list[FEM_ELEM_MAP_MAX_GRID];
  FEM_PARAM_EDGE_NODES(&order, &dim, &listed, list);
  // Corners must be settled first, and the list order kept, because a rule may draw on points
  // filled in earlier. Node numbers in the list and the rules start at 1.
  for (int pos = 1; pos <= listed; ++pos) {
    const int g = list[pos - 1] - 1;
    if (have[g]) continue;
    int terms = 0, termNodes[12];
    float weights[12];
    FEM_PARAM_EDGE_DATA(&order, &dim, &pos, &terms, termNodes, weights);
    if (terms == 0) {
      // A bar's inner point lies on the straight line between its ends.
      const double t = static_cast<double>(map->index[g][0]) / (order - 1);
      for (int c = 0; c < 3; ++c) map->grid[g][c] = (1.0 - t) * map->grid[0][c] + t * map->grid[1][c];
    } else {
      for (int c = 0; c < 3; ++c) {
        double v = 0.0;
        for (int t = 0; t < terms; ++t) v += static_cast<double>(weights[t]) * map->grid[termNodes[t] - 1][c];
        map->grid[g][c] = v;
      }
    }
    have[g] = true;
  }
  return 0;
}

// Row k of d is the derivative of x along axis k; rows beyond the dimension stay zero. A null d
// skips the derivatives.
void FemElemMapEval(const FemElemMap& map, const double* u, double x[3], double d[3][3]) {
  for (int c = 0; c < 3; ++c) {
    x[c] = map.dimension == 0 ? map.grid[0][c] : 0.0;
    if (d) d[0][c] = d[1][c] = d[2][c] = 0.0;
  }
  if (map.dimension == 0) return;
  double f[3][4], df[3][4];
  for (int k = 0; k < map.dimension; ++k) {
    for (int i = 0; i < map.order; ++i) femMapLagrange(map.order, i, u[k], &f[k][i], &df[k][i]);
  }
  for (int g = 0; g < map.gridCount; ++g) {
    double v[3] = {1.0, 1.0, 1.0};  // v[k]: product of the factors other than axis k
    double w = 1.0;
    for (int k = 0; k < map.dimension; ++k) w *= f[k][map.index[g][k]];
    for (int c = 0; c < 3; ++c) x[c] += w * map.grid[g][c];
    if (!d) continue;
    for (int k = 0; k < map.dimension; ++k) {
      // Axis k contributes its derivative factor and the other axes their values, so in two
      // dimensions v[0] is df[0] times f[1].
      for (int j = 0; j < map.dimension; ++j) v[k] *= j == k ? df[j][map.index[g][j]] : f[j][map.index[g][j]];
      for (int c = 0; c < 3; ++c) d[k][c] += v[k] * map.grid[g][c];
    }
  }
}
