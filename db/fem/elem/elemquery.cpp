// Element queries: ids of all elements and of a group, topology codes,
// node ids and property regions of element lists.
#include "db/fem/elem/dbelem.h"

#include <algorithm>
#include <vector>

#include "db/fem/elem/elemgroupwalk.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbhooks.h"

namespace {

constexpr int elemStsMissing = 13000021;
constexpr int elemStsNotAssigned = 13000119;

}  // namespace

int DbFGetElemIds(int count, int* ids) {
  DbElemCursor cursor;
  const DbElemRecord* record = nullptr;
  int k = 0;
  int st = count > 0 ? mDbFirstElement(&cursor, &record) : 1;
  while (st == 0 && record && k < count) {
    ids[k++] = record->id;
    if (k < count) st = mDbNextElement(&cursor, &record);
  }
  return 0;
}

int DbFGetElemEtop(int n, const int* ids, int* codes) {
  int result = 0;
  for (int i = 0; i < n; ++i) {
    const DbElemRecord* record = nullptr;
    if (mDbGetElement(ids[i], &record) != 0 || !record) {
      codes[i] = 0;
      result = elemStsMissing;
      continue;
    }
    codes[i] = record->topology;
  }
  return result;
}

int DbFGetNodesForElems(int n, int count, const int* ids, int* nodeIds) {
  for (int i = 0; i < n; ++i) {
    int* row = nodeIds + static_cast<long>(i) * count;
    DbElemCursor cursor;
    if (mDbInitElemNodeIter(&cursor, ids[i]) != 0) continue;
    std::fill(row, row + count, 0);
    int nodeId = 0, slot = 0, topology = 0;
    for (int k = 0; k < count; ++k) {
      const int st = mDbNextElemNode(&cursor, &nodeId, &slot, &topology);
      if (st == DB_STS_FEM_END_OF_WALK) break;
      if (st) return st;
      row[k] = nodeId;
    }
  }
  return 0;
}

int DbFGetElemIdsInGroup(int count, int groupId, int* ids) {
  DbFEndGroupElemWalk();
  DbElemCursor cursor;
  if (count <= 0 || mDbInitGroupElemIter(&cursor, groupId) != 0) return 0;
  int k = 0, elemId = 0;
  while (k < count && mDbNextGroupElem(&cursor, &elemId) == 0) ids[k++] = elemId;
  return 0;
}

std::vector<int> DbGroupElemIds(int groupId) {
  DbFEndGroupElemWalk();
  std::vector<int> ids;
  DbElemCursor cursor;
  if (mDbInitGroupElemIter(&cursor, groupId) != 0) return ids;
  int elemId = 0;
  while (mDbNextGroupElem(&cursor, &elemId) == 0) ids.push_back(elemId);
  return ids;
}

int DbFCountElemsInGroup(int groupId, int* count) {
  *count = 0;
  DbElemCursor cursor;
  if (mDbInitGroupElemIter(&cursor, groupId) != 0) return 0;
  int elemId = 0;
  while (mDbNextGroupElem(&cursor, &elemId) == 0) ++*count;
  return 0;
}

int DbFGetElemPropRegions(int n, const int* ids, int* regionIds) {
  int result = 0;
  int lastType = 0, lastGeometry = 0, lastRegion = 0;
  bool haveLast = false;
  for (int i = 0; i < n; ++i) {
    int region = 0;
    int st = dbAttrHooks().regionOfElement(ids[i], &region);
    if (st == 0) {
      regionIds[i] = region;
      continue;
    }
    if (st != elemStsNotAssigned) {
      regionIds[i] = -1;
      result = st;
      continue;
    }
    const DbElemRecord* record = nullptr;
    if (mDbGetElement(ids[i], &record) != 0 || !record) {
      regionIds[i] = -1;
      result = elemStsMissing;
      continue;
    }
    int type = 0, geometry = 0;
    if (mDbGetElementGeometry(ids[i], &type, &geometry) != 0 || type == 0) {
      regionIds[i] = 0;
      continue;
    }
    if (haveLast && type == lastType && geometry == lastGeometry) {
      regionIds[i] = lastRegion;
      continue;
    }
    region = 0;
    if (dbAttrHooks().regionOfEntity(type, geometry, 0, &region) != 0) region = 0;
    if (region > 0) {
      // Room for every topology of the catalogue.
      std::vector<int> topologies(4096);
      int count = 0;
      if (dbAttrHooks().topologiesOfRegion(region, &count, topologies.data()) != 0) count = 0;
      topologies.resize(static_cast<size_t>(std::clamp(count, 0, 4096)));
      std::sort(topologies.begin(), topologies.end());
      if (!std::binary_search(topologies.begin(), topologies.end(), static_cast<int>(record->topology))) region = 0;
    }
    regionIds[i] = region;
    haveLast = true;
    lastType = type;
    lastGeometry = geometry;
    lastRegion = region;
  }
  return result;
}
