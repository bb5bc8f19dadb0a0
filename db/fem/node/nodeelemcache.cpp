// Node-element relation: element counts of nodes, the node-element cache and
// node existence and geometry queries.
//
// A node record's element list field holds a 32-bit handle into the process
// table below (0: no list), so the stored record keeps its layout on every
// platform; the table never outlives the cache.
#include "db/fem/node/nodeelemcache.h"

#include <climits>
#include <cstring>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbheap.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int necMemApp = 7;

// One node's list of the elements that use it, held as record keys. The number of entries in use
// is the node record's elemCount; capacity is just the room allocated in refs.
struct NecList {
  RecordKey node;
  int32_t nodeId;
  int32_t capacity;
  RecordKey* refs;
};

int necState = 0;  // 1 while the lists are built
// Handles are positions in this table, so a single freed list keeps its entry and the table is
// emptied only as a whole. Growth can move the entries: a NecList pointer must be fetched again
// after necReserveOne.
std::vector<NecList> necTable;

// Handles count from 1, so handle 3 is necTable[2]. A handle out of range, or one whose entry
// belongs to another node id, is treated as no list.
NecList* necListOf(const DbNodeRecord* record) {
  const int32_t h = record->elemList;
  if (h <= 0 || static_cast<size_t>(h) > necTable.size()) return nullptr;
  NecList* list = &necTable[static_cast<size_t>(h) - 1];
  return list->nodeId == record->id ? list : nullptr;
}

// Leaves elemCount alone; callers that drop a node's elements set it to 0 themselves.
void necFreeList(DbNodeRecord* record) {
  if (NecList* list = necListOf(record)) {
    if (list->refs) MEM_FREE(necMemApp, list->refs);
    list->refs = nullptr;
    list->capacity = 0;
    // No longer matches the owner's id, so an old handle to this entry finds nothing.
    list->nodeId = 0;
  }
  record->elemList = 0;
}

// Makes room for one more entry in the node's list.
int necReserveOne(RecordKey node, DbNodeRecord* record, NecList** out) {
  NecList* list = necListOf(record);
  if (!list) {
    necTable.push_back({node, record->id, 0, nullptr});
    record->elemList = static_cast<int32_t>(necTable.size());
    list = &necTable.back();
  }
  // The count is read here but not raised: the caller stores its entry at refs[elemCount] and then
  // increments.
  const int32_t count = record->elemCount > 0 ? record->elemCount : 0;
  if (count + 1 > list->capacity) {
    // Grows to exactly the size needed, for instance from 4 to 5 entries. The result is checked
    // before refs is replaced, so a failure keeps the old list.
    void* grown = MEM_REALLOC(necMemApp, list->refs, static_cast<unsigned>(count + 1) * sizeof(RecordKey));
    if (!grown) return DB_STS_ELEM_NO_MEMORY;
    list->refs = static_cast<RecordKey*>(grown);
    list->capacity = count + 1;
  }
  *out = list;
  return 0;
}

bool necSameKey(RecordKey a, RecordKey b) { return a.page == b.page && a.offset == b.offset; }

// Lists store keys, so comparing by element id means reading the element's record.
int necElemId(RecordKey element, int32_t* id) {
  const DbElemRecord* e = nullptr;
  if (int st = dbAddressForRead(element, &e)) return st;
  *id = e->id;
  return 0;
}

}  // namespace

int DbNodeElemCacheBuilt() { return necState; }

// Drops every list but leaves the element counts in the node records, which go on being maintained
// without lists.
int DbFreeNodeElemCache() {
  if (necState == 0 && necTable.empty()) return 0;
  for (NecList& list : necTable) {
    if (!list.refs) continue;
    DbNodeRecord* record = nullptr;
    // The handle is cleared only if the record still belongs to this list: same node id, and a
    // handle equal to the entry's index plus 1. The key could otherwise lead to a record that has
    // nothing to do with this list.
    if (dbAddressForWrite(list.node, &record) == 0 && record && record->id == list.nodeId &&
        static_cast<size_t>(record->elemList) == static_cast<size_t>(&list - necTable.data()) + 1)
      record->elemList = 0;
    MEM_FREE(necMemApp, list.refs);
    list.refs = nullptr;
  }
  necTable.clear();
  necTable.shrink_to_fit();
  necState = 0;
  return 0;
}

