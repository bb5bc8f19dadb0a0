/*
 * Describes where result values sit in an element and converts value sets between those points,
 * the element's nodes and its centroid. A pattern is identified by shape, node count, point count
 * and a list of position ids; lookups go through a shared register, which creates a missing
 * pattern and owns it until the register is cleared. Creation matches the points with the
 * element's nodes and picks the class that fits. Permutable patterns expect their values to go
 * through ArrangeValues first, so that node rows lead. Patterns keep internal work buffers, so
 * returned value pointers last only until the next call that uses them.
 */
#include "results/DataRegister/drpattern.h"

#include "results/DataRegister/drelemshape.h"

#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drregutil.h"
#include "results/DataRegister/drsingle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "db/fem/elem/elemtopcache.h"
#include "db/results/resaccess/respos.h"
#include "fem/elemtopo.h"
#include "fem/elemtopocache.h"
#include "fem/femutil.h"
#include "results/util/femindex.h"
#include "results/util/rdmutil.h"
#include "utilities/message/message.h"
#include "utilities/strings/utltime.h"

namespace {

// Tolerance in parametric coordinates, used to decide that two points coincide and that a point
// grid fits an element's node layout.
constexpr float kMatch = 0.001f;

// Position id -i stands for node i, so the list runs 0, -1, -2 and so on to -63. It is static
// because keys keep the pointer, and it limits node patterns built on it to 64 nodes.
const int32_t* nodePosIds() {
  static const std::vector<int32_t> ids = [] {
    std::vector<int32_t> v(64);
    for (int i = 0; i < 64; ++i) v[static_cast<size_t>(i)] = -i;
    return v;
  }();
  return ids.data();
}

const int32_t kCentroidIds[1] = {DR_PTN_CENTROID_ID};

bool near4(const float* a, const float* b) {
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(a[i] - b[i]) < kMatch)) return false;
  return true;
}

// Orders keys by content and not by address, so a temporary key on the stack finds the stored
// entry.
struct KeyLess {
  bool operator()(const DrPtnKey* a, const DrPtnKey* b) const { return DrPtnKeyCompare(*a, *b) < 0; }
};

struct Register {
  // The map key points at the key member inside the pattern that the entry owns. Both therefore
  // live equally long, and a pattern's key must not change while it is registered, or the tree
  // order breaks.
  std::map<const DrPtnKey*, std::unique_ptr<DrDataPattern>, KeyLess> tree;
  int maxDataCount = 0;
};

Register& patterns() {
  static Register r;
  return r;
}

// The dummy patterns by (shape, node count).
std::map<uint32_t, std::unique_ptr<DrDataPattern>>& dummies() {
  static std::map<uint32_t, std::unique_ptr<DrDataPattern>> d;
  return d;
}

// Takes ownership of the pattern. Its key must not be registered yet: emplace keeps an existing
// entry, and the new pattern would then be destroyed along with its unique_ptr.
DrDataPattern* registerPattern(DrDataPattern* p) {
  Register& r = patterns();
  // Node counts enter the maximum as well, because mapping a pattern to the nodes can yield more
  // sets than it has points.
  r.maxDataCount = std::max({r.maxDataCount, p->key.dataCount(), p->key.nodeCount()});
  r.tree.emplace(&p->key, std::unique_ptr<DrDataPattern>(p));
  return p;
}

// Collapsed-element tables: the shape and node count the element is seen as
// and the real node of every node of that element.
struct Collapse {
  int shape, nodes, asShape, asNodes;
  std::vector<int> map;
};

// The first row sees a 3-node triangle as a 4-node shape 4 whose nodes 0 and 3 are both triangle
// node 0. In each map no entry exceeds its own index; MapToNodes relies on this when it folds rows
// in place. Null means that the element has no collapsed form.
const Collapse* collapsedOf(int shape, int nodes) {
  static const std::vector<Collapse> table = {
      {3, 3, 4, 4, {0, 1, 2, 0}},
      {3, 6, 4, 8, {0, 1, 2, 0, 3, 4, 5, 0}},
      {5, 4, 8, 8, {0, 1, 2, 0, 3, 3, 3, 3}},
      {5, 10, 8, 20, {0, 1, 2, 0, 3, 3, 3, 3, 4, 5, 6, 0, 7, 8, 9, 7, 3, 3, 3, 3}},
      {7, 6, 8, 8, {0, 1, 2, 0, 3, 4, 5, 3}},
      {7, 15, 8, 20, {0, 1, 2, 0, 3, 4, 5, 3, 6, 7, 8, 0, 9, 10, 11, 9, 12, 13, 14, 3}},
  };
  for (const Collapse& c : table)
    if (c.shape == shape && c.nodes == nodes) return &c;
  return nullptr;
}

// memmove allows overlapping ranges, and equal pointers need no work.
void copyValues(const float* src, float* dst, size_t n) {
  if (src != dst) std::memmove(dst, src, n * sizeof(float));
}

}  // namespace

// Packs the shape into bits 0 to 3, the node count into bits 4 to 10 and the data count from bit
// 11 on. Shape 3 with 6 nodes and 3 points gives 3 + 96 + 6144 = 6243. Larger shapes or node
// counts are cut to their field. The id list is borrowed, so it must outlive the key.
DrPtnKey DrPtnKeyMake(int shape, int nodeCount, int dataCount, const int32_t* ids) {
  DrPtnKey k;
  k.packed = (static_cast<uint32_t>(shape) & 0xFu) | ((static_cast<uint32_t>(nodeCount) & 0x7Fu) << 4) |
             (static_cast<uint32_t>(dataCount) << 11);
  k.elemPosIds = ids;
  return k;
}

