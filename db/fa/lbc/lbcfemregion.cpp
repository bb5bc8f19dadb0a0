// LBC FE region cursors, reads and removal.
#include "db/fa/lbc/lbcfemregion.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcregionsteps.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/region/appregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/util/dbfatal.h"
#include "utilities/memory/mem.h"

namespace {

// Keeps the FE regions of LBCs: it walks them, reads them with their data rows, creates them and
// removes them. A region links an LBC to an application region item, and the item holds a set of
// its regions, so both sides of that link are changed together here. The by-LBC walk runs on a
// live database cursor, while the by-entity and all-regions walks run over a list gathered at the
// start. Each walk has one process-wide state and one record, so starting it again drops the
// earlier position and the next step overwrites the record handed out before. Removal gathers the
// regions first, then deletes rows, set membership and region in that order.
constexpr const char* kFrTable = "LbcFemRegion";

int frStatus(const KdbResult& r) { return DbLbcResultToStatus(r, kFrTable); }

// By-LBC cursor.
struct FrByLbc {
  BaseIter cursor;
  // Kept so that the walk gives no regions after a failed start, even when the caller ignored the
  // status of the start.
  int startStatus = 0;
  DbLbcFemRegionRecord record{};
};
// Walk states are kept for the life of the process (never destroyed: they may
// outlive the engine).
FrByLbc& frByLbc() {
  static FrByLbc* s = new FrByLbc;
  return *s;
}

// By-entity and all-regions walks: the regions in walk order.
struct FrWalk {
  // Holds references taken when the walk started; regions created later are not seen, and those
  // deleted since are skipped by frWalkNext.
  std::vector<KdbRef<LbcFemRegion>> regions;
  size_t next = 0;
  DbLbcFemRegionRecord record{};
};
FrWalk& frEntityWalkState() {
  static FrWalk* w = new FrWalk;
  return *w;
}
FrWalk& frAllWalkState() {
  static FrWalk* w = new FrWalk;
  return *w;
}
// Record of the sorted walk, which has no FrWalk state here because its position lives behind
// DbLbcFemRegionSortedNext.
DbLbcFemRegionRecord frSortedRecord;

// Steps past references whose region is gone, so regions may be deleted between two steps. The
// returned pointer leads into the walk state and holds its values until the next step or restart.
// An engine exception ends the walk just as the end of the list does.
DbLbcFemRegionRecord* frWalkNext(FrWalk& w) {
  try {
    while (w.next < w.regions.size()) {
      KdbRef<LbcFemRegion>& r = w.regions[w.next++];
      if (!r.checkValidHandle()) continue;
      DbLbcFemRegionFillRecord(r, &w.record);
      return &w.record;
    }
  } catch (const KdbException&) {
  }
  return nullptr;
}

// Looks up by the first key field alone. The iterator belongs to the caller, which lets counting
// and deletion run without moving the shared by-LBC cursor.
KdbResult frSelectByLbc(BaseIter& it, int lbcId) {
  if (!Db::m_current) return KdbResult(kdbNoDatabase, -1);
  LbcFemRegionlbc key;
  key.setField(0, lbcId);
  return Db::m_current->partialLookup(it, key, 1);
}

// Removes a region with its data rows; the item is released when asked.
int frRemoveRegion(KdbRef<LbcFemRegion> region, bool releaseItem) {
  // Read before the region goes, since the item can be reached only through the region and is
  // still needed afterwards for the set and the release.
  KdbRef<AppRegionItem> item = region->appRegionItem();
  if (int st = DbRemoveLbcFemRegionData(region)) return st;
  // Leaves the item's set while the region still exists; otherwise the set would keep a member
  // that has been removed.
  if (!item.isNull()) (void)item->lbcFemRegion().remove(region);
  if (int st = frStatus(region.remove())) return st;
  if (releaseItem && !item.isNull()) return DbAppRegionItemRelease(item);
  return 0;
}

// Finds the items by kind and entity id without the sub id, so one element's faces come back
// together as separate items. No match gives 0 and an empty list.
int frItemsOfEntity(int entityType, int entityId, std::vector<KdbRef<AppRegionItem>>& items) {
  items.clear();
  if (!Db::m_current) return DbAppRegionResultToStatus(KdbResult(kdbNoDatabase, -1), "AppRegionItem");
  AppRegionItemxEntity key;
  key.setField(0, entityType);
  key.setField(1, entityId);
  BaseIter it;
  // Both fields set above take part in the match, hence the 2.
  KdbResult r = Db::m_current->partialLookup(it, key, 2);
  if (r.value() == kdbNotFound) return 0;
  if (int st = DbAppRegionResultToStatus(r, "AppRegionItem")) return st;
  InstanceHandle h;
  while (it.next(h).isOk()) items.emplace_back(h);
  return 0;
}

// Inserts a region under its id with its LBC and item, and files it in the
// item's set of regions.
KdbResult frInsert(int id, int lbcId, KdbRef<AppRegionItem>& item, KdbRef<LbcFemRegion>& region) {
  if (!Db::m_current) return KdbResult(kdbNoDatabase, -1);
  // Each step runs only if the one before succeeded, and the result of the first failing step is
  // returned. With a null item the region is stored without an item link.
  KdbResult r = LbcFemRegion::insert(region, static_cast<std::int32_t>(id));
  if (r.isOk()) r = region->set_lbc(static_cast<std::int32_t>(lbcId));
  if (r.isOk() && !item.isNull()) r = region->set_appRegionItem(item);
  // The set is the way back from item to region: the by-entity walk, the merge and the deletion by
  // item find regions only through it.
  if (r.isOk() && !item.isNull()) r = item->lbcFemRegion().insert(region);
  return r;
}

}  // namespace

