// Property value table (relation 39).
#include "db/fa/pp/propvalue.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "db/fa/pp/ppstatus.h"
#include "db/util/btree/bTreeEngine.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"

namespace {

// Keeps property value rows in a heap and finds them through two ordered indexes, one by region
// and property and one by node. Inserting, deleting and renumbering must keep row and index
// entries in step. Walks hold a key, not a tree position, and step by searching for the next key
// above it. The public walks share one read cursor and one write cursor, so each must be started
// before its next-row call, and a new start replaces the walk in progress. The beam-section
// functions at the end put replaceable hooks over the plain reads.
constexpr int kPvRegionIndex = 0;
// Holds entries only for rows whose nodeId is not 0, so searches by node must rule out 0 first.
constexpr int kPvNodeIndex = 1;

// The walks rely on keys sorting by region and then by property, as in (5,1), (5,4), (6,1), which
// keeps the rows of one region together.
struct PvRegionKey {
  std::int32_t regionId;
  std::int32_t propId;
};
// The node comes first so that one search finds the rows using it. Region and property make the
// entry specific to a single row.
struct PvNodeKey {
  std::int32_t nodeId;
  std::int32_t regionId;
  std::int32_t propId;
};

// A walk over region_id: the key of the current row, or none.
struct PvCursor {
  bool active = false;
  PvRegionKey key{0, 0};
  RecordKey record{0, 0};
  // Result of the latest search. Anything but 0 also makes the cursor inactive.
  int status = 0;
};
PvCursor pvReadCursor;
PvCursor pvWriteCursor;

// Null when the relation is not available, which the lookups and walks report as FA_STS_NO_ROW.
BTreeIndex* pvIndex(int index) {
  Relation* rel = dbRel(DB_REL_PHYS_PROP_VALUE);
  return rel ? &rel->index[index] : nullptr;
}

// For these two types the integer is kept in sid instead of intValue. Storing and reading must
// both use this test, or the value comes back from the wrong field.
bool pvTypeInSid(int dataType) { return dataType == 11 || dataType == 12; }

int pvFind(int regionId, int propId, RecordKey* record) {
  BTreeIndex* ix = pvIndex(kPvRegionIndex);
  if (!ix) return FA_STS_NO_ROW;
  PvRegionKey key{regionId, propId};
  unsigned char data[32] = {};
  if (int st = bTreeFetch(ix, &key, data)) return st;
  // The index data begins with the row's RecordKey. The rest of the buffer is not used.
  std::memcpy(record, data, sizeof *record);
  return 0;
}

// The probe may be the cursor's own key, so the result goes into a local and is copied only on
// success. After a failure the cursor is inactive and keeps its old key and record.
int pvSeek(PvCursor& c, int mode, const PvRegionKey& probe) {
  BTreeIndex* ix = pvIndex(kPvRegionIndex);
  unsigned char data[32] = {};
  PvRegionKey found{0, 0};
  int st = ix ? bTreeSearch(ix, mode, &probe, &found, data) : FA_STS_NO_ROW;
  c.status = st;
  c.active = st == 0;
  if (st == 0) {
    c.key = found;
    std::memcpy(&c.record, data, sizeof c.record);
  }
  return st;
}

// Lands on the first key at or above the region's lowest, which may belong to a later region. If
// region 5 has no rows and region 6 has, the cursor stands on region 6, so callers must compare
// regionId.
int pvStart(PvCursor& c, int regionId) {
  return pvSeek(c, BTREE_SEARCH_AT_ABOVE, PvRegionKey{regionId, DB_PROP_ID_LOWEST});
}

int pvStartAll(PvCursor& c) {
  BTreeIndex* ix = pvIndex(kPvRegionIndex);
  unsigned char data[32] = {};
  PvRegionKey found{0, 0};
  int st = ix ? bTreeFirst(ix, &found, data) : FA_STS_NO_ROW;
  c.status = st;
  c.active = st == 0;
  if (st == 0) {
    c.key = found;
    std::memcpy(&c.record, data, sizeof c.record);
  }
  return st;
}

// The current row's record; the cursor moves to the next key.
bool pvTake(PvCursor& c, bool limitRegion, int regionId, RecordKey* record) {
  if (!c.active) return false;
  if (limitRegion && c.key.regionId != regionId) {
    c.active = false;
    return false;
  }
  *record = c.record;
  // Stepping on before the row is handed out lets the caller change or delete that row without
  // losing the place in the walk. The end shows up only at the next call.
  pvSeek(c, BTREE_SEARCH_ABOVE, c.key);
  return true;
}

// Re-enters a row's keys after its PID or NID changed.
int pvRekey(DbPhysPropValueRecord* row, std::int32_t newPropId, std::int32_t newNodeId, RecordKey record) {
  BTreeIndex* rix = pvIndex(kPvRegionIndex);
  BTreeIndex* nix = pvIndex(kPvNodeIndex);
  unsigned char data[32] = {};
  std::memcpy(data, &record, sizeof record);
  // The region key does not contain the node, so a change of node alone leaves this index
  // untouched.
  if (newPropId != row->physPropId) {
    PvRegionKey oldKey{row->regionId, row->physPropId};
    PvRegionKey newKey{row->regionId, newPropId};
    if (int st = bTreeDelete(rix, &oldKey)) return st;
    if (int st = bTreeInsert(rix, &newKey, data)) return st;
  }
  // The node key contains the property id, so it is re-entered even when only that id changes. For
  // node 9 and region 5, moving property 2 to 4 deletes (9,5,2) and inserts (9,5,4).
  if (row->nodeId != 0) {
    PvNodeKey oldKey{row->nodeId, row->regionId, row->physPropId};
    if (int st = bTreeDelete(nix, &oldKey)) return st;
  }
  if (newNodeId != 0) {
    PvNodeKey newKey{newNodeId, row->regionId, newPropId};
    if (int st = bTreeInsert(nix, &newKey, data)) return st;
  }
  // The row is updated last because the old keys above are built from its fields.
  row->physPropId = newPropId;
  row->nodeId = newNodeId;
  return 0;
}

bool pvNodeExists(int nodeId) {
  Relation* rel = dbRel(DB_REL_NODE);
  if (!rel) return false;
  unsigned char data[32] = {};
  std::int32_t key = nodeId;
  return bTreeFetch(&rel->index[0], &key, data) == 0;
}

}  // namespace

