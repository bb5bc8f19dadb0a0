// The nodal and element data objects.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/node/dbnode.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drpelem.h"
#include "results/DataRegister/drtypes.h"
#include "results/DataRegister/drelemshape.h"
#include "results/DataRegister/drpattern.h"
#include "results/util/femconnect.h"
#include "results/util/femindex.h"
#include "results/util/resutlids.h"
#include "utilities/strings/utltime.h"

namespace {

// The derivation of a search: the candidate value of one point.
struct Candidate {
  // Stays null for scalar data and for ASIS. The end of the search tests it to know whether a
  // component mask has to be cleared.
  DrDeriveFn routine = nullptr;
  int multi = 0;  // several components with derivation ASIS
  const uint8_t* flags = nullptr;
};

// The extremes search shared by the classes: pointsOf(rank) gives the
// number of points of a data entity.
template <class PointsOf>
int searchExtremes(DrDataObject& o, const FEMEntityList* list, DrMinMaxRecord* r, bool skipMissing, PointsOf pointsOf) {
  // Narrowing by list is done on a duplicate, so the data list of the object keeps its entities.
  // The smart pointer frees it on each return.
  std::unique_ptr<FEMEntityList> search(FEMEntityListDuplicate(o.dataList));
  if (!search) return DR_STS_NO_MEMORY;
  if (list) (void)search->Combine(0, list);
  r->dataLocation = o.dataLocation;
  r->minPoint = r->maxPoint = 0;
  if (search->Count() == 0) return DR_STS_NO_DATA;
  r->minEntity = r->maxEntity = r->minBlock = r->maxBlock = 0;
  // Start values with minimum above maximum. They are replaced by the first value taken. If every
  // point is skipped the function still returns 0, and the record keeps minimum above maximum with
  // entities and points at 0.
  r->minimum = 3.4028235e38f;
  r->maximum = -3.4028235e38f;
  Candidate c;
  const int m = o.dataNcomp;
  // Several components without a derivation are compared one by one, so one point can offer
  // several candidates. With a derivation, a point offers a single value.
  if (m > 1 && r->deriveType == DR_DERIVE_ASIS) {
    c.multi = 1;
  } else if (m > 1) {
    int n = 0;
    DrGetDeriveCallback(r->deriveType, m, &n, &c.routine);
    // The search compares one number per point, so a derivation that yields several results is
    // refused before the mask is set.
    if (n != 1 || !c.routine) return DR_STS_DERIVE_NOT_SCALAR;
    // The mask is state outside the object. No return lies between here and the reset at the end,
    // and a new exit added in between would have to clear it too.
    DrSetComponentMask(r->componentFlags);
  }
  bool first = true;
  // The first value sets both ends, so afterwards minimum is not above maximum and a value can
  // move one end at most. The comparisons are strict, so the earliest place wins a tie: for 3, 5,
  // 1, 5 the minimum is the third value and the maximum stays at the second.
  auto take = [&](float v, int position, int point, int block) {
    if (first) {
      first = false;
      r->minimum = r->maximum = v;
      r->minEntity = r->maxEntity = position;
      r->minPoint = r->maxPoint = point;
      r->minBlock = r->maxBlock = block;
    } else if (v < r->minimum) {
      r->minimum = v;
      r->minEntity = position;
      r->minPoint = point;
      r->minBlock = block;
    } else if (v > r->maximum) {
      r->maximum = v;
      r->maxEntity = position;
      r->maxPoint = point;
      r->maxBlock = block;
    }
  };
  // NextBlock continues from the current state, so the walk has to be reset before the loop. The
  // entity iteration is begun anew inside each block.
  o.ResetBlocks();
  while (o.NextBlock()) {
    FEMEntityListIter it;
    search->BeginIteration(&it);
    for (int p = search->NextPosition(&it); p >= 0; p = search->NextPosition(&it)) {
      const int rank = o.Rank(p);
      // A negative rank means that the entity is not in the object, and a negative offset means
      // that it has no data in this block. Both are passed over without an error.
      if (rank < 0 || !o.offsets || o.offsets[rank] < 0 || !o.values) continue;
      const int points = pointsOf(rank);
      for (int pt = 0; pt < points; ++pt) {
        // The points of an entity lie one after another, m values apart. With offset 12, m of 6
        // and point 2 the row starts at 12 + 2 * 6 = 24.
        const float* v = o.values + o.offsets[rank] + pt * m;
        // The first component stands for the whole row in this test.
        if (skipMissing && UtlIsNullReal(v[0])) continue;
        if (m == 1) {
          take(v[0], p, pt, o.currentBlock);
        } else if (c.multi) {
          // A nonzero flag takes the component out of the search.
          for (int k = 0; k < m; ++k)
            if (!r->componentFlags[k]) take(v[k], p, pt, o.currentBlock);
        } else {
          float out[6], outIm[6];
          // The second set of values uses the same offsets as the first. When it is absent, the
          // routine gets null for both the input and the output of that part, and outIm is not
          // compared in either case.
          const float* im = o.conjValues ? o.conjValues + o.offsets[rank] + pt * m : nullptr;
          c.routine(v, out, im, im ? outIm : nullptr);
          take(out[0], p, pt, o.currentBlock);
        }
      }
    }
  }
  // Without this reset the mask would still be in force for the next derivation made elsewhere.
  if (c.routine) DrSetComponentMask(nullptr);
  return 0;
}

// The lead is itself the format of the first value, so it must contain exactly one floating point
// conversion. The later values bring their own comma, and n of 0 prints nothing.
void objectValueList(std::FILE* out, const char* lead, int n, const float* v) {
  for (int k = 0; k < n; ++k) std::fprintf(out, k == 0 ? lead : ", %-12.6e", static_cast<double>(v[k]));
}

}  // namespace

// ---- nodal objects ---------------------------------------------------------------------------

DrNodalObject::DrNodalObject(int type, const DrDataDescriptor* descriptor, const FEMEntityList* entities,
                             const FEMEntityList* average, const FEMEntityList* data, int conj, int blocks)
    : DrDataObject(type, 0, descriptor, entities, average, data, conj, blocks) {
  // Work space for 16 rows of components, the limit that gatherNodes checks against. At least one
  // component is assumed, so that the buffer is not empty. The averages and the face and edge
  // reads return pointers into it, so the next such call overwrites an earlier result.
  scratch.assign(static_cast<size_t>(std::max(dataNcomp, 1) * 16), 0.0f);
  valueCount = dataEntCount * dataNcomp;
}

