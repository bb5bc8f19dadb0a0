// The node relation: records, ids, group memberships, geometry associations
// and coordinate frames of nodes.
#include <climits>
#include <cstring>
#include <vector>

#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbheap.h"
#include "db/util/dbhooks.h"

namespace {

Relation* nodeRel() { return dbRel(DB_REL_NODE); }
BTreeIndex* nodeIx(int i) { return &dbRel(DB_REL_NODE)->index[i]; }

// Passed as the data of node-group entries, whose whole content is the (node, group) key; the
// reads of that index pass nullptr for data.
const char nodeNoData[16] = {};

// Node id and visible flag of a record.
int nodeReadRecord(RecordKey key, DbNodeRecord** record) { return dbAddressForRead(key, record); }

// A membership sits in one of two (group, node) indexes, chosen by the node's visible flag. The
// flag and the index must change together, as mDbSetNodeVisible does, or later lookups go to the
// wrong index.
BTreeIndex* nodeMemberIndex(int visible) {
  return nodeIx(visible ? DB_NODE_IX_GROUP_NODE : DB_NODE_IX_HIDDEN_GROUP_NODE);
}

// First geo_node_index entry of a node: key (node, type, entity) and position.
int nodeFirstGeo(int32_t nodeId, int32_t key[3], float position[3]) {
  // INT_MIN in the last two fields sorts below real entries, so the search lands on the node's
  // lowest one. For node 7 holding (7, 1, 40) and (7, 2, 5) it finds (7, 1, 40); if node 7 has
  // none, it lands on a higher node's entry, which the check of key[0] turns into "no record".
  const int32_t probe[3] = {nodeId, INT_MIN, INT_MIN};
  // The search fills a local buffer, so the caller's position changes only when the entry belongs
  // to the node. The key has no such protection and may hold another node's entry after a failure.
  float pos[3];
  int st = bTreeSearch(nodeIx(DB_NODE_IX_GEO_NODE), BTREE_SEARCH_AT_ABOVE, probe, key, pos);
  if (st) return st;
  if (key[0] != nodeId) return DB_STS_REL_NO_RECORD;
  if (position) std::memcpy(position, pos, sizeof pos);
  return 0;
}

// Removes one association from both geometry indexes.
int nodeRemoveGeo(int32_t nodeId, int32_t type, int32_t entityId) {
  const int32_t geo[3] = {type, entityId, nodeId};
  const int32_t byNode[3] = {nodeId, type, entityId};
  // Both deletes run even when the first one fails, and the first failure is the one reported.
  int st = bTreeDelete(nodeIx(DB_NODE_IX_GEOMETRY), geo);
  int st2 = bTreeDelete(nodeIx(DB_NODE_IX_GEO_NODE), byNode);
  return st ? st : st2;
}

void nodeLbcEntityChanged(int32_t type, int32_t entityId) { dbAttrHooks().lbcEntityChanged(type, entityId); }

DbNodeCursor nodeGeometryCursor;

int nodeWalkFirstOrNext(DbNodeCursor* cursor, int index, int count, const int32_t* probe, void* key, void* data) {
  if (cursor->walk.relation < 0) {
    int st = dbRelWalkFirst(&cursor->walk, DB_REL_NODE, index, count, probe, key, data);
    if (st) cursor->walk.position.page = -1;
    return st;
  }
  return dbRelWalkNext(&cursor->walk, key, data);
}

}  // namespace

// ---- records and ids -----------------------------------------------------------------

int mDbFindNode(int32_t id, RecordKey* key) {
  // Preset so that the caller's key is filled even when the lookup fails; only the status tells
  // whether it is usable. A null key is accepted for a plain existence check.
  RecordKey k{0, 0};
  int st = bTreeFetch(nodeIx(DB_NODE_IX_ID), &id, &k);
  if (key) *key = k;
  return st;
}

// Gives an address for writing. An unknown id and a failed page access both come back as null.
DbNodeRecord* DbGetNodeRecordPtr(int32_t id) {
  RecordKey key;
  if (mDbFindNode(id, &key)) return nullptr;
  DbNodeRecord* record = nullptr;
  if (dbAddressForWrite(key, &record)) return nullptr;
  return record;
}

const DbNodeRecord* DbReadNodeRecordPtr(int32_t id) {
  RecordKey key;
  if (mDbFindNode(id, &key)) return nullptr;
  const DbNodeRecord* record = nullptr;
  if (dbAddressForRead(key, &record)) return nullptr;
  return record;
}