void dbNodeElemCacheDropNode(DbNodeRecord* record) {
  if (record->elemList != 0) necFreeList(record);
}

// Two passes: the first allocates a list per node from its stored count and zeroes that count, the
// second walks the elements and fills lists and counts again from their node slots. Does nothing
// when the lists exist.
int mDbBuildNodeElemCache() {
  if (necState == 1) return 0;
  necState = 1;
  // Lists sized by the stored counts, which are then counted again.
  BTreeWalk walk;
  void* key = nullptr;
  void* data = nullptr;
  int st = bTreeWalkStart(&walk, &dbRel(DB_REL_NODE)->index[DB_NODE_IX_ID]);
  // Reaching the end of the index gives the no-record status, which is turned into success after
  // the loop.
  while (st == 0 && (st = bTreeWalkNext(&walk, &key, &data)) == 0) {
    RecordKey node;
    std::memcpy(&node, data, sizeof node);
    DbNodeRecord* record = nullptr;
    if ((st = dbAddressForWrite(node, &record)) != 0) break;
    // No list is allocated for a count of 0; if an element turns out to use the node, the second
    // pass creates one.
    if (record->elemCount <= 0) {
      if (record->elemList) record->elemList = 0;
      continue;
    }
    auto* refs = static_cast<RecordKey*>(MEM_ALLOC(necMemApp, static_cast<unsigned>(record->elemCount) * 8u));
    if (!refs) {
      st = DB_STS_ELEM_CACHE_NO_MEMORY;
      break;
    }
    std::memset(refs, 0, static_cast<size_t>(record->elemCount) * 8u);
    necTable.push_back({node, record->id, record->elemCount, refs});
    record->elemList = static_cast<int32_t>(necTable.size());
    record->elemCount = 0;
  }
  if (st == DB_STS_REL_NO_RECORD) st = 0;
  if (st == 0) st = bTreeWalkStart(&walk, &dbRel(DB_REL_ELEMENT)->index[DB_ELEM_IX_ID]);
  while (st == 0 && (st = bTreeWalkNext(&walk, &key, &data)) == 0) {
    RecordKey element;
    std::memcpy(&element, data, sizeof element);
    const DbElemRecord* e = nullptr;
    if ((st = dbAddressForRead(element, &e)) != 0) break;
    if (e->nodeCount == 0 || (e->nodes.page == 0 && e->nodes.offset == 0)) continue;
    const int slots = e->nodeCount;
    const RecordKey* slot = nullptr;
    if ((st = dbRecordRead(e->nodes, slots, &slot)) != 0) break;
    for (int i = 0; i < slots && st == 0; ++i) {
      if (slot[i].page == 0 && slot[i].offset == 0) continue;
      DbNodeRecord* record = nullptr;
      if ((st = dbAddressForWrite(slot[i], &record)) != 0) break;
      NecList* list = necListOf(record);
      bool listed = false;
      // An element can name a node in several slots but is listed once. Slots A, B, B add one
      // entry to A and one to B, which keeps elemCount a number of distinct elements.
      for (int32_t j = 0; list && j < record->elemCount && !listed; ++j) listed = necSameKey(list->refs[j], element);
      if (listed) continue;
      // Needed because the stored count that sized the list may have been too low.
      if ((st = necReserveOne(slot[i], record, &list)) != 0) {
        st = DB_STS_ELEM_CACHE_NO_MEMORY;
        break;
      }
      list->refs[record->elemCount++] = element;
    }
  }
  if (st == DB_STS_REL_NO_RECORD) st = 0;
  if (st) (void)DbFreeNodeElemCache();
  return st;
}