// Lays the nodes out densely in rank order: with 3 components the node of rank 4 starts at 12. The
// offsetsBuilt test keeps offsets that were filled in by other means, as the factory does.
void DrNodalObject::BuildOffsets() {
  if (offsetsBuilt) return;
  AllocateArrays();
  for (int i = 0; offsets && i < dataEntCount; ++i) offsets[i] = i * dataNcomp;
  spreadOffsets();
  offsetsBuilt = 1;
}

// Does nothing while references remain, so that other holders keep their arrays. Swapping with an
// empty vector gives the memory back, which clear would not do.
void DrNodalObject::FreeArrays() {
  if (refCount != 0) return;
  DrDataObject::FreeArrays();
  std::vector<DrNodeOrigin>().swap(nodeOrigins);
}

// Three cases: a null source drops the origins, a nodal source exchanges them with this object,
// and a source of another class leaves them untouched. The cast gives null in the first and the
// last case, so the null test on other is needed to tell them apart.
void DrNodalObject::TakeArrays(DrDataObject* other) {
  DrDataObject::TakeArrays(other);
  auto* nodal = dynamic_cast<DrNodalObject*>(other);
  if (!other)
    std::vector<DrNodeOrigin>().swap(nodeOrigins);
  else if (nodal)
    nodeOrigins.swap(nodal->nodeOrigins);
}

// Converts the values in place, block by block, and then records the system of each node. A
// failing NeedsTransform returns before a value is touched, and a conversion that is not needed
// counts as success.
int DrNodalObject::Transform(const DrCoordSpec& spec) {
  int noTransform = 0;
  if (int st = NeedsTransform(spec, &noTransform)) return st;
  if (noTransform) return 0;
  BuildOffsets();
  DrCoordSystem* target = spec.kind == 9 ? nullptr : DrGetCoordSystem(spec.id, spec.kind);
  const FEMIndex* x = FEMIndexGet();
  const std::vector<int> positions = DataPositions();
  // The new systems are collected apart and stored after the last block. Each block must be
  // converted from the same source system; writing into coordSystems inside the loop would make
  // block 1 look converted after block 0.
  std::vector<DrCoordSystem*> after(coordSystems);
  // For kinds other than 9 the nodes share one target. For kind 9 the entries start as null and
  // are filled node by node below.
  std::vector<DrCoordSystem*> targets(static_cast<size_t>(dataEntCount), target);
  if (spec.kind == 9 && x) {
    for (int i = 0; i < dataEntCount; ++i) {
      int analysis = 0, reference = 0;
      (void)mDbGetNodeAnalysisIds(x->nodeIds[static_cast<size_t>(positions[static_cast<size_t>(i)])], &analysis,
                                  &reference);
      // The target follows the analysis frame of the node itself, so neighbouring nodes may end in
      // different systems.
      targets[static_cast<size_t>(i)] = DrGetResultCoordSystem(analysis, 3);
    }
  }
  DrCoordSystem* global = DrGetCoordSystem(0, 0);
  ResetBlocks();
  while (NextBlock()) {
    for (int i = 0; i < dataEntCount; ++i) {
      const size_t k = static_cast<size_t>(i);
      if (!offsets || offsets[i] < 0) {
        after[k] = nullptr;
        continue;
      }
      // A node without a recorded system is taken to be in the global one.
      DrCoordSystem* from = coordSystems[k] ? coordSystems[k] : global;
      double point[3] = {0, 0, 0};
      // The axes of a system may depend on the place, so the node coordinates go along. Without an
      // index the origin is used.
      if (x) std::copy_n(&x->nodeXyz[3 * static_cast<size_t>(positions[k])], 3, point);
      DrCoordSystem* result = from;
      from->TransformValues(point, dataNcomp, targets[k], values + offsets[i], &result);
      // The second set gets the same conversion from the same source. The resulting system is
      // already known from the first call, hence the null.
      if (conjValues) from->TransformValues(point, dataNcomp, targets[k], conjValues + offsets[i], nullptr);
      after[k] = result;
    }
  }
  coordSystems = after;
  UpdateCoordFlags();
  // The status reports that some systems are unknown after the conversion. By then the values and
  // systems have already been replaced, so it does not mean that the object is unchanged. Kind 10
  // does not report it.
  return spec.kind != 10 && (coordFlags & DR_COORD_SOME_UNKNOWN) ? 4600202 : 0;
}

// The object serves as the descriptor of its own copy. Without copyData no layout is copied,
// because BuildOffsets can work it out again from the entity count. The result is a new object for
// the caller to hold.
DrDataObject* DrNodalObject::Clone(int copyData) {
  auto* c = new DrNodalObject(dataType, this, entityList, averageList, dataList, hasConj, listDataCount);
  if (copyData) CopyDataTo(c);
  return c;
}

int DrNodalObject::FindExtremes(const FEMEntityList* list, DrMinMaxRecord* record) {
  // A node has a single point, and the test for missing values is off, so absent nodes are
  // recognised by their offsets.
  return searchExtremes(*this, list, record, false, [](int) { return 1; });
}

// Does not build the offsets itself: an object whose offsets are not there yet lists its nodes as
// NO DATA. Without an index the printed node id is 0.
void DrNodalObject::DumpValues(std::FILE* out) {
  Dump(out);
  const FEMIndex* x = FEMIndexGet();
  const std::vector<int> positions = DataPositions();
  ResetBlocks();
  while (NextBlock()) {
    if (listDataCount > 1) std::fprintf(out, "---History Block=%d, Order=%d\n", currentBlock, currentBlock);
    for (int i = 0; i < dataEntCount; ++i) {
      const int id = x ? x->nodeIds[static_cast<size_t>(positions[static_cast<size_t>(i)])] : 0;
      if (!offsets || offsets[i] < 0) {
        std::fprintf(out, "   NID=%d:  NO DATA\n", id);
        continue;
      }
      std::fprintf(out, "NID= %-8d ", id);
      if (DrCoordSystem* s = GetCoordSystem(i)) DrCoordSysKeyDump(out, *s);
      objectValueList(out, ": %-12.6e", dataNcomp, values + offsets[i]);
      if (conjValues) {
        std::fputs("\n  ", out);
        for (int k = 0; k < dataNcomp; ++k)
          std::fprintf(out, ", %-12.6e", static_cast<double>(conjValues[offsets[i] + k]));
      }
      std::fputs("\n", out);
    }
  }
}