// A positive nodeId must exist in the node relation, and 0 means the value has no node. The row
// starts zeroed, so fields without an argument, and null reals or charValue, stay zero.
int DbCreatePhysPropValue(int regionId, int propId, int materialId, int dataType, int intValue, const float reals[3],
                          const char charValue[32], int nodeId, int cid, int fieldId) {
  if (nodeId > 0 && !pvNodeExists(nodeId)) return FA_STS_NODE_MISSING;
  DbPhysPropValueRecord row{};
  row.regionId = regionId;
  row.physPropId = propId;
  row.dataType = static_cast<std::int8_t>(dataType);
  // One argument serves both fields, and the field not chosen stays 0.
  if (pvTypeInSid(dataType))
    row.sid = intValue;
  else
    row.intValue = intValue;
  if (reals)
    for (int i = 0; i < 3; ++i) row.realValues[i] = reals[i];
  if (charValue) {
    // Text of 32 or more characters is cut so that the terminator fits.
    std::strncpy(row.charValue, charValue, sizeof row.charValue - 1);
    row.charValue[sizeof row.charValue - 1] = '\0';
  }
  row.nodeId = nodeId;
  row.cid = cid;
  row.fieldId = fieldId;
  row.materialId = materialId;
  return DbMemInsertPropValue(&row);
}

// Goes from heap record to region index to node index. A failed index insert undoes the earlier
// steps, so no heap record is left without its keys.
int DbMemInsertPropValue(const DbPhysPropValueRecord* record) {
  Relation* rel = dbRel(DB_REL_PHYS_PROP_VALUE);
  if (!rel || !record) return FA_STS_ENGINE_ERROR;
  RecordKey rk{0, 0};
  void* address = nullptr;
  if (int st = dbAllocRecord(DB_REL_PHYS_PROP_VALUE, &rk, &address, 0)) return st;
  std::memcpy(address, record, sizeof *record);
  unsigned char data[32] = {};
  std::memcpy(data, &rk, sizeof rk);
  PvRegionKey key{record->regionId, record->physPropId};
  if (int st = bTreeInsert(&rel->index[kPvRegionIndex], &key, data)) {
    dbFree(DB_HEAP_ENTITY, rk);
    return st;
  }
  if (record->nodeId != 0) {
    PvNodeKey nkey{record->nodeId, record->regionId, record->physPropId};
    if (int st = bTreeInsert(&rel->index[kPvNodeIndex], &nkey, data)) {
      // Undo the half-entered row.
      bTreeDelete(&rel->index[kPvRegionIndex], &key);
      dbFree(DB_HEAP_ENTITY, rk);
      return st;
    }
  }
  // Counted only after the required index entries are in, so the failure paths have nothing to
  // take back.
  ++rel->recordCount;
  return 0;
}