// Does not look for an existing entry, so the caller must add each element to a node once, even if
// several of its slots name the node.
int dbNodeAddElemRef(RecordKey node, RecordKey element) {
  DbNodeRecord* record = nullptr;
  if (int st = dbAddressForWrite(node, &record)) return st;
  if (necState == 1) {
    NecList* list = nullptr;
    if (int st = necReserveOne(node, record, &list)) return st;
    list->refs[record->elemCount] = element;
  }
  ++record->elemCount;
  return 0;
}

int mDbAddElemToNode(RecordKey node, int32_t elemId) {
  RecordKey element{0, 0};
  // The element's key is needed only for a list entry; without lists just the count changes and
  // the key is not read.
  if (necState == 1)
    if (int st = mDbFindElement(elemId, &element)) return st;
  return dbNodeAddElemRef(node, element);
}

int mDbRemoveElemFromNode(int32_t nodeId, int32_t elemId) {
  DbNodeRecord* record = DbGetNodeRecordPtr(nodeId);
  if (!record) return DB_STS_REL_NO_RECORD;
  // Without lists the element cannot be checked, so the count simply goes down; the caller must
  // know that the element uses the node.
  if (necState == 0) {
    --record->elemCount;
    return 0;
  }
  NecList* list = necListOf(record);
  if (!list) return DB_STS_REL_NO_RECORD;
  for (int32_t i = 0; i < record->elemCount; ++i) {
    int32_t id = 0;
    if (necElemId(list->refs[i], &id) != 0 || id != elemId) continue;
    // Closes the gap and keeps the order: removing index 1 of 5 entries moves the 3 behind it.
    std::memmove(list->refs + i, list->refs + i + 1,
                 static_cast<size_t>(record->elemCount - i - 1) * sizeof(RecordKey));
    if (--record->elemCount == 0) necFreeList(record);
    return 0;
  }
  return DB_STS_REL_NO_RECORD;
}

// A missing node gives -1 and marks the walk so that the next call reports no record.
int mDbInitNodeElemIter(DbNodeElemWalk* walk, int32_t nodeId) {
  RecordKey node;
  if (mDbFindNode(nodeId, &node) != 0) {
    walk->nodeId = -1;
    walk->lastElemId = 0;
    return -1;
  }
  if (int st = mDbBuildNodeElemCache()) return st;
  walk->nodeId = nodeId;
  walk->lastElemId = 0;
  return 0;
}

// Scans the whole list on each call for the smallest element id above the last one given, so ids
// come out ascending whatever the list order. With 7, 3, 9 and last id 3, the next is 7. The walk
// keeps ids rather than list positions, so the list may change between calls.
int mDbNextNodeElem(DbNodeElemWalk* walk, int* elemId, int* position, int* topology) {
  if (walk->nodeId == -1) return DB_STS_REL_NO_RECORD;
  RecordKey node;
  if (int st = mDbFindNode(walk->nodeId, &node)) return st;
  DbNodeRecord* record = nullptr;
  if (int st = dbAddressForRead(node, &record)) return st;
  NecList* list = necListOf(record);
  if (!list) return DB_STS_REL_NO_RECORD;
  int32_t best = INT_MAX;
  RecordKey bestKey{0, 0};
  bool found = false;
  for (int32_t i = 0; i < record->elemCount; ++i) {
    int32_t id = 0;
    if (necElemId(list->refs[i], &id) != 0) continue;
    if (id > walk->lastElemId && (!found || id < best)) {
      best = id;
      bestKey = list->refs[i];
      found = true;
    }
  }
  if (!found) return DB_STS_REL_NO_RECORD;
  const DbElemRecord* e = nullptr;
  if (int st = dbAddressForRead(bestKey, &e)) return st;
  // Position is the 1-based slot of the node's first appearance; nodeCount + 1 means that no slot
  // names it.
  int pos = e->nodeCount + 1;
  if (e->nodeCount > 0 && !(e->nodes.page == 0 && e->nodes.offset == 0)) {
    const RecordKey* slot = nullptr;
    if (int st = dbRecordRead(e->nodes, e->nodeCount, &slot)) return st;
    for (int i = 0; i < e->nodeCount; ++i)
      if (necSameKey(slot[i], node)) {
        pos = i + 1;
        break;
      }
  }
  walk->lastElemId = best;
  *elemId = best;
  *position = pos;
  *topology = e->topology;
  return 0;
}