// ---- cursors ---------------------------------------------------------------------------------

int DbInitLbcFemRegionByLbc(int lbcId) {
  FrByLbc& s = frByLbc();
  try {
    s.startStatus = frStatus(frSelectByLbc(s.cursor, lbcId));
  } catch (const KdbException& e) {
    s.startStatus = frStatus(e.result());
  }
  // An LBC without regions is an ordinary empty walk, so this status becomes 0 and the first step
  // returns null.
  if (s.startStatus == LBC_STS_NO_FEM_REGION) s.startStatus = 0;
  return s.startStatus;
}

// Null stands for the end, a failed start and an engine exception alike; only the status of
// DbInitLbcFemRegionByLbc tells a failed start from an empty walk.
DbLbcFemRegionRecord* DbGetNextLbcFemRegion() {
  FrByLbc& s = frByLbc();
  if (s.startStatus != 0) return nullptr;
  try {
    InstanceHandle h;
    if (!s.cursor.next(h).isOk()) return nullptr;
    DbLbcFemRegionFillRecord(KdbRef<LbcFemRegion>(h), &s.record);
    return &s.record;
  } catch (const KdbException&) {
    return nullptr;
  }
}

// Counts by running the shared by-LBC walk to its end, so a caller in the middle of that walk
// loses its place. The second number is the LBC's input data rows, not the evaluated rows under
// its regions.
int DbCountLbcFemData(int lbcId, int* femRegionCount, int* inputRowCount) {
  if (!femRegionCount || !inputRowCount) return LBC_STS_NULL_ARGUMENT;
  *femRegionCount = 0;
  *inputRowCount = 0;
  if (int st = DbInitLbcFemRegionByLbc(lbcId)) return st;
  while (DbGetNextLbcFemRegion()) ++*femRegionCount;
  (void)mDbInitLbcDataByLbc(lbcId, 0);
  while (mDbNextLbcData()) ++*inputRowCount;
  return 0;
}

// Uses an iterator of its own and the engine's count, so unlike DbCountLbcFemData it leaves the
// shared walk where it was.
int DbCountLbcFemRegions(int lbcId, int* count) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  try {
    BaseIter it;
    KdbResult r = frSelectByLbc(it, lbcId);
    if (r.value() == kdbNotFound) return 0;
    if (int st = DbAppRegionResultToStatus(r, kFrTable)) return st;
    *count = it.getCount();
    return 0;
  } catch (const KdbException& e) {
    return DbAppRegionResultToStatus(e.result(), kFrTable);
  }
}

int DbInitLbcByEntity(int entityType, int entityId) {
  // Cleared before the lookup, so after a failure the walk is empty rather than still on the
  // previous entity.
  frEntityWalkState() = FrWalk();
  try {
    std::vector<KdbRef<AppRegionItem>> items;
    if (int st = frItemsOfEntity(entityType, entityId, items)) return st == FA_STS_ITEM_MISSING ? 0 : st;
    for (auto& item : items)
      for (auto& region : DbAggregateMembers<LbcFemRegion>(item->lbcFemRegion()))
        frEntityWalkState().regions.push_back(region);
    return 0;
  } catch (const KdbException& e) {
    return frStatus(e.result());
  }
}

DbLbcFemRegionRecord* DbNextLbcByEntity() { return frWalkNext(frEntityWalkState()); }

