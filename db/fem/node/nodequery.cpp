// Node queries: ids of all nodes, lists of nodes with frames and
// coordinates, and the nodes of a group.
#include "db/fem/node/dbnode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "db/fem/node/nodekeyids.h"
#include "db/fem/util/dbidcursor.h"
#include "db/util/dbfatal.h"
#include "db/util/dbheap.h"

int DbFGetNodeIds(int n, int* ids) {
  DbRelWalk walk;
  int32_t key = 0;
  RecordKey data{0, 0};
  int k = 0;
  int st = n > 0 ? dbRelWalkFirst(&walk, DB_REL_NODE, DB_NODE_IX_ID, 0, nullptr, &key, &data) : 1;
  while (st == 0 && k < n) {
    ids[k++] = key;
    if (k < n) st = dbRelWalkNext(&walk, &key, &data);
  }
  return 0;
}

namespace {

int nodeQueryRead(int n, const int* ids, int* referenceFrames, int* analysisFrames, float* xyz, bool note) {
  // The id and frame indexes are walked beside the ids: ascending ids take one pass of each.
  Relation* rel = dbRel(DB_REL_NODE);
  DbIdCursor records(&rel->index[DB_NODE_IX_ID]);
  DbIdCursor frames(&rel->index[DB_NODE_IX_ANALYSIS_IDS]);
  bool missing = false;
  for (int i = 0; i < n; ++i) {
    const char* data = nullptr;
    const DbNodeRecord* record = nullptr;
    if (records.find(ids[i], &data) == 0) {
      RecordKey key;
      std::memcpy(&key, data, sizeof key);
      if (dbAddressForRead(key, &record) != 0) record = nullptr;
      if (record && note) dbNodeKeyIdsNote(key, record->id);
    }
    if (!record) {
      referenceFrames[i] = analysisFrames[i] = 0;
      xyz[3 * i] = xyz[3 * i + 1] = xyz[3 * i + 2] = 0.0f;
      missing = true;
      continue;
    }
    xyz[3 * i] = DbDoubleToFloat(record->x);
    xyz[3 * i + 1] = DbDoubleToFloat(record->y);
    xyz[3 * i + 2] = DbDoubleToFloat(record->z);
    // Analysis frame first, reference frame second; a node without the entry has neither.
    int32_t pair[2] = {0, 0};
    const int st = frames.find(ids[i], &data);
    if (st == 0)
      std::memcpy(pair, data, sizeof pair);
    else if (st != DB_STS_REL_NO_RECORD)
      return st;
    analysisFrames[i] = pair[0];
    referenceFrames[i] = pair[1];
  }
  return missing ? DB_STS_NODE_NOT_FOUND : 0;
}

}  // namespace

int DbFGetNodes(int n, const int* ids, int* referenceFrames, int* analysisFrames, float* xyz) {
  const bool notes = dbNodeKeyIdsOpen();
  const int st = nodeQueryRead(n, ids, referenceFrames, analysisFrames, xyz, notes);
  // The pages read are not held beyond the read while the notes are open.
  if (notes) (void)dbHeapDropCleanPages();
  return st;
}

int DbFCountNodesInGroup(int groupId, int* count) {
  *count = 0;
  DbNodeCursor cursor;
  if (mDbInitGroupNodeIter(&cursor, groupId) != 0) return 0;
  int nodeId = 0;
  while (mDbNextGroupNode(&cursor, &nodeId) == 0) ++*count;
  return 0;
}

std::vector<int> DbGroupNodeIds(int groupId) {
  std::vector<int> ids;
  DbNodeCursor cursor;
  if (mDbInitGroupNodeIter(&cursor, groupId) != 0) return ids;
  int nodeId = 0;
  while (mDbNextGroupNode(&cursor, &nodeId) == 0) ids.push_back(nodeId);
  return ids;
}

int DbFGetAllNodeIdsInGroup(int n, int groupId, int* ids) {
  DbNodeCursor cursor;
  if (n <= 0) return 0;
  int k = 0, nodeId = 0;
  if (mDbInitGroupNodeIter(&cursor, groupId) == 0)
    while (k < n && mDbNextGroupNode(&cursor, &nodeId) == 0) ids[k++] = nodeId;
  std::fill(ids + k, ids + n, 0);
  return DbGroupNodesWalked(groupId, k, n);
}

int DbGroupNodesWalked(int groupId, int walked, int asked) {
  if (walked >= asked) return 0;
  // The group's memberships as its nodes name them.
  int held = 0, nodeId = 0, group = 0;
  DbNodeCursor cursor;
  for (int st = mDbFirstNodeGroupPair(&cursor, &nodeId, &group); st == 0;
       st = mDbNextNodeGroupPair(&cursor, &nodeId, &group))
    if (group == groupId) ++held;
  if (asked <= held) {
    const std::string what = "group " + std::to_string(groupId) + " walks " + std::to_string(walked) +
                             " nodes where its nodes name it " + std::to_string(held) + " times";
    dbDamaged(what.c_str());
  }
  return 0;
}
