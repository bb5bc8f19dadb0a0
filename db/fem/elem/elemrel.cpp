// The element relation: records, ids, group memberships, geometry
// associations, walks, re-keying and deletion.
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbheap.h"
#include "db/util/dbstatus.h"
#include "db/util/dbhooks.h"
#include "platform/kdb/kdb.h"
#include "pref/env/env_pref.h"
#include "utilities/message/message.h"

namespace {

// Keeps the element table in step with its indexes: id to record, element and group pairs, group
// members split by visibility, and geometry associations stored in two key orders. Index entries
// name records by RecordKey, and a record is turned into an address just when it is needed.
// Creation makes the record and its id entry; groups and geometry are joined on by separate calls.
// Re-keying is split the same way, and mDbRekeyElementId must come before mDbRekeyElemGroups.
// mDbDeleteElementRecord leaves node links and memberships to mDbDetachElemNodes and
// mDbRemoveElemFromAllGroups, the first of which needs the id to resolve still. Walks keep their
// state in a DbElemCursor.
Relation* elemRel() { return dbRel(DB_REL_ELEMENT); }
BTreeIndex* elemIx(int i) { return &dbRel(DB_REL_ELEMENT)->index[i]; }
// Stands in as the data of entries whose key says everything: the element-group pairs and the
// by-element geometry entries.
const char elemNoData[16] = {};

// A membership sits in one of two indexes, chosen by the visible flag of the record. Whoever
// changes the flag has to move the entries too, as mDbSetElemVisible does.
BTreeIndex* elemMemberIndex(int visible) {
  return elemIx(visible ? DB_ELEM_IX_GROUP_ELEMENT : DB_ELEM_IX_HIDDEN_GROUP_ELEMENT);
}

// A preference that cannot be read counts as off.
bool elemPrefOn(const char* name) {
  int value = 0;
  return EnvPrefGetLogical(name, &value) == 0 && value != 0;
}

void elemLbcEntityChanged(int32_t type, int32_t entityId) { dbAttrHooks().lbcEntityChanged(type, entityId); }

// Finds the first association of the element by searching from the lowest possible key with this
// id. The search may land on a later element: with none for 7 it can return {8, ...}, so the id is
// compared, and key then holds that foreign entry.
int elemFirstGeo(int32_t id, int32_t key[3]) {
  const int32_t probe[3] = {id, INT_MIN, INT_MIN};
  int st = bTreeSearch(elemIx(DB_ELEM_IX_GEO_ELEMENT), BTREE_SEARCH_AT_ABOVE, probe, key, nullptr);
  if (st) return st;
  return key[0] == id ? 0 : DB_STS_REL_NO_RECORD;
}

// Returns a copy of the group ids, so callers can delete or insert pairs while they loop over it.
// The first search accepts the probe itself; later ones must lie strictly above the last group
// found, or the loop would find the same pair again.
std::vector<int32_t> elemGroupsOf(int32_t id) {
  std::vector<int32_t> groups;
  int32_t probe[2] = {id, INT_MIN};
  int32_t found[2];
  int mode = BTREE_SEARCH_AT_ABOVE;
  while (bTreeSearch(elemIx(DB_ELEM_IX_ELEMENT_GROUP), mode, probe, found, nullptr) == 0 && found[0] == id) {
    groups.push_back(found[1]);
    probe[1] = found[1];
    mode = BTREE_SEARCH_ABOVE;
  }
  return groups;
}

// A negative relation means the walk has not started, which is how the init functions leave the
// cursor. Index, count and probe matter just for that first step; later steps continue from the
// stored position.
int elemWalkFirstOrNext(DbElemCursor* cursor, int index, int count, const int32_t* probe, void* key, void* data) {
  if (cursor->walk.relation < 0) {
    int st = dbRelWalkFirst(&cursor->walk, DB_REL_ELEMENT, index, count, probe, key, data);
    if (st) cursor->walk.position.page = -1;
    return st;
  }
  return dbRelWalkNext(&cursor->walk, key, data);
}

// One cursor shared by all callers of the mDbInitElemGroupCursor and mDbNextElemGroupCursor pair.
// A second init restarts it, so such walks cannot be nested; use mDbInitElemGroupIter with an own
// cursor for that.
DbElemCursor elemGroupCursor;

}  // namespace