// Allocates the record, sets its id and then enters it in the id index. The count and latest label
// change only after the index accepts the entry; if it refuses, the record is freed again so that
// no unindexed record stays in the heap. On failure keyOut is left untouched. Append is for
// callers that add ids in ascending order.
DbNodeRecord* dbNodeCreateRecord(int32_t id, bool append, RecordKey* keyOut, int* status) {
  RecordKey key{0, 0};
  void* address = nullptr;
  int st = dbAllocRecord(DB_REL_NODE, &key, &address, 0);
  if (st == 0) {
    auto* record = static_cast<DbNodeRecord*>(address);
    record->id = id;
    st = append ? bTreeAppend(nodeIx(DB_NODE_IX_ID), &id, &key) : bTreeInsert(nodeIx(DB_NODE_IX_ID), &id, &key);
    if (st == 0) {
      Relation* rel = nodeRel();
      ++rel->recordCount;
      rel->latestLabel = id;
      if (keyOut) *keyOut = key;
      if (status) *status = 0;
      return record;
    }
    (void)dbFree(DB_HEAP_ENTITY, key);
  }
  if (status) *status = st;
  return nullptr;
}

DbNodeRecord* mDbCreateNodeRecord(int32_t id, RecordKey* key, int* status) {
  return dbNodeCreateRecord(id, false, key, status);
}

// Returns the deleted id on success and a status when the node cannot be found or addressed, so
// success is not 0 here. Geometry associations and frames go with the node; group memberships are
// not touched, and mDbRemoveNodeFromAllGroups is the call that clears them.
int mDbDeleteNodeRecord(int32_t id) {
  RecordKey key;
  if (int st = mDbFindNode(id, &key)) return st;
  DbNodeRecord* record = nullptr;
  if (int st = dbAddressForWrite(key, &record)) return st;
  // Needs the record's contents, so it comes before the record is freed.
  dbNodeElemCacheDropNode(record);
  (void)bTreeDelete(nodeIx(DB_NODE_IX_ID), &id);
  (void)mDbUnassocNodeGeometry(id);
  (void)mDbDeleteNodeAnalysisIds(id);
  Relation* rel = nodeRel();
  --rel->recordCount;
  (void)dbFree(DB_HEAP_ENTITY, key);
  // The stored highest id no longer names an existing node, so it is reset to -1; DbGetNextNodeId
  // sets it again.
  if (rel->highestId == id) rel->highestId = -1;
  return id;
}

// Moves only the id index entry and the id inside the record. Groups and geometry keep the old id
// until mDbRekeyNodeGroups and mDbRekeyNodeGeometry run, and the first of these looks up the new
// id, so it must come after this call.
int mDbRekeyNodeRecord(int32_t oldId, int32_t newId) {
  RecordKey key;
  if (int st = mDbFindNode(oldId, &key)) return st;
  if (oldId == newId) return 0;
  // The new entry goes in before the old one is removed, so a refused insert leaves the node
  // reachable under its old id.
  if (int st = bTreeInsert(nodeIx(DB_NODE_IX_ID), &newId, &key)) return st;
  (void)bTreeDelete(nodeIx(DB_NODE_IX_ID), &oldId);
  DbNodeRecord* record = nullptr;
  if (int st = dbAddressForWrite(key, &record)) return st;
  record->id = newId;
  if (newId > 0) nodeRel()->latestLabel = newId;
  return 0;
}

int DbFCountNodes(int* count) {
  *count = nodeRel()->recordCount;
  return 0;
}
int DbCountNodes(int* count) { return DbFCountNodes(count); }

// An empty relation gives 0 with a success status, so 0 alone does not prove that a node with that
// id exists.
int DbGetMinNodeId(int* id) {
  int32_t key = 0;
  *id = bTreeFirst(nodeIx(DB_NODE_IX_ID), &key, nullptr) == 0 ? key : 0;
  return 0;
}

int DbGetMaxNodeId(int* id) {
  int32_t key = 0;
  *id = bTreeLast(nodeIx(DB_NODE_IX_ID), &key, nullptr) == 0 ? key : 0;
  return 0;
}

