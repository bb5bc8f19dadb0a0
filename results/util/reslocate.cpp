/*
 * Finds, for each point, an element that holds it and the weights that interpolate nodal values
 * there. Usable elements become Candidates with coordinates and a padded box, are sorted by index
 * position and entered in a hash grid of cells. A point then looks only in its own cell, where a
 * candidate must pass a box test and locateIn, an iterative inversion of the element's mapping;
 * the first success ends the search. The group functions turn a group into index positions and
 * validate the entity index before that.
 */
#include "results/util/reslocate.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "fem/elemtopo.h"
#include "fem/shapefn.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"

namespace {

// The first is in parametric units, the second a fraction of the diagonal of the element's box:
// with a diagonal of 50 a point may lie 0.05 off the surface.
constexpr double kInsideTolerance = 1e-4;
constexpr double kSurfaceTolerance = 1e-3;

// One element ready for locating: its nodes, shape functions and bounding box.
struct Candidate {
  int position = -1;
  int shape = 0;
  int dimension = 0;
  int nodes = 0;
  // The shape function set may cover fewer nodes than the element has; the mapping uses the first
  // setNodes, the box all nodes.
  int setNodes = 0;
  const ElemShapeFn* set = nullptr;
  std::vector<double> xyz;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  double size = 0;
};

// The four-component parametric point of independent coordinates xi.
void paramPoint(int shape, const double* xi, float p[4]) {
  p[0] = p[1] = p[2] = p[3] = 0.0f;
  switch (shape) {
    case ELEM_SHAPE_TRIANGLE:
      p[0] = float(xi[0]);
      p[1] = float(xi[1]);
      p[2] = float(1.0 - xi[0] - xi[1]);
      break;
    case ELEM_SHAPE_TET:
      p[0] = float(xi[0]);
      p[1] = float(xi[1]);
      p[2] = float(xi[2]);
      p[3] = float(1.0 - xi[0] - xi[1] - xi[2]);
      break;
    // Slot 2 is taken by the dependent triangle coordinate, so the third independent coordinate of
    // a wedge goes to slot 3; startPoint undoes this.
    case ELEM_SHAPE_WEDGE:
      p[0] = float(xi[0]);
      p[1] = float(xi[1]);
      p[2] = float(1.0 - xi[0] - xi[1]);
      p[3] = float(xi[2]);
      break;
    default:
      for (int k = 0; k < 3; ++k) p[k] = float(xi[k]);
      break;
  }
}

void startPoint(int shape, double* xi) {
  float c[4];
  ElemTopoShapeInfo(shape, c);
  xi[0] = c[0];
  xi[1] = c[1];
  xi[2] = shape == ELEM_SHAPE_WEDGE ? c[3] : c[2];
}

// Triangles, tets and wedges bound the sum as well, since the dependent coordinate must not fall
// below zero: (0.6, 0.40005) sums to 1.00005 and still passes, a sum of 1.0002 does not.
bool inside(int shape, const double* xi) {
  const double t = kInsideTolerance;
  auto unit = [t](double v) { return v >= -t && v <= 1.0 + t; };
  switch (shape) {
    case ELEM_SHAPE_BAR:
      return unit(xi[0]);
    case ELEM_SHAPE_QUAD:
      return unit(xi[0]) && unit(xi[1]);
    case ELEM_SHAPE_HEX:
      return unit(xi[0]) && unit(xi[1]) && unit(xi[2]);
    case ELEM_SHAPE_TRIANGLE:
      return xi[0] >= -t && xi[1] >= -t && xi[0] + xi[1] <= 1.0 + t;
    case ELEM_SHAPE_TET:
      return xi[0] >= -t && xi[1] >= -t && xi[2] >= -t && xi[0] + xi[1] + xi[2] <= 1.0 + t;
    case ELEM_SHAPE_WEDGE:
      return xi[0] >= -t && xi[1] >= -t && xi[0] + xi[1] <= 1.0 + t && unit(xi[2]);
    default:
      return false;
  }
}

// Sums the node coordinates weighted by the shape functions; n receives these weights and needs
// room for setNodes values.
void mapPoint(const Candidate& c, const double* xi, double* x, float* n) {
  float p[4];
  paramPoint(c.shape, xi, p);
  x[0] = x[1] = x[2] = 0.0;
  for (int i = 0; i < c.setNodes; ++i) {
    n[i] = c.set[i](p);
    for (int k = 0; k < 3; ++k) x[k] += double(n[i]) * c.xyz[3 * static_cast<size_t>(i) + k];
  }
}

// Solves x(xi) = target in the least-squares sense (Gauss-Newton with a
// difference Jacobian); true when the point lies in the element.
bool locateIn(const Candidate& c, const double* target, double* xi, float* n) {
  // Only the first d coordinates are solved for; the rest keep the values of startPoint.
  const int d = c.dimension;
  startPoint(c.shape, xi);
  double x[3];
  std::vector<float> scratch(static_cast<size_t>(c.setNodes));
  for (int iteration = 0; iteration < 25; ++iteration) {
    mapPoint(c, xi, x, n);
    double r[3] = {target[0] - x[0], target[1] - x[1], target[2] - x[2]};
    double jac[3][3] = {};
    const double h = 1e-6;
    for (int j = 0; j < d; ++j) {
      double shifted[3] = {xi[0], xi[1], xi[2]}, xs[3];
      shifted[j] += h;
      mapPoint(c, shifted, xs, scratch.data());
      for (int k = 0; k < 3; ++k) jac[k][j] = (xs[k] - x[k]) / h;
    }
    // Normal equations (J^T J) dxi = J^T r.
    double a[3][3] = {}, b[3] = {};
    for (int i = 0; i < d; ++i) {
      for (int j = 0; j < d; ++j)
        for (int k = 0; k < 3; ++k) a[i][j] += jac[k][i] * jac[k][j];
      for (int k = 0; k < 3; ++k) b[i] += jac[k][i] * r[k];
    }
    double step[3] = {0, 0, 0};
    if (d == 1) {
      if (a[0][0] <= 0) return false;
      step[0] = b[0] / a[0][0];
    } else if (d == 2) {
      // Cramer's rule: with a = (4, 0; 0, 1) and b = (2, 0.5) det is 4 and both steps are 0.5. A
      // vanishing determinant means the mapping is degenerate here, and the element is given up.
      const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
      if (std::fabs(det) < 1e-300) return false;
      step[0] = (b[0] * a[1][1] - a[0][1] * b[1]) / det;
      step[1] = (a[0][0] * b[1] - a[1][0] * b[0]) / det;
    } else {
      const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
      if (std::fabs(det) < 1e-300) return false;
      for (int col = 0; col < 3; ++col) {
        double m[3][3];
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) m[i][j] = j == col ? b[i] : a[i][j];
        step[col] =
            (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
            det;
      }
    }
    double move = 0;
    for (int j = 0; j < d; ++j) {
      xi[j] += step[j];
      move = std::max(move, std::fabs(step[j]));
    }
    if (move < 1e-10) break;
    // A runaway iterate is given up early. Using up all 25 iterations is no failure by itself; the
    // tests after the loop decide.
    if (std::fabs(xi[0]) > 1e3 || std::fabs(xi[1]) > 1e3 || std::fabs(xi[2]) > 1e3) return false;
  }
  if (!inside(c.shape, xi)) return false;
  // xi moved after the last mapping, so x and n are computed again; n holds the weights the caller
  // copies. The gap test is needed because a point off a shell or bar can still have its closest
  // parametric point inside the element.
  mapPoint(c, xi, x, n);
  const double gap = std::sqrt((x[0] - target[0]) * (x[0] - target[0]) + (x[1] - target[1]) * (x[1] - target[1]) +
                               (x[2] - target[2]) * (x[2] - target[2]));
  return gap <= kSurfaceTolerance * std::max(c.size, 1e-30);
}

struct CellKey {
  long i, j, k;
  bool operator==(const CellKey& o) const { return i == o.i && j == o.j && k == o.k; }
};
// Different cells may share a hash value; the comparison in CellKey keeps them apart.
struct CellHash {
  size_t operator()(const CellKey& c) const {
    return static_cast<size_t>(c.i * 73856093L) ^ static_cast<size_t>(c.j * 19349663L) ^
           static_cast<size_t>(c.k * 83492791L);
  }
};

}  // namespace