// Equal packed words imply equal data counts, so both id lists have the same length when they are
// compared. memcmp orders by bytes and not by numeric value, which is enough for a consistent tree
// order. A null list sorts before a real one.
int DrPtnKeyCompare(const DrPtnKey& a, const DrPtnKey& b) {
  if (a.packed != b.packed) return a.packed < b.packed ? -1 : 1;
  const size_t bytes = static_cast<size_t>(a.dataCount()) * 4;
  if (bytes == 0 || a.elemPosIds == b.elemPosIds) return 0;
  if (!a.elemPosIds || !b.elemPosIds) return a.elemPosIds ? 1 : -1;
  const int c = std::memcmp(a.elemPosIds, b.elemPosIds, bytes);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ---- the pattern part ------------------------------------------------------------------------------

void DrDataPattern::construct(int patternKind, const DrPtnKey& k, const float* coords, int extraNodes) {
  kind = patternKind;
  key = k;
  pointCount = k.dataCount();
  const int shape = k.shape(), nodes = k.nodeCount();
  ElemTopoShapeFunctions(shape, nodes, &shapeFuncCount, &shapeFuncs);
  ElemTopoShapeInfo(shape, centroidCoords);
  // The element library's triangle centroid leaves the third area
  // coordinate 0; the sets that read it (the 9-node triangle) need it.
  if (shape == 3) centroidCoords[2] = 1.0f - centroidCoords[0] - centroidCoords[1];
  topology = 0;
  FemGetKorvin25Etop(shape, nodes, &topology);
  // The ids are copied and the key is redirected to the copy, so the pattern does not depend on
  // the caller's list. Until then key still holds the borrowed pointer taken over above.
  if (k.elemPosIds && pointCount > 0) ownIds.assign(k.elemPosIds, k.elemPosIds + pointCount);
  key.elemPosIds = ownIds.empty() ? nullptr : ownIds.data();
  pointIds = key.elemPosIds;
  if (coords) pointCoords.assign(coords, coords + 4 * static_cast<size_t>(pointCount));
  centroidIndex = -1;
  // The first point at the centroid is remembered, so that method 2 can take its value directly.
  // Kind 9 keeps -1 even if such a point exists.
  if (kind != 9)
    for (int i = 0; coords && i < pointCount && centroidIndex < 0; ++i)
      if (near4(coords + 4 * i, centroidCoords)) centroidIndex = i;
  // The buffers hold six floats for each node or point, whichever are more, so nComp must not
  // exceed 6. With 8 nodes, 27 points and no extra nodes that is 27 * 6 = 162 floats.
  const size_t room = static_cast<size_t>(std::max({nodes, pointCount, extraNodes, 1}));
  workValues.assign(6 * room, 0.0f);
  workValues2.assign(6 * room, 0.0f);
  workInts.assign(room, 0);
  workInts2.assign(room, 0);
}

// Reduces the sets to one: method 2 takes the centroid point if there is one, 3 the maximum, 4 the
// minimum, and the rest average. Maximum and minimum work per component, so the result can mix
// values of different points. The result is built in a local array, which lets dst overlap src.
void DrDataPattern::baseMapToCentroid(int nComp, int method, const float* src, float* dst) {
  if (pointCount == 1) {
    copyValues(src, dst, static_cast<size_t>(nComp));
    return;
  }
  if (method == 2 && centroidIndex >= 0) {
    copyValues(src + nComp * centroidIndex, dst, static_cast<size_t>(nComp));
    return;
  }
  // Points whose set is missing take no part; without any point left the
  // centroid set is missing too.
  float out[6];
  int counted = 0;
  for (int p = 0; p < pointCount; ++p) {
    const float* set = src + nComp * p;
    if (DrSetMissing(set, nComp)) continue;
    for (int c = 0; c < nComp; ++c) {
      if (counted == 0)
        out[c] = set[c];
      else if (method == 3)
        out[c] = std::max(out[c], set[c]);
      else if (method == 4)
        out[c] = std::min(out[c], set[c]);
      else
        out[c] += set[c];
    }
    ++counted;
  }
  if (counted == 0) {
    for (int c = 0; c < nComp; ++c) UtlSetNullReal(out + c);
  } else if (method != 3 && method != 4) {
    // The division uses the number of sets that took part: 2, missing, 4 averages to 3.
    for (int c = 0; c < nComp; ++c) out[c] /= static_cast<float>(counted);
  }
  std::memcpy(dst, out, static_cast<size_t>(nComp) * sizeof(float));
}

void DrDataPattern::MapToCentroid(int nComp, int method, const float* src, float* dst, DrDataPattern** result) {
  baseMapToCentroid(nComp, method, src, dst);
  if (result) *result = DrPatternForCentroid(key);
}

// Spreads one centroid value over the nodes. MapToCentroid is virtual, so a derived class's way of
// finding the centroid value is used here, and the local copy allows dst to be the source buffer.
void DrDataPattern::baseMapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result) {
  float centre[6];
  MapToCentroid(nComp, method, src, centre, nullptr);
  for (int n = 0; n < key.nodeCount(); ++n) std::memcpy(dst + nComp * n, centre, static_cast<size_t>(nComp) * 4);
  if (result) *result = DrPatternForNodes(key);
}

void DrDataPattern::MapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result) {
  baseMapToNodes(nComp, method, src, dst, result);
}

// The target's points all receive the same centroid value; there is no interpolation between the
// two patterns. A null target writes no values and is handed back as the result.
void DrDataPattern::MapToPattern(int nComp, int method, const float* src, float* dst, DrDataPattern* target,
                                 DrDataPattern** result) {
  float centre[6];
  MapToCentroid(nComp, method, src, centre, nullptr);
  for (int p = 0; target && p < target->pointCount; ++p)
    std::memcpy(dst + nComp * p, centre, static_cast<size_t>(nComp) * 4);
  if (result) *result = target;
}

void DrDataPattern::ArrangeValues(int nComp, const float* src, float* dst) {
  copyValues(src, dst, static_cast<size_t>(pointCount) * nComp);
}

void DrDataPattern::ArrangeIds(const int* srcA, const int* srcB, int* dstA, int* dstB) {
  if (srcA != dstA) std::memmove(dstA, srcA, static_cast<size_t>(pointCount) * 4);
  if (srcB != dstB) std::memmove(dstB, srcB, static_cast<size_t>(pointCount) * 4);
}

// The returned pointer refers to workValues and is overwritten by later calls on the same pattern.
const float* DrDataPattern::GetCentroidValue(int nComp, const float* src) {
  MapToCentroid(nComp, 2, src, workValues.data(), nullptr);
  return workValues.data();
}

// The rows must not lie in workValues, because they would be overwritten while being gathered.
// That is why the face and edge queries map into workValues2 first.
const float* DrDataPattern::gatherRows(const int* nodes, int n, int nComp, const float* rows) {
  for (int i = 0; i < n; ++i)
    std::memcpy(workValues.data() + nComp * i, rows + nComp * nodes[i], static_cast<size_t>(nComp) * 4);
  return workValues.data();
}

// Maps the values to the element's nodes, then picks the rows of the face in the order of the
// topology's node list. If the face does not exist, the count stays 0 and null is returned.
const float* DrDataPattern::GetFaceNodeValues(int face, int nComp, const float* src, int* count) {
  *count = 0;
  const int* list = nullptr;
  int n = 0;
  if (ElemTopoGetFace(topology, face, &n, &list) != 0 || n <= 0) return nullptr;
  MapToNodes(nComp, 0, src, workValues2.data(), nullptr);
  *count = n;
  return gatherRows(list, n, nComp, workValues2.data());
}