// Adds node A's elements to node B's list, skipping those B already has, and leaves A with none.
// The elements' own node slots are not touched here.
int mDbMergeNodeElemLists(int32_t nodeA, int32_t nodeB) {
  // Merging a node with itself would end by emptying its list.
  if (nodeA == nodeB) return 0;
  DbNodeRecord* a = DbGetNodeRecordPtr(nodeA);
  if (!a) return DB_STS_REL_NO_RECORD;
  if (a->elemCount == 0) return 0;
  if (int st = mDbBuildNodeElemCache()) return st;
  RecordKey keyB;
  if (int st = mDbFindNode(nodeB, &keyB)) return st;
  a = DbGetNodeRecordPtr(nodeA);
  DbNodeRecord* b = DbGetNodeRecordPtr(nodeB);
  if (!a || !b) return DB_STS_REL_NO_RECORD;
  NecList* listA = necListOf(a);
  for (int32_t i = 0; listA && i < a->elemCount; ++i) {
    int32_t idA = 0;
    if (necElemId(listA->refs[i], &idA) != 0) continue;
    // Looked up on every turn because the reservation below may create B's list or move the table.
    NecList* listB = necListOf(b);
    bool present = false;
    for (int32_t j = 0; listB && j < b->elemCount && !present; ++j) {
      int32_t idB = 0;
      present = necElemId(listB->refs[j], &idB) == 0 && idB == idA;
    }
    if (present) continue;
    // Copied before the reservation, after which listA may point into the old table.
    const RecordKey ref = listA->refs[i];
    if (necReserveOne(keyB, b, &listB) != 0) return DB_STS_ELEM_NO_MEMORY;
    listA = necListOf(a);  // the table may have moved
    listB->refs[b->elemCount++] = ref;
  }
  necFreeList(a);
  a->elemCount = 0;
  return 0;
}

// Clears every slot that names the node, repeated ones included, in each listed element. The
// elements keep their slot count, with a zero key where the node was.
int mDbDetachNodeFromElems(int32_t nodeId) {
  if (int st = mDbBuildNodeElemCache()) return st;
  RecordKey node;
  if (int st = mDbFindNode(nodeId, &node)) return st;
  DbNodeRecord* record = nullptr;
  if (int st = dbAddressForWrite(node, &record)) return st;
  NecList* list = necListOf(record);
  for (int32_t i = 0; list && i < record->elemCount; ++i) {
    const DbElemRecord* e = nullptr;
    if (dbAddressForRead(list->refs[i], &e) != 0 || e->nodeCount == 0) continue;
    RecordKey* slot = nullptr;
    if (dbRecordWrite(e->nodes, e->nodeCount, &slot) != 0) continue;
    for (int s = 0; s < e->nodeCount; ++s)
      if (necSameKey(slot[s], node)) slot[s] = RecordKey{0, 0};
  }
  necFreeList(record);
  record->elemCount = 0;
  return 0;
}