// ---- MPC id conflicts ----------------------------------------------------------------------

void dbElemWarnMpcConflict(int32_t id, bool shareIds, bool warn) {
  // The two preferences come in as arguments, so a loop over many ids needs to read them just
  // once. The warning does not stop the creation.
  if (!shareIds || !warn) return;
  RecordKey mpc;
  if (bTreeFetch(&dbRel(DB_REL_MPC)->index[0], &id, &mpc) != 0) return;
  // The fixed text has 71 characters and an id prints in at most 11, so the buffer holds the
  // message whole.
  char text[128];
  std::snprintf(text, sizeof text, "You have created element ID %d which conflicts with an MPC of the same ID", id);
  (void)WarnUserShow(0, 2, "Warning :", text);
}

// The second preference is read just when the first is on, so warn is never true without shareIds.
void dbElemReadIdPrefs(bool* shareIds, bool* warn) {
  *shareIds = elemPrefOn("elements_mpcs_share_id_space");
  *warn = *shareIds && elemPrefOn("elements_mpcs_warn_if_ids_conflict");
}

// ---- creation and association ----------------------------------------------------------------

int dbElemCreateRecord(int32_t id, bool append, RecordKey* key, DbElemRecord** address) {
  // The count and the latest label change after both the record and its id entry exist. If the id
  // entry fails, the record is freed again, and neither *key nor *address is written.
  RecordKey k{0, 0};
  void* a = nullptr;
  if (int st = dbAllocRecord(DB_REL_ELEMENT, &k, &a, 0)) return st;
  static_cast<DbElemRecord*>(a)->id = id;
  int st = append ? bTreeAppend(elemIx(DB_ELEM_IX_ID), &id, &k) : bTreeInsert(elemIx(DB_ELEM_IX_ID), &id, &k);
  if (st) {
    (void)dbFree(DB_HEAP_ENTITY, k);
    return st;
  }
  Relation* rel = elemRel();
  ++rel->recordCount;
  rel->latestLabel = id;
  *key = k;
  if (address) *address = static_cast<DbElemRecord*>(a);
  return 0;
}

int mDbCreateElement(int32_t id, RecordKey* key) {
  bool share = false, warn = false;
  dbElemReadIdPrefs(&share, &warn);
  dbElemWarnMpcConflict(id, share, warn);
  return dbElemCreateRecord(id, false, key, nullptr);
}

// Writes the pair in both directions, {id, group} and {group, id}, the second with the record key
// as data. The two append flags are separate because an id that sorts last in one index need not
// do so in the other. The visible argument must agree with the record, or later moves and re-keys
// look in the wrong member index.
int dbElemAddToGroup(RecordKey element, int32_t id, int visible, int32_t groupId, bool append, bool memberAppend) {
  const int32_t elemGroup[2] = {id, groupId};
  int st = append ? bTreeAppend(elemIx(DB_ELEM_IX_ELEMENT_GROUP), elemGroup, elemNoData)
                  : bTreeInsert(elemIx(DB_ELEM_IX_ELEMENT_GROUP), elemGroup, elemNoData);
  if (st) return st;
  const int32_t groupElem[2] = {groupId, id};
  BTreeIndex* members = elemMemberIndex(visible);
  return memberAppend ? bTreeAppend(members, groupElem, &element) : bTreeInsert(members, groupElem, &element);
}