const float* DrDataPattern::GetEdgeNodeValues(int edge, int nComp, const float* src, int* count) {
  *count = 0;
  const int* row = nullptr;
  int n = 0;
  if (ElemTopoGetEdge(topology, edge, &n, &row) != 0 || n <= 0) return nullptr;
  MapToNodes(nComp, 0, src, workValues2.data(), nullptr);
  *count = n;
  return gatherRows(row, n, nComp, workValues2.data());
}

namespace {

// Sums into the first row and divides there, so the rows passed in are changed.
const float* averageRows(float* rows, int n, int nComp) {
  if (!rows || n <= 0) return rows;
  for (int i = 1; i < n; ++i)
    for (int c = 0; c < nComp; ++c) rows[c] += rows[nComp * i + c];
  for (int c = 0; c < nComp; ++c) rows[c] /= static_cast<float>(n);
  return rows;
}

}  // namespace

const float* DrDataPattern::GetFaceAverage(int face, int nComp, const float* src) {
  int n = 0;
  const float* rows = GetFaceNodeValues(face, nComp, src, &n);
  // The rows just returned lie in workValues, also for the overrides in this code, so the buffer
  // is addressed directly to get writable access for the averaging.
  return rows ? averageRows(workValues.data(), n, nComp) : nullptr;
}

const float* DrDataPattern::GetEdgeAverage(int edge, int nComp, const float* src) {
  int n = 0;
  const float* rows = GetEdgeNodeValues(edge, nComp, src, &n);
  return rows ? averageRows(workValues.data(), n, nComp) : nullptr;
}

namespace {

// lead is itself a printf format and has to consume exactly one double, the first component; the
// others follow with the fixed format.
void valueList(std::FILE* out, const char* lead, int nComp, const float* v) {
  std::fprintf(out, lead, static_cast<double>(v[0]));
  for (int c = 1; c < nComp; ++c) std::fprintf(out, ", %-12.6e", static_cast<double>(v[c]));
  std::fputs("\n", out);
}

struct ElemInfo {
  int id = 0, shape = 0, nodes = 0;
};

// A position outside the index, or no index at all, gives zeros, so a dump still works for an
// element that cannot be found.
ElemInfo elemInfo(int position) {
  ElemInfo e;
  const FEMIndex* x = FEMIndexGet();
  if (!x || position < 0 || position >= x->elemCount) return e;
  e.id = x->elemIds[static_cast<size_t>(position)];
  e.shape = x->elemShapes[static_cast<size_t>(position)] + 3;
  e.nodes = FEMIndexElemNodeCount(position);
  return e;
}

int nodeIdAt(int position, int k) {
  const FEMIndex* x = FEMIndexGet();
  const int p = x ? FEMIndexGetElemNodePosition(position, k) : -1;
  return p >= 0 ? x->nodeIds[static_cast<size_t>(p)] : 0;
}

}  // namespace

void DrDataPattern::Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
                         const DrCoordSysKey* system) {
  const ElemInfo e = elemInfo(elemPosition);
  std::fprintf(out, "EID= %-7d, Shape= %-2d, NNode= %-2d, NData= %-2d ", e.id, e.shape, e.nodes, pointCount);
  if (system) DrCoordSysKeyDump(out, *system);
  std::fputs("\n", out);
  for (int p = 0; p < pointCount; ++p) {
    // Without stored point coordinates the centroid's are printed for the points.
    const float* c = pointCoords.empty() ? centroidCoords : pointCoords.data() + 4 * p;
    std::fprintf(out, "   EPID= %-4d: %-6.3e, %-6.3e, %-6.3e, %-6.3e, ", pointIds ? pointIds[p] : 0,
                 static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2]),
                 static_cast<double>(c[3]));
    valueList(out, "Values= %-12.6e", nComp, values + nComp * p);
  }
}

// ---- grid queries: patterns without a visualisation grid -----------------------------------------

void DrDataPattern::GetGrids(int*, const int**, const float**) {}
// These defaults leave their output arguments unwritten, so a caller has to initialise counts and
// pointers before the call. The value queries further down report the lack of a grid with null.
void DrDataPattern::GetFaceGrids(int, int*, const int**, const float**) {}
void DrDataPattern::GetEdgeGrids(int, int*, const int**, const float**) {}
void DrDataPattern::GetVertexGrids(int*, const int**, const float**) {}
int DrDataPattern::GetGridCount() { return 0; }
int DrDataPattern::GetFaceGridCount(int) { return 0; }
int DrDataPattern::GetEdgeGridCount(int) { return 0; }
int DrDataPattern::GetVertexCount() { return 0; }
void DrDataPattern::GetGridLocation(int, int, float*) {}
void DrDataPattern::GetPointLocations(int, int, const float*, float*) {}
const float* DrDataPattern::GetGridValue(int, int, int*, const float*) { return nullptr; }
const float* DrDataPattern::GetGridValues(int, int*, const float*) { return nullptr; }
const float* DrDataPattern::GetFaceGridValues(int, int, int*, const float*) { return nullptr; }
const float* DrDataPattern::GetEdgeGridValues(int, int, int*, const float*) { return nullptr; }
const float* DrDataPattern::GetVertexValues(int, int*, const float*) { return nullptr; }
const float* DrDataPattern::GetFaceGridAverage(int, int, const float*) { return nullptr; }
const float* DrDataPattern::GetElementNodeValues(const float*, int, int) { return nullptr; }
const float* DrDataPattern::GetNodeValue(int, int, const float*) { return nullptr; }

// Computes the point as the sum of shape function times node coordinates. When coordinates, shape
// functions or the element are not available the result is the origin, which cannot be told apart
// from a real point there.
void DrDataPattern::PointLocation(int elemPosition, int pointIndex, float point[3]) const {
  point[0] = point[1] = point[2] = 0.0f;
  const int n = key.nodeCount();
  if (n <= 0 || pointIndex < 0 || pointIndex >= pointCount || pointCoords.empty() || !shapeFuncs) return;
  int got = 0;
  const float* xyz = DrGetElemNodeCoords(elemPosition, &got);
  if (!xyz) return;
  const float* at = pointCoords.data() + 4 * pointIndex;
  // The smallest of the three counts is used, so neither the coordinate rows nor the function
  // table is read past its end.
  for (int i = 0; i < std::min({got, n, shapeFuncCount}); ++i) {
    const float w = shapeFuncs[i](at);
    for (int c = 0; c < 3; ++c) point[c] += w * xyz[3 * static_cast<size_t>(i) + c];
  }
}

// nodalValues needs one row per shape function in node order. It must not overlap out, which is
// cleared first. Without shape functions the result is zero.
void DrDataPattern::Interpolate(const float coords[4], int nComp, const float* nodalValues, float* out) const {
  for (int c = 0; c < nComp; ++c) out[c] = 0.0f;
  for (int j = 0; shapeFuncs && j < shapeFuncCount; ++j) {
    const float w = shapeFuncs[j](coords);
    for (int c = 0; c < nComp; ++c) out[c] += w * nodalValues[nComp * j + c];
  }
}

