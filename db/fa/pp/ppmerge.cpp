// Physical property regions of the merge database.
#include "db/fa/pp/ppmerge.h"

#include <cstring>

#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/region/appregion.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergewalk.h"
#include "db/merge/dbmergeindex.h"
#include "db/merge/dbmergeread.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Reads physical property regions from the merge database into records the caller owns, and also
// counts them, walks them and finds them by name. pdmMergeGetPhysPropRegion does the main work: it
// copies the region's fields and three counts, then fills the arrays which those counts size.
// Lookup by name and the record walk both end in that function. The iterator and the last region
// id are file-level state, so only one walk can run at a time, and pdmMergeFirstPhysPropRegion has
// to start it.
constexpr int kMppMergeApp = 7;
constexpr int kMppGeoItems = 102;
constexpr int kMppFemItems = 103;

// The block is neither constructed nor cleared, so T must be a plain type and the caller must fill
// it. Callers in this file pass a positive count.
template <class T>
T* mppMergeAlloc(int count) {
  return static_cast<T*>(MEM_ALLOC(kMppMergeApp, static_cast<unsigned>(count) * sizeof(T)));
}
// Null is accepted, which lets a partly filled record be released field by field.
void mppMergeFree(void* block) {
  if (block) MEM_FREE(kMppMergeApp, block);
}

// The buffer must hold 32 bytes. A 40-character name keeps its first 31 characters and gets the
// terminator in out[31].
void mppCopyName(char* out, const KdbString& text) {
  const char* s = text.c_str();
  size_t n = std::strlen(s);
  if (n > 31) n = 31;
  std::memcpy(out, s, n);
  out[n] = '\0';
}

// A null reference gives 0, so 0 in a record's option field can mean that the region has no such
// option.
template <class Ref>
int16_t mppCodeOf(const Ref& r) {
  return r.isNull() ? 0 : static_cast<int16_t>(r->code());
}

// Items of one kind of the region's application-region bundle.
int mppCountItems(int regionId, int kind) {
  KdbRef<PhysPropRegion> region;
  // A failed lookup or count gives 0, which the item getters then treat as nothing to read.
  if (DbGetPhysPropRegionRef(regionId, region, pdmMergeDb()) != 0) return 0;
  int count = 0;
  if (DbCountAppRegionBundleItems(region->appRegionBundle(), kind, &count) != 0) return 0;
  return count;
}

// Shared by the record walk and the name walk: a call to either one advances both.
KdbIter<PhysPropRegion> mppRegionIter;
int mppLastRegionId = -1;

}  // namespace

int pdmMergeCountRegionGeoItems(int regionId) { return mppCountItems(regionId, kMppGeoItems); }
int pdmMergeCountRegionFemItems(int regionId) { return mppCountItems(regionId, kMppFemItems); }

// The count in the record must be set beforehand, because it sizes the three parallel arrays. On
// the early error returns the arrays already allocated stay in the record, and
// pdmMergeFreePhysPropRegion releases them.
int pdmMergeGetRegionGeoItems(int regionId, pdmMergeRegionRecord* record) {
  int n = record->geoItemCount;
  if (n <= 0) return 0;
  record->geoItemIds = mppMergeAlloc<int32_t>(n);
  record->geoItemTypes = mppMergeAlloc<int32_t>(n);
  record->geoItemSubIds = mppMergeAlloc<int32_t>(n);
  if (!record->geoItemIds || !record->geoItemTypes || !record->geoItemSubIds) return PDM_MERGE_STS_NO_MEMORY;
  KdbRef<PhysPropRegion> region;
  if (int st = DbGetPhysPropRegionRef(regionId, region, pdmMergeDb())) return st;
  const int st = DbGetAppRegionBundleItems(region->appRegionBundle(), kMppGeoItems, &n, record->geoItemTypes,
                                           record->geoItemIds, record->geoItemSubIds);
  if (st) {
    mppMergeFree(record->geoItemIds);
    mppMergeFree(record->geoItemTypes);
    mppMergeFree(record->geoItemSubIds);
    // Cleared because the caller still frees the whole record after a failure, and stale pointers
    // would then be freed twice.
    record->geoItemIds = record->geoItemTypes = record->geoItemSubIds = nullptr;
  }
  return st;
}

