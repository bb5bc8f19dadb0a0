/*
 * Computes lengths, areas and volumes from straight lines between corner nodes, so mid-edge and
 * interior nodes do not affect the result. FemElemMeasure resolves the element's topology first,
 * then either measures the whole element by its dimension or collects the corners of one face or
 * edge. Coordinates are read from the database on each call and nothing is kept in between. The
 * first nonzero database status ends the work and is returned, with the measure left at 0.
 */
#include "fem/elemmeasure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"

namespace {

using MeasurePoint = std::array<double, 3>;

constexpr int kMeasureMaxNodes = 64;

MeasurePoint measureSub(const MeasurePoint& a, const MeasurePoint& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

MeasurePoint measureCross(const MeasurePoint& a, const MeasurePoint& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double measureDot(const MeasurePoint& a, const MeasurePoint& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double measureNorm(const MeasurePoint& a) { return std::sqrt(measureDot(a, a)); }

// Twice the vector area of the polygon through the points in their order.
MeasurePoint measureVectorArea2(const std::vector<MeasurePoint>& p) {
  MeasurePoint sum{0, 0, 0};
  // Fans the polygon from p[0] with signed cross products, so the overlapping triangles of a
  // concave outline cancel. Fewer than three points never enter the loop and give zero; writing i
  // + 1 keeps the unsigned size from wrapping when p is empty.
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    const MeasurePoint c = measureCross(measureSub(p[i], p[0]), measureSub(p[i + 1], p[0]));
    for (int k = 0; k < 3; ++k) sum[k] += c[k];
  }
  return sum;
}

// Area of a polygon whose corners are in cyclic order.
double measurePolygonArea(const std::vector<MeasurePoint>& p) { return 0.5 * measureNorm(measureVectorArea2(p)); }

// Area of a face whose corners come in node-slot order, not necessarily
// round the face: a quadrilateral takes the cyclic order of largest area.
double measureFaceArea(const std::vector<MeasurePoint>& p) {
  if (p.size() != 4) return measurePolygonArea(p);
  // Four points have just three distinct cycles, and a self-crossing one loses area by
  // cancellation. For corners (0,0), (1,0), (0,1), (1,1) the order 0,1,2,3 sums to 1 - 1 = 0,
  // while 0,1,3,2 sums to 2 and gives area 1.
  double best = 0.0;
  for (const std::array<int, 4>& order : {std::array<int, 4>{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}})
    best = std::max(best, measurePolygonArea({p[order[0]], p[order[1]], p[order[2]], p[order[3]]}));
  return best;
}

// Volume enclosed by the faces (corner indices, one orientation for all):
// each face is fanned from its centroid and the signed tetrahedra towards
// the origin are summed.
double measureSolidVolume(const std::vector<MeasurePoint>& p, std::initializer_list<std::initializer_list<int>> faces) {
  // The centroid fan spares a warped quadrilateral the choice of a diagonal. For a tetrahedron of
  // the origin and the three unit points only face {1, 2, 3} contributes: its centre (1/3, 1/3,
  // 1/3) gives 3 * 1/3 = 1, hence the volume 1/6.
  double sixTimes = 0.0;
  for (const auto& face : faces) {
    MeasurePoint centre{0, 0, 0};
    for (int i : face)
      for (int k = 0; k < 3; ++k) centre[k] += p[static_cast<size_t>(i)][k] / static_cast<double>(face.size());
    const int* f = face.begin();
    const size_t n = face.size();
    for (size_t i = 0; i < n; ++i) {
      const MeasurePoint& a = p[static_cast<size_t>(f[i])];
      const MeasurePoint& b = p[static_cast<size_t>(f[(i + 1) % n])];
      sixTimes += measureDot(centre, measureCross(a, b));
    }
  }
  // The sign only tells whether the faces wind inwards or outwards, so a mirrored node numbering
  // yields the same volume.
  return std::abs(sixTimes) / 6.0;
}

int measureCoords(const int* nodes, int count, std::vector<MeasurePoint>* points) {
  points->clear();
  for (int i = 0; i < count; ++i) {
    double xyz[3];
    int type = 0, entity = 0;
    float params[3];
    if (int st = DbFGetNodeCoordsVec(nodes[i], xyz, &type, &entity, params)) return st;
    points->push_back({xyz[0], xyz[1], xyz[2]});
  }
  return 0;
}

int measureTopology(int elementId, const DbElemTopRecord** top) {
  int code = 0;
  if (int st = DbFGetElemEtop(1, &elementId, &code)) return st;
  *top = DbElemTopCacheLoad(code, nullptr);
  return *top ? 0 : DB_STS_ETOP_DEF_CODE_NOT_FOUND;
}

int measureElement(int elementId, const DbElemTopRecord& top, double* measure) {
  int count = 0, nodes[kMeasureMaxNodes];
  if (int st = DbFGetElemNodes(elementId, &count, nodes)) return st;
  // The corner nodes are taken to come first in the element's node list; a list shorter than the
  // topology's corner count limits the number.
  const int corners = std::min(top.corners, count);
  std::vector<MeasurePoint> p;
  if (int st = measureCoords(nodes, corners, &p)) return st;
  if (top.dimensionality == 1) {
    if (corners < 2) return FEM_MEASURE_STS_BAD_SHAPE;
    *measure = 0.0;
    for (int i = 0; i + 1 < corners; ++i) *measure += measureNorm(measureSub(p[i + 1], p[i]));
    return 0;
  }
  if (top.dimensionality == 2) {
    if (corners < 3) return FEM_MEASURE_STS_BAD_SHAPE;
    *measure = measurePolygonArea(p);
    return 0;
  }
  if (top.dimensionality != 3) return FEM_MEASURE_STS_BAD_SHAPE;
  // Each table winds its faces alike, so a shared edge is run once in each direction. Reversing a
  // single face would spoil the signed sum.
  switch (corners) {
    case 4:
      *measure = measureSolidVolume(p, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}});
      return 0;
    case 5:
      *measure = measureSolidVolume(p, {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
      return 0;
    case 6:
      *measure = measureSolidVolume(p, {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}});
      return 0;
    case 8:
      *measure =
          measureSolidVolume(p, {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
      return 0;
    default:
      return FEM_MEASURE_STS_BAD_SHAPE;
  }
}

// The corner nodes of face or edge `sub` (face true) of the element.
int measureSubCorners(int elementId, const DbElemTopRecord& top, bool face, int sub, std::vector<MeasurePoint>* p) {
  int count = 0, nodes[kMeasureMaxNodes], positions[kMeasureMaxNodes];
  float natural[3 * kMeasureMaxNodes];
  const int st = face ? DbFGetAllFaceNodes(1, &elementId, &sub, &count, nodes, natural, positions)
                      : DbFGetAllElemEdgeNodes(1, &elementId, &sub, &count, nodes, natural, positions);
  if (st) return st;
  int corners[kMeasureMaxNodes], n = 0;
  // Positions are 1-based places in the element, so those up to the corner count are corners. They
  // keep the order the database returned.
  for (int i = 0; i < count && i < kMeasureMaxNodes; ++i)
    if (positions[i] <= top.corners) corners[n++] = nodes[i];
  return measureCoords(corners, n, p);
}

}  // namespace

int FemElemMeasureDimension(int kind, int elementId, int* dimension) {
  *dimension = 0;
  // Faces and edges have a fixed dimension, so only an element needs the database.
  if (kind == 153) *dimension = 2;
  if (kind == 154) *dimension = 1;
  if (kind != 124) return 0;
  const DbElemTopRecord* top = nullptr;
  if (int st = measureTopology(elementId, &top)) return st;
  *dimension = top->dimensionality;
  return 0;
}

int FemElemMeasure(int kind, int elementId, int sub, double* measure) {
  *measure = 0.0;
  if (kind != 124 && kind != 153 && kind != 154) return FEM_MEASURE_STS_BAD_SHAPE;
  const DbElemTopRecord* top = nullptr;
  if (int st = measureTopology(elementId, &top)) return st;
  if (kind == 124) return measureElement(elementId, *top, measure);
  std::vector<MeasurePoint> p;
  if (int st = measureSubCorners(elementId, *top, kind == 153, sub, &p)) return st;
  // An edge is measured as the chord between its first and last corner.
  if (kind == 154) {
    if (p.size() < 2) return FEM_MEASURE_STS_BAD_SHAPE;
    *measure = measureNorm(measureSub(p.back(), p.front()));
    return 0;
  }
  if (p.size() < 3) return FEM_MEASURE_STS_BAD_SHAPE;
  *measure = measureFaceArea(p);
  return 0;
}