void DrNodalObject::GetTableKind(int* kind, int* positionCode) {
  *kind = 1;
  *positionCode = DrGetLocationCode(0);
}

// Null when the node is not in the data or when no origins were recorded. The pointer leads into
// the vector and is valid until the origins are freed or exchanged.
const DrNodeOrigin* DrNodalObject::GetNodeOrigin(int position) const {
  const int r = Rank(position);
  return r < 0 || nodeOrigins.empty() ? nullptr : &nodeOrigins[static_cast<size_t>(r)];
}

// Gives null for a node without data, without a system, or with a system of kind 0 or 8. Kind 1 is
// evaluated at a place in space, the remaining kinds through the element that the nodal value came
// from.
const float* DrNodalObject::GetNodeMatrix(int nodePosition) {
  const int r = Rank(nodePosition);
  if (r < 0 || coordSystems.empty() || !offsets || offsets[r] < 0) return nullptr;
  DrCoordSystem* s = coordSystems[static_cast<size_t>(r)];
  if (!s || s->kind == 0 || s->kind == 8) return nullptr;
  if (s->kind == 1) {
    double p[3] = {0, 0, 0};
    const FEMIndex* x = FEMIndexGet();
    // The coordinates matter just for systems that vary from point to point; the others are asked
    // at the origin.
    if (s->perPoint && x) std::copy_n(&x->nodeXyz[3 * static_cast<size_t>(nodePosition)], 3, p);
    return s->GetMatrixAtPoint(p);
  }
  // A node alone does not determine an element-based system. The recorded origin supplies the
  // element and the point in it, and without origins there is no matrix.
  if (nodeOrigins.empty()) return nullptr;
  const DrNodeOrigin& o = nodeOrigins[static_cast<size_t>(r)];
  DrDataPattern* pattern = DrPatternForNodes(DrElemKey(o.elemPosition));
  int noTransform = 0;
  return s->GetMatrix(o.elemPosition, s->kind, o.point, pattern, &noTransform);
}

float* DrNodalObject::GetElementNodeData(int elemPosition, int localNode) {
  const int node = FEMIndexGetElemNodePosition(elemPosition, localNode);
  return node < 0 ? nullptr : GetEntityData(node);
}

// Averages the nodes that have data, dividing by the number found. The number must reach the
// corner count of the shape: with 4 corners and 10 nodes, 4 values found are summed and divided by
// 4, while 3 give null. The result lies in scratch.
const float* DrNodalObject::AverageOverElement(int elemPosition) {
  const int n = FEMIndexElemNodeCount(elemPosition);
  std::fill(scratch.begin(), scratch.begin() + dataNcomp, 0.0f);
  int found = 0;
  for (int k = 0; k < n; ++k) {
    const float* v = GetElementNodeData(elemPosition, k);
    if (!v) continue;
    ++found;
    for (int c = 0; c < dataNcomp; ++c) scratch[static_cast<size_t>(c)] += v[c];
  }
  if (found == 0 || found < kDrShapeCorners[DrElemShape(elemPosition) % 9]) return nullptr;
  for (int c = 0; c < dataNcomp; ++c) scratch[static_cast<size_t>(c)] /= static_cast<float>(found);
  return scratch.data();
}

namespace {

// Interpolation of missing mid-side values from the corner values: rows of
// (node, weights of c1..c4).
struct Rule {
  // Counted from 1 in the gathered order, corners first; gatherNodes subtracts 1 to get the row.
  int node;
  // The weights of a rule sum to 1, so equal corner values give that value back up to rounding.
  // Weights left out of an initializer are zero.
  float w[4];
};
constexpr float k13 = 0.33333334f, k23 = 0.6666667f, k19 = 1.0f / 9, k29 = 2.0f / 9, k49 = 4.0f / 9;
const Rule kEdge3[] = {{3, {0.5f, 0.5f}}};
// Node 3 lies nearer to corner 1 and node 4 nearer to corner 2. Corner values 3 and 9 give 5 and
// 7.
const Rule kEdge4[] = {{3, {k23, k13}}, {4, {k13, k23}}};
const Rule kTri6[] = {{4, {0.5f, 0.5f, 0}}, {5, {0, 0.5f, 0.5f}}, {6, {0.5f, 0, 0.5f}}};
// As for six nodes, with node 7 as the mean of the three corners.
const Rule kTri7[] = {{4, {0.5f, 0.5f, 0}}, {5, {0, 0.5f, 0.5f}}, {6, {0.5f, 0, 0.5f}}, {7, {k13, k13, k13}}};
// Two nodes per side, going round 1-2, 2-3, 3-1. The first of each pair is the nearer one to the
// corner where the side starts, so node 8 leans to corner 3.
const Rule kTri9[] = {{4, {k23, k13, 0}}, {5, {k13, k23, 0}}, {6, {0, k23, k13}},
                      {7, {0, k13, k23}}, {8, {k13, 0, k23}}, {9, {k23, 0, k13}}};
// Nodes 4 to 9 follow the nine-node triangle, and 10 to 13 mix all three corners. Corner values 9,
// 9 and 18 give node 10 the value 6 + 2 + 2 = 10.
const Rule kTri13[] = {{4, {k23, k13, 0}},    {5, {k13, k23, 0}},   {6, {0, k23, k13}},    {7, {0, k13, k23}},
                       {8, {k13, 0, k23}},    {9, {k23, 0, k13}},   {10, {k23, k29, k19}}, {11, {k13, k49, k29}},
                       {12, {k13, k29, k49}}, {13, {k23, k19, k29}}};
const Rule kQuad8[] = {
    {5, {0.5f, 0.5f, 0, 0}}, {6, {0, 0.5f, 0.5f, 0}}, {7, {0, 0, 0.5f, 0.5f}}, {8, {0.5f, 0, 0, 0.5f}}};
const Rule kQuad9[] = {{5, {0.5f, 0.5f, 0, 0}},
                       {6, {0, 0.5f, 0.5f, 0}},
                       {7, {0, 0, 0.5f, 0.5f}},
                       {8, {0.5f, 0, 0, 0.5f}},
                       {9, {0.25f, 0.25f, 0.25f, 0.25f}}};
// The last side runs from corner 4 back to corner 1, so node 11 leans to corner 4 and node 12 to
// corner 1.
const Rule kQuad12[] = {{5, {k23, k13, 0, 0}}, {6, {k13, k23, 0, 0}},  {7, {0, k23, k13, 0}},  {8, {0, k13, k23, 0}},
                        {9, {0, 0, k23, k13}}, {10, {0, 0, k13, k23}}, {11, {k13, 0, 0, k23}}, {12, {k23, 0, 0, k13}}};
// The inner nodes 13 to 16 carry products of the side weights: 4/9 is 2/3 * 2/3, 2/9 is 2/3 * 1/3
// and 1/9 is 1/3 * 1/3. Node 13 is nearest to corner 1, and the others follow in corner order.
const Rule kQuad16[] = {{5, {k23, k13, 0, 0}},      {6, {k13, k23, 0, 0}},      {7, {0, k23, k13, 0}},
                        {8, {0, k13, k23, 0}},      {9, {0, 0, k23, k13}},      {10, {0, 0, k13, k23}},
                        {11, {k13, 0, 0, k23}},     {12, {k23, 0, 0, k13}},     {13, {k49, k29, k19, k29}},
                        {14, {k29, k49, k29, k19}}, {15, {k19, k29, k49, k29}}, {16, {k29, k19, k29, k49}}};

// Both numbers are needed for the choice, since nine nodes can belong to a triangle or to a
// quadrilateral with different rules. When no layout fits, the outputs are left as they were.
bool rulesFor(int corners, int n, const Rule** rules, int* count) {
  struct Layout {
    int corners, nodes;
    const Rule* rules;
    int count;
  };
  // The last number is the row count of the table and must agree with it, or gatherNodes reads
  // past its end. It equals nodes minus corners, for example 13 - 3 = 10.
  static const Layout layouts[] = {{2, 3, kEdge3, 1},   {2, 4, kEdge4, 2},   {3, 6, kTri6, 3},  {3, 7, kTri7, 4},
                                   {3, 9, kTri9, 6},    {3, 13, kTri13, 10}, {4, 8, kQuad8, 4}, {4, 9, kQuad9, 5},
                                   {4, 12, kQuad12, 8}, {4, 16, kQuad16, 12}};
  for (const Layout& l : layouts)
    if (l.corners == corners && l.nodes == n) {
      *rules = l.rules;
      *count = l.count;
      return true;
    }
  return false;
}

}  // namespace