int ResLocatePoints(int elementCount, const int* elemPositions, int n, const double* points, int stride, float* weights,
                    int* elemIds, float* parametric, int* notFound) {
  if (const int st = FEMIndexValidate()) return st;
  const FEMIndex& x = *FEMIndexGet();
  std::vector<Candidate> candidates;
  candidates.reserve(static_cast<size_t>(std::max(elementCount, 0)));
  double sizeSum = 0;
  for (int e = 0; e < elementCount; ++e) {
    Candidate c;
    c.position = elemPositions[e];
    if (c.position < 0 || c.position >= x.elemCount) continue;
    c.shape = x.elemShapes[static_cast<size_t>(c.position)] + 3;
    c.dimension = ElemTopoDimension(c.shape);
    if (c.shape < ELEM_SHAPE_BAR || c.shape == ELEM_SHAPE_NONE || c.shape > ELEM_SHAPE_HEX) continue;
    c.nodes = FEMIndexElemNodeCount(c.position);
    // The upper limit matches the 64 entries of n64, into which mapPoint writes the weights.
    if (c.nodes <= 0 || c.nodes > 64) continue;
    (void)ElemTopoShapeFunctions(c.shape, c.nodes, &c.setNodes, &c.set);
    if (!c.set || c.setNodes <= 0 || c.setNodes > c.nodes) continue;
    c.xyz.assign(3 * static_cast<size_t>(c.nodes), 0.0);
    if (FEMIndexElemNodeCoordsD(c.position, c.nodes, c.xyz.data()) < c.setNodes) continue;
    for (int k = 0; k < 3; ++k) {
      c.lo[k] = c.hi[k] = c.xyz[static_cast<size_t>(k)];
      for (int i = 1; i < c.nodes; ++i) {
        c.lo[k] = std::min(c.lo[k], c.xyz[3 * static_cast<size_t>(i) + k]);
        c.hi[k] = std::max(c.hi[k], c.xyz[3 * static_cast<size_t>(i) + k]);
      }
    }
    c.size = std::sqrt((c.hi[0] - c.lo[0]) * (c.hi[0] - c.lo[0]) + (c.hi[1] - c.lo[1]) * (c.hi[1] - c.lo[1]) +
                       (c.hi[2] - c.lo[2]) * (c.hi[2] - c.lo[2]));
    // Without the pad a flat shell parallel to a coordinate plane would have a box of no
    // thickness, and points within the surface tolerance would miss it. A 30 by 40 plate has
    // diagonal 50 and gets 0.05 on each side.
    const double pad = kSurfaceTolerance * c.size;
    for (int k = 0; k < 3; ++k) {
      c.lo[k] -= pad;
      c.hi[k] += pad;
    }
    sizeSum += c.size;
    candidates.push_back(std::move(c));
  }
  // A uniform grid of cells about the mean element size; each element is
  // listed in every cell its box overlaps, in position order.
  const double cell = candidates.empty() ? 1.0 : std::max(sizeSum / double(candidates.size()), 1e-12);
  // Floor keeps negative coordinates in cells of their own: with cell 2 a box from -0.5 to 2.5
  // covers cells -1 to 1.
  auto cellOf = [cell](double v) { return static_cast<long>(std::floor(v / cell)); };
  // The sort must precede the filling of the grid, which stores indices into candidates; filling
  // in this order makes each cell's list ascend by position, so the lowest position wins a shared
  // boundary.
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.position < b.position; });
  std::unordered_map<CellKey, std::vector<int>, CellHash> grid;
  for (size_t idx = 0; idx < candidates.size(); ++idx) {
    const Candidate& c = candidates[idx];
    for (long i = cellOf(c.lo[0]); i <= cellOf(c.hi[0]); ++i)
      for (long j = cellOf(c.lo[1]); j <= cellOf(c.hi[1]); ++j)
        for (long k = cellOf(c.lo[2]); k <= cellOf(c.hi[2]); ++k) grid[{i, j, k}].push_back(static_cast<int>(idx));
  }
  std::vector<float> n64(64);
  for (int p = 0; p < n; ++p) {
    const double* at = points + 3 * static_cast<size_t>(p);
    // The not-found results are written first, so a point that no candidate accepts needs no
    // further handling.
    float* w = weights + static_cast<size_t>(p) * static_cast<size_t>(stride);
    std::fill(w, w + stride, 0.0f);
    elemIds[p] = 0;
    notFound[p] = 1;
    if (parametric) std::fill(parametric + 3 * p, parametric + 3 * p + 3, 0.0f);
    // One cell is enough, as an element is listed in every cell its padded box overlaps.
    auto it = grid.find({cellOf(at[0]), cellOf(at[1]), cellOf(at[2])});
    if (it == grid.end()) continue;
    for (int idx : it->second) {
      const Candidate& c = candidates[static_cast<size_t>(idx)];
      if (at[0] < c.lo[0] || at[0] > c.hi[0] || at[1] < c.lo[1] || at[1] > c.hi[1] || at[2] < c.lo[2] ||
          at[2] > c.hi[2])
        continue;
      double xi[3];
      if (!locateIn(c, at, xi, n64.data())) continue;
      for (int i = 0; i < std::min(c.setNodes, stride); ++i) w[i] = n64[static_cast<size_t>(i)];
      elemIds[p] = x.elemIds[static_cast<size_t>(c.position)];
      notFound[p] = 0;
      if (parametric)
        for (int k = 0; k < 3; ++k) parametric[3 * p + k] = float(xi[k]);
      break;
    }
  }
  return 0;
}