// Proposes one more than the largest id in use without reserving it: a largest id of 41 gives 42,
// and an empty relation gives 1. Asking twice without creating a node gives the same answer.
int DbGetNextNodeId(int* id) {
  int32_t largest = 0;
  int st = bTreeLast(nodeIx(DB_NODE_IX_ID), &largest, nullptr);
  if (st == DB_STS_REL_NO_RECORD) {
    largest = 0;
  } else if (st) {
    return st;
  }
  // Negative ids do not count towards numbering: if the largest is -5, the next id is still 1.
  if (largest < 0) largest = 0;
  nodeRel()->highestId = largest;
  // Adding 1 to INT32_MAX would overflow a signed integer, so the caller gets -1 and an overflow
  // status instead.
  if (largest == INT32_MAX) {
    *id = -1;
    return DB_STS_NODE_ID_OVERFLOW;
  }
  *id = largest + 1;
  return 0;
}

// This is the id most recently created, or rekeyed to a positive value, not the largest one.
// Deleting that node does not change it.
int DbGetLastNodeId(int* id) {
  *id = nodeRel()->latestLabel;
  return 0;
}

// ---- group memberships -------------------------------------------------------------------

int dbNodeInsertGroup(RecordKey node, const DbNodeRecord* record, int32_t groupId, bool append, bool memberAppend) {
  // A membership is stored twice: (node, group) to list a node's groups, and (group, node), with
  // the record key as data, to list a group's nodes.
  const int32_t nodeGroup[2] = {record->id, groupId};
  int st = append ? bTreeAppend(nodeIx(DB_NODE_IX_NODE_GROUP), nodeGroup, nodeNoData)
                  : bTreeInsert(nodeIx(DB_NODE_IX_NODE_GROUP), nodeGroup, nodeNoData);
  if (st) return st;
  const int32_t groupNode[2] = {groupId, record->id};
  BTreeIndex* members = nodeMemberIndex(record->visible);
  // The two append choices are separate because the two orders differ. Adding nodes 1 and 2, both
  // to groups 5 and 6, gives ascending (node, group) keys, but the (group, node) keys run (5,1),
  // (6,1), (5,2), which is out of order.
  return memberAppend ? bTreeAppend(members, groupNode, &node) : bTreeInsert(members, groupNode, &node);
}

// The record has to be read first because its id forms the keys and its visible flag picks the
// member index.
int mDbInsertNodeGroup(RecordKey node, int32_t groupId) {
  DbNodeRecord* record = nullptr;
  if (int st = nodeReadRecord(node, &record)) return st;
  return dbNodeInsertGroup(node, record, groupId, false, false);
}

int mDbAddNodeToGroupById(int32_t nodeId, int32_t groupId) {
  RecordKey key;
  if (int st = mDbFindNode(nodeId, &key)) return st;
  return mDbInsertNodeGroup(key, groupId);
}

int mDbRemoveNodeFromGroup(int32_t nodeId, int32_t groupId) {
  const int32_t nodeGroup[2] = {nodeId, groupId};
  (void)bTreeDelete(nodeIx(DB_NODE_IX_NODE_GROUP), nodeGroup);
  const int32_t groupNode[2] = {groupId, nodeId};
  // Tries the visible index and then the hidden one, so removal works without reading the node
  // record. The status returned is that of the member entry, not of the (node, group) entry.
  if (bTreeDelete(nodeIx(DB_NODE_IX_GROUP_NODE), groupNode) == 0) return 0;
  return bTreeDelete(nodeIx(DB_NODE_IX_HIDDEN_GROUP_NODE), groupNode);
}

int mDbRemoveNodeFromAllGroups(int32_t nodeId) {
  for (;;) {
    // The search restarts from the node's lowest group on each pass, because the entry found
    // before has been removed.
    const int32_t probe[2] = {nodeId, INT_MIN};
    int32_t found[2];
    int st = bTreeSearch(nodeIx(DB_NODE_IX_NODE_GROUP), BTREE_SEARCH_AT_ABOVE, probe, found, nullptr);
    if (st == DB_STS_REL_NO_RECORD) return 0;
    if (st) return st;
    if (found[0] != nodeId) return 0;
    (void)mDbRemoveNodeFromGroup(nodeId, found[1]);
  }
}