// Collects one row per node in scratch and fills gaps from the corners. The nodes must come
// corners first. Null is returned for an empty or too long list, for a missing corner, and for a
// gap in a layout without rules.
const float* DrNodalObject::gatherNodes(int, const int* nodes, int n, int corners, int) {
  const size_t room = scratch.size() / static_cast<size_t>(std::max(dataNcomp, 1));
  if (n <= 0 || static_cast<size_t>(n) > room) return nullptr;
  int firstMissing = -1;
  for (int j = 0; j < n; ++j) {
    const float* v = nodes[j] >= 0 ? GetEntityData(nodes[j]) : nullptr;
    // Rows of absent nodes are filled with the null value, which is how the interpolation below
    // finds them.
    for (int c = 0; c < dataNcomp; ++c) {
      float& slot = scratch[static_cast<size_t>(j * dataNcomp + c)];
      if (v)
        slot = v[c];
      else
        UtlSetNullReal(&slot);
    }
    if (!v && firstMissing < 0) firstMissing = j;
  }
  if (firstMissing < 0) return scratch.data();
  // The first gap has the lowest index, so if it lies beyond the corners then all corner nodes
  // have data. The rules draw on the corners alone, hence a missing corner cannot be made good.
  if (firstMissing < corners) return nullptr;
  const Rule* rules = nullptr;
  int count = 0;
  if (!rulesFor(corners, n, &rules, &count)) return nullptr;
  for (int r = 0; r < count; ++r) {
    const int j = rules[r].node - 1;
    for (int c = 0; c < dataNcomp; ++c) {
      float& slot = scratch[static_cast<size_t>(j * dataNcomp + c)];
      // Works per component: a value that is present is kept, and a null component in an otherwise
      // present node is filled as well.
      if (!UtlIsNullReal(slot)) continue;
      float v = 0.0f;
      // On a three-node edge with corner values 2 and 6 the middle node gets 0.5 * 2 + 0.5 * 6 =
      // 4.
      for (int k = 0; k < corners; ++k) v += rules[r].w[k] * scratch[static_cast<size_t>(k * dataNcomp + c)];
      slot = v;
    }
  }
  return scratch.data();
}

// The count is set even when null is returned, so the pointer decides whether there is data. The
// values lie in scratch, one row per face node.
const float* DrNodalObject::GetFaceData(int elemPosition, int face, int* count) {
  int nodes[16];
  const int n = FEMConnectFaceNodes(elemPosition, face, nodes);
  int cornerIds[4];
  // The connectivity routine takes a shape number 3 lower than the one from DrElemShape.
  const int corners = FEMConnectFaceCorners(DrElemShape(elemPosition) - 3, face, cornerIds);
  if (count) *count = n;
  return gatherNodes(elemPosition, nodes, n, corners, 0);
}

const float* DrNodalObject::GetEdgeData(int elemPosition, int edge, int* count) {
  int list[16], nodes[16];
  const int n = FEMConnectEdgeNodeList(elemPosition, edge, list);
  if (count) *count = n;
  // Both ends are needed below, so a shorter list has no edge data.
  if (n < 2) return nullptr;
  // Corners first, then the interior nodes in their order along the edge.
  nodes[0] = list[0];
  nodes[1] = list[n - 1];
  // The list 10, 11, 12, 13 becomes 10, 13, 11, 12. That is the order kEdge4 expects, with its
  // node 3 next to the first corner.
  for (int j = 1; j + 1 < n; ++j) nodes[j + 1] = list[j];
  return gatherNodes(elemPosition, nodes, n, 2, 1);
}

// Includes the values that GetFaceData interpolated, so the divisor is the full node count of the
// face and not the number of nodes with data.
const float* DrNodalObject::GetFaceAverage(int elemPosition, int face) {
  int n = 0;
  if (!GetFaceData(elemPosition, face, &n) || n <= 0) return nullptr;
  for (int c = 0; c < dataNcomp; ++c) {
    double s = 0;
    for (int j = 0; j < n; ++j) s += scratch[static_cast<size_t>(j * dataNcomp + c)];
    // The mean replaces the first row in place. That is possible because component c is written
    // after its column has been summed and the later columns do not read it.
    scratch[static_cast<size_t>(c)] = static_cast<float>(s / n);
  }
  return scratch.data();
}