int pdmMergeGetRegionFemItems(int regionId, pdmMergeRegionRecord* record) {
  int n = record->femItemCount;
  if (n <= 0) return 0;
  record->femItemIds = mppMergeAlloc<int32_t>(n);
  if (!record->femItemIds) return PDM_MERGE_STS_NO_MEMORY;
  KdbRef<PhysPropRegion> region;
  if (int st = DbGetPhysPropRegionRef(regionId, region, pdmMergeDb())) return st;
  const int st =
      DbGetAppRegionBundleItems(region->appRegionBundle(), kMppFemItems, &n, nullptr, record->femItemIds, nullptr);
  if (st) {
    mppMergeFree(record->femItemIds);
    record->femItemIds = nullptr;
  }
  return st;
}

// The arrays go first because their pointers live inside the record, which is freed last.
void pdmMergeFreePhysPropRegion(pdmMergeRegionRecord* record) {
  if (!record) return;
  mppMergeFree(record->propValues);
  mppMergeFree(record->geoItemIds);
  mppMergeFree(record->geoItemTypes);
  mppMergeFree(record->geoItemSubIds);
  mppMergeFree(record->femItemIds);
  mppMergeFree(record);
}

int pdmMergeGetPhysPropRegion(int id, pdmMergeRegionRecord** record) {
  *record = nullptr;
  if (!DbMergeDbOpen()) return PDM_MERGE_STS_NO_REGION;
  // Stays in force until the function returns, so the item counts and item reads below also run
  // with the merge database current.
  DbMergeCurrentScope current;
  pdmMergeRegionRecord* rec = nullptr;
  int status = 0;
  try {
    KdbRef<PhysPropRegion> region;
    KdbResult r = PhysPropRegion::lookup(region, id, DbMergeDatabase());
    if (r.isOk()) {
      rec = mppMergeAlloc<pdmMergeRegionRecord>(1);
      if (!rec) return PDM_MERGE_STS_NO_MEMORY;
      // Zeroing makes the array pointers null, so the record can go to pdmMergeFreePhysPropRegion
      // after a failure at any later step.
      std::memset(rec, 0, sizeof *rec);
      rec->id = region->id();
      mppCopyName(rec->name, region->name());
      KdbRef<ElementType> type = region->elementType();
      rec->elementTypeId = type.isNull() ? 0 : static_cast<int16_t>(type->id());
      rec->geometricOption = mppCodeOf(region->geometricOption());
      rec->condenseOption = mppCodeOf(region->condenseOption());
      rec->formulationOption = mppCodeOf(region->formulationOption());
      rec->laminateOption = mppCodeOf(region->laminateOption());
      KdbRef<DofSet> dofs = region->dofSet();
      rec->dofSetId = dofs.isNull() ? 0 : dofs->id();
      // The counts must be known before the getters below run, since each of those allocates from
      // its count.
      rec->propValueCount = pdmMergeCountPropValues(id);
      rec->geoItemCount = pdmMergeCountRegionGeoItems(id);
      rec->femItemCount = pdmMergeCountRegionFemItems(id);
    }
    DbLastSqlCode = r.SQLCode();
    // Only a negative code is an engine failure. A lookup that merely finds nothing leaves the
    // status 0 and is reported as PDM_MERGE_STS_NO_REGION further down.
    if (r.SQLCode() < 0) status = DB_STS_MERGE_NO_RECORD;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  if (!status && !rec) status = PDM_MERGE_STS_NO_REGION;
  if (!status) status = pdmMergeGetPropValues(id, rec->propValueCount, &rec->propValues);
  if (!status) status = pdmMergeGetRegionGeoItems(id, rec);
  if (!status) status = pdmMergeGetRegionFemItems(id, rec);
  // The first failing step skips the later ones, and the record is dropped whole. It may still be
  // null here, which the free function accepts.
  if (status) {
    pdmMergeFreePhysPropRegion(rec);
    return status;
  }
  *record = rec;
  return 0;
}

int pdmMergeGetPhysPropRegionByName(const char* name, pdmMergeRegionRecord** record) {
  // Reset so that -1 after the lookup means no region was found, not the id left by an earlier
  // call.
  mppLastRegionId = -1;
  if (!DbMergeDbOpen()) return PDM_MERGE_STS_NO_REGION;
  int sql = 0;
  try {
    KdbRef<PhysPropRegion> region;
    KdbResult r = kdbLookupKey(region, PhysPropRegionname(name ? name : ""), DbMergeDatabase());
    if (r.isOk()) mppLastRegionId = region->id();
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  if (sql < 0) return DB_STS_MERGE_NO_RECORD;
  if (mppLastRegionId == -1) return PDM_MERGE_STS_NO_REGION;
  return pdmMergeGetPhysPropRegion(mppLastRegionId, record);
}

// A result of 0 can mean an empty table, a closed database or an engine failure.
int pdmMergeCountPhysPropRegions() {
  if (!DbMergeDbOpen()) return 0;
  try {
    const int n = PhysPropRegion::getCount(DbMergeDatabase());
    DbLastSqlCode = 0;
    return n;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

namespace {}  // namespace

int pdmMergeMinPhysPropRegionId() { return DbMergeExtremeId<PhysPropRegion, PhysPropRegionid>(false); }
int pdmMergeMaxPhysPropRegionId() { return DbMergeExtremeId<PhysPropRegion, PhysPropRegionid>(true); }

int pdmMergeFirstPhysPropRegion() {
  // Drops the earlier walk first, so a failed start cannot continue it.
  mppRegionIter.empty();
  if (!DbMergeDbOpen()) return DB_STS_MERGE_NO_RECORD;
  try {
    KdbResult r = PhysPropRegion::initIterator(mppRegionIter, PhysPropRegionid(), 0, DbMergeDatabase());
    DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return DbLastSqlCode;
}

// The iterator has already moved on when the record is read, so a region that fails to read gives
// null although the walk may not be at its end.
pdmMergeRegionRecord* pdmMergeNextPhysPropRegion() {
  KdbRef<PhysPropRegion> region;
  if (!DbMergeWalkNext(mppRegionIter, region)) return nullptr;
  mppLastRegionId = region->id();
  pdmMergeRegionRecord* record = nullptr;
  if (pdmMergeGetPhysPropRegion(mppLastRegionId, &record) != 0) return nullptr;
  return record;
}

int pdmMergeNextPhysPropRegionName(char* name) {
  KdbRef<PhysPropRegion> region;
  if (!DbMergeWalkNext(mppRegionIter, region)) return 1;
  mppCopyName(name, region->name());
  return 0;
}

int pdmMergeGetElementRegionId(int elementId, int* regionId) {
  *regionId = 0;
  if (!DbMergeDbOpen()) return DB_STS_MERGE_NO_RECORD;
  DbMergeCurrentScope current;
  return DbGetRegionIdForEntityF(elementId, regionId);
}

// Works in two steps: the index turns the section id into a RecordKey, and that key is resolved to
// an address. The caller gets a pointer and no copy.
int pdmMergeGetBeamSection(int sectionId, const void** record) {
  *record = nullptr;
  BTreeIndex* ix = pdmMergeIndex(DB_REL_BEAM_SECTION, 0);
  if (!ix) return DB_STS_MERGE_NO_RECORD;
  const int32_t key = sectionId;
  RecordKey ref{0, 0};
  if (int st = pdmMergeBTreeFetch(ix, &key, &ref)) return st;
  void* a = nullptr;
  const int st = pdmMergeAddressForRead(ref, &a);
  *record = a;
  return st;
}