// ---- centroid patterns -----------------------------------------------------------------------------

DrCentroidPattern::DrCentroidPattern(int patternKind, const DrPtnKey& k, const float* coords) {
  construct(patternKind, k, coords);
}

void DrCentroidPattern::MapToCentroid(int nComp, int method, const float* src, float* dst, DrDataPattern** result) {
  if (pointCount == 1) {
    copyValues(src, dst, static_cast<size_t>(nComp));
    // Kind 0 already is a one-point centroid pattern and can return itself; other kinds look up
    // the registered one.
    if (result) *result = kind == 0 ? this : DrPatternForCentroid(key);
    return;
  }
  DrDataPattern::MapToCentroid(nComp, method, src, dst, result);
}

// Kind 4 keeps its separate points, while the other centroid patterns reduce them to their plain
// mean in a single set. Two points with 2 and 6 become 4.
void DrCentroidPattern::ArrangeValues(int nComp, const float* src, float* dst) {
  if (kind == 4) {
    copyValues(src, dst, static_cast<size_t>(pointCount) * nComp);
    return;
  }
  float out[6];
  for (int c = 0; c < nComp; ++c) {
    float v = src[c];
    if (pointCount > 1) {
      for (int p = 1; p < pointCount; ++p) v += src[nComp * p + c];
      v /= static_cast<float>(pointCount);
    }
    out[c] = v;
  }
  std::memcpy(dst, out, static_cast<size_t>(nComp) * 4);
}

const float* DrCentroidPattern::GetCentroidValue(int nComp, const float* src) {
  // With one point the caller's own pointer comes back, so its lifetime is that of src and not
  // that of a work buffer.
  return pointCount == 1 ? src : DrDataPattern::GetCentroidValue(nComp, src);
}

// The first set of src is repeated for the nodes of the face, without a mapping step.
const float* DrCentroidPattern::GetFaceNodeValues(int face, int nComp, const float* src, int* count) {
  *count = 0;
  const int* list = nullptr;
  int n = 0;
  if (ElemTopoGetFace(topology, face, &n, &list) != 0 || n <= 0) return nullptr;
  for (int i = 0; i < n; ++i) std::memcpy(workValues.data() + nComp * i, src, static_cast<size_t>(nComp) * 4);
  *count = n;
  return workValues.data();
}

const float* DrCentroidPattern::GetEdgeNodeValues(int edge, int nComp, const float* src, int* count) {
  *count = 0;
  const int* row = nullptr;
  int n = 0;
  if (ElemTopoGetEdge(topology, edge, &n, &row) != 0 || n <= 0) return nullptr;
  for (int i = 0; i < n; ++i) std::memcpy(workValues.data() + nComp * i, src, static_cast<size_t>(nComp) * 4);
  *count = n;
  return workValues.data();
}

// Since the face rows are equal copies, their average is the source set itself, and src is
// returned without using a buffer.
const float* DrCentroidPattern::GetFaceAverage(int, int, const float* src) { return src; }
const float* DrCentroidPattern::GetEdgeAverage(int, int, const float* src) { return src; }

void DrCentroidPattern::Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
                             const DrCoordSysKey* system) {
  const ElemInfo e = elemInfo(elemPosition);
  std::fprintf(out, "EID= %-7d, Shape= %-2d, NNode= %-2d ", e.id, e.shape, e.nodes);
  if (system) DrCoordSysKeyDump(out, *system);
  for (int p = 0; p < pointCount; ++p) valueList(out, "  Centroid Values= %-12.6e", nComp, values + nComp * p);
}

// ---- permutable and nodes patterns -----------------------------------------------------------------

DrPermutablePattern::DrPermutablePattern() = default;

// match[j] is the node at source point j, or -1. The permutation gives the source point for each
// arranged slot: nodes first in node order, then the remaining points. Match {2, -1, 0, 1} gives
// {2, 3, 0, 1}. The matched nodes must be 0 to m - 1 to fill the front slots without gaps, and a
// source index must fit into a uint8_t.
void DrPermutablePattern::permute(const std::vector<int>& match) {
  permutation.assign(static_cast<size_t>(pointCount), 0);
  int m = 0;
  for (int v : match) m += v != -1;
  int next = m;
  for (int j = 0; j < static_cast<int>(match.size()); ++j) {
    if (match[j] != -1 && match[j] < pointCount)
      permutation[match[j]] = static_cast<uint8_t>(j);
    else if (match[j] == -1 && next < pointCount)
      permutation[next++] = static_cast<uint8_t>(j);
  }
  unpermuted = true;
  for (int j = 0; j < pointCount; ++j) unpermuted &= permutation[j] == j;
  // The arranged ids go into a list of their own. ownIds keeps the source order because the key
  // points at it and the register is sorted by it.
  permutedIds.assign(static_cast<size_t>(pointCount), 0);
  for (int j = 0; j < pointCount; ++j) permutedIds[j] = ownIds.empty() ? 0 : ownIds[permutation[j]];
  pointIds = permutedIds.data();
  if (!pointCoords.empty()) {
    // The coordinates need a copy since they are reordered in place; four floats per point fit
    // into the six reserved in workValues2.
    std::copy(pointCoords.begin(), pointCoords.end(), workValues2.begin());
    for (int j = 0; j < pointCount; ++j)
      std::memcpy(pointCoords.data() + 4 * j, workValues2.data() + 4 * permutation[j], 16);
  }
  if (centroidIndex >= 0)
    for (int j = 0; j < pointCount; ++j)
      if (permutation[j] == centroidIndex) {
        // centroidIndex now means an arranged slot. The break is needed because the loop compares
        // with this same variable, which has just changed.
        centroidIndex = j;
        break;
      }
}

// The source is copied to workValues2 first, so dst may be the same array as src.
void DrPermutablePattern::ArrangeValues(int nComp, const float* src, float* dst) {
  const size_t n = static_cast<size_t>(key.dataCount()) * nComp;
  std::copy(src, src + n, workValues2.begin());
  for (int j = 0; j < pointCount; ++j)
    std::memcpy(dst + nComp * j, workValues2.data() + nComp * permutation[j], static_cast<size_t>(nComp) * 4);
}

// Both id lists are copied before the first write, so the destinations may be the sources. Unlike
// in the base class, both source pointers are read without exception.
void DrPermutablePattern::ArrangeIds(const int* srcA, const int* srcB, int* dstA, int* dstB) {
  std::copy(srcA, srcA + pointCount, workInts.begin());
  std::copy(srcB, srcB + pointCount, workInts2.begin());
  for (int j = 0; j < pointCount; ++j) {
    dstA[j] = workInts[permutation[j]];
    dstB[j] = workInts2[permutation[j]];
  }
}