// Same reduction as for a face, over the rows left in scratch by GetEdgeData.
const float* DrNodalObject::GetEdgeAverage(int elemPosition, int edge) {
  int n = 0;
  if (!GetEdgeData(elemPosition, edge, &n) || n <= 0) return nullptr;
  for (int c = 0; c < dataNcomp; ++c) {
    double s = 0;
    for (int j = 0; j < n; ++j) s += scratch[static_cast<size_t>(j * dataNcomp + c)];
    scratch[static_cast<size_t>(c)] = static_cast<float>(s / n);
  }
  return scratch.data();
}

// The room needed in out depends on the case: valueCount for scalars, the unflagged components of
// each node for ASIS, and one value per node for a derivation. Ten nodes with 6 components, two of
// them flagged, give 40 values. Rows are addressed by rank times dataNcomp, not through the
// offsets, so the dense layout of BuildOffsets is a precondition.
int DrNodalObject::ExtractValues(float* out, int deriveType, const uint8_t* flags) {
  if (!out) return 4600303;
  if (dataNcomp == 1) {
    if (values) std::copy(values, values + valueCount, out);
    return 0;
  }
  if (deriveType == DR_DERIVE_ASIS) {
    size_t k = 0;
    for (int i = 0; i < dataEntCount; ++i)
      for (int c = 0; c < dataNcomp; ++c)
        if (!flags || !flags[c]) out[k++] = values[i * dataNcomp + c];
    return 0;
  }
  int n = 0;
  DrDeriveFn routine = nullptr;
  DrGetDeriveCallback(deriveType, dataNcomp, &n, &routine);
  // Exactly one result per node is required, since out advances by one and im has room for a
  // single number.
  if (n != 1 || !routine) return DR_STS_DERIVE_NOT_SCALAR;
  if (flags) DrSetComponentMask(flags);
  for (int i = 0; i < dataEntCount; ++i) {
    float im = 0.0f;
    routine(values + i * dataNcomp, out + i, conjValues ? conjValues + i * dataNcomp : nullptr,
            conjValues ? &im : nullptr);
  }
  DrSetComponentMask(nullptr);
  return 0;
}

// ---- element-based objects ---------------------------------------------------------------

void DrElDataObject::AllocateArrays() {
  DrDataObject::AllocateArrays();
  // Assigned just when the size differs, so a repeated call keeps patterns that are already set.
  if (patterns.size() != static_cast<size_t>(dataEntCount)) patterns.assign(static_cast<size_t>(dataEntCount), nullptr);
}

void DrElDataObject::FreeArrays() {
  if (refCount != 0) return;
  DrDataObject::FreeArrays();
  std::vector<DrDataPattern*>().swap(patterns);
}

// Handles the patterns as the nodal class handles its origins: dropped for null, exchanged with an
// element-based source, otherwise kept.
void DrElDataObject::TakeArrays(DrDataObject* other) {
  DrDataObject::TakeArrays(other);
  auto* el = dynamic_cast<DrElDataObject*>(other);
  if (!other)
    std::vector<DrDataPattern*>().swap(patterns);
  else if (el)
    patterns.swap(el->patterns);
}

// Locations 0 to 3 give 0, the range 4 to 12 that the factory turns into p-element objects gives
// 1, and other numbers, negative ones included, give 2.
int DrElDataObject::GetLocationClass() const {
  return dataLocation >= 0 && dataLocation <= 3 ? 0 : dataLocation >= 4 && dataLocation <= 12 ? 1 : 2;
}

DrDataPattern* DrElDataObject::GetElementPattern(int position) const {
  const int r = Rank(position);
  return r < 0 || patterns.empty() ? nullptr : patterns[static_cast<size_t>(r)];
}

// No origin is needed here, as the caller names the element and the point directly. Null means
// that the element is not in the data or has no system.
const float* DrElDataObject::GetPointMatrix(int elemPosition, int point) {
  const int r = Rank(elemPosition);
  if (r < 0 || coordSystems.empty() || !coordSystems[static_cast<size_t>(r)]) return nullptr;
  DrCoordSystem* s = coordSystems[static_cast<size_t>(r)];
  int noTransform = 0;
  return s->GetMatrix(elemPosition, s->kind, point, GetElementPattern(elemPosition), &noTransform);
}

// Takes over patterns and offsets but no values. The offsets are rescaled to the component count
// of this object, so a six-component layout can serve for derived scalars. Both objects end with
// block 0 selected.
void DrElDataObject::CopyLayoutFrom(DrDataObject* source) {
  AllocateArrays();
  DrDataPattern** theirs = source->GetPatterns();
  // The pattern pointers are shared with the source, and the shorter of the two entity counts
  // limits the copy.
  if (theirs && !patterns.empty())
    std::copy(theirs, theirs + std::min(dataEntCount, source->dataEntCount), patterns.begin());
  const int from = std::max(source->dataNcomp, 1);
  source->ResetBlocks();
  while (source->NextBlock()) {
    SelectBlock(source->currentBlock);
    // Dividing by the source components gives the row, multiplying gives the new start: offset 24
    // with 6 components is row 4, which starts at 4 for scalars. The division comes first, so
    // source offsets must be multiples of the component count. Missing entries stay at -1.
    for (int i = 0; offsets && source->offsets && i < std::min(dataEntCount, source->dataEntCount); ++i)
      offsets[i] = source->offsets[i] < 0 ? -1 : source->offsets[i] / from * dataNcomp;
  }
  source->SelectBlock(0);
  SelectBlock(0);
  offsetsBuilt = 1;
}

// Follows the nodal Transform with one target for all elements. As there, the new systems are held
// back until the last block, because each block starts from the old ones.
int DrElDataObject::Transform(const DrCoordSpec& spec) {
  int noTransform = 0;
  if (int st = NeedsTransform(spec, &noTransform)) return st;
  if (noTransform) return 0;
  BuildOffsets();
  DrCoordSystem* target = DrGetCoordSystem(spec.id, spec.kind);
  DrCoordSystem* global = DrGetCoordSystem(0, 0);
  const std::vector<int> positions = DataPositions();
  std::vector<DrCoordSystem*> after(coordSystems);
  ResetBlocks();
  while (NextBlock()) {
    for (int i = 0; i < dataEntCount; ++i) {
      const size_t k = static_cast<size_t>(i);
      if (!offsets || offsets[i] < 0) {
        after[k] = nullptr;
        continue;
      }
      DrCoordSystem* from = coordSystems[k] ? coordSystems[k] : global;
      DrCoordSystem* result = from;
      // Passes the object and the element position instead of a value pointer, since an element
      // may hold several points.
      from->TransformObjectValues(this, positions[k], target, &result);
      after[k] = result;
    }
  }
  coordSystems = after;
  UpdateCoordFlags();
  return spec.kind != 10 && (coordFlags & DR_COORD_SOME_UNKNOWN) ? 4600202 : 0;
}