namespace {
// Copies the group ids out before returning, so that callers can delete and insert entries in the
// same index while looping over the result.
std::vector<int32_t> nodeGroupsOf(int32_t nodeId) {
  std::vector<int32_t> groups;
  int32_t probe[2] = {nodeId, INT_MIN};
  int32_t found[2];
  int mode = BTREE_SEARCH_AT_ABOVE;
  while (bTreeSearch(nodeIx(DB_NODE_IX_NODE_GROUP), mode, probe, found, nullptr) == 0 && found[0] == nodeId) {
    groups.push_back(found[1]);
    probe[1] = found[1];
    // After the first hit the search must be strictly above the last pair, or it would find that
    // pair again. With groups 3 and 8 on node 7, the probes are (7, INT_MIN), (7, 3) and (7, 8);
    // the last lands on another node or the end and stops the loop.
    mode = BTREE_SEARCH_ABOVE;
  }
  return groups;
}
}  // namespace

// The record must already carry the new id, since it is looked up by newId. Visibility does not
// change here, so the old and new member entries share one index.
int mDbRekeyNodeGroups(int32_t oldId, int32_t newId) {
  if (oldId == newId) return 0;
  RecordKey key;
  if (int st = mDbFindNode(newId, &key)) return st;
  DbNodeRecord* record = nullptr;
  if (int st = nodeReadRecord(key, &record)) return st;
  BTreeIndex* members = nodeMemberIndex(record->visible);
  for (int32_t g : nodeGroupsOf(oldId)) {
    const int32_t oldPair[2] = {oldId, g}, newPair[2] = {newId, g};
    (void)bTreeDelete(nodeIx(DB_NODE_IX_NODE_GROUP), oldPair);
    if (int st = bTreeInsert(nodeIx(DB_NODE_IX_NODE_GROUP), newPair, nodeNoData)) return st;
    const int32_t oldMember[2] = {g, oldId}, newMember[2] = {g, newId};
    (void)bTreeDelete(members, oldMember);
    if (int st = bTreeInsert(members, newMember, &key)) return st;
  }
  return 0;
}

int mDbGetNodeVisible(int32_t nodeId, int* flag) {
  RecordKey key;
  if (int st = mDbFindNode(nodeId, &key)) return st;
  DbNodeRecord* record = nullptr;
  if (int st = nodeReadRecord(key, &record)) return st;
  *flag = record->visible;
  return 0;
}

int mDbSetNodeVisible(int32_t nodeId, int flag) {
  RecordKey key;
  if (int st = mDbFindNode(nodeId, &key)) return st;
  DbNodeRecord* record = nullptr;
  if (int st = dbAddressForWrite(key, &record)) return st;
  // Reduced to 0 or 1 so that a flag of 5 compares equal to a stored 1 and causes no needless
  // move.
  const uint8_t visible = flag ? 1 : 0;
  if (record->visible == visible) return 0;
  // Both indexes are chosen while the record still holds the old flag.
  BTreeIndex* from = nodeMemberIndex(record->visible);
  BTreeIndex* to = nodeMemberIndex(visible);
  for (int32_t g : nodeGroupsOf(nodeId)) {
    const int32_t member[2] = {g, nodeId};
    (void)bTreeDelete(from, member);
    if (int st = bTreeInsert(to, member, &key)) return st;
  }
  // The record is addressed again after the index edits instead of relying on the pointer taken
  // before them. The flag is written last, once the memberships have moved.
  if (int st = dbAddressForWrite(key, &record)) return st;
  record->visible = visible;
  return 0;
}

// Visits pairs in node order and reports the end as DB_STS_FEM_END_OF_WALK, whereas
// mDbNextGroupNode reports its end as DB_STS_REL_NO_RECORD.
int mDbFirstNodeGroupPair(DbNodeCursor* cursor, int* nodeId, int* groupId) {
  int32_t key[2];
  int st = dbRelWalkFirst(&cursor->walk, DB_REL_NODE, DB_NODE_IX_NODE_GROUP, 0, nullptr, key, nullptr);
  if (st == DB_STS_REL_NO_RECORD) return DB_STS_FEM_END_OF_WALK;
  if (st) return st;
  *nodeId = key[0];
  *groupId = key[1];
  return 0;
}

int mDbNextNodeGroupPair(DbNodeCursor* cursor, int* nodeId, int* groupId) {
  int32_t key[2];
  int st = dbRelWalkNext(&cursor->walk, key, nullptr);
  if (st == DB_STS_REL_NO_RECORD) return DB_STS_FEM_END_OF_WALK;
  if (st) return st;
  *nodeId = key[0];
  *groupId = key[1];
  return 0;
}

