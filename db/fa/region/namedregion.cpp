// Named application regions.
#include "db/fa/region/namedregion.h"

#include <cstring>

#include "db/fa/lbc/appbundle.h"
#include "db/fa/lbc/lbcregionsteps.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/region/appregion.h"
#include "db/util/dbstatus.h"

namespace {

// Keeps named regions, each a record with a target type, an element dimension and one linked
// entity list. Functions taking a name resolve it through DbGetNamedAppRegion and then work on the
// region's list, which may be absent. The list and the region refer to each other, so code that
// attaches a list sets both directions. Edits that affect loads also pass the region on to the
// bundle and evaluation steps. Engine results are turned into statuses by
// DbAppRegionResultToStatus with the table name.
constexpr const char* kNrTable = "NamedAppRegion";
constexpr int kNrNameBuffer = 32;

// Copies at most 31 characters and always terminates, because strncpy adds no terminator when the
// source fills the space. A null name becomes an empty string.
void nrCopyName(char* out, const char* name) {
  std::strncpy(out, name ? name : "", kNrNameBuffer - 1);
  out[kNrNameBuffer - 1] = '\0';
}

// Copies the names of the cursor's first n regions.
int nrCopyNames(BaseIter& it, int n, char** names) {
  KdbRef<NamedAppRegion> named;
  for (int i = 0; i < n; ++i) {
    KdbResult r = it.next(named);
    // Running out of regions before n is not an error; the remaining buffers keep what the caller
    // put there.
    if (r.value() == kdbEndOfCursor) break;
    if (!r.isOk()) return DbAppRegionResultToStatus(r, kNrTable);
    nrCopyName(names[i], named->name());
  }
  return 0;
}

// fields is the number of leading key fields that must match: 1 selects by target type alone, 2 by
// target type and element dimension.
int nrNamesByTarget(int fields, int targetType, int targetElemDim, int n, char** names) {
  if (n == 0) return 0;
  // All n buffers are emptied first, so a caller that asks for more names than exist finds empty
  // strings at the end.
  for (int i = 0; i < n; ++i) names[i][0] = '\0';
  try {
    KdbIter<NamedAppRegion> it;
    NamedAppRegionxTarget key(targetType, targetElemDim);
    KdbResult r = NamedAppRegion::initIterator(it, key, fields);
    // No matching region is a normal outcome and gives status 0 with the buffers left empty.
    if (!r.isOk()) return r.value() == kdbNotFound ? 0 : DbAppRegionResultToStatus(r, kNrTable);
    return nrCopyNames(it, n, names);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Uses the same key prefix rule as nrNamesByTarget, so a count taken here sizes the buffers for
// the matching name query. No match leaves the count at 0 with status 0.
int nrCountByTarget(int fields, int targetType, int targetElemDim, int* count) {
  *count = 0;
  try {
    KdbIter<NamedAppRegion> it;
    NamedAppRegionxTarget key(targetType, targetElemDim);
    KdbResult r = NamedAppRegion::initIterator(it, key, fields);
    if (!r.isOk()) return r.value() == kdbNotFound ? 0 : DbAppRegionResultToStatus(r, kNrTable);
    *count = it.getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// The owned list of a named region, made when it has none.
int nrOwnedList(KdbRef<NamedAppRegion>& named, KdbRef<AppRegionList>& list) {
  list = named->appRegionList();
  if (!list.isNull()) return 0;
  if (int st = DbCreateAppRegionList(list)) return st;
  // The link is stored on both sides: the region points to its list and the list records the
  // region. A failed first step skips the second.
  KdbResult r = named->set_appRegionList(list);
  if (r.isOk()) r = list->namedAppRegion().insert(named);
  return DbAppRegionResultToStatus(r, kNrTable);
}

// Empties the owned list, then adds the entities with the caller's allFem.
int nrReplaceEntities(KdbRef<NamedAppRegion>& named, int n, int allFem, const int* types, const int* ids,
                      const int* subIds) {
  KdbRef<AppRegionList> list;
  // The list is fetched or made before the clear, so this also works for a region that has no list
  // yet. The same list record is kept and refilled, so its id does not change.
  if (int st = nrOwnedList(named, list)) return st;
  if (int st = DbAppRegionListClear(list)) return st;
  // With no entities there is nothing to add, so the caller's flag is written to the emptied list
  // directly.
  if (n == 0) {
    return DbAppRegionResultToStatus(list->set_allFem(KdbLogical(allFem != 0)), "AppRegionList");
  }
  return DbAppRegionListAddWithFlag(n, allFem, types, ids, subIds, list);
}

}  // namespace

int DbGetNamedAppRegion(const char* name, KdbRef<NamedAppRegion>& namedRegion) {
  try {
    // Without a current database the lookup is not tried and kdbNoDatabase is converted like any
    // other engine result. A null name is looked up as the empty string.
    KdbResult r = Db::m_current ? Db::m_current->lookup(namedRegion, NamedAppRegionname(name ? name : ""))
                                : KdbResult(kdbNoDatabase);
    return DbAppRegionResultToStatus(r, kNrTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbNamedAppRegionExists(const char* name, int* exists) {
  *exists = 0;
  KdbRef<NamedAppRegion> named;
  int st = DbGetNamedAppRegion(name, named);
  // Only the missing status is turned into success with *exists at 0; other failures are returned,
  // so the caller must check the status before trusting *exists.
  if (st == FA_STS_REGION_MISSING) return 0;
  if (st == 0 && !named.isNull()) *exists = 1;
  return st;
}

// In use means a nonzero reference count on the region record. Unlike DbNamedAppRegionExists, an
// unknown name is returned as an error here.
int DbIsNamedAppRegionInUse(const char* name, int* inUse) {
  *inUse = 0;
  KdbRef<NamedAppRegion> named;
  if (int st = DbGetNamedAppRegion(name, named)) return st;
  try {
    *inUse = DbAppRegionRefCount(named) != 0 ? 1 : 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountNamedAppRegions(int* count) {
  *count = 0;
  try {
    *count = NamedAppRegion::getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// The 0 passed as element dimension takes no part in the match, since only the first key field is
// compared.
int DbCountNamedAppRegionsOfType(int targetType, int* count) { return nrCountByTarget(1, targetType, 0, count); }

int DbCountNamedAppRegionsOfTarget(int targetType, int targetElemDim, int* count) {
  return nrCountByTarget(2, targetType, targetElemDim, count);
}

int DbGetAllNamedAppRegionNames(int n, char** names) {
  if (n == 0) return 0;
  for (int i = 0; i < n; ++i) names[i][0] = '\0';
  try {
    KdbIter<NamedAppRegion> it;
    KdbResult r = NamedAppRegion::getAll(it);
    if (!r.isOk()) return DbAppRegionResultToStatus(r, "NamedRegion");
    return nrCopyNames(it, n, names);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetNamedAppRegionNamesOfType(int targetType, int n, char** names) {
  return nrNamesByTarget(1, targetType, 0, n, names);
}

int DbGetNamedAppRegionNamesOfTarget(int targetType, int targetElemDim, int n, char** names) {
  return nrNamesByTarget(2, targetType, targetElemDim, n, names);
}

int DbCreateNamedAppRegion(const char* name, int targetType, int targetElemDim, int n, int allFem, const int* types,
                           const int* ids, const int* subIds) {
  int exists = 0;
  // The name is checked before any record is made, so a duplicate leaves the database unchanged.
  if (int st = DbNamedAppRegionExists(name, &exists)) return st;
  if (exists) return FA_STS_DUPLICATE_NAME;
  try {
    KdbRef<AppRegionList> list;
    // The list is built before the region record, so bad entities end the call before a region of
    // that name is inserted.
    if (int st = DbCreateAppRegionListWithFlag(n, allFem, types, ids, subIds, list)) return st;
    KdbRef<NamedAppRegion> named;
    KdbResult r = NamedAppRegion::insert(named, name ? name : "", targetType, targetElemDim);
    if (r.isOk()) r = named->set_appRegionList(list);
    if (r.isOk()) r = list->namedAppRegion().insert(named);
    return DbAppRegionResultToStatus(r, kNrTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbModifyNamedAppRegion(const char* name, const char* newName, int targetType, int targetElemDim, int n, int allFem,
                           const int* types, const int* ids, const int* subIds) {
  KdbRef<NamedAppRegion> named;
  if (int st = DbGetNamedAppRegion(name, named)) return st;
  try {
    const char* target = newName ? newName : "";
    // A taken new name is refused before anything changes.
    if (std::strcmp(name ? name : "", target) != 0) {
      int taken = 0;
      if (int st = DbNamedAppRegionExists(target, &taken)) return st;
      if (taken) return FA_STS_DUPLICATE_NAME;
    }
    // Bundle membership is dropped only when the target type or dimension really changes, and
    // before the key update, while the record still holds the old target. A rename alone keeps the
    // region in its bundles.
    if (named->targetType() != targetType || named->targetElemDim() != targetElemDim)
      if (int st = DbRemoveNamedRegionFromAllBundles(named)) return st;
    // Name, target type and dimension are replaced in one key update, so no state with only some
    // of them changed is stored in between.
    KdbResult r = named.update(NamedAppRegionAllKey(target, targetType, targetElemDim));
    if (int st = DbAppRegionResultToStatus(r, kNrTable)) return st;
    if (int st = nrReplaceEntities(named, n, allFem, types, ids, subIds)) return st;
    // The evaluation steps run last, when the region already has its new key and entities.
    if (int st = DbRemoveBundleItemLbcsFromEval(named)) return st;
    return DbSetNamedAppRegionLbcsEvaluated(named);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Replaces the entities only; name, target and bundle membership are left as they are. The region
// must exist, and n of 0 empties it.
int DbSetNamedAppRegionEntities(const char* name, int n, int allFem, const int* types, const int* ids,
                                const int* subIds) {
  KdbRef<NamedAppRegion> named;
  if (int st = DbGetNamedAppRegion(name, named)) return st;
  try {
    if (int st = nrReplaceEntities(named, n, allFem, types, ids, subIds)) return st;
    return DbRemoveBundleItemLbcsFromEval(named);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Empties the list but keeps the list record linked to the region, so it can be filled again. A
// region without a list is already empty and gives 0.
int DbClearNamedAppRegion(KdbRef<NamedAppRegion>& namedRegion) {
  try {
    KdbRef<AppRegionList> list = namedRegion->appRegionList();
    if (list.isNull()) return 0;
    return DbAppRegionListClear(list);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbDeleteNamedAppRegion(const char* name) {
  KdbRef<NamedAppRegion> named;
  if (int st = DbGetNamedAppRegion(name, named)) return st;
  try {
    // Bundles must let go of the region while its record still exists.
    if (int st = DbRemoveNamedRegionFromAllBundles(named)) return st;
    // The list handle is taken before the region is removed, since the region is the way to reach
    // it. The list itself is deleted only after the region that points to it is gone.
    KdbRef<AppRegionList> list = named->appRegionList();
    if (int st = DbAppRegionResultToStatus(named.remove(), kNrTable)) return st;
    if (list.isNull()) return 0;
    return DbDeleteAppRegionList(list);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbRemoveItemFromNamedAppRegion(KdbRef<AppRegionItem>& item, KdbRef<NamedAppRegion>& namedRegion) {
  try {
    KdbRef<AppRegionList> list = namedRegion->appRegionList();
    return DbAppRegionListRemoveItem(item, list);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Reads the stored flag and does not look at the entities. A region without a list gives 0, while
// a failed name lookup leaves the preset 1 along with the error status.
int DbIsRegionAllFem(const char* name, int* allFem) {
  *allFem = 1;
  KdbRef<NamedAppRegion> named;
  if (int st = DbGetNamedAppRegion(name, named)) return st;
  try {
    KdbRef<AppRegionList> list = named->appRegionList();
    *allFem = !list.isNull() && list->allFem() ? 1 : 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Starts from 1 and looks for a reason to clear it: the list's allFem flag, a stored run, or an
// item of an FE kind. A region with no list or no entities therefore counts as all geometry.
int DbIsRegionAllGeo(const char* name, int* allGeo) {
  *allGeo = 1;
  KdbRef<NamedAppRegion> named;
  if (int st = DbGetNamedAppRegion(name, named)) return st;
  try {
    KdbRef<AppRegionList> list = named->appRegionList();
    if (list.isNull()) return 0;
    if (list->allFem()) {
      *allGeo = 0;
      return 0;
    }
    std::vector<DbAppRegionRun> runs;
    if (int st = DbGetAppRegionListRuns(list, runs)) return st;
    // Any run settles the answer without reading the items, as runs are treated as FE content.
    if (!runs.empty()) {
      *allGeo = 0;
      return 0;
    }
    BaseIter it;
    list->appRegionItems().initIterator(it);
    KdbRef<AppRegionItem> item;
    while (it.next(item).isOk()) {
      if (DbIsFemKind(item->entityType())) {
        *allGeo = 0;
        break;
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Returns the type of the first item in list order that is not of an FE kind, or 0 if there is
// none. This query can also write: see the flag set at its end.
int DbGet1stRegionGeoType(const char* name, int* type) {
  *type = 0;
  KdbRef<NamedAppRegion> named;
  if (int st = DbGetNamedAppRegion(name, named)) return st;
  try {
    KdbRef<AppRegionList> list = named->appRegionList();
    if (list.isNull() || list->allFem()) return 0;
    std::vector<DbAppRegionRun> runs;
    if (int st = DbGetAppRegionListRuns(list, runs)) return st;
    BaseIter it;
    list->appRegionItems().initIterator(it);
    KdbRef<AppRegionItem> item;
    // Runs count as content but can't supply a geometry type, so they only show that the list is
    // not empty.
    bool any = !runs.empty();
    while (it.next(item).isOk()) {
      any = true;
      if (!DbIsFemKind(item->entityType())) {
        *type = item->entityType();
        return 0;
      }
    }
    // The whole list was read without meeting geometry, so allFem is stored and the next call
    // returns early. An empty list is not marked, since it proves nothing about its kind.
    if (any) return DbAppRegionResultToStatus(list->set_allFem(KdbLogical(true)), "AppRegionList");
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// The outputs are zeroed first, so a failed lookup leaves zeros. itemCount stays 0 for a region
// without a list.
int DbGetRegion(const char* name, int* targetType, int* targetElemDim, int* itemCount) {
  *targetType = *targetElemDim = *itemCount = 0;
  KdbRef<NamedAppRegion> named;
  if (int st = DbGetNamedAppRegion(name, named)) return st;
  try {
    *targetType = named->targetType();
    *targetElemDim = named->targetElemDim();
    KdbRef<AppRegionList> list = named->appRegionList();
    if (!list.isNull())
      if (int st = DbCountAppRegionListMembers(list, itemCount)) return st;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// A listId of 0 means that the region has no list. reserved may be null and is only ever set to 0;
// the other outputs must be valid.
int DbGetNamedAppRegionInfo(const char* name, int* targetType, int* targetElemDim, int* listId, int* reserved) {
  *targetType = *targetElemDim = *listId = 0;
  if (reserved) *reserved = 0;
  KdbRef<NamedAppRegion> named;
  if (int st = DbGetNamedAppRegion(name, named)) return st;
  try {
    *targetType = named->targetType();
    *targetElemDim = named->targetElemDim();
    KdbRef<AppRegionList> list = named->appRegionList();
    if (!list.isNull()) *listId = list->id();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetRegionItems(const char* name, int* n, int* types, int* ids, int* subIds) {
  // The capacity is saved before *n is cleared, so every early return reports 0 items. It is put
  // back just before the list call, which takes it as input and replaces it with the result.
  const int capacity = *n;
  *n = 0;
  KdbRef<NamedAppRegion> named;
  if (int st = DbGetNamedAppRegion(name, named)) return st;
  try {
    KdbRef<AppRegionList> list = named->appRegionList();
    if (list.isNull() || capacity <= 0) return 0;
    *n = capacity;
    return DbGetAppRegionListItems(list->id(), n, types, ids, subIds);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
