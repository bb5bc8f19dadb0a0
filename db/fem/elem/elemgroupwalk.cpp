// The group element walk, corner node ids and shell counts of groups, and
// the nodes of element edges and faces.
#include "db/fem/elem/elemgroupwalk.h"

#include <algorithm>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "utilities/sys/utlcontinue.h"

namespace {

constexpr int kElemWalkEnd = 13000117;
constexpr int kElemWalkNone = 13000085;
constexpr int kElemWalkMissing = 13000021;
constexpr int kElemWalkTopology = 13000007;
constexpr int kElemWalkNoShape = -1;
constexpr int kElemWalkCornerRow = 8;

struct ElemGroupWalk {
  bool open = false;
  bool empty = false;  // the group has no members to walk
  int shape = kElemWalkNoShape;
  DbElemCursor cursor{};
};
ElemGroupWalk& elemGroupWalk() {
  static ElemGroupWalk walk;
  return walk;
}

int elemWalkStart(int groupId, int shape) {
  ElemGroupWalk& w = elemGroupWalk();
  w.cursor = DbElemCursor{};
  w.shape = shape;
  w.open = true;
  w.empty = mDbInitGroupElemIter(&w.cursor, groupId) != 0;
  return 0;
}

int elemTopologyOf(int elemId) {
  int code = 0;
  return DbFGetElemEtop(1, &elemId, &code) == 0 ? code : 0;
}

bool elemIsShell(int code) {
  int dimension = 0;
  return code != 0 && DbFGetElemDimens(code, &dimension) == 0 && dimension == 2;
}

// Advances to the next element that `accept` takes; its id and topology.
template <class Accept>
int elemWalkNext(Accept accept, int* elemId, int* code) {
  ElemGroupWalk& w = elemGroupWalk();
  if (!w.open) return kElemWalkNone;
  for (;;) {
    int id = 0;
    if (w.empty || mDbNextGroupElem(&w.cursor, &id) != 0) {
      w.open = false;
      return kElemWalkEnd;
    }
    const DbElemRecord* record = nullptr;
    if (mDbGetElement(id, &record) != 0) continue;
    const int topology = elemTopologyOf(id);
    if (!accept(*record, topology)) continue;
    *elemId = id;
    *code = topology;
    return 0;
  }
}

// Coordinates of n nodes (3 per node; zeros for absent ones).
void elemNodeCoords(int n, const int* nodeIds, float* xyz) {
  int frames[2 * DB_ELEM_MAX_NODES];
  (void)DbFGetNodes(n, nodeIds, frames, frames + DB_ELEM_MAX_NODES, xyz);
}

}  // namespace

int DbFInitGroupElemWalk(int groupId) { return elemWalkStart(groupId, kElemWalkNoShape); }
int DbFStartGroupElemWalk(int groupId) { return elemWalkStart(groupId, kElemWalkNoShape); }
int DbFInitGroupElemWalkOfShape(int groupId, int shape) { return elemWalkStart(groupId, shape); }
void DbFEndGroupElemWalk() { elemGroupWalk().open = false; }

int DbFNextGroupShellElemNodes(int* elemId, int* nodeIds, int* cornerCount) {
  int code = 0;
  const int st = elemWalkNext([](const DbElemRecord&, int topology) { return elemIsShell(topology); }, elemId, &code);
  if (st) return st;
  int corners = 0;
  DbFGetElemTopNCorner(code, &corners);
  *cornerCount = corners;
  return mDbGetElemNodeIds(*elemId, corners, nodeIds);
}

int DbFNextGroupShellElemCoords(int* elemId, float* xyz, int* cornerCount) {
  int nodeIds[DB_ELEM_MAX_NODES] = {};
  if (int st = DbFNextGroupShellElemNodes(elemId, nodeIds, cornerCount)) return st;
  elemNodeCoords(*cornerCount, nodeIds, xyz);
  return 0;
}

int DbFNextGroupElemOfShape(int* elemId, float* xyz, int* nodeCount) {
  const int shape = elemGroupWalk().shape;
  int code = 0;
  const int st = elemWalkNext(
      [shape](const DbElemRecord& record, int) { return shape == kElemWalkNoShape || record.shape == shape; }, elemId,
      &code);
  if (st) return st;
  int count = 0;
  DbFGetElemTopNNodes(code, &count);
  if (count > DB_ELEM_MAX_NODES) count = DB_ELEM_MAX_NODES;
  int nodeIds[DB_ELEM_MAX_NODES] = {};
  mDbGetElemNodeIds(*elemId, count, nodeIds);
  elemNodeCoords(count, nodeIds, xyz);
  *nodeCount = count;
  return 0;
}

int DbFGetElemCornerNodeIds(int n, const int* elemIds, int* nodeIds) {
  int status = 0;
  for (int k = 0; k < n; ++k) {
    int* row = nodeIds + static_cast<long>(k) * kElemWalkCornerRow;
    for (int j = 0; j < kElemWalkCornerRow; ++j) row[j] = 0;
    const DbElemRecord* record = nullptr;
    if (mDbGetElement(elemIds[k], &record) != 0) {
      status = kElemWalkMissing;
      continue;
    }
    int corners = 0;
    if (DbFGetElemTopNCorner(elemTopologyOf(elemIds[k]), &corners) != 0) return kElemWalkTopology;
    if (corners > kElemWalkCornerRow) corners = kElemWalkCornerRow;
    mDbGetElemNodeIds(elemIds[k], corners, row);
  }
  return status;
}