DrNodesPattern::DrNodesPattern(int patternKind, const DrPtnKey& k, const float* coords, const std::vector<int>& match) {
  // construct comes first because permute reads the point count, ids, coordinates and buffers that
  // it sets up.
  construct(patternKind, k, coords);
  permute(match);
}

void DrNodesPattern::MapToCentroid(int nComp, int method, const float* src, float* dst, DrDataPattern** result) {
  // Evaluates the shape functions at the centroid for method 0, and for method 2 when no point
  // lies there. Row j of src must belong to node j, which ArrangeValues ensures. Missing values
  // are not skipped on this path, unlike in the base version.
  if (method == 0 || (method == 2 && centroidIndex < 0)) {
    float out[6] = {};
    float total = 0.0f;
    for (int j = 0; shapeFuncs && j < shapeFuncCount; ++j) {
      const float w = shapeFuncs[j](centroidCoords);
      total += w;
      for (int c = 0; c < nComp; ++c) out[c] += w * src[nComp * j + c];
    }
    // A set whose functions do not sum to 1 at the centroid (the 26-node
    // hexahedron's) is weighted by its sum, so constant and linear fields
    // keep their centroid value.
    if (std::fabs(total - 1.0f) > 1e-4f && std::fabs(total) > 1e-6f)
      for (int c = 0; c < nComp; ++c) out[c] /= total;
    std::memcpy(dst, out, static_cast<size_t>(nComp) * 4);
    if (result) *result = DrPatternForCentroid(key);
    return;
  }
  DrDataPattern::MapToCentroid(nComp, method, src, dst, result);
}

void DrNodesPattern::MapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result) {
  if (method == 0) {
    // The node rows lead after arranging, so copying the first nodeCount sets is enough. Kind 2
    // consists of nodes alone and returns itself; kind 6 drops its extra points and returns the
    // plain node pattern.
    copyValues(src, dst, static_cast<size_t>(key.nodeCount()) * nComp);
    if (result) *result = kind == 2 ? this : DrPatternForNodes(key);
    return;
  }
  // The other methods give one value for the whole element: reduce to the centroid, then let the
  // centroid pattern spread it. Method 2 goes through the override so that it can fall back on the
  // shape functions.
  DrDataPattern* centre = DrPatternForCentroid(key);
  if (method == 2)
    MapToCentroid(nComp, 2, src, workValues2.data(), nullptr);
  else
    baseMapToCentroid(nComp, method, src, workValues2.data());
  centre->MapToNodes(nComp, method, workValues2.data(), dst, result);
}

// The rows are taken straight from src, which must be in node order. One node whose first
// component is missing makes the whole face unavailable, with a count of 0.
const float* DrNodesPattern::GetFaceNodeValues(int face, int nComp, const float* src, int* count) {
  *count = 0;
  const int* list = nullptr;
  int n = 0;
  if (ElemTopoGetFace(topology, face, &n, &list) != 0 || n <= 0) return nullptr;
  for (int i = 0; i < n; ++i)
    if (UtlIsNullReal(src[nComp * list[i]])) return nullptr;
  *count = n;
  return gatherRows(list, n, nComp, src);
}

const float* DrNodesPattern::GetEdgeNodeValues(int edge, int nComp, const float* src, int* count) {
  *count = 0;
  const int* row = nullptr;
  int n = 0;
  if (ElemTopoGetEdge(topology, edge, &n, &row) != 0 || n <= 0) return nullptr;
  for (int i = 0; i < n; ++i)
    if (UtlIsNullReal(src[nComp * row[i]])) return nullptr;
  *count = n;
  return gatherRows(row, n, nComp, src);
}

namespace {

// Rows from nodeLimit on are not element nodes and print NID 0.
void nodeLines(std::FILE* out, const DrDataPattern& p, int elemPosition, int nComp, const float* values, int nodeLimit,
               const char* lead, const DrCoordSysKey* system) {
  const ElemInfo e = elemInfo(elemPosition);
  std::fprintf(out, "EID= %-7d, Shape= %-2d, NNode= %-2d, NData= %-2d ", e.id, e.shape, e.nodes, p.pointCount);
  if (system) DrCoordSysKeyDump(out, *system);
  std::fputs("\n", out);
  for (int j = 0; j < p.pointCount; ++j) {
    const float* c = p.pointCoords.empty() ? p.centroidCoords : p.pointCoords.data() + 4 * j;
    std::fprintf(out, "   NID= %-7d, EPID= %-4d: %-6.3e, %-6.3e, %-6.3e, %-6.3e",
                 j < nodeLimit ? nodeIdAt(elemPosition, j) : 0, p.pointIds ? p.pointIds[j] : 0,
                 static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2]),
                 static_cast<double>(c[3]));
    valueList(out, lead, nComp, values + nComp * j);
  }
}

}  // namespace

void DrNodesPattern::Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
                          const DrCoordSysKey* system) {
  nodeLines(out, *this, elemPosition, nComp, values, key.nodeCount(), "   Node Values= %-12.6e", system);
}

// ---- matrix-mapped patterns ------------------------------------------------------------------------

DrMapMatrixPattern::DrMapMatrixPattern() = default;