namespace {

std::vector<int> groupElements(int groupId) {
  std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
  std::vector<int> positions;
  if (!elems) return positions;
  elems->AddGroups(1, &groupId, nullptr, 0);
  FEMEntityListIter it;
  elems->BeginIteration(&it);
  for (int p = elems->NextPosition(&it); p != -1; p = elems->NextPosition(&it)) positions.push_back(p);
  return positions;
}

}  // namespace

// The count is a stride large enough for the weights of each element of the group, as
// ResLocatePoints skips elements whose set has more functions than the element has nodes.
int ResGroupMaxNodes(int groupId, int* count) {
  *count = 0;
  if (const int st = FEMIndexValidate()) return st;
  for (int p : groupElements(groupId)) *count = std::max(*count, FEMIndexElemNodeCount(p));
  return 0;
}

int GroupLocatePoints(int groupId, int n, const float* points, int stride, float* weights, int* elemIds,
                      float* parametric, int* notFound) {
  if (const int st = FEMIndexValidate()) return st;
  const std::vector<int> positions = groupElements(groupId);
  // The points are widened to double for ResLocatePoints; a negative n gives an empty copy.
  std::vector<double> at(points, points + 3 * static_cast<size_t>(std::max(n, 0)));
  return ResLocatePoints(static_cast<int>(positions.size()), positions.data(), n, at.data(), stride, weights, elemIds,
                         parametric, notFound);
}
