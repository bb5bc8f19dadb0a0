// Batch element creation.
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/femgroup.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/fem/node/nodeidkeys.h"
#include "db/util/dbheap.h"
#include "db/util/dbstatus.h"
#include "db/util/dbhooks.h"
#include "utilities/sys/utlcontinue.h"

// Workers of the element relation (elemrel.cpp).
int dbElemCreateRecord(int32_t id, bool append, RecordKey* key, DbElemRecord** address);
// memberAppend: the membership's key (group, id) sorts after every key of its member index.
int dbElemAddToGroup(RecordKey element, int32_t id, int visible, int32_t groupId, bool append, bool memberAppend);
void dbElemWarnMpcConflict(int32_t id, bool shareIds, bool warn);
void dbElemReadIdPrefs(bool* shareIds, bool* warn);

namespace {

int elemCreatePosition = -1;
int64_t elemNodeLookups = 0;
int elemLastVerifiedGroup = 0;
struct ElemLastTopology {
  int code = -1;
  int shape = 0;
  int nodeCount = 0;
  int corners = 0;
} elemLastTopology;

int elemResolveGroup(int groupId, int32_t* group) {
  *group = 0;
  if (groupId == 0) {
    if (int st = dbFemCurrentGroup(group, "DbAbort during select - vp table", "DbAlert during select - vp table"))
      return st;
    return *group == 0 ? DB_STS_GROUP_NOT_FOUND : 0;
  }
  if (groupId < 0) return 0;
  if (groupId == elemLastVerifiedGroup) {
    *group = groupId;
    return 0;
  }
  if (int st = dbFemLookupGroup(groupId, group, 1)) return st;
  elemLastVerifiedGroup = *group;
  return 0;
}

int elemLoadTopology(int code) {
  if (code == elemLastTopology.code) return 0;
  int shape = 0, nodeCount = 0, corners = 0;
  int st = DbFGetElemTopShape(code, &shape);
  if (st == 0) st = DbFGetElemTopNNodes(code, &nodeCount);
  if (st == 0) st = DbFGetElemTopNCorner(code, &corners);
  if (st) {
    if (DbLastSqlCode == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
    if (DbLastSqlCode < 0) {
      DbReportSqlError(__FILE__, __LINE__, "DbAbort during select - elem topology", DbLastSqlCode);
      DbSetAbortPending();
      return DB_STS_ABORT;
    }
    // An unknown code is bad input, not a database failure.
    return st;
  }
  elemLastTopology = {code, shape, nodeCount, corners};
  return 0;
}

// Node references of recently used node ids, by id modulo the table's size: the elements of a
// mesh share their nodes with their neighbours, so most lookups of one batch find the node here
// rather than in the "id" index. A lookup leaves the index's cursor at the node found, which is
// saved with the database: a node whose key is known (take) is entered as a lookup would enter it,
// and the last lookup so spared since the last one made is handed to `keys` at the end.
class ElemNodeRefCache {
 public:
  ElemNodeRefCache(BTreeIndex* ids, DbNodeIdKeyTable* keys)
      : m_ids(ids), m_keys(keys), m_spared(keys ? keys->sparedLookup() : 0), m_slots(kSlots, Slot{0, {0, 0}}) {}
  ~ElemNodeRefCache() {
    if (m_keys) m_keys->spareLookup(m_spared);
  }
  ElemNodeRefCache(const ElemNodeRefCache&) = delete;
  ElemNodeRefCache& operator=(const ElemNodeRefCache&) = delete;

  int find(int32_t id, RecordKey* node) {
    Slot& s = m_slots[static_cast<uint32_t>(id) & (kSlots - 1)];
    if (s.id == id && id != 0) {
      *node = s.node;
      return 0;
    }
    ++elemNodeLookups;
    if (int st = bTreeFetch(m_ids, &id, node)) return st;
    s = Slot{id, *node};
    m_spared = 0;
    return 0;
  }
  void take(int32_t id, RecordKey node) {
    Slot& s = m_slots[static_cast<uint32_t>(id) & (kSlots - 1)];
    if (s.id == id && id != 0) return;
    s = Slot{id, node};
    m_spared = id;
  }

 private:
  static constexpr uint32_t kSlots = 8192;
  struct Slot {
    int32_t id;
    RecordKey node;
  };
  BTreeIndex* m_ids;
  DbNodeIdKeyTable* m_keys;
  int32_t m_spared;
  std::vector<Slot> m_slots;
};

// Removes the elements created by an interrupted call.
void elemUndoBatch(const int* elemIds, int count) {
  for (int k = 0; k < count; ++k) {
    (void)mDbDetachElemNodes(elemIds[k]);
    (void)mDbRemoveElemFromAllGroups(elemIds[k]);
    (void)mDbDeleteElementRecord(elemIds[k]);
  }
}

int elemCreate(int n, int maxNodes, const int* topologies, const int* geometryTypes, const int* geometryIds,
               const int* nodeIds, const DbElemNodePlace* places, DbNodeIdKeyTable* keys, int groupId, int* elemIds,
               int* conflictId) {
  elemCreatePosition = -1;
  dbElemPropHooks().cacheInvalidate();
  int32_t next = 0;
  (void)DbGetNextFreeElemId(&next);
  int64_t nextFree = next;

  int32_t group = 0;
  if (int st = elemResolveGroup(groupId, &group)) return st;

  Relation* rel = dbRel(DB_REL_ELEMENT);
  ElemNodeRefCache nodeRefs(&dbRel(DB_REL_NODE)->index[DB_NODE_IX_ID], keys);
  // New elements are visible: their memberships go into "group_element".
  FemMemberTail members(&rel->index[DB_ELEM_IX_GROUP_ELEMENT]);
  const bool generate = n > 0 && elemIds[0] == 0;
  const int32_t savedLastCreated = rel->latestLabel;
  int32_t largestElem = 0;
  DbGetMaxElemIdFromTree(&largestElem);
  const bool emptyRelation = rel->recordCount == 0;
  int64_t largest = emptyRelation ? INT64_MIN : largestElem;
  bool shareIds = false, warnConflicts = false;
  dbElemReadIdPrefs(&shareIds, &warnConflicts);
  elemCreatePosition = 0;
  // Without the node-element lists an element's nodes only count it, which is done as each node is
  // found; with the lists, the element's record key goes into them once the record exists.
  const bool countEarly = DbNodeElemCacheBuilt() == 0;

  for (int p = 0; p < n; ++p) {
    if (p % 20000 == 19000 && UtlContinueCheck() == 0) {
      elemUndoBatch(elemIds, elemCreatePosition);
      rel->latestLabel = savedLastCreated;
      return DB_STS_FEM_INTERRUPTED;
    }
    int64_t id;
    if (generate) {
      id = nextFree;
      elemIds[p] = id > INT32_MAX ? -1 : static_cast<int32_t>(id);
      nextFree = id < 0 ? -1 : id + 1;
      if (id > INT32_MAX) id = -1;
    } else {
      id = elemIds[p];
      if (id > 0 && id < nextFree) {
        RecordKey existing;
        if (mDbFindElement(elemIds[p], &existing) == 0) {
          rel->highestId = static_cast<int32_t>(nextFree - 1);
          *conflictId = elemIds[p];
          return DB_STS_DUPLICATE;
        }
      } else if (id >= nextFree) {
        nextFree = id + 1;
      }
    }
    if (id < 0) return DB_STS_ELEM_ID_INVALID;
    const int32_t elemId = static_cast<int32_t>(id);

    const int code = topologies[p];
    if (int st = elemLoadTopology(code)) return st;
    const int slots = elemLastTopology.nodeCount;
    const int corners = elemLastTopology.corners;
    if (slots > maxNodes || slots > DB_ELEM_MAX_NODES) return DB_STS_ELEM_TOO_MANY_NODES;

    RecordKey slotArray{0, 0};
    RecordKey* slot = nullptr;
    if (slots > 0) {
      if (int st = dbMalloc(DB_HEAP_ENTITY, slots * 8, &slotArray)) return st;
      if (int st = dbRecordWrite(slotArray, slots, &slot)) return st;
      std::memset(slot, 0, static_cast<size_t>(slots) * 8u);
    }
    // The distinct nodes of the element and their records. Without the node-element lists, a node
    // is counted as soon as it is found, and its count is written before its coordinates are read:
    // a node page that left memory comes back writable in one fault rather than a read fault and
    // then a write fault. A failure before the element's record exists takes the counts back.
    RecordKey distinct[DB_ELEM_MAX_NODES];
    DbNodeRecord* distinctRecord[DB_ELEM_MAX_NODES];  // null for a placed node
    float distinctXyz[DB_ELEM_MAX_NODES][3];
    int distinctCount = 0;
    const DbElemNodePlace* rowPlaces = places ? places + static_cast<int64_t>(p) * maxNodes : nullptr;
    auto giveBack = [&](int st) {
      if (countEarly)
        for (int d = 0; d < distinctCount; ++d)
          if (distinctRecord[d]) --distinctRecord[d]->elemCount;
      if (slots > 0) (void)dbFree(DB_HEAP_ENTITY, slotArray);
      return st;
    };
    float sum[3] = {0.0f, 0.0f, 0.0f};
    const int* row = nodeIds + static_cast<int64_t>(p) * maxNodes;
    for (int i = 0; i < slots; ++i) {
      if (row[i] == 0 && i >= corners) continue;
      // A placed node whose key was noted as it was made is not looked up.
      RecordKey node{0, 0};
      if (keys && rowPlaces && rowPlaces[i].counted) node = keys->find(row[i]);
      if (node.page != 0)
        nodeRefs.take(row[i], node);
      else if (int st = nodeRefs.find(row[i], &node))
        return giveBack(st);
      slot[i] = node;
      int at = 0;
      while (at < distinctCount && !(distinct[at].page == node.page && distinct[at].offset == node.offset)) ++at;
      if (at == distinctCount) {
        DbNodeRecord* record = nullptr;
        if (rowPlaces && rowPlaces[i].counted) {
          // The record holds these coordinates (stored in double precision) and counts the element.
          for (int c = 0; c < 3; ++c) distinctXyz[at][c] = DbDoubleToFloat(static_cast<double>(rowPlaces[i].xyz[c]));
        } else {
          if (int st = dbAddressForWrite(node, &record)) return giveBack(st);
          if (countEarly) {
            ++record->elemCount;
            std::atomic_signal_fence(std::memory_order_seq_cst);  // the count's write comes first
          }
          distinctXyz[at][0] = DbDoubleToFloat(record->x);
          distinctXyz[at][1] = DbDoubleToFloat(record->y);
          distinctXyz[at][2] = DbDoubleToFloat(record->z);
        }
        distinct[at] = node;
        distinctRecord[at] = record;
        ++distinctCount;
      }
      if (i < corners)
        for (int c = 0; c < 3; ++c) sum[c] += distinctXyz[at][c];
    }

    dbElemWarnMpcConflict(elemId, shareIds, warnConflicts);
    RecordKey key;
    DbElemRecord* record = nullptr;
    const bool append = id > largest;
    if (int st = dbElemCreateRecord(elemId, append, &key, &record)) {
      if (st == DB_STS_DUPLICATE) *conflictId = elemId;
      return giveBack(st);
    }
    if (append) largest = id;
    record->nodeCount = static_cast<uint8_t>(slots);
    record->nodes = slotArray;
    record->shape = static_cast<uint8_t>(elemLastTopology.shape);
    record->topology = static_cast<uint8_t>(code & 0xFF);
    record->visible = 1;
    if (corners != 0)
      for (int c = 0; c < 3; ++c) record->centre[c] = sum[c] / static_cast<float>(corners);

    if (!countEarly)
      for (int d = distinctCount - 1; d >= 0; --d)
        if (distinctRecord[d]) (void)dbNodeAddElemRef(distinct[d], key);
    (void)dbElemAddToGroup(key, elemId, 1, group, append, members.appends(group, elemId));
    if (geometryTypes && geometryTypes[p] != 0)
      if (int st = mDbAssocElemGeometry(elemId, geometryTypes[p], geometryIds[p], key)) return st;
    elemCreatePosition = p + 1;
  }
  rel->highestId = nextFree - 1 > INT32_MAX ? INT32_MAX : static_cast<int32_t>(nextFree - 1);
  return 0;
}

}  // namespace

int DbFCreateElems(int n, int maxNodes, const int* topologies, const int* geometryTypes, const int* geometryIds,
                   const int* nodeIds, int groupId, int* elemIds, int* conflictId) {
  return elemCreate(n, maxNodes, topologies, geometryTypes, geometryIds, nodeIds, nullptr, nullptr, groupId, elemIds,
                    conflictId);
}

int DbFCreateElemsPlaced(int n, int maxNodes, const int* topologies, const int* geometryTypes, const int* geometryIds,
                         const int* nodeIds, const DbElemNodePlace* places, int groupId, int* elemIds, int* conflictId,
                         DbNodeIdKeyTable* keys) {
  // Lists built since the nodes were made set their counts from the elements then held: every
  // node is read and counted.
  return elemCreate(n, maxNodes, topologies, geometryTypes, geometryIds, nodeIds,
                    DbNodeElemCacheBuilt() ? nullptr : places, keys, groupId, elemIds, conflictId);
}

int DbFCreateElemsPlacedEnd(DbNodeIdKeyTable* keys) {
  if (!keys || keys->sparedLookup() == 0) return 0;
  int32_t id = keys->sparedLookup();
  keys->spareLookup(0);
  // The lookup moves the index's cursor only: the position of the last call stays the store's.
  BTreeIndex* ids = &dbRel(DB_REL_NODE)->index[DB_NODE_IX_ID];
  const BTreePageStore* store = bTreeGetPageStore(ids->pageStore);
  const BTreePosition position = store ? *store->currentPosition() : BTreePosition{-1, 0};
  RecordKey node;
  const int st = bTreeFetch(ids, &id, &node);
  if (store) *store->currentPosition() = position;
  return st;
}

int64_t DbElemNodeLookups() { return elemNodeLookups; }

void DbElemCreateForgetCaches() {
  elemLastTopology = ElemLastTopology{};
  elemLastVerifiedGroup = 0;
}

int DbFCountElemNodeUses(int n, int maxNodes, const int* topologies, const int* nodeIds, const int* tags, int countSize,
                         int* counts) {
  for (int p = 0; p < n; ++p) {
    if (int st = elemLoadTopology(topologies[p])) return st;
    const int slots = elemLastTopology.nodeCount;
    const int corners = elemLastTopology.corners;
    if (slots > maxNodes || slots > DB_ELEM_MAX_NODES) return DB_STS_ELEM_TOO_MANY_NODES;
    const int* row = nodeIds + static_cast<int64_t>(p) * maxNodes;
    const int* rowTags = tags + static_cast<int64_t>(p) * maxNodes;
    for (int i = 0; i < slots; ++i) {
      if (row[i] == 0 && i >= corners) continue;
      // The first slot of each id counts, as DbFCreateElems counts each distinct node record once.
      int j = 0;
      while (j < i && !(row[j] == row[i] && !(row[j] == 0 && j >= corners))) ++j;
      if (j < i) continue;
      if (rowTags[i] >= 0 && rowTags[i] < countSize) ++counts[rowTags[i]];
    }
  }
  return 0;
}

int DbGetNextElemId(int* position) {
  if (elemCreatePosition < 0) {
    *position = 1;
    return DB_STS_REL_NO_RECORD;
  }
  *position = elemCreatePosition + 1;
  return 0;
}
