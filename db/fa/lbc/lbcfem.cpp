// LBC FE regions and FE data.
#include "db/fa/lbc/lbcfem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/region/appregion.h"
#include "db/util/dbintlist.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/utltime.h"

namespace {

// Stores, reads and deletes the FE data rows of LBCs, walks an LBC's FE regions in sorted order,
// and finds the LBCs that act on an FE entity. Row walks come in pairs of calls: an init call
// fills a process-wide cursor, then a next call copies one row at a time into a static record. The
// sorted walk likewise needs DbLoadLbcFemRegionsSorted first, which picks a sort mode and fills
// the one list that DbLbcFemRegionSortedNext then steps through. All of this state is shared, so
// two walks of the same kind cannot be nested. Database exceptions are caught in the functions
// that use the database and become a status, a null or an empty result.
DbLbcFemDataRecord lfAllRecord;
DbLbcFemDataRecord lfRegionRecord;

// Cursors and sort lists are kept for the life of the process (never
// destroyed: they may outlive the engine).
BaseIter& lfAllCursor() {
  static BaseIter* cursor = new BaseIter;
  return *cursor;
}

BaseIter& lfRegionCursor() {
  static BaseIter* cursor = new BaseIter;
  return *cursor;
}

// Holds the sort keys next to the region reference, so modes 1, 2 and 4 compare plain integers
// without going back to the database.
struct LfSortElement {
  KdbRef<LbcFemRegion> region;
  int slots[3];
  int entityId;
  int subId;
  int nodePosition;
};

struct LfSortList {
  std::vector<LfSortElement> elements;
  // Index of the element returned last; -1 places the walk before the first one.
  int position = -1;
};

LfSortList* lfSortLists() {
  static LfSortList* lists = new LfSortList[4];
  return lists;
}
// Mode of the latest load; it selects the list that the next and rewind calls work on.
int lfSortMode = 1;

// Modes 1 to 4 map to indexes 0 to 3. Any other value falls back to the list of mode 3, in line
// with the default case of the sort.
LfSortList& lfList(int mode) { return lfSortLists()[(mode >= 1 && mode <= 4 ? mode : 3) - 1]; }

// Flattens a row into a plain record, with references replaced by ids and a null reference by 0.
// The record is cleared first so that nothing remains from the row it held before.
void lfFillData(const KdbRef<LbcFemData>& row, DbLbcFemDataRecord* rec) {
  std::memset(rec, 0, sizeof *rec);
  rec->lbcId = row->lbc();
  KdbRef<LbcFemRegion> region = row->femRegion();
  rec->femRegionId = region.isNull() ? 0 : region->id();
  rec->lbcVariableId = row->lbcVariable();
  rec->dataType = row->dataType();
  rec->scalarOrVector = row->scalarOrVector();
  rec->dynamicFlag = row->dynamicFlag();
  rec->integerValue = row->integerValue();
  KdbFixedArray<float> reals = row->realValue();
  KdbRefFixedArray<Field> fields = row->dynField();
  // A value the row does not hold (an absent or short array) reads as unset, never as 0.
  const int stored = reals.storedCount();
  for (int i = 0; i < 3; ++i) {
    // With one stored value, realValue[0] comes from the row and the other two get the null real.
    if (i < stored)
      rec->realValue[i] = reals.get(i);
    else
      UtlSetNullReal(&rec->realValue[i]);
    KdbRef<Field> f = fields[i];
    rec->dynFieldId[i] = f.isNull() ? 0 : f->id();
  }
}

// Reads the cursor to its end before the caller does anything with the rows, so removals do not
// happen while the cursor is still being walked.
std::vector<KdbRef<LbcFemData>> lfRows(BaseIter& it) {
  std::vector<KdbRef<LbcFemData>> rows;
  InstanceHandle h;
  while (it.next(h).isOk()) rows.emplace_back(h);
  return rows;
}

int lfRemoveRows(const std::vector<KdbRef<LbcFemData>>& rows) {
  for (auto row : rows) {
    // Stops at the first failure; the rows before it have been removed by then.
    KdbResult r = row.remove();
    if (!r.isOk()) return r.value();
  }
  return 0;
}

int lfSortModeOf(int lbcId, int* mode) {
  DbLbcRecord* rec = nullptr;
  if (int st = DbGetLbc(lbcId, &rec)) return st;
  KdbRef<Lbc> lbc;
  if (int st = DbGetLbcById(lbcId, lbc)) return st;
  // The region count is tested before the category: an LBC with two or more regions gets mode 3
  // whatever its category.
  const int regions = lbc->appRegions().getCount();
  if (regions >= 2)
    *mode = 3;
  else if (rec->category == 3)
    *mode = 4;
  else if (rec->category == 1)
    *mode = 1;
  else if (rec->category == 2) {
    // Category 2 depends on the FE data type selected for the first region. The three element
    // types named below sort by entity id alone (mode 1); other types need the sub id as well
    // (mode 2). Without a first region the id passed on is 0.
    InstanceHandle first;
    int firstRegionId = 0;
    if (lbc->appRegions().get(0, first).isOk()) firstRegionId = KdbRef<ApplicationRegion>(first)->id();
    char geo[1024] = "";
    char fem[1024] = "";
    if (int st = DbGetLbcSelectDatatype(rec->lbcTypeId, 2, rec->targetElemDim[0], firstRegionId, geo, fem)) return st;
    *mode =
        std::strcmp(fem, "BEAMELEM") == 0 || std::strcmp(fem, "ELEM2D") == 0 || std::strcmp(fem, "ELEM3D") == 0 ? 1 : 2;
  } else {
    *mode = 2;
  }
  return 0;
}

}  // namespace