int DrElDataObject::FindExtremes(const FEMEntityList* list, DrMinMaxRecord* record) {
  // Missing points are skipped here. The number of points comes from the pattern, or else from the
  // stored values: 24 values with 6 components are 4 points.
  return searchExtremes(*this, list, record, true, [this](int rank) {
    const DrDataPattern* p = patterns.empty() ? nullptr : patterns[static_cast<size_t>(rank)];
    return p ? p->pointCount : GetEntityValueCount(rank) / std::max(dataNcomp, 1);
  });
}

void DrElDataObject::DumpValues(std::FILE* out) {
  Dump(out);
  const FEMIndex* x = FEMIndexGet();
  const std::vector<int> positions = DataPositions();
  ResetBlocks();
  while (NextBlock()) {
    if (listDataCount > 1) std::fprintf(out, "---History Block=%d, Order=%d\n", currentBlock, currentBlock);
    for (int i = 0; i < dataEntCount; ++i) {
      const int e = positions[static_cast<size_t>(i)];
      DrDataPattern* p = patterns.empty() ? nullptr : patterns[static_cast<size_t>(i)];
      // An element needs a pattern as well as an offset to be listed, because the pattern does the
      // printing.
      if (!offsets || offsets[i] < 0 || !p) {
        std::fprintf(out, "   EID=%d:  NO DATA\n", x ? x->elemIds[static_cast<size_t>(e)] : 0);
        continue;
      }
      p->Dump(out, e, dataNcomp, values + offsets[i], GetCoordSystem(i));
      if (conjValues) p->Dump(out, e, dataNcomp, conjValues + offsets[i], GetCoordSystem(i));
    }
  }
}

void DrElDataObject::GetTableKind(int* kind, int* positionCode) {
  *kind = 2;
  if (dataLocation == 2 || dataLocation == 3) {
    *positionCode = DrGetLocationCode(dataLocation);
    return;
  }
  // Without a first pattern the position code is left as the caller had it, while the kind is
  // already set.
  if (dataEntCount == 0 || patterns.empty() || !patterns[0]) return;
  auto code = [](int k) { return k == 0 ? 1 : k == 1 ? 7 : k == 2 ? 2 : k == 3 ? 3 : k == 8 ? 8 : 4; };
  const int first = patterns[0]->kind;
  int c = code(first);
  // Elements of differing kinds get the general code 4: kinds 2, 2, 8 give 4, while 2, 2 give 2.
  // Elements without a pattern do not count.
  for (const DrDataPattern* p : patterns)
    if (p && p->kind != first) c = 4;
  *positionCode = c;
}

// ---- the element classes -------------------------------------------------------------------

DrENodalObject::DrENodalObject(int type, const DrDataDescriptor* descriptor, const FEMEntityList* entities,
                               const FEMEntityList* average, const FEMEntityList* data, int conj, int blocks)
    : DrElDataObject(type, 2, descriptor, entities, average, data, conj, blocks) {
  int nodes = 0;
  // Elements differ in node count, so the sizes are summed: 8 and 6 nodes with 6 components need
  // 84 values.
  for (int e : DataPositions()) nodes += FEMIndexElemNodeCount(e);
  valueCount = dataNcomp * nodes;
}

// A running sum places the elements one behind the other. With 6 components, an element of 8 nodes
// starts at 0 and the next one at 48. An element without a pattern adds nothing to the sum.
void DrENodalObject::BuildOffsets() {
  if (offsetsBuilt) return;
  AllocateArrays();
  int sum = 0;
  const std::vector<int> positions = DataPositions();
  // Consecutive elements mostly share their shape: the last pattern is kept.
  DrDataPattern* last = nullptr;
  // No element has these numbers, so the first one looks up its pattern.
  int lastShape = -1, lastNodes = -1;
  for (int i = 0; i < dataEntCount; ++i) {
    const int e = positions[static_cast<size_t>(i)];
    const int shape = DrElemShape(e), nodes = FEMIndexElemNodeCount(e);
    // The shape alone does not decide, because the same shape with a different number of nodes
    // needs a pattern of its own.
    if (shape != lastShape || nodes != lastNodes) {
      last = DrPatternForNodes(DrElemKey(e));
      lastShape = shape;
      lastNodes = nodes;
    }
    DrDataPattern* p = last;
    patterns[static_cast<size_t>(i)] = p;
    if (offsets) offsets[i] = sum;
    sum += (p ? p->pointCount : 0) * dataNcomp;
  }
  spreadOffsets();
  offsetsBuilt = 1;
}

DrDataObject* DrENodalObject::Clone(int copyData) {
  auto* c = new DrENodalObject(dataType, this, entityList, averageList, dataList, hasConj, listDataCount);
  if (copyData) CopyDataTo(c);
  return c;
}

DrCentroidObject::DrCentroidObject(int type, const DrDataDescriptor* descriptor, const FEMEntityList* entities,
                                   const FEMEntityList* average, const FEMEntityList* data, int conj, int blocks)
    : DrElDataObject(type, 3, descriptor, entities, average, data, conj, blocks) {
  // One row per element, as in the nodal class.
  valueCount = dataNcomp * dataEntCount;
}

// The dense layout needs no running sum, because a centroid pattern stands for a single row.
// Element 3 with 6 components starts at 18.
void DrCentroidObject::BuildOffsets() {
  if (offsetsBuilt) return;
  AllocateArrays();
  const std::vector<int> positions = DataPositions();
  for (int i = 0; i < dataEntCount; ++i) {
    patterns[static_cast<size_t>(i)] = DrPatternForCentroid(DrElemKey(positions[static_cast<size_t>(i)]));
    if (offsets) offsets[i] = i * dataNcomp;
  }
  spreadOffsets();
  offsetsBuilt = 1;
}

DrDataObject* DrCentroidObject::Clone(int copyData) {
  auto* c = new DrCentroidObject(dataType, this, entityList, averageList, dataList, hasConj, listDataCount);
  if (copyData) CopyDataTo(c);
  return c;
}