// Gathers the regions by a range over the index on the region's item, from its lowest to its
// highest key, so regions of one item follow each other.
int DbInitLbcFemRegionAllEntity() {
  frAllWalkState() = FrWalk();
  try {
    if (!Db::m_current) return frStatus(KdbResult(kdbNoDatabase, -1));
    LbcFemRegionappRegionItem low;
    LbcFemRegionappRegionItem high;
    if (int st = frStatus(LbcFemRegion::lookupMin(low, 0))) return st;
    if (int st = frStatus(LbcFemRegion::lookupMax(high, 0))) return st;
    BaseIter it;
    if (int st = frStatus(Db::m_current->rangeLookup(it, low, high, true, true))) return st;
    InstanceHandle h;
    while (it.next(h).isOk()) frAllWalkState().regions.emplace_back(h);
    return 0;
  } catch (const KdbException& e) {
    return frStatus(e.result());
  }
}

// Goes back to the start of the list already gathered; regions created since appear only after
// DbInitLbcFemRegionAllEntity runs again.
int DbResetLbcFemRegionAllEntity() {
  frAllWalkState().next = 0;
  return 0;
}

// Replaces the whole state, which also lets go of the region references; resetting the position
// alone would keep them.
int DbEmptyLbcFemRegionAllEntity() {
  frAllWalkState() = FrWalk();
  return 0;
}

DbLbcFemRegionRecord* DbNextLbcFemRegionAllEntity() { return frWalkNext(frAllWalkState()); }

// Needs DbLoadLbcFemRegionsSorted first, and its order is the sort mode chosen there. The static
// record is overwritten by each step.
DbLbcFemRegionRecord* DbNextLbcFemRegionSorted() {
  try {
    KdbRef<LbcFemRegion> region;
    if (!DbLbcFemRegionSortedNext(region)) return nullptr;
    DbLbcFemRegionFillRecord(region, &frSortedRecord);
    return &frSortedRecord;
  } catch (const KdbException&) {
    return nullptr;
  }
}

void DbRewindLbcFemRegionsSorted() { DbLbcFemRegionSortedRewind(); }

// ---- reads -----------------------------------------------------------------------------------