// Tests whether the points form a regular, possibly shrunken copy of the s-node layout of
// mapShape. If so, the matrix comes from that small element's shape functions evaluated at the
// real nodes, which extrapolates outwards. The other outcomes return a status so that buildMatrix
// can try another way.
int DrMapMatrixPattern::gridMethod(int s) {
  if (mapShape != 2 && mapShape != 4 && mapShape != 8) return DR_STS_NO_MAPPING;
  const int dim = ElemTopoDimension(mapShape);
  float scale[3] = {}, offset[3] = {};
  for (int i = 0; i < dim; ++i) {
    float lo = pointCoords[i], hi = pointCoords[i];
    for (int j = 1; j < s; ++j) {
      lo = std::min(lo, pointCoords[4 * j + i]);
      hi = std::max(hi, pointCoords[4 * j + i]);
    }
    const float range = hi - lo;
    if (range < kMatch) return DR_STS_NO_MAPPING;
    // Scale and offset take the range of the points to 0 to 1. Points from 0.25 to 0.75 give scale
    // 2 and offset -0.5, so a node at 0 is evaluated at -0.5 and one at 1 at 1.5.
    scale[i] = 1.0f / range;
    offset[i] = -scale[i] * lo;
    // The axes must share one scale and offset within the tolerance; a grid stretched differently
    // per direction is refused.
    if (i > 0 && std::fabs(scale[i] - scale[0]) + std::fabs(offset[i] - offset[0]) > kMatch) return DR_STS_NO_MAPPING;
  }
  const ElemParamPoint* small = nullptr;
  if (ElemTopoNodeLayout(mapShape, s, &small) != 0 || !small) return DR_STS_NO_MAPPING;
  std::vector<int> column(static_cast<size_t>(s), -1);
  // column[j] is the layout node that point j falls on after scaling. It lets the points come in
  // whatever order they are stored; a point that hits no layout node ends the attempt.
  for (int j = 0; j < s; ++j) {
    for (int k = 0; k < s && column[j] < 0; ++k) {
      float d = 0.0f;
      for (int i = 0; i < dim; ++i) d += std::fabs(small[k][i] - (scale[i] * pointCoords[4 * j + i] + offset[i]));
      if (d < kMatch) column[j] = k;
    }
    if (column[j] < 0) return DR_STS_NO_MAPPING;
  }
  const ElemParamPoint* full = small;
  if (s != mapNodeCount && (ElemTopoNodeLayout(mapShape, mapNodeCount, &full) != 0 || !full)) return DR_STS_NO_MAPPING;
  int setNodes = 0;
  const ElemShapeFn* fns = nullptr;
  if (const int st = ElemTopoShapeFunctions(mapShape, s, &setNodes, &fns)) return st;
  matrix.assign(static_cast<size_t>(mapNodeCount) * s, 0.0f);
  for (int t = 0; t < mapNodeCount; ++t) {
    float p[4] = {full[t][0], full[t][1], full[t][2], full[t][3]};
    for (int i = 0; i < dim; ++i) p[i] = full[t][i] * scale[i] + offset[i];
    // Row t holds the weights of the source points for target node t, with column j following the
    // source order.
    for (int j = 0; j < s; ++j) matrix[static_cast<size_t>(t) * s + j] = fns[column[j]](p);
  }
  return 0;
}

// Finds the matrix by inversion. Row i of v holds the s shape functions at point i; solving
// against the identity gives the inverse, which turns point values into the nodal values of the
// s-node element.
int DrMapMatrixPattern::directSteps(int s, int rows) {
  int setNodes = 0;
  const ElemShapeFn* fns = nullptr;
  if (const int st = ElemTopoShapeFunctions(mapShape, s, &setNodes, &fns)) return st;
  std::vector<double> v(static_cast<size_t>(s) * s), x(static_cast<size_t>(s) * s, 0.0);
  std::vector<double*> vr(static_cast<size_t>(s)), xr(static_cast<size_t>(s));
  for (int i = 0; i < s; ++i) {
    for (int j = 0; j < s; ++j) v[static_cast<size_t>(i) * s + j] = fns[j](pointCoords.data() + 4 * i);
    x[static_cast<size_t>(i) * s + i] = 1.0;
    vr[i] = v.data() + static_cast<size_t>(i) * s;
    xr[i] = x.data() + static_cast<size_t>(i) * s;
  }
  if (const int st = ElemTopoSolveLinear(s, s, 1e-7, vr.data(), xr.data())) return st;
  matrix.assign(static_cast<size_t>(rows) * s, 0.0f);
  // With as many rows as points the inverse already gives the values at the wanted nodes, so no
  // evaluation at node positions is needed.
  if (rows == s) {
    for (size_t i = 0; i < matrix.size(); ++i) matrix[i] = static_cast<float>(x[i]);
    return 0;
  }
  const ElemParamPoint* nodes = nullptr;
  if (ElemTopoNodeLayout(mapShape, rows, &nodes) != 0 || !nodes) return DR_STS_NO_MAPPING;
  for (int t = 0; t < rows; ++t) {
    for (int j = 0; j < s; ++j) {
      const float n = fns[j](nodes[t]);
      // The wanted nodes are more or fewer than the points, so the s-node element's functions at
      // each node are multiplied by the inverse.
      for (int i = 0; i < s; ++i)
        matrix[static_cast<size_t>(t) * s + i] += n * static_cast<float>(x[static_cast<size_t>(j) * s + i]);
    }
  }
  return 0;
}

// Handles triangles, tetrahedra and wedges. Points in the element library's own coordinates are
// inverted directly for the listed point counts; type 1 points are first tried as a grid on the
// collapsed element. The coordinate type is read from the first point and taken to hold for the
// rest.
int DrMapMatrixPattern::directMethod(int s) {
  const int shape = key.shape();
  if (shape != 3 && shape != 5 && shape != 7) return DR_STS_NO_MAPPING;
  ElemPosRec rec{};
  rec.id = pointIds ? pointIds[0] : 0;
  // Points named by node (id 0 or less) are in the element library's own
  // coordinates: area coordinates for triangles and wedges, volume
  // coordinates for tetrahedra.
  if (rec.id < 1)
    rec.coordinateType = shape == 5 ? 3 : 2;
  else if (DbGetElemPosition(&rec) != 0)
    return DR_STS_NO_MAPPING;
  const int type = rec.coordinateType;
  bool direct = false;
  int rows = mapNodeCount;
  if (shape == 3 && type == 2) {
    if (s != 3 && s != 4 && s != 6 && s != 7) return DR_STS_NO_MAPPING;
    direct = true;
  } else if (shape == 5 && type == 3) {
    if (s != 4 && s != 10) return DR_STS_NO_MAPPING;
    direct = true;
  } else if (shape == 7 && type != 1) {
    if (s == 18 && key.nodeCount() == 15)
      rows = 18;
    else if (s != 6 && s != 10)
      return DR_STS_NO_MAPPING;
    direct = true;
  } else if (type != 1) {
    return DR_STS_NO_MAPPING;
  }
  if (!direct) {
    if (const Collapse* c = collapsedOf(shape, key.nodeCount())) {
      // gridMethod works on these members, so they have to be switched before the call. If it
      // fails they stay switched, and the inversion below runs on the collapsed shape with its
      // node count.
      mapShape = c->asShape;
      mapNodeCount = c->asNodes;
      nodeMap = c->map.data();
      if (gridMethod(s) == 0) return 0;
    }
    rows = mapNodeCount;
  }
  return directSteps(s, rows);
}

// Keeps the coefficients above 1e-6 in magnitude as short column and value lists, so MapToNodes
// skips points without influence on a node.
void DrMapMatrixPattern::compress() {
  rowCounts.assign(static_cast<size_t>(mapNodeCount), 0);
  rowColumns.assign(static_cast<size_t>(mapNodeCount), {});
  rowCoefs.assign(static_cast<size_t>(mapNodeCount), {});
  for (int t = 0; t < mapNodeCount; ++t)
    for (int j = 0; j < sourceCount; ++j) {
      const float coef = matrix[static_cast<size_t>(t) * sourceCount + j];
      if (std::fabs(coef) > 1e-6f) {
        rowColumns[t].push_back(j);
        rowCoefs[t].push_back(coef);
        ++rowCounts[t];
      }
    }
}