DrElementObject::DrElementObject(int type, const DrDataDescriptor* descriptor, const FEMEntityList* entities,
                                 const FEMEntityList* average, const FEMEntityList* data, int conj, int blocks,
                                 int count)
    : DrElDataObject(type, 1, descriptor, entities, average, data, conj, blocks) {
  // The points per element cannot be told from the entity lists, so the caller has to supply the
  // size.
  valueCount = count;
}

// Works out no offsets, as the lists do not determine them. They have to come from the factory or
// from CopyLayoutFrom.
void DrElementObject::BuildOffsets() {
  if (offsetsBuilt) return;
  AllocateArrays();
  offsetsBuilt = 1;
}

DrDataObject* DrElementObject::Clone(int copyData) {
  auto* c = new DrElementObject(dataType, this, entityList, averageList, dataList, hasConj, listDataCount, valueCount);
  if (copyData) {
    CopyDataTo(c);
  } else {
    // The layout cannot be rebuilt by BuildOffsets, so even a clone without values must receive it
    // here.
    c->CopyLayoutFrom(this);
  }
  return c;
}

// ---- p-element objects ----------------------------------------------------------------------

DrPElementObject::DrPElementObject(int type, int location, const DrDataDescriptor* descriptor,
                                   const FEMEntityList* entities, const FEMEntityList* average,
                                   const FEMEntityList* data, int conj, int blocks, int count)
    : DrElDataObject(type, location, descriptor, entities, average, data, conj, blocks) {
  valueCount = count;
}

// As for element objects, this allocates without computing offsets, which is why Clone copies the
// layout.
void DrPElementObject::BuildOffsets() {
  if (offsetsBuilt) return;
  AllocateArrays();
  offsetsBuilt = 1;
}

DrDataObject* DrPElementObject::Clone(int copyData) {
  auto* c = new DrPElementObject(dataType, dataLocation, this, entityList, averageList, dataList, hasConj,
                                 listDataCount, valueCount);
  if (copyData) {
    CopyDataTo(c);
  } else {
    c->CopyLayoutFrom(this);
  }
  return c;
}

// Sizes the object for another list from the grid count of its elements, using the same resolution
// in three directions. It returns the new entity count, not the value count.
int DrPElementObject::ResizeForList(const FEMEntityList* list) {
  const int r = DrPElementLocationIndex(dataLocation) + 1;
  const int res[3] = {r, r, r};
  std::vector<int> ids;
  if (list) {
    FEMEntityListIter it;
    for (int id = list->NextId(&it); id >= 0; id = list->NextId(&it)) ids.push_back(id);
  }
  const int grids = DrPElemGridSum(static_cast<int>(ids.size()), res, ids.data());
  DrDataObject::ResizeForList(list);
  // Set after the base class has resized, so that the count based on grids is the one that stands.
  valueCount = grids * dataNcomp;
  return dataEntCount;
}

// Shared check of the grid getters. Either the pattern is returned and rows points to the first
// value of the element in the selected block, or both are null.
DrDataPattern* DrPElementObject::patternOf(int position, const float** rows) {
  const int r = Rank(position);
  *rows = nullptr;
  if (r < 0 || patterns.empty() || !patterns[static_cast<size_t>(r)] || !offsets || offsets[r] < 0 || !values)
    return nullptr;
  *rows = values + offsets[r];
  return patterns[static_cast<size_t>(r)];
}

// The pattern finds the grid within the rows. If there is no pattern, count is not written, so
// callers should test the pointer first.
const float* DrPElementObject::GetGridValue(int position, int grid, int* count) {
  const float* rows = nullptr;
  DrDataPattern* p = patternOf(position, &rows);
  return p ? p->GetGridValue(grid, dataNcomp, count, rows) : nullptr;
}

const float* DrPElementObject::GetGridValues(int position, int* count) {
  const float* rows = nullptr;
  DrDataPattern* p = patternOf(position, &rows);
  return p ? p->GetGridValues(dataNcomp, count, rows) : nullptr;
}

const float* DrPElementObject::GetFaceGridValues(int position, int face, int* count) {
  const float* rows = nullptr;
  DrDataPattern* p = patternOf(position, &rows);
  return p ? p->GetFaceGridValues(face, dataNcomp, count, rows) : nullptr;
}

const float* DrPElementObject::GetEdgeGridValues(int position, int edge, int* count) {
  const float* rows = nullptr;
  DrDataPattern* p = patternOf(position, &rows);
  return p ? p->GetEdgeGridValues(edge, dataNcomp, count, rows) : nullptr;
}

const float* DrPElementObject::GetVertexValues(int position, int* count) {
  const float* rows = nullptr;
  DrDataPattern* p = patternOf(position, &rows);
  return p ? p->GetVertexValues(dataNcomp, count, rows) : nullptr;
}

const float* DrPElementObject::GetFaceGridAverage(int position, int face) {
  const float* rows = nullptr;
  DrDataPattern* p = patternOf(position, &rows);
  return p ? p->GetFaceGridAverage(face, dataNcomp, rows) : nullptr;
}

// Leaves block 0 selected, whatever was selected before. Calling it inside a NextBlock loop would
// therefore disturb that loop.
const float* DrPElementObject::GetBlockGridValue(int position, int grid, int block, int* count) {
  SelectBlock(block);
  const float* out = GetGridValue(position, grid, count);
  SelectBlock(0);
  return out;
}

const float* DrPElementObject::GetBlockGridValues(int position, int block, int* count) {
  SelectBlock(block);
  const float* out = GetGridValues(position, count);
  SelectBlock(0);
  return out;
}

// Packs the rows of one grid for successive blocks into out. The capacity counts floats and not
// rows: 20 floats with 6 components hold 3 blocks, 18 values. Block 0 is selected again at the
// end.
void DrPElementObject::GatherGridValueBlocks(int position, int grid, int capacity, float* out, int* blocks) {
  *blocks = 0;
  const int n = std::max(1, listDataCount);
  int used = 0;
  for (int b = 0; b < n && used + dataNcomp <= capacity; ++b) {
    SelectBlock(b);
    int count = 0;
    const float* row = GetGridValue(position, grid, &count);
    // Stopping at the first gap keeps the rows consecutive, so row b in out belongs to block b.
    if (!row) break;
    std::copy(row, row + dataNcomp, out + used);
    used += dataNcomp;
    ++*blocks;
  }
  SelectBlock(0);
}