void DbLbcFemRegionFillRecord(const KdbRef<LbcFemRegion>& region, DbLbcFemRegionRecord* rec) {
  // Clearing the record makes the entity fields read 0 for a region without an item.
  std::memset(rec, 0, sizeof *rec);
  rec->lbcId = region->lbc();
  KdbRef<AppRegionItem> item = region->appRegionItem();
  if (!item.isNull()) {
    rec->entityType = item->entityType();
    rec->entityId = item->entityId();
    // The cast reduces the sub id to the range 0 to 65535; the two set orders below are treated
    // alike.
    rec->entitySubId = static_cast<std::uint16_t>(item->entitySubId());
  }
  rec->appRegionSetOrder = static_cast<std::uint16_t>(region->appRegionSetOrder());
  rec->femRegionSetOrder = static_cast<std::uint16_t>(region->femRegionSetOrder());
  rec->nodePosition = region->nodePosition();
  KdbRef<ApplicationRegion> appRegion = region->appRegion();
  rec->appRegionId = appRegion.isNull() ? 0 : appRegion->id();
  rec->appRegionSet = region->appRegionSet();
  rec->femSet = region->femSet();
  rec->femRegionId = region->id();
}

// ---- FE data rows ---------------------------------------------------------------------------

int DbInsertLbcFemData(int lbcId, const KdbRef<LbcFemRegion>& femRegion, KdbRef<LbcFemData>& row) {
  try {
    if (!Db::m_current) return kdbNoDatabase;
    KdbResult r = Db::m_current->insert(row, LbcFemDataAllKey(static_cast<std::int32_t>(lbcId), femRegion));
    // The row is also entered in the region's own collection, which DbRemoveLbcFemRegionData walks
    // to find it.
    if (r.isOk()) r = femRegion->lbcFemData().insert(row);
    return r.value();
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

namespace {

// Creates the row first and fills it afterwards, so the FE region must already exist. An error
// during filling returns with the row already inserted. reportMissing decides whether the
// kdbNotFound of a field lookup can reach the caller.
int lfCreateRow(int lbcId, int femRegionId, int lbcVariableId, int dataType, int scalarOrVector, int dynamicFlag,
                int integerValue, const float realValue[3], const int dynFieldId[3], bool reportMissing) {
  try {
    KdbRef<LbcFemRegion> region;
    KdbResult r = LbcFemRegion::lookup(region, static_cast<std::int32_t>(femRegionId));
    if (!r.isOk()) return r.value();
    KdbRef<LbcFemData> row;
    if (int st = DbInsertLbcFemData(lbcId, region, row)) return st;
    row->set_lbcVariable(lbcVariableId);
    // This and the next two values are kept in eight bits, so only 0 to 255 survive unchanged.
    row->set_dataType(static_cast<std::uint8_t>(dataType));
    row->set_scalarOrVector(static_cast<std::uint8_t>(scalarOrVector));
    row->set_dynamicFlag(static_cast<std::uint8_t>(dynamicFlag));
    row->set_integerValue(integerValue);
    KdbFixedArray<float> reals = row->realValue();
    // A null array writes explicit zeros, which is different from leaving the values unset.
    for (int i = 0; i < 3; ++i) reals.set(i, realValue ? realValue[i] : 0.0f);
    int last = 0;
    KdbRefFixedArray<Field> fields = row->dynField();
    // The pointer is part of the loop condition, so a null array means no fields. An id of 0
    // leaves its slot alone.
    for (int i = 0; i < 3 && dynFieldId; ++i) {
      if (dynFieldId[i] == 0) continue;
      KdbRef<Field> f;
      // A field that is not found leaves its slot unset and the loop goes on; any other failure
      // returns at once.
      r = Field::lookup(f, static_cast<std::int32_t>(dynFieldId[i]));
      if (r.isOk())
        fields.set(i, f);
      else if (r.value() != kdbNotFound)
        return r.value();
      last = r.value();
    }
    return reportMissing ? last : 0;
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

}  // namespace

int DbCreateLbcFemDataRow(int lbcId, int femRegionId, int lbcVariableId, int dataType, int scalarOrVector,
                          int dynamicFlag, int integerValue, const float realValue[3], const int dynFieldId[3]) {
  return lfCreateRow(lbcId, femRegionId, lbcVariableId, dataType, scalarOrVector, dynamicFlag, integerValue, realValue,
                     dynFieldId, true);
}

// Differs from DbCreateLbcFemDataRow only in that a missing field does not show in the status.
int dbCreateLbcFemDataRowSkipMissing(int lbcId, int femRegionId, int lbcVariableId, int dataType, int scalarOrVector,
                                     int dynamicFlag, int integerValue, const float realValue[3],
                                     const int dynFieldId[3]) {
  return lfCreateRow(lbcId, femRegionId, lbcVariableId, dataType, scalarOrVector, dynamicFlag, integerValue, realValue,
                     dynFieldId, false);
}

// Takes records in the form lfFillData produces, so a row that was read can be written again under
// the LBC and FE region ids in the record.
int DbCreateLbcFemDataFromRecord(const DbLbcFemDataRecord* row) {
  if (!row) return LBC_STS_NULL_ARGUMENT;
  return DbCreateLbcFemDataRow(row->lbcId, row->femRegionId, row->lbcVariableId, row->dataType, row->scalarOrVector,
                               row->dynamicFlag, row->integerValue, row->realValue, row->dynFieldId);
}

int DbCountAllLbcFemData() {
  try {
    // A result of 0 can also mean that no database is open or that the count failed.
    return Db::m_current ? LbcFemData::getCount() : 0;
  } catch (const KdbException&) {
    return 0;
  }
}

int DbInitAllLbcFemData() {
  BaseIter& it = lfAllCursor();
  // Emptied before the database check, so after a failed start DbNextLbcFemData does not go on
  // with rows of an earlier walk.
  it.empty();
  try {
    if (!Db::m_current) return kdbNoDatabase;
    KdbResult r = Db::m_current->getAll(it, LbcFemData::entity);
    // Having no rows counts as success; the first next call then returns null.
    return r.isOk() || r.value() == kdbNotFound ? 0 : r.value();
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

// The returned record is static and overwritten by the next call, so a caller that keeps a row
// must copy it.
DbLbcFemDataRecord* DbNextLbcFemData() {
  try {
    InstanceHandle h;
    if (!lfAllCursor().next(h).isOk()) return nullptr;
    lfFillData(KdbRef<LbcFemData>(h), &lfAllRecord);
    return &lfAllRecord;
  } catch (const KdbException&) {
    return nullptr;
  }
}

// The rows are keyed by region reference, so the id is resolved to a region first. The result is 0
// on every path, a failed lookup included.
int DbInitLbcFemDataByRegion(int femRegionId) {
  try {
    KdbRef<LbcFemRegion> region;
    if (!Db::m_current || !LbcFemRegion::lookup(region, static_cast<std::int32_t>(femRegionId)).isOk()) return 0;
    BaseIter& it = lfRegionCursor();
    it.empty();
    LbcFemDataregion key;
    key.setAny(0, region);
    (void)Db::m_current->partialLookup(it, key, 1);
  } catch (const KdbException&) {
  }
  return 0;
}

// Returns one row per call and null at the end. Its cursor and record are separate from those of
// DbNextLbcFemData, so the two walks can overlap.
DbLbcFemDataRecord* DbGetLbcFemDataRows() {
  try {
    InstanceHandle h;
    if (!lfRegionCursor().next(h).isOk()) return nullptr;
    lfFillData(KdbRef<LbcFemData>(h), &lfRegionRecord);
    return &lfRegionRecord;
  } catch (const KdbException&) {
    return nullptr;
  }
}

int DbDeleteLbcFemDataByLbc(int lbcId) {
  try {
    if (!Db::m_current) return kdbNoDatabase;
    BaseIter it;
    LbcFemDatalbc key;
    key.setField(0, lbcId);
    KdbResult r = Db::m_current->partialLookup(it, key, 1);
    // Finding no rows means there is nothing to delete, which is a success.
    if (!r.isOk()) return r.value() == kdbNotFound ? 0 : r.value();
    return lfRemoveRows(lfRows(it));
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

void DbDeleteLbcFemDataByRegion(int femRegionId) {
  try {
    KdbRef<LbcFemRegion> region;
    if (!Db::m_current || !LbcFemRegion::lookup(region, static_cast<std::int32_t>(femRegionId)).isOk()) return;
    BaseIter it;
    LbcFemDataregion key;
    key.setAny(0, region);
    if (Db::m_current->partialLookup(it, key, 1).isOk()) (void)lfRemoveRows(lfRows(it));
  } catch (const KdbException&) {
  }
}

// Makes one pass over all rows instead of one lookup per region. The ids must be ascending for the
// binary search: with 3, 8, 12 a row of region 8 is removed and one of region 9 stays. Rows
// without a region are kept.
void DbDeleteLbcFemDataForRegions(int count, const int* sortedRegionIds) {
  if (count <= 0 || !sortedRegionIds) return;
  try {
    if (!Db::m_current) return;
    BaseIter it;
    if (!Db::m_current->getAll(it, LbcFemData::entity).isOk()) return;
    std::vector<KdbRef<LbcFemData>> doomed;
    for (auto& row : lfRows(it)) {
      KdbRef<LbcFemRegion> region = row->femRegion();
      if (region.isNull()) continue;
      if (std::binary_search(sortedRegionIds, sortedRegionIds + count, static_cast<int>(region->id())))
        doomed.push_back(row);
    }
    (void)lfRemoveRows(doomed);
  } catch (const KdbException&) {
  }
}

int DbDeleteAllLbcFemData() {
  try {
    if (!Db::m_current) return kdbNoDatabase;
    BaseIter it;
    KdbResult r = Db::m_current->getAll(it, LbcFemData::entity);
    if (!r.isOk()) return r.value() == kdbNotFound ? 0 : r.value();
    return lfRemoveRows(lfRows(it));
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

// Finds the rows through the region's own collection instead of a key lookup, and passes failures
// through DbLbcResultToStatus where the other deletes return the raw database value.
int DbRemoveLbcFemRegionData(KdbRef<LbcFemRegion>& femRegion) {
  try {
    BaseIter it;
    KdbResult r = femRegion->lbcFemData().initIterator(it);
    if (!r.isOk()) return DbLbcResultToStatus(r, "LbcFemData");
    for (auto row : lfRows(it)) {
      r = row.remove();
      if (!r.isOk()) return DbLbcResultToStatus(r, "LbcFemData");
    }
    return 0;
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), "LbcFemData");
  }
}

// ---- sorted FE regions -----------------------------------------------------------------------------

int DbLoadLbcFemRegionsSorted(int lbcId) {
  // Clearing all four lists first leaves at most one filled, whichever mode the previous load
  // used.
  DbResetLbcFemRegionSortLists();
  try {
    int mode = 1;
    if (int st = lfSortModeOf(lbcId, &mode)) return st;
    // Set before the lookup, so an LBC without FE regions still leaves the walk on the list of its
    // own mode, which is empty.
    lfSortMode = mode;
    BaseIter it;
    LbcFemRegionlbc key;
    key.setField(0, lbcId);
    KdbResult r = Db::m_current->partialLookup(it, key, 1);
    if (r.value() == kdbNotFound) return 0;
    if (!r.isOk()) return DbLbcResultToStatus(r, "LbcFemRegion");
    LfSortList& list = lfList(mode);
    list.elements.reserve(list.elements.size() + static_cast<size_t>(it.getCount()));
    InstanceHandle h;
    while ((r = it.next(h)).isOk()) {
      // A region without an item keeps entity id and sub id 0 and so sorts ahead of positive ids.
      LfSortElement e{KdbRef<LbcFemRegion>(h), {-999999, 0, 0}, 0, 0, 0};
      KdbRef<AppRegionItem> item = e.region->appRegionItem();
      if (!item.isNull()) {
        e.entityId = item->entityId();
        e.subId = item->entitySubId();
      }
      e.nodePosition = e.region->nodePosition();
      list.elements.push_back(e);
    }
    // The loop also stops on an error; only the end-of-cursor result means that every region was
    // read.
    if (r.value() != kdbEndOfCursor) return DbLbcResultToStatus(r, "LbcFemRegion");
    auto& v = list.elements;
    switch (mode) {
      case 1:
        // std::sort is not stable, so regions with the same entity id come out in no fixed order.
        std::sort(v.begin(), v.end(),
                  [](const LfSortElement& a, const LfSortElement& b) { return a.entityId < b.entityId; });
        break;
      case 2:
        std::sort(v.begin(), v.end(), [](const LfSortElement& a, const LfSortElement& b) {
          return a.entityId != b.entityId ? a.entityId < b.entityId : a.subId < b.subId;
        });
        break;
      case 4:
        // Ordering by entity, sub id and node position puts (10, 1, 3) after (10, 1, 2) and before
        // (10, 2, 1).
        std::sort(v.begin(), v.end(), [](const LfSortElement& a, const LfSortElement& b) {
          if (a.entityId != b.entityId) return a.entityId < b.entityId;
          if (a.subId != b.subId) return a.subId < b.subId;
          return a.nodePosition < b.nodePosition;
        });
        break;
      default:
        // With several application regions the regions are grouped by application region first,
        // then by item, then by node position.
        std::sort(v.begin(), v.end(), [](const LfSortElement& a, const LfSortElement& b) {
          if (int c = LbcFemRegion::a_appRegion.compare(a.region, b.region)) return c < 0;
          if (int c = LbcFemRegion::a_appRegionItem.compare(a.region, b.region)) return c < 0;
          return a.nodePosition < b.nodePosition;
        });
        break;
    }
    return 0;
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), "LbcFemRegion");
  }
}

void DbResetLbcFemRegionSortLists() {
  for (int i = 0; i < 4; ++i) {
    LfSortList& l = lfSortLists()[i];
    // Swapping with an empty vector gives the memory back and drops the region references; clear
    // would keep the capacity.
    std::vector<LfSortElement>().swap(l.elements);
    l.position = -1;
  }
}

void DbReleaseLbcFemRegionsSorted() { DbResetLbcFemRegionSortLists(); }

int DbLbcFemRegionSortMode() { return lfSortMode; }

// Returns 1 with the next region, or 0 at the end without touching the argument. The position does
// not move past the last element: with two elements the third call and later ones return 0 until a
// rewind or a new load.
int DbLbcFemRegionSortedNext(KdbRef<LbcFemRegion>& region) {
  LfSortList& list = lfList(lfSortMode);
  if (list.elements.empty()) return 0;
  const int next = list.position + 1;
  if (next >= static_cast<int>(list.elements.size())) return 0;
  list.position = next;
  region = list.elements[static_cast<size_t>(next)].region;
  return 1;
}

void DbLbcFemRegionSortedRewind() { lfList(lfSortMode).position = -1; }

// ---- entity query ------------------------------------------------------------------------------

int DbGetEvaluatedLbcsOnEntity(int entityType, int entityId, IntList* lbcIds) {
  int kinds[3] = {entityType, 0, 0};
  int nKinds = 1;
  if (entityType == FA_KIND_ELEMENT) {
    kinds[1] = FA_KIND_ELEMENT_EDGE;
    kinds[2] = FA_KIND_ELEMENT_FACE;
    nKinds = 3;
  } else if (entityType != FA_KIND_NODE && entityType != FA_KIND_ELEMENT_FACE && entityType != FA_KIND_ELEMENT_EDGE) {
    // Returns before the list is touched, so the caller's entries survive an unsupported kind.
    return LBC_STS_NOT_FE_KIND;
  }
  int st = 0;
  try {
    for (int k = 0; k < nKinds && st == 0; ++k) {
      AppRegionItemxEntity key;
      key.setField(0, kinds[k]);
      key.setField(1, entityId);
      BaseIter it;
      // Only the kind and entity id are matched, so items of different sub ids on the same entity
      // are all found.
      KdbResult r = Db::m_current ? Db::m_current->partialLookup(it, key, 2) : KdbResult(kdbNoDatabase, -1);
      st = DbAppRegionResultToStatus(r, "AppRegionItem");
      if (st == FA_STS_ITEM_MISSING) st = 0;
      if (st || !r.isOk()) break;
      InstanceHandle h;
      while (st == 0 && it.next(h).isOk()) {
        KdbRef<AppRegionItem> item(h);
        BaseIter rit;
        if (!item->lbcFemRegion().initIterator(rit).isOk()) continue;
        InstanceHandle rh;
        while (st == 0 && rit.next(rh).isOk()) {
          // Several FE regions can belong to one LBC, and adding uniquely lists that LBC once.
          st = listAddUnique(lbcIds, KdbRef<LbcFemRegion>(rh)->lbc());
        }
      }
    }
  } catch (const KdbException& e) {
    st = DbLbcResultToStatus(e.result(), "LbcFemRegion");
  }
  // On failure the whole list is released, entries from before the call included. The pointer and
  // counts are reset so that the caller neither reads nor frees the old memory.
  if (st && lbcIds && lbcIds->items) {
    MemFree(7, lbcIds->items, __FILE__, __LINE__);
    lbcIds->items = nullptr;
    lbcIds->count = lbcIds->capacity = 0;
  }
  return st;
}