// Tries the grid first and the inversion second. The points used are the first s, so a permutable
// pattern must be permuted beforehand.
int DrMapMatrixPattern::buildMatrix(int s) {
  sourceCount = s;
  mapShape = key.shape();
  mapNodeCount = key.nodeCount();
  nodeMap = nullptr;
  if (s <= 0 || s > 64 || static_cast<int>(pointCoords.size()) < 4 * s) return DR_STS_NO_MAPPING;
  int st = gridMethod(s);
  if (st != 0) {
    // The second attempt starts again from the element's own shape and node count.
    mapShape = key.shape();
    mapNodeCount = key.nodeCount();
    nodeMap = nullptr;
    st = directMethod(s);
  }
  if (st == 0) {
    compress();
    // A collapsed element can have more nodes than the real one, 20 for a 10-node tetrahedron, and
    // MapToNodes stores its rows in workValues2.
    const size_t room = 6 * static_cast<size_t>(std::max(mapNodeCount, 1));
    if (workValues2.size() < room) workValues2.resize(room, 0.0f);
  }
  return st;
}

void DrMapMatrixPattern::MapToCentroid(int nComp, int method, const float* src, float* dst, DrDataPattern** result) {
  // The centroid value is found by way of the nodes: extrapolate to them, then let the node
  // pattern take its centroid point or its shape functions.
  if (method == 0 || (method == 2 && centroidIndex < 0)) {
    DrDataPattern* nodes = nullptr;
    MapToNodes(nComp, 0, src, workValues.data(), &nodes);
    nodes->MapToCentroid(nComp, 2, workValues.data(), dst, result);
    return;
  }
  DrDataPattern::MapToCentroid(nComp, method, src, dst, result);
}

// Methods 0 and 2 apply the matrix; the others spread a reduced centroid value. Without a nodeMap
// the rows go directly into dst, which is cleared first, so src must not overlap it.
void DrMapMatrixPattern::MapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result) {
  if (method != 0 && method != 2) {
    baseMapToNodes(nComp, method, src, dst, result);
    return;
  }
  float* t = nodeMap ? workValues2.data() : dst;
  std::fill(t, t + static_cast<size_t>(mapNodeCount) * nComp, 0.0f);
  for (int r = 0; r < mapNodeCount; ++r)
    for (int k = 0; k < rowCounts[r]; ++k) {
      const float coef = rowCoefs[r][k];
      const float* from = src + nComp * rowColumns[r][k];
      for (int c = 0; c < nComp; ++c) t[nComp * r + c] += from[c] * coef;
    }
  if (nodeMap) {
    std::vector<int>& counts = workInts;
    std::fill(counts.begin(), counts.end(), 0);
    // Folds the collapsed element's rows onto the real nodes: the first contribution replaces,
    // later ones add, and the sum is divided by their number. Node 0 of a 3-node triangle thus
    // gets the mean of rows 0 and 3. Since map entries do not exceed their index, this also works
    // when dst is workValues2 itself, as in the face and edge queries.
    for (int h = 0; h < mapNodeCount; ++h) {
      const int m = nodeMap[h];
      for (int c = 0; c < nComp; ++c)
        dst[nComp * m + c] = counts[m] == 0 ? t[nComp * h + c] : dst[nComp * m + c] + t[nComp * h + c];
      ++counts[m];
    }
    for (int m = 0; m < key.nodeCount(); ++m)
      if (counts[m] > 1)
        for (int c = 0; c < nComp; ++c) dst[nComp * m + c] /= static_cast<float>(counts[m]);
  }
  DrDataPattern* nodes = DrPatternForNodes(key);
  if (result) *result = nodes;
  // For method 2 the node values are reduced to their centroid value, which then replaces them at
  // each node.
  if (method == 2) nodes->MapToNodes(nComp, 2, dst, dst, result);
}

DrGaussPattern::DrGaussPattern(const DrPtnKey& k, const float* coords, int* status) {
  // The 64 extra nodes enlarge the work buffers beyond the pattern's own points. A nonzero status
  // means there is no usable matrix, and DrPatternCreate then discards the object.
  construct(3, k, coords, 64);
  *status = buildMatrix(k.dataCount());
}

DrCornersPattern::DrCornersPattern(const DrPtnKey& k, int corners, const std::vector<int>& match, const float* coords,
                                   int* status) {
  // Kind 5 has further points besides the corners, kind 1 has corners alone. permute must run
  // before buildMatrix, because the matrix is made from the first points and these have to be the
  // corners.
  construct(corners < k.dataCount() ? 5 : 1, k, coords, 64);
  permute(match);
  *status = buildMatrix(corners);
}

// The forwarding methods settle which side is used: mapping follows the matrix class, arranging
// follows the permutable class.
void DrCornersPattern::MapToCentroid(int nComp, int method, const float* src, float* dst, DrDataPattern** result) {
  DrMapMatrixPattern::MapToCentroid(nComp, method, src, dst, result);
}

void DrCornersPattern::MapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result) {
  DrMapMatrixPattern::MapToNodes(nComp, method, src, dst, result);
}

void DrCornersPattern::ArrangeValues(int nComp, const float* src, float* dst) {
  DrPermutablePattern::ArrangeValues(nComp, src, dst);
}

void DrCornersPattern::ArrangeIds(const int* srcA, const int* srcB, int* dstA, int* dstB) {
  DrPermutablePattern::ArrangeIds(srcA, srcB, dstA, dstB);
}

void DrCornersPattern::Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
                            const DrCoordSysKey* system) {
  nodeLines(out, *this, elemPosition, nComp, values, kDrShapeCorners[key.shape()], "   Corner Values= %-12.6e", system);
}

DrDummyPattern::DrDummyPattern(const DrPtnKey& k, const float* coords) { construct(7, k, coords); }

// ---- the register ----------------------------------------------------------------------------------

void DrPatternsCreate() { patterns(); }

// Destroys the registered and the dummy patterns, so pattern pointers obtained earlier become
// invalid.
void DrPatternsClear() {
  Register& r = patterns();
  while (!r.tree.empty()) r.tree.erase(std::prev(r.tree.end()));
  r.maxDataCount = 0;
  dummies().clear();
}