int DbGetLbcFemData(int lbcId, int* regionCount, int* entityTypes, int* entityIds, int* entitySubIds,
                    int* nodePositions, int* appRegionIds, int* dataCounts, int* variableIds, int* dataTypes,
                    int* scalarOrVectors, int* dynamicFlags, int* integerValues, float (*realValues)[3],
                    int (*fieldIds)[3], int* nodeIds, int (*dynFieldIds)[3]) {
  if (!regionCount) return LBC_STS_NULL_ARGUMENT;
  DbLbcRecord* lbc = nullptr;
  if (int st = DbGetLbc(lbcId, &lbc)) return st;
  // The room of the outputs, as DbCountLbcFemData gives it: its regions, and as many data rows
  // for each as the load set's data rows (at least one).
  int roomRegions = 0, roomRows = 0;
  if (int st = DbCountLbcFemData(lbcId, &roomRegions, &roomRows)) return st;
  // With 3 regions and 2 data rows there is room for 6 rows; with 3 regions and no data rows the
  // lower bound of one still leaves room for 3.
  const long roomItems = static_cast<long>(roomRegions) * std::max(roomRows, 1);
  int inputRows = 0;
  if (int st = DbCountLbcData(lbcId, &inputRows)) return st;
  const int capacity = std::max(inputRows, 1);
  auto* work = static_cast<DbLbcDataRecord*>(
      MemAlloc(7, static_cast<unsigned>(capacity * static_cast<int>(sizeof(DbLbcDataRecord))), __FILE__, __LINE__));
  if (!work) return LBC_STS_NO_WORK_MEMORY;
  // The regions are copied out before any row is read, because the walk reuses one record and the
  // arrays below need a stable index per region.
  std::vector<DbLbcFemRegionRecord> regions;
  int st = DbInitLbcFemRegionByLbc(lbcId);
  if (st == 0)
    for (const DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion(); r; r = DbGetNextLbcFemRegion()) regions.push_back(*r);
  int datum = 0;
  // Rows of a region past the work area: the region's rows outnumber its load set's data rows.
  int overRegion = 0, overRows = 0;
  for (size_t i = 0; st == 0 && overRows == 0 && i < regions.size(); ++i) {
    const DbLbcFemRegionRecord& r = regions[i];
    if (entityTypes) entityTypes[i] = r.entityType;
    if (entityIds) entityIds[i] = r.entityId;
    if (entitySubIds) entitySubIds[i] = r.entitySubId;
    if (nodePositions) nodePositions[i] = r.nodePosition;
    if (appRegionIds) appRegionIds[i] = r.appRegionId;
    // n counts the rows kept in the work area and stops at capacity, while rowsOfRegion goes on
    // counting, so that an overflow can be reported with the full number.
    int n = 0, rowsOfRegion = 0;
    if ((st = mDbInitLbcDataByLbc(lbcId, 0)) != 0) break;
    for (const DbLbcDataRecord* row = mDbNextLbcData(); row; row = mDbNextLbcData()) {
      // Input rows with flag 0 are copied unchanged into each region's output; the others are left
      // out here, and the region's own FE data rows are added after them.
      if (row->evalFlag != 0) continue;
      ++rowsOfRegion;
      if (n < capacity) work[n++] = *row;
    }
    (void)DbInitLbcFemDataByRegion(r.femRegionId);
    for (const DbLbcFemDataRecord* fd = DbGetLbcFemDataRows(); fd; fd = DbGetLbcFemDataRows()) {
      ++rowsOfRegion;
      if (n >= capacity) continue;
      DbLbcDataRecord& w = work[n++];
      // The work area is reused for each region, so a row must be cleared first. The field ids and
      // node id, which an FE row does not fill here, therefore come out as 0.
      std::memset(&w, 0, sizeof w);
      w.lbcId = lbcId;
      w.lbcVariableId = fd->lbcVariableId;
      w.dataType = fd->dataType;
      w.scalarOrVector = fd->scalarOrVector;
      w.dynamicFlag = fd->dynamicFlag;
      w.integerValue = fd->integerValue;
      w.realValue[0] = fd->realValue[0];
      w.dynFieldId[0] = fd->dynFieldId[0];
      // Only rows with the value 1 carry a second and third component; for the others those two
      // stay at the zeros set above.
      if (fd->scalarOrVector == 1) {
        for (int k = 1; k < 3; ++k) {
          w.realValue[k] = fd->realValue[k];
          w.dynFieldId[k] = fd->dynFieldId[k];
        }
      }
    }
    // Checked before anything is written to the row arrays. The first test catches rows that did
    // not fit the work area, the second the total over the regions so far: with room for 6 and 5
    // rows written, a region with 2 rows stops here.
    if (rowsOfRegion > capacity || datum + n > roomItems) {
      overRegion = r.femRegionId;
      overRows = rowsOfRegion;
      break;
    }
    // Merges the input rows and the evaluated rows into one order by variable id. Rows with equal
    // variable ids have no fixed order among themselves, since std::sort is not stable.
    std::sort(work, work + n,
              [](const DbLbcDataRecord& a, const DbLbcDataRecord& b) { return a.lbcVariableId < b.lbcVariableId; });
    // datum runs on across regions, so dataCounts is needed to split the rows: with counts 2 and
    // 3, the second region's rows are at indexes 2 to 4.
    for (int j = 0; j < n; ++j, ++datum) {
      const DbLbcDataRecord& w = work[j];
      if (variableIds) variableIds[datum] = w.lbcVariableId;
      if (dataTypes) dataTypes[datum] = w.dataType;
      if (scalarOrVectors) scalarOrVectors[datum] = w.scalarOrVector;
      if (dynamicFlags) dynamicFlags[datum] = w.dynamicFlag;
      if (integerValues) integerValues[datum] = w.integerValue;
      for (int k = 0; k < 3; ++k) {
        if (realValues) realValues[datum][k] = w.realValue[k];
        if (fieldIds) fieldIds[datum][k] = w.fieldId[k];
        if (dynFieldIds) dynFieldIds[datum][k] = w.dynFieldId[k];
      }
      if (nodeIds) nodeIds[datum] = w.nodeId;
    }
    if (dataCounts) dataCounts[i] = n;
  }
  // Reached from each way out of the loop, so the work area is released before damage or a failed
  // status is dealt with.
  MemFree(7, work, __FILE__, __LINE__);
  if (overRows > 0) {
    const std::string what = "load set " + std::to_string(lbcId) + " has " + std::to_string(overRows) +
                             " data rows for its fem region " + std::to_string(overRegion) + " where it counts " +
                             std::to_string(inputRows);
    dbDamaged(what.c_str());
  }
  if (st) return st;
  *regionCount = static_cast<int>(regions.size());
  return 0;
}