// Gives a pointer to the stored row, not a copy. Any failure of the index lookup is reported as
// FA_STS_PROP_VALUE_MISSING.
int DbMemGetPropValue(int regionId, int propId, const DbPhysPropValueRecord** out) {
  *out = nullptr;
  RecordKey rk{0, 0};
  if (pvFind(regionId, propId, &rk) != 0) return FA_STS_PROP_VALUE_MISSING;
  DbPhysPropValueRecord* row = nullptr;
  if (int st = dbAddressForRead(rk, &row)) return st;
  *out = row;
  return 0;
}

// Copies the row into the caller's variables, all of which must be non-null. On failure they are
// left unchanged.
int DbGetPropValue(int regionId, int propId, int* materialId, int* dataType, int* intValue, float reals[3],
                   char charValue[32], int* cid, int* nodeId, int* fieldId) {
  const DbPhysPropValueRecord* row = nullptr;
  if (int st = DbMemGetPropValue(regionId, propId, &row)) return st;
  *materialId = row->materialId;
  *dataType = row->dataType;
  *intValue = pvTypeInSid(row->dataType) ? row->sid : row->intValue;
  for (int i = 0; i < 3; ++i) reals[i] = row->realValues[i];
  std::memcpy(charValue, row->charValue, sizeof row->charValue);
  charValue[31] = '\0';
  *cid = row->cid;
  *nodeId = row->nodeId;
  *fieldId = row->fieldId;
  return 0;
}

int DbMemSetPropValueFieldId(int regionId, int propId, int fieldId) {
  RecordKey rk{0, 0};
  if (pvFind(regionId, propId, &rk) != 0) return FA_STS_PROP_VALUE_MISSING;
  DbPhysPropValueRecord* row = nullptr;
  if (int st = dbAddressForWrite(rk, &row)) return st;
  // The field id is part of neither key, so it can be changed in place without touching an index.
  row->fieldId = fieldId;
  return 0;
}

int DbDeletePhysPropValue(int regionId, int propId) {
  PvRegionKey key{regionId, propId};
  return dbRelDeleteRowLenient(DB_REL_PHYS_PROP_VALUE, kPvRegionIndex, &key);
}

// ---- walks ------------------------------------------------------------------------------

int DbMemInitPropValuesByRegion(int regionId) { return pvStart(pvReadCursor, regionId); }

int DbMemInitAllPropValues() { return pvStartAll(pvReadCursor); }

// Pass the region that started the walk. A row of another region ends it, and null can also mean
// that the row's address could not be obtained.
const DbPhysPropValueRecord* DbMemNextPropValueOfRegion(int regionId) {
  RecordKey rk{0, 0};
  if (!pvTake(pvReadCursor, true, regionId, &rk)) return nullptr;
  DbPhysPropValueRecord* row = nullptr;
  return dbAddressForRead(rk, &row) == 0 ? row : nullptr;
}

const DbPhysPropValueRecord* DbMemNextPropValue() {
  RecordKey rk{0, 0};
  if (!pvTake(pvReadCursor, false, 0, &rk)) return nullptr;
  DbPhysPropValueRecord* row = nullptr;
  return dbAddressForRead(rk, &row) == 0 ? row : nullptr;
}

// Uses its own cursor, so a read walk in progress is not disturbed.
int DbMemCountPropValuesOfRegion(int regionId, int* count) {
  *count = 0;
  PvCursor c;
  int st = pvStart(c, regionId);
  while (st == 0 && c.key.regionId == regionId) {
    ++*count;
    st = pvSeek(c, BTREE_SEARCH_ABOVE, c.key);
  }
  // Running off the end of the index is the normal finish when the region is the last one stored.
  return st == 0 || st == FA_STS_NO_ROW ? 0 : st;
}

// Region 0 selects the whole table instead of a single region.
int DbMemInitPropValuesForWrite(int regionId) {
  return regionId == 0 ? pvStartAll(pvWriteCursor) : pvStart(pvWriteCursor, regionId);
}

// Sets no region limit, so a walk started at region 5 runs on into region 6. A caller that wants
// one region must check regionId in each row.
DbPhysPropValueRecord* DbMemNextPropValueForWrite() {
  RecordKey rk{0, 0};
  if (!pvTake(pvWriteCursor, false, 0, &rk)) return nullptr;
  DbPhysPropValueRecord* row = nullptr;
  return dbAddressForWrite(rk, &row) == 0 ? row : nullptr;
}