// ---- the factory -------------------------------------------------------------------------

DrDataObject* DrNewDataObject(int location, int type, int conj, const DrDataDescriptor* descriptor,
                              const FEMEntityList* entities, const FEMEntityList* average, const FEMEntityList* data,
                              int count, const float* vals, const float* conjVals, DrCoordSystem* const* systems,
                              const int* offs, DrDataPattern* const* pats) {
  DrDataObject* o = nullptr;
  // Locations 0 to 3 have classes of their own and 4 to 12 share the p-element class. Other
  // numbers give null before anything is allocated.
  switch (location) {
    case 0:
      o = new DrNodalObject(type, descriptor, entities, average, data, conj, 1);
      break;
    case 1:
      o = new DrElementObject(type, descriptor, entities, average, data, conj, 1, count);
      break;
    case 2:
      o = new DrENodalObject(type, descriptor, entities, average, data, conj, 1);
      break;
    case 3:
      o = new DrCentroidObject(type, descriptor, entities, average, data, conj, 1);
      break;
    default:
      if (location < 4 || location > 12) return nullptr;
      o = new DrPElementObject(type, location, descriptor, entities, average, data, conj, 1, count);
      break;
  }
  // Replaces the size worked out by the constructor. It has to be in place before the allocation,
  // because the copies below write count values.
  o->valueCount = count;
  o->AllocateArrays();
  const size_t n = static_cast<size_t>(o->dataEntCount);
  // Optional inputs are copied when given and when the matching array exists. Offsets, systems and
  // patterns need one entry per data entity, the values need count entries.
  if (offs && o->offsets) std::copy(offs, offs + n, o->offsets);
  if (vals && o->values) std::copy(vals, vals + count, o->values);
  if (conjVals && o->conjValues) std::copy(conjVals, conjVals + count, o->conjValues);
  if (systems && !o->coordSystems.empty()) std::copy(systems, systems + n, o->coordSystems.begin());
  if (pats && o->GetPatterns()) std::copy(pats, pats + n, o->GetPatterns());
  if (systems) o->UpdateCoordFlags();
  // Makes a later BuildOffsets return at once, which protects the copied offsets.
  o->offsetsBuilt = 1;
  return o;
}

// Builds a scalar nodal object from one coordinate, 0 to 2, of the listed nodes, expressed in the
// frame frameId. On failure it returns null with the reason in status.
DrDataObject* DrNewCoordinateObject(const FEMEntityList* list, const DrDataDescriptor* descriptor, int frameId,
                                    int component, int* status) {
  *status = 0;
  const FEMIndex* x = FEMIndexGet();
  if (!list || !x || list->Count() == 0) {
    *status = DR_STS_NO_DATA;
    return nullptr;
  }
  if (component < 0 || component > 2) {
    *status = DR_STS_NO_OBJECT;
    return nullptr;
  }
  std::vector<int> ids;
  FEMEntityListIter it;
  list->BeginIteration(&it);
  // The iteration order fixes the row of each node in the arrays that follow.
  for (int p = list->NextPosition(&it); p >= 0; p = list->NextPosition(&it))
    ids.push_back(x->nodeIds[static_cast<size_t>(p)]);
  const size_t n = ids.size();
  std::vector<int> references(n), analysis(n);
  std::vector<float> xyz(3 * n);
  if ((*status = DbFGetNodes(static_cast<int>(n), ids.data(), references.data(), analysis.data(), xyz.data())) != 0)
    return nullptr;
  // Frames as origin and axes (row i: axis i in global coordinates); frame 0
  // is the global frame.
  struct Frame {
    float origin[3] = {0, 0, 0};
    float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  };
  // Keeps the frames already read, so that many nodes in one frame cost one database read. A map
  // leaves its elements in place on insertion, so the target pointer stays valid while further
  // frames are added.
  std::map<int, Frame> frames;
  auto frameOf = [&](int id, int* st) -> const Frame* {
    auto found = frames.find(id);
    if (found != frames.end()) return &found->second;
    Frame f;
    int dbId = 0, type = 0;
    // Frame 0 keeps the default axes and is not looked up. A frame that fails to load is not
    // stored, and its error ends the whole build.
    if (id != 0 && (*st = DbFGetCoordinateFrame(id, &dbId, &type, f.origin, f.axes)) != 0) return nullptr;
    return &frames.emplace(id, f).first->second;
  };
  const Frame* target = frameOf(frameId, status);
  if (!target) return nullptr;
  std::vector<float> values(n);
  std::vector<int> offsets(n);
  for (size_t i = 0; i < n; ++i) {
    const float* local = xyz.data() + 3 * i;
    double in[3] = {local[0], local[1], local[2]};
    // Nodes already given in the wanted frame keep their coordinates without the rounding of two
    // conversions.
    if (references[i] != frameId) {
      const Frame* from = frameOf(references[i], status);
      if (!from) return nullptr;
      // Into global coordinates, then into the target frame.
      double global[3];
      for (int k = 0; k < 3; ++k)
        global[k] =
            double(from->origin[k]) + in[0] * from->axes[k] + in[1] * from->axes[3 + k] + in[2] * from->axes[6 + k];
      // Projects the distance from the target origin onto each target axis, which inverts the
      // frame when its axes are orthonormal. With origin (10, 0, 0) and first axis (0, 1, 0), the
      // global point (10, 5, 0) gets first coordinate 5. The global array is complete by now, so
      // in can be overwritten.
      for (int a = 0; a < 3; ++a) {
        in[a] = 0.0;
        for (int k = 0; k < 3; ++k) in[a] += double(target->axes[3 * a + k]) * (global[k] - target->origin[k]);
      }
    }
    values[i] = static_cast<float>(in[component]);
    // One value per node, so the offset equals the row.
    offsets[i] = static_cast<int>(i);
  }
  // The caller's list is const, so the position map is built on a duplicate.
  std::unique_ptr<FEMEntityList> copy(FEMEntityListDuplicate(list));
  if (!copy) {
    *status = DR_STS_NO_MEMORY;
    return nullptr;
  }
  (void)copy->BuildPositionMap();
  DrDataObject* o = DrNewDataObject(0, DR_SCALAR, 0, descriptor, copy.get(), nullptr, copy.get(), static_cast<int>(n),
                                    values.data(), nullptr, nullptr, offsets.data(), nullptr);
  if (!o) *status = DR_STS_NO_OBJECT;
  return o;
}