// Takes id and visibility from the record, so both must be filled in before the call.
int mDbAddElemToGroupIndex(RecordKey element, int32_t groupId) {
  const DbElemRecord* e = nullptr;
  if (int st = dbAddressForRead(element, &e)) return st;
  return dbElemAddToGroup(element, e->id, e->visible, groupId, false, false);
}

// Stores the association under two keys: element 7 on type 3, geometry 12 gives {3, 12, 7} with
// the record key and {7, 3, 12} without data. The first serves walks by geometry, the second
// lookups by element. The hook is told once both are in.
int mDbAssocElemGeometry(int32_t id, int32_t type, int32_t geometryId, RecordKey element) {
  const int32_t geo[3] = {type, geometryId, id};
  if (int st = bTreeInsert(elemIx(DB_ELEM_IX_GEOMETRY), geo, &element)) return st;
  const int32_t byElem[3] = {id, type, geometryId};
  if (int st = bTreeInsert(elemIx(DB_ELEM_IX_GEO_ELEMENT), byElem, elemNoData)) return st;
  elemLbcEntityChanged(type, geometryId);
  return 0;
}

// Removes the associations of the element one by one, searching afresh after each deletion, until
// none is left. The hook is called before the deletions with the first association, or with 0 and
// 0 when there is none.
int mDbUnassocElemGeometry(int32_t id) {
  int32_t key[3] = {0, 0, 0};
  // On a miss key may hold the entry of another element, so its type and geometry are cleared
  // before they reach the hook.
  if (elemFirstGeo(id, key) != 0) key[1] = key[2] = 0;
  elemLbcEntityChanged(key[1], key[2]);
  for (;;) {
    int st = elemFirstGeo(id, key);
    if (st == DB_STS_REL_NO_RECORD) return 0;
    if (st) return st;
    const int32_t geo[3] = {key[1], key[2], id};
    (void)bTreeDelete(elemIx(DB_ELEM_IX_GEO_ELEMENT), key);
    (void)bTreeDelete(elemIx(DB_ELEM_IX_GEOMETRY), geo);
  }
}

// The same removal from the geometry side: each entry found supplies the element id for its
// mirrored key. The hook is called once, after the loop, even when no element was associated.
int mDbUnassocGeometryElems(int32_t type, int32_t geometryId) {
  for (;;) {
    const int32_t probe[3] = {type, geometryId, INT_MIN};
    int32_t found[3];
    if (bTreeSearch(elemIx(DB_ELEM_IX_GEOMETRY), BTREE_SEARCH_AT_ABOVE, probe, found, nullptr) != 0) break;
    if (found[0] != type || found[1] != geometryId) break;
    const int32_t byElem[3] = {found[2], type, geometryId};
    (void)bTreeDelete(elemIx(DB_ELEM_IX_GEOMETRY), found);
    (void)bTreeDelete(elemIx(DB_ELEM_IX_GEO_ELEMENT), byElem);
  }
  elemLbcEntityChanged(type, geometryId);
  return 0;
}

// ---- lookup ------------------------------------------------------------------------------------

int mDbFindElement(int32_t id, RecordKey* key) {
  // A null key turns the call into a test of whether the id exists.
  RecordKey k{0, 0};
  int st = bTreeFetch(elemIx(DB_ELEM_IX_ID), &id, &k);
  if (key) *key = k;
  return st;
}

int mDbGetElement(int32_t id, const DbElemRecord** record) {
  *record = nullptr;
  RecordKey key;
  if (int st = mDbFindElement(id, &key)) return st;
  return dbAddressForRead(key, record);
}

// Reports the first association in key order. An element without one gives status 0 with type and
// geometry 0, which mDbRekeyElemGeometry takes as "none".
int mDbGetElementGeometry(int32_t id, int* type, int* geometryId) {
  int32_t key[3];
  *type = *geometryId = 0;
  int st = elemFirstGeo(id, key);
  if (st == DB_STS_REL_NO_RECORD) return 0;
  if (st) return st;
  *type = key[1];
  *geometryId = key[2];
  return 0;
}