// ---- maintenance -------------------------------------------------------------------------

int DbMemDeletePropValuesOfRegion(int regionId) {
  PvRegionKey key{regionId, INT32_MIN};
  return dbRelDeleteRowsLenient(DB_REL_PHYS_PROP_VALUE, kPvRegionIndex, 1, &key);
}

int DbRenumberPropValuePropId(int oldPropId, int newPropId) {
  if (oldPropId == newPropId) return 0;
  PvCursor c;
  // The search continues from the old key even though the row has moved. Renumbering 3 to 7 may
  // meet the moved row again as (5,7), but its property id no longer matches and it is skipped.
  for (int st = pvStartAll(c); st == 0 && c.active; st = pvSeek(c, BTREE_SEARCH_ABOVE, c.key)) {
    if (c.key.propId != oldPropId) continue;
    DbPhysPropValueRecord* row = nullptr;
    if (dbAddressForWrite(c.record, &row) != 0) break;
    if (pvRekey(row, newPropId, row->nodeId, c.record) != 0) break;
  }
  return 0;
}

int DbMemRenumberPropValueNode(int oldNodeId, int newNodeId) {
  if (oldNodeId == newNodeId || oldNodeId == 0) return 0;
  BTreeIndex* nix = pvIndex(kPvNodeIndex);
  if (!nix) return 0;
  for (;;) {
    // Each pass starts over from the lowest key of the old node, because the previous pass removed
    // the entry it found. The loop ends when no entry for that node is left.
    PvNodeKey probe{oldNodeId, INT32_MIN, INT32_MIN};
    PvNodeKey found{0, 0, 0};
    unsigned char data[32] = {};
    if (bTreeSearch(nix, BTREE_SEARCH_AT_ABOVE, &probe, &found, data) != 0 || found.nodeId != oldNodeId) return 0;
    RecordKey rk;
    std::memcpy(&rk, data, sizeof rk);
    DbPhysPropValueRecord* row = nullptr;
    if (int st = dbAddressForWrite(rk, &row)) return st;
    if (int st = pvRekey(row, row->physPropId, newNodeId, rk)) return st;
  }
}

int DbMemIsNodeInPropValues(int nodeId) {
  BTreeIndex* nix = pvIndex(kPvNodeIndex);
  if (!nix || nodeId == 0) return 0;
  PvNodeKey probe{nodeId, INT32_MIN, INT32_MIN};
  PvNodeKey found{0, 0, 0};
  unsigned char data[32] = {};
  if (bTreeSearch(nix, BTREE_SEARCH_AT_ABOVE, &probe, &found, data) != 0) return 0;
  // The search may return the first entry of a higher node, so the node has to be compared.
  return found.nodeId == nodeId ? 1 : 0;
}

int DbMemDeletePropValuesOfNode(int nodeId) {
  // Rows without a node are not in the node index, so 0 has nothing to delete there.
  if (nodeId == 0) return 0;
  PvNodeKey key{nodeId, INT32_MIN, INT32_MIN};
  return dbRelDeleteRowsLenient(DB_REL_PHYS_PROP_VALUE, kPvNodeIndex, 1, &key);
}

// Takes over the shared write cursor, so it must not be called in the middle of another write
// walk. The material id is in neither key, which allows the change in place.
int DbMemRenumberPropValueMaterial(int oldMaterialId, int newMaterialId) {
  if (DbMemInitPropValuesForWrite(0) != 0) return 0;
  while (DbPhysPropValueRecord* row = DbMemNextPropValueForWrite())
    if (row->dataType == 5 && row->materialId == oldMaterialId) row->materialId = newMaterialId;
  return 0;
}

int DbFCountProps(int regionId, int* count) { return DbMemCountPropValuesOfRegion(regionId, count); }

// The array must have room for count ids, which are filled in ascending order. With count 5 and
// three properties stored, the last two entries become 0 and the result is still 0.
int DbFGetPropsByRegion(int count, int regionId, int* propIds) {
  if (count <= 0) return 0;
  PvCursor c;
  int n = 0;
  int st = pvStart(c, regionId);
  for (; st == 0 && c.active && c.key.regionId == regionId && n < count; st = pvSeek(c, BTREE_SEARCH_ABOVE, c.key))
    propIds[n++] = c.key.propId;
  // Fewer properties than asked for: the rest hold none, and a walk that failed says so.
  std::fill(propIds + n, propIds + count, 0);
  return n < count && st != 0 && st != FA_STS_NO_ROW ? st : 0;
}