// Only arms the cursor; nothing is looked up until the first mDbNextGroupOfNode, so an unknown
// node shows up there and not here.
int mDbInitGroupsOfNode(DbNodeCursor* cursor, int32_t nodeId) {
  cursor->walk.relation = -1;
  cursor->id = nodeId;
  return 0;
}

int mDbNextGroupOfNode(DbNodeCursor* cursor, int* groupId) {
  int32_t key[2];
  if (int st = nodeWalkFirstOrNext(cursor, DB_NODE_IX_NODE_GROUP, 1, &cursor->id, key, nullptr)) return st;
  *groupId = key[1];
  return 0;
}

int mDbStatsInitGroupsOfNode(DbNodeCursor* cursor, int32_t nodeId) { return mDbInitGroupsOfNode(cursor, nodeId); }
int mDbStatsNextGroupOfNode(DbNodeCursor* cursor, int* groupId) { return mDbNextGroupOfNode(cursor, groupId); }

// Covers visible and hidden members through one membership walk over both indexes. The walk starts
// here, so the status must be checked before stepping.
int mDbInitGroupNodeIter(DbNodeCursor* cursor, int32_t groupId) {
  cursor->id = groupId;
  const int32_t key[2] = {groupId, 0};
  return DbMembershipWalkStart(&cursor->members, nodeIx(DB_NODE_IX_GROUP_NODE), nodeIx(DB_NODE_IX_HIDDEN_GROUP_NODE),
                               key);
}

int mDbNextGroupNode(DbNodeCursor* cursor, int* nodeId) {
  int32_t key[2];
  if (int st = DbMembershipWalkNext(&cursor->members, nodeIx(DB_NODE_IX_GROUP_NODE),
                                    nodeIx(DB_NODE_IX_HIDDEN_GROUP_NODE), key, nullptr))
    return st;
  // The walk can run on into the next group's entries: after (4, 90) may come (5, 2), which ends
  // the list for group 4.
  if (key[0] != cursor->id) return DB_STS_REL_NO_RECORD;
  *nodeId = key[1];
  return 0;
}

int mDbTakeGroupNodes(DbNodeCursor* cursor, int* nodeIds, int max, int* taken) {
  return DbMembershipWalkTake(&cursor->members, nodeIx(DB_NODE_IX_GROUP_NODE), nodeIx(DB_NODE_IX_HIDDEN_GROUP_NODE),
                              cursor->id, nodeIds, max, taken);
}

// ---- geometry associations ------------------------------------------------------------------

int mDbSetNodeGeometry(int32_t nodeId, int32_t type, int32_t entityId, const float position[3], RecordKey node) {
  // The association is stored under the entity, with the record key as data, and under the node,
  // with the position as data. nodeRemoveGeo must take out both.
  const int32_t geo[3] = {type, entityId, nodeId};
  if (int st = bTreeInsert(nodeIx(DB_NODE_IX_GEOMETRY), geo, &node)) return st;
  const int32_t byNode[3] = {nodeId, type, entityId};
  const float zero[3] = {0, 0, 0};
  if (int st = bTreeInsert(nodeIx(DB_NODE_IX_GEO_NODE), byNode, position ? position : zero)) return st;
  nodeLbcEntityChanged(type, entityId);
  return 0;
}

int mDbDeleteNodeGeometry(int32_t type, int32_t entityId) {
  for (;;) {
    const int32_t probe[3] = {type, entityId, INT_MIN};
    int32_t found[3];
    if (bTreeSearch(nodeIx(DB_NODE_IX_GEOMETRY), BTREE_SEARCH_AT_ABOVE, probe, found, nullptr) != 0) break;
    if (found[0] != type || found[1] != entityId) break;
    (void)nodeRemoveGeo(found[2], type, entityId);
  }
  // Sent once, after the entries are gone, and also when the entity had no nodes.
  nodeLbcEntityChanged(type, entityId);
  return 0;
}

int mDbUnassocNodeGeometry(int32_t nodeId) {
  int32_t key[3] = {0, 0, 0};
  // A failed search may have left another node's entry in the key, so type and entity are cleared
  // before they are passed on.
  if (nodeFirstGeo(nodeId, key, nullptr) != 0) key[1] = key[2] = 0;
  nodeLbcEntityChanged(key[1], key[2]);
  while (nodeFirstGeo(nodeId, key, nullptr) == 0)
    if (int st = nodeRemoveGeo(nodeId, key[1], key[2])) return st;
  return 0;
}