int DbCountElemsInGroupByDim(int groupId, int* count) {
  *count = 0;
  DbElemCursor cursor{};
  if (mDbInitGroupElemIter(&cursor, groupId) != 0) return 0;
  for (int id = 0; mDbNextGroupElem(&cursor, &id) == 0;)
    if (elemIsShell(elemTopologyOf(id))) ++*count;
  return 0;
}

int DbFGroupHasElemsUpToShape(int groupId, int shape, int* flag) {
  *flag = 0;
  DbElemCursor cursor{};
  if (mDbInitGroupElemIter(&cursor, groupId) != 0) return 0;
  for (int id = 0; mDbNextGroupElem(&cursor, &id) == 0;) {
    const DbElemRecord* record = nullptr;
    if (mDbGetElement(id, &record) == 0 && record->shape <= shape) {
      *flag = 1;
      return 0;
    }
  }
  return 0;
}

namespace {

constexpr int kElemSideFaceZero = 13000036;

// Local node numbers of edge or face `number` of a topology, with the
// natural coordinates of all its nodes; the last topology and side asked
// for are kept.
struct ElemSide {
  int code = 0, number = 0;
  bool face = false;
  std::vector<int> locals;
  std::vector<float> natural;
};

bool elemSideRead(int code, bool face, int number, ElemSide& side) {
  if (side.code == code && side.face == face && side.number == number) return !side.locals.empty();
  side = ElemSide{code, number, face, {}, {}};
  int c = code, count = 0, width = 0;
  std::vector<int> table;
  if (face) {
    int edgesPerFace = 0;
    if (DbFGetElemFaceDef(&c, nullptr, &count, &edgesPerFace, &width, nullptr, nullptr, nullptr) != 0) return false;
    if (number < 1 || number > count) return false;
    const int stride = std::max(16, width);
    table.assign(static_cast<size_t>(count) * stride, 0);
    c = code;
    DbFGetElemFaceDef(&c, nullptr, &count, &edgesPerFace, &width, nullptr, nullptr, table.data());
    for (int k = 0; k < stride; ++k)
      if (int local = table[static_cast<size_t>(number - 1) * stride + k]) side.locals.push_back(local);
  } else {
    int order = 0;
    if (DbFGetElemEdgeDef(&c, nullptr, &order, &count, nullptr) != 0) return false;
    if (number < 1 || number > count) return false;
    const int stride = std::max(4, order + 1);
    table.assign(static_cast<size_t>(count) * stride, 0);
    c = code;
    DbFGetElemEdgeDef(&c, nullptr, &order, &count, table.data());
    for (int k = 0; k < stride; ++k)
      if (int local = table[static_cast<size_t>(number - 1) * stride + k]) side.locals.push_back(local);
  }
  int dimension = 0, order = 0, nodes = 0;
  DbFGetElemTopNNodes(code, &nodes);
  side.natural.assign(3 * static_cast<size_t>(std::max(nodes, 1)), -1.0f);
  DbFGetElemTopNodeCoords(code, &dimension, &order, &nodes, side.natural.data());
  return !side.locals.empty();
}

int elemSideNodes(bool face, int n, const int* elemIds, const int* numbers, int* counts, int* nodeIds, float* natural,
                  int* localNumbers) {
  if (face)
    for (int k = 0; k < n; ++k)
      if (numbers[k] == 0) return kElemSideFaceZero;
  ElemSide side;
  int status = 0;
  long at = 0;
  for (int k = 0; k < n; ++k) {
    counts[k] = 0;
    if (UtlContinueCheck() == 0) break;
    const DbElemRecord* record = nullptr;
    const int code = mDbGetElement(elemIds[k], &record) == 0 ? elemTopologyOf(elemIds[k]) : 0;
    if (code == 0 || !elemSideRead(code, face, numbers[k], side)) {
      status = kElemWalkMissing;
      continue;
    }
    int all[DB_ELEM_MAX_NODES] = {};
    mDbGetElemNodeIds(elemIds[k], DB_ELEM_MAX_NODES, all);
    for (int local : side.locals) {
      if (local < 1 || local > DB_ELEM_MAX_NODES) continue;
      nodeIds[at] = all[local - 1];
      for (int j = 0; j < 3; ++j) {
        const size_t from = 3 * static_cast<size_t>(local - 1) + j;
        natural[3 * at + j] = from < side.natural.size() ? side.natural[from] : -1.0f;
      }
      localNumbers[at] = local;
      ++at;
      ++counts[k];
    }
  }
  return status;
}

}  // namespace

int DbFGetAllElemEdgeNodes(int n, const int* elemIds, const int* edges, int* counts, int* nodeIds, float* natural,
                           int* localNumbers) {
  return elemSideNodes(false, n, elemIds, edges, counts, nodeIds, natural, localNumbers);
}

int DbFGetAllFaceNodes(int n, const int* elemIds, const int* faces, int* counts, int* nodeIds, float* natural,
                       int* localNumbers) {
  return elemSideNodes(true, n, elemIds, faces, counts, nodeIds, natural, localNumbers);
}