int mDbGetElemVisible(int32_t id, int* flag) {
  const DbElemRecord* e = nullptr;
  if (int st = mDbGetElement(id, &e)) return st;
  *flag = e->visible;
  return 0;
}

// A result of 0 can mean a missing element or a stored 0; use mDbGetElement to tell them apart.
int mDbGetElemWord40(int32_t id) {
  const DbElemRecord* e = nullptr;
  return mDbGetElement(id, &e) == 0 ? e->word40 : 0;
}

// Scans the node slots in order and reports the first match, counted from 1, so index 2 gives
// position 3. For an existing element that does not hold the node, *position is not written, and
// the status is 0 as well.
int mDbGetNodePosInElem(int32_t id, int32_t nodeId, int* position, int* topology) {
  const DbElemRecord* e = nullptr;
  if (mDbGetElement(id, &e) != 0) {
    *position = *topology = 0;
    return 0;
  }
  *topology = e->topology;
  if (e->nodeCount == 0) return 0;
  const RecordKey* slot = nullptr;
  if (int st = dbRecordRead(e->nodes, e->nodeCount, &slot)) return st;
  for (int i = 0; i < e->nodeCount; ++i) {
    // A key of page 0 and offset 0 marks an empty slot.
    if (slot[i].page == 0 && slot[i].offset == 0) continue;
    const DbNodeRecord* n = nullptr;
    if (dbAddressForRead(slot[i], &n) == 0 && n->id == nodeId) {
      *position = i + 1;
      return 0;
    }
  }
  return 0;
}

// The id index is ordered, so its last key is the largest id; an empty index gives 0.
int DbGetMaxElemIdFromTree(int* id) {
  int32_t key = 0;
  *id = bTreeLast(elemIx(DB_ELEM_IX_ID), &key, nullptr) == 0 ? key : 0;
  return 0;
}

int DbGetMinElemId(int* id) {
  int32_t key = 0;
  *id = bTreeFirst(elemIx(DB_ELEM_IX_ID), &key, nullptr) == 0 ? key : 0;
  return 0;
}