int mDbRekeyElemInNodes(int32_t oldElemId, int32_t newElemId) {
  if (oldElemId == newElemId) return 0;
  const DbElemRecord* e = nullptr;
  // The element may be stored under either id; if it is under neither, there is nothing to do.
  if (mDbGetElement(oldElemId, &e) != 0 && mDbGetElement(newElemId, &e) != 0) return 0;
  if (e->nodeCount == 0 || (e->nodes.page == 0 && e->nodes.offset == 0)) return 0;
  const RecordKey* slot = nullptr;
  if (int st = dbRecordRead(e->nodes, e->nodeCount, &slot)) return st;
  std::vector<RecordKey> distinct;
  for (int i = 0; i < e->nodeCount; ++i) {
    if (slot[i].page == 0 && slot[i].offset == 0) continue;
    bool seen = false;
    // A node in two slots was counted once for this element, so it must be handled once here.
    for (const RecordKey& k : distinct) seen = seen || necSameKey(k, slot[i]);
    if (!seen) distinct.push_back(slot[i]);
  }
  for (const RecordKey& k : distinct) {
    const DbNodeRecord* n = nullptr;
    if (dbAddressForRead(k, &n) != 0) continue;
    (void)mDbRemoveElemFromNode(n->id, oldElemId);
    (void)mDbAddElemToNode(k, newElemId);
  }
  return 0;
}

// ---- counts, geometry and existence ---------------------------------------------------------------

int DbCountElemsUsingNode(int32_t nodeId, int* count) {
  const DbNodeRecord* record = DbGetNodeRecordPtr(nodeId);
  *count = record ? record->elemCount : 0;
  return 0;
}

// The flag is raised by a count of 0, whether the node is missing or exists without elements.
int DbCountElemsUsingNodes(int n, const int* nodeIds, int* counts, int* flag) {
  *flag = 0;
  for (int i = 0; i < n; ++i) {
    DbCountElemsUsingNode(nodeIds[i], &counts[i]);
    if (counts[i] == 0) *flag = 1;
  }
  return 0;
}

int mDbCountNodesForGeometry(int32_t type, int32_t geometryId, int* count) {
  *count = 0;
  DbNodeCursor cursor;
  mDbInitNodeGeomIter(&cursor, type, geometryId);
  while (mDbNextNodeGeom(&cursor)) ++*count;
  return *count == 0 ? DB_STS_NODE_NO_GEOMETRY_NODES : 0;
}

int DbFUnassocGeometryNodes(int32_t type, int32_t geometryId) { return mDbDeleteNodeGeometry(type, geometryId); }

int DbFUnassocNodesFromGeo(int n, const int* nodeIds) {
  int status = 0;
  for (int i = 0; i < n; ++i) {
    if (mDbFindNode(nodeIds[i], nullptr) != 0) {
      // A missing node does not stop the batch: the rest are still processed and this status comes
      // at the end, unless a later failure returns its own.
      status = DB_STS_NODE_UNASSOC_MISSING;
      continue;
    }
    if (int st = mDbUnassocNodeGeometry(nodeIds[i])) return st;
  }
  return status;
}

// Stops at the first node whose lookup fails; the output entries behind it are not written.
int DbFGetNodesGeometry(int n, const int* nodeIds, int* geometryIds, int* geometryTypes) {
  for (int i = 0; i < n; ++i)
    if (int st = mDbGetNodeGeometry(nodeIds[i], &geometryTypes[i], &geometryIds[i], nullptr)) return st;
  return 0;
}

int DbFGetNodesExist(int n, const int* nodeIds, int* flags) {
  for (int i = 0; i < n; ++i) flags[i] = mDbFindNode(nodeIds[i], nullptr) == 0 ? 1 : 0;
  return 0;
}

// All flags are filled before the status is decided, so the caller can see which nodes are
// missing.
int DbFEntitiesExist(int n, const int* nodeIds, int* flags) {
  DbFGetNodesExist(n, nodeIds, flags);
  for (int i = 0; i < n; ++i)
    if (!flags[i]) return DB_STS_NODE_NOT_FOUND;
  return 0;
}

// The reverse test: one existing node is enough to fail, and the flags show which ids are taken.
int DbFCheckNodeIdsFree(int n, const int* nodeIds, int* flags) {
  DbFGetNodesExist(n, nodeIds, flags);
  for (int i = 0; i < n; ++i)
    if (flags[i]) return DB_STS_NODE_IDS_NOT_FREE;
  return 0;
}