// Lists the entities of one application region of the LBC. The outputs other than count may be
// null, so a first call can fetch the number and size the arrays for a second.
int DbGetLbcFemRegionForDisplay(int lbcId, int appRegionId, int* count, int* entityTypes, int* entityIds,
                                int* entitySubIds, int* elementTopologies) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  DbLbcRecord* lbc = nullptr;
  if (int st = DbGetLbc(lbcId, &lbc)) return st;
  const int category = lbc->category;
  if (int st = DbLoadLbcFemRegionsSorted(lbcId)) return st;
  int n = 0;
  int topologies = 0;
  int lastType = 0, lastId = 0, lastSub = -1;
  for (const DbLbcFemRegionRecord* r = DbNextLbcFemRegionSorted(); r; r = DbNextLbcFemRegionSorted()) {
    if (r->appRegionId != appRegionId) continue;
    // Compares with the last region kept, which is enough only because equal entities are
    // neighbours in the sorted list. For category 3, regions of the same entity and sub id that
    // differ in node position thus count once.
    if (category == 3 && n > 0 && r->entityType == lastType && r->entityId == lastId && r->entitySubId == lastSub)
      continue;
    lastType = r->entityType;
    lastId = r->entityId;
    lastSub = r->entitySubId;
    if (entityTypes) entityTypes[n] = r->entityType;
    if (entityIds) entityIds[n] = r->entityId;
    if (entitySubIds) entitySubIds[n] = r->entitySubId;
    ++n;
    if (r->entityType == FA_KIND_ELEMENT || r->entityType == FA_KIND_ELEMENT_FACE ||
        r->entityType == FA_KIND_ELEMENT_EDGE) {
      const DbElemRecord* elem = nullptr;
      // Packed by its own counter: nodes and elements that cannot be read take no slot. For a node
      // followed by an element, the element is entity 1 but its topology is at index 0.
      if (mDbGetElement(r->entityId, &elem) == 0 && elem && elementTopologies)
        elementTopologies[topologies++] = elem->topology;
    }
  }
  DbReleaseLbcFemRegionsSorted();
  *count = n;
  return 0;
}

// Fills the real values of one application region's data, one matrix row per data row and one
// column per region in sorted order.
int DbGetLbcFemRegionEntities(int lbcId, int appRegionId, int stride, float (*vectors)[3]) {
  DbLbcRecord* lbc = nullptr;
  if (int st = DbGetLbc(lbcId, &lbc)) return st;
  int rows = 0;
  if (int st = DbCountLbcData(lbcId, &rows)) return st;
  // Leaves before the sorted lists are loaded, so there is nothing to release on this path.
  if (rows == 0) return 0;
  if (int st = DbLoadLbcFemRegionsSorted(lbcId)) return st;
  // `vectors` holds `rows` rows of `stride` regions: a region past the stride is refused, and a
  // region with more data rows than its load set counts is damage.
  int k = 0;
  int overRegion = 0, overRows = 0;
  for (const DbLbcFemRegionRecord* r = DbNextLbcFemRegionSorted(); r && overRows == 0; r = DbNextLbcFemRegionSorted()) {
    if (r->appRegionId != appRegionId) continue;
    if (k >= stride) {
      // The sorted lists stay loaded until released, so this early return has to release them
      // itself.
      DbReleaseLbcFemRegionsSorted();
      return LBC_STS_NO_REGION_AT_INDEX;
    }
    (void)DbInitLbcFemDataByRegion(r->femRegionId);
    int j = 0;
    for (const DbLbcFemDataRecord* fd = DbGetLbcFemDataRows(); fd; fd = DbGetLbcFemDataRows(), ++j) {
      if (j >= rows) {
        overRegion = r->femRegionId;
        overRows = j + 1;
        // Goes on reading without storing, so that j ends as the region's full row count for the
        // message.
        continue;
      }
      if (vectors)
        for (int c = 0; c < 3; ++c) vectors[j * stride + k][c] = fd->realValue[c];
    }
    // Replaces the count at the first excess row by the region's total. With 2 rows expected and 5
    // found it goes from 3 to 5.
    if (overRows > 0) overRows = j;
    ++k;
  }
  DbReleaseLbcFemRegionsSorted();
  if (overRows > 0) {
    const std::string what = "load set " + std::to_string(lbcId) + " has " + std::to_string(overRows) +
                             " data rows for its fem region " + std::to_string(overRegion) + " where it counts " +
                             std::to_string(rows);
    dbDamaged(what.c_str());
  }
  return 0;
}

// ---- region creation ---------------------------------------------------------------------------

int DbGetNextLbcFemRegionId(int* id) {
  if (!id) return LBC_STS_NULL_ARGUMENT;
  try {
    LbcFemRegionid key;
    KdbResult r = Db::m_current ? LbcFemRegion::lookupMax(key, 0) : KdbResult(kdbNoDatabase, -1);
    if (r.isOk()) {
      *id = static_cast<int>(key.getInt(0)) + 1;
      return 0;
    }
    if (r.value() == kdbNotFound) {
      *id = 1;
      return 0;
    }
    *id = 0;
    return r.value();
  } catch (const KdbException& e) {
    *id = 0;
    return e.result().value();
  }
}