// The node is looked up before anything is removed, so an unknown id leaves existing associations
// alone.
int mDbReplaceNodeGeometry(int32_t nodeId, int32_t type, int32_t entityId, const float position[3]) {
  RecordKey key;
  if (int st = mDbFindNode(nodeId, &key)) return st;
  (void)mDbUnassocNodeGeometry(nodeId);
  return mDbSetNodeGeometry(nodeId, type, entityId, position, key);
}

// Carries the stored position over to the new entity, or zeros if there was none. Only the node's
// first association is replaced, whereas mDbReplaceNodeGeometry removes them all.
int mDbMoveNodeGeometry(int32_t nodeId, int32_t type, int32_t entityId) {
  RecordKey key;
  if (int st = mDbFindNode(nodeId, &key)) return st;
  int32_t first[3];
  float position[3] = {0, 0, 0};
  if (nodeFirstGeo(nodeId, first, position) == 0) (void)nodeRemoveGeo(nodeId, first[1], first[2]);
  return mDbSetNodeGeometry(nodeId, type, entityId, position, key);
}

int mDbRekeyNodeGeometry(int32_t oldId, int32_t newId) {
  if (oldId == newId) return 0;
  struct Assoc {
    int32_t type, entity;
    float position[3];
    RecordKey node;
  };
  // Associations are collected and removed first, then inserted under the new id. Removing one is
  // what lets nodeFirstGeo reach the next.
  std::vector<Assoc> moved;
  int32_t key[3];
  Assoc a;
  while (nodeFirstGeo(oldId, key, a.position) == 0) {
    a.type = key[1];
    a.entity = key[2];
    const int32_t geo[3] = {a.type, a.entity, oldId};
    // The record key is read before the entry is removed and reused on insertion, so no lookup by
    // node id is needed.
    if (int st = bTreeFetch(nodeIx(DB_NODE_IX_GEOMETRY), geo, &a.node)) return st;
    moved.push_back(a);
    if (int st = nodeRemoveGeo(oldId, a.type, a.entity)) return st;
  }
  for (const Assoc& m : moved)
    if (int st = mDbSetNodeGeometry(newId, m.type, m.entity, m.position, m.node)) return st;
  return 0;
}

int mDbGetNodeGeometry(int32_t nodeId, int* type, int* entityId, float position[3]) {
  int32_t key[3];
  float pos[3] = {0, 0, 0};
  int st = nodeFirstGeo(nodeId, key, pos);
  // A node without geometry is a normal answer: type, entity and position are zero and the status
  // is 0. mDbGetNodeGeometryParams instead returns the "no record" status and leaves the position
  // as it was.
  if (st == DB_STS_REL_NO_RECORD) {
    *type = *entityId = 0;
    if (position) position[0] = position[1] = position[2] = 0;
    return 0;
  }
  if (st) return st;
  *type = key[1];
  *entityId = key[2];
  if (position) std::memcpy(position, pos, sizeof pos);
  return 0;
}

int mDbGetNodeGeometryParams(int32_t nodeId, float position[3]) {
  int32_t key[3];
  return nodeFirstGeo(nodeId, key, position);
}

int mDbInitNodeGeomIter(DbNodeCursor* cursor, int32_t type, int32_t entityId) {
  cursor->walk.relation = -1;
  cursor->geometry[0] = type;
  cursor->geometry[1] = entityId;
  return 0;
}

// Hands out records addressed for writing; null means either the end of the walk or a failure.
DbNodeRecord* mDbNextNodeGeom(DbNodeCursor* cursor) {
  int32_t key[3];
  RecordKey node;
  if (nodeWalkFirstOrNext(cursor, DB_NODE_IX_GEOMETRY, 2, cursor->geometry, key, &node)) return nullptr;
  DbNodeRecord* record = nullptr;
  if (dbAddressForWrite(node, &record)) return nullptr;
  return record;
}

// Restarts the single file-wide cursor that mDbNextNodeByGeometry steps, so a second search begun
// inside such a loop ends the first. Nested walks need their own cursor with mDbInitNodeGeomIter.
int mDbFindNodeByGeometry(int32_t type, int32_t entityId, int* nodeId, RecordKey* node) {
  mDbInitNodeGeomIter(&nodeGeometryCursor, type, entityId);
  return mDbNextNodeByGeometry(nodeId, node);
}