// The low 11 bits are the shape and the node count, so keys that differ in points or ids share one
// dummy. Its remaining key fields are those of the first request. Dummies stay outside the
// register and its counts.
DrDataPattern* DrDummyPatternGet(const DrPtnKey& key) {
  const uint32_t shapeAndNodes = key.packed & 0x7FFu;
  auto& d = dummies();
  const auto it = d.find(shapeAndNodes);
  if (it != d.end()) return it->second.get();
  auto* p = new DrDummyPattern(key, nullptr);
  d.emplace(shapeAndNodes, std::unique_ptr<DrDataPattern>(p));
  return p;
}

// Creates the pattern on a miss. The search key borrows the caller's id list, and a new pattern
// makes its own copy, so the list need not outlive the call.
DrDataPattern* DrPatternFind(int shape, int nodeCount, int dataCount, const int32_t* elemPosIds) {
  const DrPtnKey key = DrPtnKeyMake(shape & 0xF, nodeCount & 0x7F, dataCount, elemPosIds);
  Register& r = patterns();
  const auto it = r.tree.find(&key);
  if (it != r.tree.end()) return it->second.get();
  return DrPatternCreate(key);
}

// Searches without creating; null means that the key is not registered.
DrDataPattern* DrPatternLookup(const DrPtnKey& key) {
  Register& r = patterns();
  const auto it = r.tree.find(&key);
  return it != r.tree.end() ? it->second.get() : nullptr;
}

DrDataPattern* DrPatternRegister(DrDataPattern* pattern) { return registerPattern(pattern); }

DrDataPattern* DrPatternForNodes(const DrPtnKey& key) {
  return DrPatternFind(key.shape(), key.nodeCount(), key.nodeCount(), nodePosIds());
}

DrDataPattern* DrPatternForCorners(const DrPtnKey& key) {
  // The remainder keeps the 4-bit shape code within indexes 0 to 8 of the corner table.
  return DrPatternFind(key.shape(), key.nodeCount(), kDrShapeCorners[key.shape() % 9], nodePosIds());
}

DrDataPattern* DrPatternForCentroid(const DrPtnKey& key) {
  return DrPatternFind(key.shape(), key.nodeCount(), 1, kCentroidIds);
}

// Chooses the class by how many points sit on nodes. With the full node set found it is a nodes
// pattern, with as many as the shape has corners a corners pattern, otherwise a Gauss pattern.
// Where no matrix can be built, a centroid pattern remains as the last resort, so the caller gets
// a pattern in each case.
DrDataPattern* DrPatternCreate(const DrPtnKey& key) {
  const int n = key.dataCount(), shape = key.shape(), nodes = key.nodeCount();
  std::vector<float> coords(4 * static_cast<size_t>(std::max(n, 1)), 0.0f);
  // A single point counts as the centroid whatever its id says.
  if (n <= 1) {
    ElemTopoShapeInfo(shape, coords.data());
    return registerPattern(new DrCentroidPattern(0, key, coords.data()));
  }
  const ElemParamPoint* layout = nullptr;
  const bool hasLayout = ElemTopoNodeLayout(shape, nodes, &layout) == 0 && layout;
  std::vector<int> match(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    const int id = key.elemPosIds ? key.elemPosIds[i] : 0;
    float* c = coords.data() + 4 * i;
    if (id == DR_PTN_CENTROID_ID) {
      ElemTopoShapeInfo(shape, c);
    } else if (id <= 0) {
      // A node the element does not have is no node.
      if (-id < nodes) {
        if (hasLayout) std::memcpy(c, layout[-id], 16);
        match[i] = -id;
      }
    } else {
      ElemPosRec rec{};
      rec.id = id;
      if (DbGetElemPosition(&rec) == 0) std::memcpy(c, rec.coordinates, 16);
    }
  }
  // Points given by a position id may still coincide with a node. Here the comparison is by
  // coordinates, and the break lets a node claim one such point.
  for (int node = 0; hasLayout && node < nodes; ++node)
    for (int j = 0; j < n; ++j)
      if (match[j] == -1 && near4(coords.data() + 4 * j, layout[node])) {
        match[j] = node;
        break;
      }
  const int matched = static_cast<int>(std::count_if(match.begin(), match.end(), [](int m) { return m != -1; }));
  DrDataPattern* made = nullptr;
  if (matched == nodes) {
    // Five points on a 4-node element, its nodes plus the centroid, give 4 matches and kind 6; the
    // four nodes alone give kind 2.
    made = new DrNodesPattern(nodes < n ? 6 : 2, key, coords.data(), match);
  } else {
    const int corners = kDrShapeCorners[shape % 9];
    int st = 1;
    if (matched == corners && corners > 0) {
      auto* p = new DrCornersPattern(key, corners, match, coords.data(), &st);
      // The constructor reports through st whether its matrix could be built. An unusable object
      // is deleted before it reaches the register, and the next class is tried.
      if (st == 0)
        made = p;
      else
        delete p;
    }
    if (!made) {
      auto* p = new DrGaussPattern(key, coords.data(), &st);
      if (st == 0)
        made = p;
      else
        delete p;
    }
    // Kind 4 keeps the separate points but maps them through their centroid value.
    if (!made) made = new DrCentroidPattern(n > 1 ? 4 : 0, key, coords.data());
  }
  return registerPattern(made);
}

// Covers the registered patterns' point and node counts since the last clear; dummy patterns are
// not included.
int DrPatternsMaxDataCount() { return patterns().maxDataCount; }

int DrPatternsItemCount() { return static_cast<int>(patterns().tree.size()); }

// An output that cannot be opened is reported as a message and also returned as the status.
int DrPatternsDump(const char* fileName, const char* destination) {
  std::FILE* out = nullptr;
  if (RDMUtlOpenOutput(destination, fileName, &out) != 0 || !out) {
    MsgToFormC(DR_STS_PATTERN_DUMP_OUTPUT, 2, 4000000, nullptr, nullptr, 0, nullptr);
    return DR_STS_PATTERN_DUMP_OUTPUT;
  }
  const Register& r = patterns();
  std::fprintf(out, "  Pattern bush Dump: itemCount = %-d, maxDataCount=%-d\n", static_cast<int>(r.tree.size()),
               r.maxDataCount);
  // The order is that of the packed key, so patterns are sorted by data count first, then by node
  // count, then by shape.
  for (const auto& [key, pattern] : r.tree) {
    std::fprintf(out, "  Pattern Key: elemShape=%-d, nodeCount=%-d, dataCount=%-d\n", key->shape(), key->nodeCount(),
                 key->dataCount());
    std::fputs(" elemPosIds= ", out);
    for (int i = 0; i < key->dataCount(); ++i) std::fprintf(out, " %-d ", key->elemPosIds ? key->elemPosIds[i] : 0);
    std::fputs("\n", out);
  }
  RDMUtlCloseOutput(out);
  return 0;
}