// Takes the largest id among elements, connectors and, when the id space is shared, MPCs. With
// elements up to 100, MPCs up to 250 and connectors up to 40 the result is 250 when shared and 100
// otherwise.
int DB_GET_MAX_ENTITY_ID(int* id) {
  int32_t largest = 0;
  DbGetMaxElemIdFromTree(&largest);
  if (elemPrefOn("elements_mpcs_share_id_space")) {
    int32_t mpc = 0;
    if (bTreeLast(&dbRel(DB_REL_MPC)->index[0], &mpc, nullptr) == 0 && mpc > largest) largest = mpc;
  }
  try {
    // Connectors are looked up in the database, so they take part just when one is current.
    if (Db::m_current) {
      Connectorid key;
      if (Connector::lookupMax(key, 0).isOk()) {
        const int32_t conn = static_cast<int32_t>(key.getInt(0));
        if (conn > largest) largest = conn;
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  *id = largest;
  return 0;
}

// Stores the largest id in highestId and offers the next one, 251 after 250. At INT32_MAX adding 1
// would overflow, so INT32_MIN is returned instead, which DbGetNextFreeElemId recognises by its
// sign.
int mDbGetNextElemId(int* id) {
  int32_t largest = 0;
  DB_GET_MAX_ENTITY_ID(&largest);
  elemRel()->highestId = largest;
  *id = largest == INT32_MAX ? INT32_MIN : largest + 1;
  return 0;
}

int DbGetNextFreeElemId(int* id) {
  int st = mDbGetNextElemId(id);
  if (*id < 0) {
    *id = -1;
    return DB_STS_ELEM_ID_INVALID;
  }
  return st;
}

int DbFCountElems(int* count) {
  *count = elemRel()->recordCount;
  return 0;
}

// ---- walks ----------------------------------------------------------------------------------------

namespace {
// Turns the relation's "no record" into the end-of-walk status that callers of the element walks
// expect; other failures pass through.
int elemWalkRecord(int st, RecordKey key, const DbElemRecord** record) {
  *record = nullptr;
  if (st == DB_STS_REL_NO_RECORD) return DB_STS_FEM_END_OF_WALK;
  if (st) return st;
  return dbAddressForRead(key, record);
}
}  // namespace

int mDbFirstElement(DbElemCursor* cursor, const DbElemRecord** record) {
  cursor->walk.relation = -1;
  return mDbNextElement(cursor, record);
}

int mDbNextElement(DbElemCursor* cursor, const DbElemRecord** record) {
  int32_t key;
  RecordKey data{0, 0};
  int st = elemWalkFirstOrNext(cursor, DB_ELEM_IX_ID, 0, nullptr, &key, &data);
  return elemWalkRecord(st, data, record);
}

// Keeps type and geometry in the cursor because the search itself happens in the first
// mDbNextElemGeom call.
int mDbInitElemGeomIter(DbElemCursor* cursor, int32_t type, int32_t geometryId) {
  cursor->walk.relation = -1;
  cursor->geometry[0] = type;
  cursor->geometry[1] = geometryId;
  return 0;
}

// Returns null at the end of the walk and on an error alike.
const DbElemRecord* mDbNextElemGeom(DbElemCursor* cursor) {
  int32_t key[3];
  RecordKey data;
  const DbElemRecord* record = nullptr;
  if (elemWalkFirstOrNext(cursor, DB_ELEM_IX_GEOMETRY, 2, cursor->geometry, key, &data) == 0)
    (void)dbAddressForRead(data, &record);
  return record;
}

// Keeps the record key instead of an address, so each step reads the record afresh.
int mDbInitElemNodeIter(DbElemCursor* cursor, int32_t id) {
  if (int st = mDbFindElement(id, &cursor->element)) return st;
  cursor->id = id;
  cursor->slot = 0;
  return 0;
}

// Empty slots are reported too, with node 0 and status 0, so a node id of 0 does not mean the end.
// *slot counts from 1. If a node cannot be read the cursor stays put, and the next call meets the
// same slot.
int mDbNextElemNode(DbElemCursor* cursor, int* nodeId, int* slot, int* topology) {
  const DbElemRecord* e = nullptr;
  if (int st = dbAddressForRead(cursor->element, &e)) return st;
  if (cursor->slot >= e->nodeCount) return DB_STS_FEM_END_OF_WALK;
  const RecordKey* slots = nullptr;
  if (int st = dbRecordRead(e->nodes, e->nodeCount, &slots)) return st;
  const RecordKey ref = slots[cursor->slot];
  *nodeId = 0;
  if (ref.page != 0 || ref.offset != 0) {
    const DbNodeRecord* n = nullptr;
    if (int st = dbAddressForRead(ref, &n)) return st;
    *nodeId = n->id;
  }
  *slot = ++cursor->slot;
  *topology = e->topology;
  return 0;
}

// An id of 0 says that no element is current, so the first step fetches one before looking at
// nodes.
int mDbInitAllElemNodesIter(DbElemCursor* cursor) {
  cursor->walk.relation = -1;
  cursor->id = 0;
  cursor->slot = INT_MAX;
  return 0;
}

// Two walks share the cursor: walk steps through the elements, while element, id and slot step
// through the nodes of the current one. When its nodes run out the loop takes the next element, so
// elements without slots are passed over.
int mDbNextAllElemNodes(DbElemCursor* cursor, int* elemId, int* nodeId, int* slot, int* topology) {
  for (;;) {
    if (cursor->id != 0) {
      int st = mDbNextElemNode(cursor, nodeId, slot, topology);
      if (st == 0) {
        *elemId = cursor->id;
        return 0;
      }
      if (st != DB_STS_FEM_END_OF_WALK) return st;
    }
    int32_t key;
    RecordKey data;
    int st = elemWalkFirstOrNext(cursor, DB_ELEM_IX_ID, 0, nullptr, &key, &data);
    if (st == DB_STS_REL_NO_RECORD) return DB_STS_FEM_END_OF_WALK;
    if (st) return st;
    cursor->id = key;
    cursor->element = data;
    cursor->slot = 0;
  }
}

// The id also serves as the search probe of the first step, so it must stay unchanged until then.
int mDbInitElemGroupIter(DbElemCursor* cursor, int32_t id) {
  cursor->walk.relation = -1;
  cursor->id = id;
  return 0;
}

int mDbNextElemGroup(DbElemCursor* cursor, int* groupId) {
  int32_t key[2];
  // The end comes back as the relation's own status here, not as DB_STS_FEM_END_OF_WALK as in
  // mDbNextElementGroup.
  if (int st = elemWalkFirstOrNext(cursor, DB_ELEM_IX_ELEMENT_GROUP, 1, &cursor->id, key, nullptr)) return st;
  *groupId = key[1];
  return 0;
}

int mDbInitElemGroupCursor(int32_t id) { return mDbInitElemGroupIter(&elemGroupCursor, id); }
int mDbNextElemGroupCursor(int* groupId) { return mDbNextElemGroup(&elemGroupCursor, groupId); }

int mDbFirstElementGroup(DbElemCursor* cursor, int* elemId, int* groupId) {
  cursor->walk.relation = -1;
  return mDbNextElementGroup(cursor, elemId, groupId);
}

int mDbNextElementGroup(DbElemCursor* cursor, int* elemId, int* groupId) {
  int32_t key[2];
  int st = elemWalkFirstOrNext(cursor, DB_ELEM_IX_ELEMENT_GROUP, 0, nullptr, key, nullptr);
  if (st == DB_STS_REL_NO_RECORD) return DB_STS_FEM_END_OF_WALK;
  if (st) return st;
  *elemId = key[0];
  *groupId = key[1];
  return 0;
}

// The membership walk covers the visible and the hidden index, so both kinds of members are
// delivered.
int mDbInitGroupElemIter(DbElemCursor* cursor, int32_t groupId) {
  cursor->id = groupId;
  const int32_t key[2] = {groupId, 0};
  return DbMembershipWalkStart(&cursor->members, elemIx(DB_ELEM_IX_GROUP_ELEMENT),
                               elemIx(DB_ELEM_IX_HIDDEN_GROUP_ELEMENT), key);
}

int mDbNextGroupElem(DbElemCursor* cursor, int* elemId) {
  int32_t key[2];
  if (int st = DbMembershipWalkNext(&cursor->members, elemIx(DB_ELEM_IX_GROUP_ELEMENT),
                                    elemIx(DB_ELEM_IX_HIDDEN_GROUP_ELEMENT), key, nullptr))
    return st;
  // The walk may run on into the entries of another group; a different group id therefore ends it.
  if (key[0] != cursor->id) return DB_STS_REL_NO_RECORD;
  *elemId = key[1];
  return 0;
}

int mDbTakeGroupElems(DbElemCursor* cursor, int* elemIds, int max, int* taken) {
  return DbMembershipWalkTake(&cursor->members, elemIx(DB_ELEM_IX_GROUP_ELEMENT),
                              elemIx(DB_ELEM_IX_HIDDEN_GROUP_ELEMENT), cursor->id, elemIds, max, taken);
}

// Writes at most count ids, with 0 for empty slots. If the element has fewer slots, the remaining
// entries keep their old values, and the status is still 0.
int mDbGetElemNodeIds(int32_t id, int count, int* nodeIds) {
  DbElemCursor cursor;
  if (int st = mDbInitElemNodeIter(&cursor, id)) return st;
  int nodeId, slot, topology;
  for (int i = 0; i < count && mDbNextElemNode(&cursor, &nodeId, &slot, &topology) == 0; ++i) nodeIds[i] = nodeId;
  return 0;
}

// ---- deletion and re-keying ---------------------------------------------------------------------------

int mDbDetachElemNodes(int32_t id) {
  // A missing element is no error. The node ids are gathered first and each is unlinked once, even
  // if the node fills several slots; the slots are emptied last.
  RecordKey key;
  if (mDbFindElement(id, &key) != 0) return 0;
  const DbElemRecord* e = nullptr;
  if (int st = dbAddressForRead(key, &e)) return st;
  if (e->nodeCount == 0 || (e->nodes.page == 0 && e->nodes.offset == 0)) return 0;
  const int slots = e->nodeCount;
  RecordKey* slot = nullptr;
  if (int st = dbRecordWrite(e->nodes, slots, &slot)) return st;
  std::vector<int32_t> detached;
  for (int i = 0; i < slots; ++i) {
    if (slot[i].page == 0 && slot[i].offset == 0) continue;
    const DbNodeRecord* n = nullptr;
    // An unreadable node cannot be unlinked by id, but its slot is still cleared below.
    if (dbAddressForRead(slot[i], &n) != 0) continue;
    bool seen = false;
    for (int32_t d : detached) seen = seen || d == n->id;
    if (!seen) detached.push_back(n->id);
  }
  for (int32_t nodeId : detached) (void)mDbRemoveElemFromNode(nodeId, id);
  for (int i = 0; i < slots; ++i) slot[i] = RecordKey{0, 0};
  return 0;
}

// Tries the visible index first and then the hidden one, so it needs no element record and works
// after the record is gone.
int mDbRemoveElemFromGroup(int32_t id, int32_t groupId) {
  const int32_t elemGroup[2] = {id, groupId};
  if (int st = bTreeDelete(elemIx(DB_ELEM_IX_ELEMENT_GROUP), elemGroup)) return st;
  const int32_t groupElem[2] = {groupId, id};
  if (bTreeDelete(elemIx(DB_ELEM_IX_GROUP_ELEMENT), groupElem) == 0) return 0;
  return bTreeDelete(elemIx(DB_ELEM_IX_HIDDEN_GROUP_ELEMENT), groupElem);
}

int mDbRemoveElemFromAllGroups(int32_t id) {
  for (int32_t g : elemGroupsOf(id)) (void)mDbRemoveElemFromGroup(id, g);
  return 0;
}

// Takes out the id entry, the geometry associations, the slot array and the record itself.
int mDbDeleteElementRecord(int32_t id) {
  RecordKey key;
  if (int st = mDbFindElement(id, &key)) return st;
  (void)bTreeDelete(elemIx(DB_ELEM_IX_ID), &id);
  (void)mDbUnassocElemGeometry(id);
  Relation* rel = elemRel();
  --rel->recordCount;
  const DbElemRecord* e = nullptr;
  // The key of the slot array is held in the record, so the array has to be freed before the
  // record.
  if (dbAddressForRead(key, &e) == 0 && e->nodeCount > 0 && (e->nodes.page != 0 || e->nodes.offset != 0))
    (void)dbFree(DB_HEAP_ENTITY, e->nodes);
  const int st = dbFree(DB_HEAP_ENTITY, key);
  // The stored highest id no longer exists; mDbGetNextElemId sets a new one.
  if (rel->highestId == id) rel->highestId = -1;
  return st;
}

int mDbRekeyElementId(int32_t oldId, int32_t newId) {
  RecordKey key;
  if (int st = mDbFindElement(oldId, &key)) return st;
  if (oldId == newId) return 0;
  // The new entry goes in before the old one is deleted, so a failed insert leaves the element
  // reachable under its old id.
  if (int st = bTreeInsert(elemIx(DB_ELEM_IX_ID), &newId, &key)) return st;
  (void)bTreeDelete(elemIx(DB_ELEM_IX_ID), &oldId);
  DbElemRecord* e = nullptr;
  if (int st = dbAddressForWrite(key, &e)) return st;
  e->id = newId;
  if (newId > 0) elemRel()->latestLabel = newId;
  bool share = false, warn = false;
  dbElemReadIdPrefs(&share, &warn);
  dbElemWarnMpcConflict(newId, share, warn);
  return 0;
}

// Runs after mDbRekeyElementId: the record is looked up under newId, while the group pairs are
// still stored under oldId.
int mDbRekeyElemGroups(int32_t oldId, int32_t newId) {
  if (oldId == newId) return 0;
  RecordKey key;
  if (int st = mDbFindElement(newId, &key)) return st;
  const DbElemRecord* e = nullptr;
  if (int st = dbAddressForRead(key, &e)) return st;
  BTreeIndex* members = elemMemberIndex(e->visible);
  for (int32_t g : elemGroupsOf(oldId)) {
    const int32_t oldPair[2] = {oldId, g}, newPair[2] = {newId, g};
    (void)bTreeDelete(elemIx(DB_ELEM_IX_ELEMENT_GROUP), oldPair);
    if (int st = bTreeInsert(elemIx(DB_ELEM_IX_ELEMENT_GROUP), newPair, elemNoData)) return st;
    const int32_t oldMember[2] = {g, oldId}, newMember[2] = {g, newId};
    (void)bTreeDelete(members, oldMember);
    if (int st = bTreeInsert(members, newMember, &key)) return st;
  }
  return 0;
}

int mDbRekeyElemGeometry(int32_t oldId, int32_t newId) {
  int type = 0, geometryId = 0;
  if (int st = mDbGetElementGeometry(oldId, &type, &geometryId)) return st;
  if (type == 0 && geometryId == 0) return 0;
  RecordKey key;
  // Tries the new id and then the old, so the call works before or after the id itself is
  // re-keyed.
  if (mDbFindElement(newId, &key) != 0 && mDbFindElement(oldId, &key) != 0) return DB_STS_REL_NO_RECORD;
  (void)mDbUnassocElemGeometry(oldId);
  return mDbAssocElemGeometry(newId, type, geometryId, key);
}

// Any non-zero flag is stored as 1, so comparing with the stored value detects a call that changes
// nothing. Otherwise each membership moves to the other index, and the flag is written last, when
// the moves have succeeded.
int mDbSetElemVisible(int32_t id, int flag) {
  RecordKey key;
  if (int st = mDbFindElement(id, &key)) return st;
  const DbElemRecord* e = nullptr;
  if (int st = dbAddressForRead(key, &e)) return st;
  const uint8_t visible = flag ? 1 : 0;
  if (e->visible == visible) return 0;
  BTreeIndex* from = elemMemberIndex(e->visible);
  BTreeIndex* to = elemMemberIndex(visible);
  for (int32_t g : elemGroupsOf(id)) {
    const int32_t member[2] = {g, id};
    (void)bTreeDelete(from, member);
    if (int st = bTreeInsert(to, member, &key)) return st;
  }
  DbElemRecord* w = nullptr;
  if (int st = dbAddressForWrite(key, &w)) return st;
  w->visible = visible;
  return 0;
}

int DbFSetElemTopologyCodes(int count, const int* ids, const int* codes) {
  int status = 0;
  for (int i = 0; i < count; ++i) {
    RecordKey key;
    DbElemRecord* e = nullptr;
    if (mDbFindElement(ids[i], &key) != 0 || dbAddressForWrite(key, &e) != 0) {
      status = DB_STS_ELEM_TOPOLOGY_MISSING;
      continue;
    }
    // The record keeps the code in one byte, so codes from 0 to 255 are stored as given.
    e->topology = static_cast<uint8_t>(codes[i] & 0xFF);
  }
  return status;
}