namespace {

// Reporting derived as 0 sends DbBsGetPropValue on to the stored row.
int bsNoValue(int, int, int, int* derived, float*, int*, int* fieldId) {
  if (derived) *derived = 0;
  if (fieldId) *fieldId = 0;
  return 0;
}
int bsNoAdjust(int, int, int*) { return 0; }
int bsNoExpand(int, int, int*) { return 0; }

const DbBeamSectionPropHooks kNoBeamSectionProps{bsNoValue, bsNoAdjust, bsNoExpand};
// Starts with the do-nothing hooks, so callers need no null test before using one.
DbBeamSectionPropHooks bsHooks = kNoBeamSectionProps;

}  // namespace

// A null member is replaced by its do-nothing version, so a caller may supply only some of the
// hooks.
void DbSetBeamSectionPropHooks(const DbBeamSectionPropHooks& hooks) {
  bsHooks.value = hooks.value ? hooks.value : bsNoValue;
  bsHooks.adjustCount = hooks.adjustCount ? hooks.adjustCount : bsNoAdjust;
  bsHooks.expandList = hooks.expandList ? hooks.expandList : bsNoExpand;
}

void DbResetBeamSectionPropHooks() { bsHooks = kNoBeamSectionProps; }

// Starts from the stored count and lets the hook alter it once per stored property, until the hook
// returns 1. With the default hooks the stored count is returned unchanged.
int DbBsCountProps(int sectionKind, int regionId, int* count) {
  if (int st = DbFCountProps(regionId, count)) return st;
  PvCursor c;
  for (int st = pvStart(c, regionId); st == 0 && c.active && c.key.regionId == regionId;
       st = pvSeek(c, BTREE_SEARCH_ABOVE, c.key))
    if (bsHooks.adjustCount(sectionKind, c.key.propId, count) == 1) break;
  return 0;
}

// The unnamed argument is ignored and the count is taken again from the table. propIds must have
// room for that many ids and for whatever the expandList hook adds.
int DbBsGetPropsByRegion(int sectionKind, int, int regionId, int* propIds) {
  int count = 0;
  if (int st = DbFCountProps(regionId, &count)) return st;
  if (int st = DbFGetPropsByRegion(count, regionId, propIds)) return st;
  return bsHooks.expandList(sectionKind, count, propIds);
}

// The hook is asked first, and the stored row is read only when it reports nothing derived. A
// derived value needs no stored row and comes back with material, cid and node set to 0.
int DbBsGetPropValue(int sectionKind, int regionId, int propId, int* materialId, int* dataType, int* intValue,
                     float reals[3], char charValue[32], int* cid, int* nodeId, int* fieldId) {
  int derived = 0, type = 0, field = 0;
  float value = 0.0f;
  if (int st = bsHooks.value(sectionKind, regionId, propId, &derived, &value, &type, &field)) return st;
  if (!derived)
    return DbGetPropValue(regionId, propId, materialId, dataType, intValue, reals, charValue, cid, nodeId, fieldId);
  *materialId = 0;
  *dataType = type;
  *intValue = 0;
  // A derived number is passed on only for type 1; with other types all three reals are 0.
  reals[0] = type == 1 ? value : 0.0f;
  reals[1] = reals[2] = 0.0f;
  charValue[0] = '\0';
  *cid = 0;
  *nodeId = 0;
  *fieldId = field;
  return 0;
}

// Runs on the shared read cursor, so it ends any read walk in progress.
void DbDumpPhysPropValue() {
  std::printf("\t\t\t\tDump of phys_prop_value table\n");
  std::printf(" RID   PID TYPE  INT_VAL            REAL_VALUES             \n");
  std::printf(" NID   CID   FID   MID SID \n CHAR_VALUE\n");
  if (DbMemInitAllPropValues() != 0) return;
  while (const DbPhysPropValueRecord* row = DbMemNextPropValue()) {
    // One byte longer than the stored text, so printing stops even if all 32 characters are in
    // use.
    char text[33];
    std::memcpy(text, row->charValue, 32);
    text[32] = '\0';
    std::printf("%5d %5d %2d %6d %12e %12e %12e %6d %3d %3d %3d %3d\n\t\t%s\n", row->regionId, row->physPropId,
                static_cast<int>(row->dataType), row->intValue, static_cast<double>(row->realValues[0]),
                static_cast<double>(row->realValues[1]), static_cast<double>(row->realValues[2]), row->nodeId, row->cid,
                row->fieldId, row->materialId, row->sid, text);
  }
}