int mDbNextNodeByGeometry(int* nodeId, RecordKey* node) {
  int32_t key[3];
  RecordKey k;
  if (int st = nodeWalkFirstOrNext(&nodeGeometryCursor, DB_NODE_IX_GEOMETRY, 2, nodeGeometryCursor.geometry, key, &k))
    return st;
  *nodeId = key[2];
  if (node) *node = k;
  return 0;
}

// ---- coordinate frames ------------------------------------------------------------------------

int mDbSetNodeAnalysisIds(int32_t nodeId, int32_t analysisId, int32_t referenceId) {
  // A pair of zeros is represented by having no entry, and mDbGetNodeAnalysisIds reads a missing
  // entry back as zeros.
  if (analysisId == 0 && referenceId == 0) return 0;
  const int32_t data[2] = {analysisId, referenceId};
  return bTreeInsert(nodeIx(DB_NODE_IX_ANALYSIS_IDS), &nodeId, data);
}

int mDbGetNodeAnalysisIds(int32_t nodeId, int* analysisId, int* referenceId) {
  int32_t data[2] = {0, 0};
  int st = bTreeFetch(nodeIx(DB_NODE_IX_ANALYSIS_IDS), &nodeId, data);
  if (st && st != DB_STS_REL_NO_RECORD) return st;
  if (st) data[0] = data[1] = 0;
  *analysisId = data[0];
  *referenceId = data[1];
  return 0;
}

// Bit 1 of which selects the analysis id and bit 2 the reference id; an unselected id keeps its
// stored value, or 0 if there is no entry.
int mDbUpdateNodeAnalysisIds(int32_t nodeId, int which, int32_t analysisId, int32_t referenceId) {
  BTreeIndex* ix = nodeIx(DB_NODE_IX_ANALYSIS_IDS);
  if ((which & 3) == 3 && analysisId == 0 && referenceId == 0) {
    int st = bTreeDelete(ix, &nodeId);
    return st == DB_STS_REL_NO_RECORD ? 0 : st;
  }
  int32_t data[2] = {0, 0};
  int st = bTreeFetch(ix, &nodeId, data);
  if (st == DB_STS_REL_NO_RECORD) {
    const int32_t fresh[2] = {(which & 1) ? analysisId : 0, (which & 2) ? referenceId : 0};
    if (fresh[0] == 0 && fresh[1] == 0) return 0;
    return bTreeInsert(ix, &nodeId, fresh);
  }
  if (st) return st;
  if (which & 1) data[0] = analysisId;
  if (which & 2) data[1] = referenceId;
  // Keeps the rule that no all-zero pair is stored. From (5, 9), clearing the analysis id gives
  // (0, 9), which is modified in place; clearing the reference id next gives (0, 0), and the entry
  // is deleted.
  if (data[0] == 0 && data[1] == 0) return bTreeDelete(ix, &nodeId);
  return bTreeModify(ix, &nodeId, data);
}

int mDbDeleteNodeAnalysisIds(int32_t nodeId) { return bTreeDelete(nodeIx(DB_NODE_IX_ANALYSIS_IDS), &nodeId); }

int mDbFirstNodeAnalysisIds(DbNodeCursor* cursor, int* nodeId, int* analysisId, int* referenceId) {
  cursor->walk.relation = -1;
  return mDbNextNodeAnalysisIds(cursor, nodeId, analysisId, referenceId);
}

// Visits only nodes that have a frame entry; nodes with both ids zero do not appear.
int mDbNextNodeAnalysisIds(DbNodeCursor* cursor, int* nodeId, int* analysisId, int* referenceId) {
  int32_t key = 0, data[2] = {0, 0};
  if (int st = nodeWalkFirstOrNext(cursor, DB_NODE_IX_ANALYSIS_IDS, 0, nullptr, &key, data)) return st;
  *nodeId = key;
  *analysisId = data[0];
  *referenceId = data[1];
  return 0;
}

// Narrows without producing infinities or subnormal floats: 1e-50 becomes 0 and -1e50 becomes
// -3.4028235e38. NaN fails every comparison and comes out as the positive limit.
float DbDoubleToFloat(double value) {
  const double magnitude = value < 0 ? -value : value;
  if (magnitude < 1.1754944e-38) return 0.0f;
  if (magnitude <= 3.4028235e38) return static_cast<float>(value);
  return value < 0 ? -3.4028235e38f : 3.4028235e38f;
}