// The id is computed and used in two steps and nothing reserves it in between, so no other region
// may be inserted between them.
int DbInsertLbcFemRegion(int lbcId, KdbRef<AppRegionItem>& item, KdbRef<LbcFemRegion>& region) {
  int id = 0;
  if (int st = DbGetNextLbcFemRegionId(&id)) return st;
  try {
    KdbResult r = frInsert(id, lbcId, item, region);
    return r.value();
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

int DbCreateLbcFemRegionForEntity(int lbcId, int entityType, int entityId, int entitySubId,
                                  KdbRef<LbcFemRegion>& region) {
  KdbRef<AppRegionItem> item;
  if (int st = DbAppRegionItemFindOrCreate(entityType, entityId, entitySubId, item)) return st;
  return DbInsertLbcFemRegion(lbcId, item, region);
}

// Sets the plain attributes first and then resolves the application region, which is identified by
// the LBC's type together with its id. A failure in that second part leaves the plain attributes
// already set. The return value is a status from the type lookup or otherwise an engine result
// kind.
int DbLbcFemRegionSetAttributes(KdbRef<LbcFemRegion>& region, int lbcId, int appRegionSetOrder, int femRegionSetOrder,
                                int nodePosition, int appRegionId, int appRegionSet, int femSet) {
  try {
    region->set_appRegionSetOrder(appRegionSetOrder);
    region->set_femRegionSetOrder(femRegionSetOrder);
    // Stored in one byte, so only positions 0 to 255 keep their value.
    region->set_nodePosition(static_cast<std::uint8_t>(nodePosition));
    region->set_appRegionSet(appRegionSet);
    region->set_femSet(femSet);
    int lbcTypeId = 0;
    if (int st = DbGetLbcTypeId(lbcId, &lbcTypeId)) return st;
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    KdbRef<ApplicationRegion> definition;
    if (r.isOk()) r = ApplicationRegion::lookup(definition, type, static_cast<std::int32_t>(appRegionId));
    if (r.isOk()) r = region->set_appRegion(definition);
    return r.value();
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

int DbLbcFemRegionSetAttributesFromRecord(const DbLbcFemRegionRecord* record, KdbRef<LbcFemRegion>& region) {
  if (!record) return LBC_STS_NULL_ARGUMENT;
  return DbLbcFemRegionSetAttributes(region, record->lbcId, record->appRegionSetOrder, record->femRegionSetOrder,
                                     record->nodePosition, record->appRegionId, record->appRegionSet, record->femSet);
}

// Keeps the id in the record instead of taking the next free one, so the id must not be in use
// yet. The item is found or created first because the region is linked to it on insertion.
int DbCreateLbcFemRegionFromRecord(const DbLbcFemRegionRecord* record) {
  if (!record) return LBC_STS_NULL_ARGUMENT;
  KdbRef<AppRegionItem> item;
  if (int st = DbAppRegionItemFindOrCreate(record->entityType, record->entityId, record->entitySubId, item)) return st;
  KdbRef<LbcFemRegion> region;
  try {
    KdbResult r = frInsert(record->femRegionId, record->lbcId, item, region);
    if (!r.isOk()) return r.value();
  } catch (const KdbException& e) {
    return e.result().value();
  }
  return DbLbcFemRegionSetAttributesFromRecord(record, region);
}

int DbGetLbcAppRegionDefnCount(const KdbRef<Lbc>& lbc, int* count) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  try {
    ApplicationRegionlt_ari key;
    // Only the type part of the key is filled, so the lookup covers each application region
    // defined for the LBC's type.
    key.setAny(0, lbc->lbcType());
    BaseIter it;
    KdbResult r = Db::m_current->partialLookup(it, key, 1);
    if (int st = DbLbcResultToStatus(r, "ApplicationRegion")) return st;
    *count = it.getCount();
    // A type without definitions is reported as a status here, although the count of 0 is filled
    // in as well.
    return *count == 0 ? LBC_STS_NO_LBC : 0;
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), "ApplicationRegion");
  }
}

int DbGetLbcAppRegionDefn(const KdbRef<LbcType>& lbcType, int id, KdbRef<ApplicationRegion>& definition) {
  try {
    return DbLbcResultToStatus(ApplicationRegion::lookup(definition, lbcType, static_cast<std::int32_t>(id)),
                               "ApplicationRegion");
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), "ApplicationRegion");
  }
}

