// The group element walk, corner node ids and shell counts of groups.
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
// Stands for "any shape". The record's shape is an unsigned byte, so -1 can't collide with a
// stored one.
constexpr int kElemWalkNoShape = -1;
constexpr int kElemWalkCornerRow = 8;

// State of the one group walk, kept between the start call and the next calls. shape matters only
// to DbFNextGroupElemOfShape; the shell variants ignore it.
struct ElemGroupWalk {
  bool open = false;
  bool empty = false;  // the group has no members to walk
  int shape = kElemWalkNoShape;
  DbElemCursor cursor{};
};
// The static object is shared by all callers, so a new start abandons the walk in progress.
ElemGroupWalk& elemGroupWalk() {
  static ElemGroupWalk walk;
  return walk;
}

// Starting returns 0 even when the group iterator cannot be set up. The empty flag remembers that,
// and the first next call then reports the end.
int elemWalkStart(int groupId, int shape) {
  ElemGroupWalk& w = elemGroupWalk();
  w.cursor = DbElemCursor{};
  w.shape = shape;
  w.open = true;
  w.empty = mDbInitGroupElemIter(&w.cursor, groupId) != 0;
  return 0;
}

// The element record keeps only the low byte of the topology code, so the code is taken from
// DbFGetElemEtop; 0 means it could not be had.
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
  // Loops until an element is accepted or the members run out. With members 4, 7 and 9 of which
  // only 9 is accepted, the first call gives 9, the second 13000117 and a third 13000085, because
  // the end closes the walk.
  for (;;) {
    int id = 0;
    // empty is tested first so that a cursor whose setup failed is never advanced.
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
  // Scratch space for the two integer outputs per node, 64 each, which are dropped here; n must
  // therefore not exceed DB_ELEM_MAX_NODES.
  int frames[2 * DB_ELEM_MAX_NODES];
  (void)DbFGetNodes(n, nodeIds, frames, frames + DB_ELEM_MAX_NODES, xyz);
}

}  // namespace

int DbFInitGroupElemWalk(int groupId) { return elemWalkStart(groupId, kElemWalkNoShape); }
int DbFStartGroupElemWalk(int groupId) { return elemWalkStart(groupId, kElemWalkNoShape); }
int DbFInitGroupElemWalkOfShape(int groupId, int shape) { return elemWalkStart(groupId, shape); }
void DbFEndGroupElemWalk() { elemGroupWalk().open = false; }

// Only the leading corner slots are read, so mid-side nodes are left out. nodeIds needs room for
// the element's corners.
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
  // Read before the walk is known to be open; elemWalkNext makes that check and returns before the
  // filter is used.
  const int shape = elemGroupWalk().shape;
  int code = 0;
  const int st = elemWalkNext(
      [shape](const DbElemRecord& record, int) { return shape == kElemWalkNoShape || record.shape == shape; }, elemId,
      &code);
  if (st) return st;
  int count = 0;
  DbFGetElemTopNNodes(code, &count);
  // Keeps the count within the local nodeIds array and the scratch space of elemNodeCoords.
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
    // Clearing the row first gives a missing element eight zeros, and a three-cornered one its 3
    // ids followed by 5 zeros.
    for (int j = 0; j < kElemWalkCornerRow; ++j) row[j] = 0;
    const DbElemRecord* record = nullptr;
    if (mDbGetElement(elemIds[k], &record) != 0) {
      // A missing element is remembered and the loop goes on, whereas an unknown topology below
      // ends the call with the later rows unwritten.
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

// Uses a cursor of its own, so counting does not disturb an open group walk. A group that cannot
// be walked counts 0.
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
    // One element at or below the shape settles the answer, so the walk stops there; members
    // without a record are passed over.
    if (mDbGetElement(id, &record) == 0 && record->shape <= shape) {
      *flag = 1;
      return 0;
    }
  }
  return 0;
}