// ---- removal -----------------------------------------------------------------------------------

int DbDeleteLbcFemRegionByLbc(int lbcId) {
  std::vector<KdbRef<LbcFemRegion>> regions;
  try {
    BaseIter it;
    if (!frSelectByLbc(it, lbcId).isOk()) return 0;
    // Gathered in full before the first removal, because removing regions changes the index this
    // iterator walks.
    InstanceHandle h;
    while (it.next(h).isOk()) regions.emplace_back(h);
  } catch (const KdbException&) {
    return 0;
  }
  if (regions.empty()) return 0;
  int st = 0;
  try {
    for (auto& region : regions)
      if ((st = frRemoveRegion(region, true)) != 0) break;
  } catch (const KdbException& e) {
    st = frStatus(e.result());
  }
  (void)DbLbcSetEvaluated(lbcId, 0);
  return st;
}

int DbRemoveFromLbcEval(int lbcId) { return DbDeleteLbcFemRegionByLbc(lbcId); }

int DbDeleteAllLbcFemRegion() {
  try {
    if (!Db::m_current) return frStatus(KdbResult(kdbNoDatabase, -1));
    BaseIter it;
    KdbResult r = Db::m_current->getAll(it, LbcFemRegion::entity);
    // An empty table is no failure: the removal loop then has nothing to do, and the evaluated
    // marks below are still cleared.
    if (!r.isOk() && r.value() != kdbNotFound) return frStatus(r);
    std::vector<KdbRef<LbcFemRegion>> regions;
    InstanceHandle h;
    while (r.isOk() && it.next(h).isOk()) regions.emplace_back(h);
    for (auto& region : regions)
      if (int st = frRemoveRegion(region, true)) return st;
  } catch (const KdbException& e) {
    return frStatus(e.result());
  }
  if (int st = DbInitAllLbcs()) return st;
  for (const DbLbcRecord* lbc = DbNextLbcRecord(); lbc; lbc = DbNextLbcRecord())
    if (int st = DbLbcSetEvaluated(lbc->id, 0)) return st;
  return 0;
}

// Does nothing for a null item or one whose kind is not FE.
int DbDeleteLbcFemRegionsOfItem(KdbRef<AppRegionItem>& item) {
  try {
    if (item.isNull() || !DbIsFemKind(item->entityType())) return 0;
    for (auto& region : DbAggregateMembers<LbcFemRegion>(item->lbcFemRegion()))
      if (int st = frRemoveRegion(region, false)) return st;
    return DbAppRegionItemRelease(item);
  } catch (const KdbException& e) {
    return frStatus(e.result());
  }
}

int DbDeleteLbcFemRegionsOfEntity(int entityType, int entityId) {
  if (!DbIsFemKind(entityType)) return LBC_STS_NOT_FE_KIND;
  try {
    std::vector<KdbRef<AppRegionItem>> items;
    if (int st = frItemsOfEntity(entityType, entityId, items)) return st;
    for (auto& item : items)
      if (int st = DbDeleteLbcFemRegionsOfItem(item)) return st;
    return 0;
  } catch (const KdbException& e) {
    return frStatus(e.result());
  }
}

// An empty list is no failure. A kind that is not FE is refused only if items of that kind exist,
// because the check below returns 0 before the per-entity call that tests the kind.
int DbDeleteLbcFemRegionsOfEntities(int entityType, int n, const int* entityIds) {
  if (n <= 0 || !entityIds) return 0;
  try {
    if (!Db::m_current) return 0;
    AppRegionItemxEntity key;
    key.setField(0, entityType);
    BaseIter it;
    // One lookup on the kind alone spares a lookup per entity when no item of that kind exists.
    if (!Db::m_current->partialLookup(it, key, 1).isOk() || it.getCount() == 0) return 0;
  } catch (const KdbException& e) {
    return frStatus(e.result());
  }
  for (int i = 0; i < n; ++i)
    if (int st = DbDeleteLbcFemRegionsOfEntity(entityType, entityIds[i])) return st;
  return 0;
}

// Faces and edges are filed under their element's id, so deleting an element covers three kinds.
int DbDeleteLbcFemRegionsOfEntityAll(int entityType, int entityId) {
  switch (entityType) {
    case FA_KIND_NODE:
      return DbDeleteLbcFemRegionsOfEntity(FA_KIND_NODE, entityId);
    case FA_KIND_ELEMENT: {
      int last = 0;
      for (int kind : {FA_KIND_ELEMENT, FA_KIND_ELEMENT_FACE, FA_KIND_ELEMENT_EDGE})
        if (int st = DbDeleteLbcFemRegionsOfEntity(kind, entityId)) last = st;
      return last;
    }
    // Nothing to do on their own: their regions go when the element is passed in.
    case FA_KIND_ELEMENT_FACE:
    case FA_KIND_ELEMENT_EDGE:
      return 0;
    default:
      return LBC_STS_NOT_FE_KIND;
  }
}

// Moves the regions of one item to another and then releases the emptied item. Regions that the
// target already has in equal form are removed with their data rows instead of moved.
int DbMergeLbcFemRegionsOfItem(KdbRef<AppRegionItem>& item, KdbRef<AppRegionItem>& intoItem) {
  try {
    if (item.isNull() || intoItem.isNull() || !DbIsFemKind(item->entityType())) return 0;
    auto regions = DbAggregateMembers<LbcFemRegion>(item->lbcFemRegion());
    if (regions.empty()) return 0;
    for (auto& r : regions) {
      bool duplicate = false;
      // Read anew for each region, so a region moved earlier in this loop also counts when looking
      // for duplicates.
      for (auto& s : DbAggregateMembers<LbcFemRegion>(intoItem->lbcFemRegion())) {
        // The two set-order fields are not compared, so regions that differ only in those count as
        // duplicates and the target's values stay.
        if (s->lbc() == r->lbc() && s->nodePosition() == r->nodePosition() && s->appRegion() == r->appRegion() &&
            s->appRegionSet() == r->appRegionSet() && s->femSet() == r->femSet()) {
          duplicate = true;
          break;
        }
      }
      if (duplicate) {
        if (int st = frRemoveRegion(r, false)) return st;
        continue;
      }
      // The region's own link changes first, then the two sets follow, so that the link and the
      // sets agree again once the move is done.
      KdbResult res = r->set_appRegionItem(intoItem);
      if (res.isOk()) {
        (void)item->lbcFemRegion().remove(r);
        res = intoItem->lbcFemRegion().insert(r);
        // The target's set already holding the region is the wanted end state, so it counts as
        // success.
        if (res.value() == kdbDuplicate) res = KdbResult();
      }
      if (int st = frStatus(res)) return st;
    }
    return DbAppRegionItemRelease(item);
  } catch (const KdbException& e) {
    return frStatus(e.result());
  }
}

int DbRemoveRegionBundleLbcsFromEval(const InstanceHandle& regionBundle) {
  try {
    KdbRef<RegionBundle> rb(regionBundle);
    if (rb.isNull()) return 0;
    for (auto& lbc : DbAggregateMembers<Lbc>(rb->lbc()))
      if (int st = DbDeleteLbcFemRegionByLbc(lbc->id())) return st;
    return 0;
  } catch (const KdbException& e) {
    return frStatus(e.result());
  }
}

int DbRemoveRegionBundleLbcsFromEvalAs(const KdbRef<RegionBundle>& regionBundle) {
  return DbRemoveRegionBundleLbcsFromEval(regionBundle);
}

// Falls back to the bundle passed in when it is null, has no property region or the read throws,
// so the output is set in each case and the result is 0.
int DbGetPropRegionBundleOrSelf(const KdbRef<AppRegionBundle>& appRegionBundle, KdbRef<RegionBundle>& regionBundle) {
  regionBundle = appRegionBundle;
  try {
    InstanceHandle first;
    if (!appRegionBundle.isNull() && appRegionBundle->physPropRegion().get(0, first).isOk() && !first.isNull())
      regionBundle = first;
  } catch (const KdbException&) {
  }
  return 0;
}

int DbRemoveAppRegionBundleLbcsFromEval(const KdbRef<AppRegionBundle>& bundle) {
  KdbRef<RegionBundle> rb;
  (void)DbGetPropRegionBundleOrSelf(bundle, rb);
  return DbRemoveRegionBundleLbcsFromEval(rb);
}

// Goes from the item to each bundle that holds it, from there to the property region or the bundle
// itself, and removes the regions of the LBCs found there. The first failure stops the walk, with
// the earlier bundles already done.
int DbRemoveBundleItemLbcsFromEval(const InstanceHandle& bundleItem) {
  try {
    KdbRef<AppRegionBundleItem> bi(bundleItem);
    if (bi.isNull()) return 0;
    for (auto& bundle : DbAggregateMembers<AppRegionBundle>(bi->appRegionBundle()))
      if (int st = DbRemoveAppRegionBundleLbcsFromEval(bundle)) return st;
    return 0;
  } catch (const KdbException& e) {
    return frStatus(e.result());
  }
}
