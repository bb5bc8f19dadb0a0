// LBC ids by type name.
#include "db/fa/lbc/lbcidsbytype.h"

#include <string>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcdefn.h"
#include "utilities/array/arr.h"
#include "utilities/array/sort.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/strings/strutil.h"

namespace {

// Memory application number that every allocation and release here passes, so a block handed out
// by GetLbcIdForType has to be freed under the same number.
constexpr int kLitApp = 25;
constexpr int kLitNoMemory = 2001082;
constexpr const char* kLitOrigin = "GetLbcIdForType";

// Work blocks of one call, freed on every way out.
struct LitBlocks {
  // Flag per requested name, set to 1 once some type name contains it.
  int* found = nullptr;
  // Ids of the matched types, filled from the front without repeats.
  int* typeIds = nullptr;
  ~LitBlocks() {
    if (found) MemFree(kLitApp, found, __FILE__, __LINE__);
    if (typeIds) MemFree(kLitApp, typeIds, __FILE__, __LINE__);
  }
};

// Asks for at least one int, so a count of 0 still requests a real block and litCollect can read
// null as memory running out.
int* litAlloc(int n) {
  return static_cast<int*>(MemAlloc(kLitApp, static_cast<unsigned>(n > 0 ? n : 1) * sizeof(int), __FILE__, __LINE__));
}

// Collects the ids into *ids (one slot per LBC); the count goes to *idCount.
int litCollect(int nameCount, const char* const* names, int* idCount, int** ids) {
  LitBlocks work;
  work.found = litAlloc(nameCount);
  if (!work.found) {
    WarnUser(kLitNoMemory, "Unable to allocate memory for a_lbc_type_name_found", kLitOrigin);
    return kLitNoMemory;
  }
  for (int i = 0; i < nameCount; ++i) work.found[i] = 0;

  int lbcCount = 0;
  if (int st = DbFCountLbc(&lbcCount)) {
    WarnUser(st, "status!=0 for DbFCountLbc()", kLitOrigin);
    return st;
  }
  // Without LBCs the call succeeds before the names are looked at, so an unknown name is reported
  // only when at least one LBC exists.
  if (lbcCount <= 0) return 0;
  *ids = litAlloc(lbcCount);
  if (!*ids) {
    WarnUser(kLitNoMemory, "Unable to allocate memory for *pa_lbc_id", kLitOrigin);
    return kLitNoMemory;
  }

  int typeCount = 0;
  int typeId = 0;
  char typeName[64] = "";
  if (int st = DbFGetAllLbcTypeNames()) {
    WarnUser(st, "status!=0 for DbFGetAllLbcTypeNames()", kLitOrigin);
    return st;
  }
  while (DbFGetNextLbcTypeName(&typeId, typeName) == 0) ++typeCount;
  work.typeIds = litAlloc(typeCount);
  if (!work.typeIds) {
    WarnUser(kLitNoMemory, "Unable to allocate memory for a_valid_lbc_type_id", kLitOrigin);
    return kLitNoMemory;
  }

  int matched = 0;
  // The counting pass ran the walk to its end, so it has to be started again.
  if (int st = DbFGetAllLbcTypeNames()) {
    WarnUser(st, "status!=0 for DbFGetAllLbcTypeNames()", kLitOrigin);
    return st;
  }
  while (DbFGetNextLbcTypeName(&typeId, typeName) == 0) {
    // A type that several names match is listed once, so that the ids block
    // (one slot per LBC) holds its LBCs once.
    bool listed = false;
    // The loop goes on after the type is listed, because every name it matches needs its found
    // mark. With names "Force" and "For", the type "Force" marks both but takes one slot in
    // typeIds.
    for (int i = 0; i < nameCount; ++i) {
      int index = -1;
      if (int st = StrSubStrIndex(typeName, names[i] ? names[i] : "", 0, &index)) {
        WarnUser(st, "status!=0 for StrSubStrIndex()", kLitOrigin);
        return st;
      }
      if (index < 0) continue;
      work.found[i] = 1;
      if (listed) continue;
      if (matched >= typeCount) {
        WarnUser(0, "(db_lbc_type_qtt < valid_lbc_type_qtt+1 )", kLitOrigin);
        return -1;
      }
      work.typeIds[matched++] = typeId;
      listed = true;
    }
  }
  // All names are checked before any LBC is read, so one unmatched name fails the whole call.
  for (int i = 0; i < nameCount; ++i) {
    if (work.found[i]) continue;
    const std::string text =
        std::string("Lbc type name '") + (names[i] ? names[i] : "") + "' was not found in the database";
    WarnUser(0, text.c_str(), kLitOrigin);
    return -1;
  }

  for (int t = 0; t < matched; ++t) {
    if (int st = DbFGetAllLbcNamesByType(work.typeIds[t])) {
      WarnUser(st, "status!=0 for DbFGetAllLbcNamesByType()", kLitOrigin);
      return st;
    }
    int lbcId = 0;
    char lbcName[64] = "";
    while (DbFGetNextLbcNameByType(&lbcId, lbcName) == 0) {
      if (*idCount >= lbcCount) {
        WarnUser(0, "( db_lbc_qtt < *p_lbc_qtt+1 )", kLitOrigin);
        return -1;
      }
      (*ids)[(*idCount)++] = lbcId;
    }
  }

  // Cuts the block from one slot per LBC to the ids collected; repeats dropped below leave spare
  // slots at its end.
  if (int st = ArrInt1dResize(ids, lbcCount, *idCount, 0)) {
    WarnUser(st, "status!=0 for ArrInt1dResize()", kLitOrigin);
    return st;
  }
  // Ascending, each id once.
  if (*idCount > 1) {
    SortIntInPlace(*ids, idCount);
    // Keeps the first of each run of equal ids: 3, 3, 5, 7, 7 becomes 3, 5, 7 with kept 3. This
    // relies on the sort just before.
    int kept = 1;
    for (int i = 1; i < *idCount; ++i)
      if ((*ids)[i] != (*ids)[kept - 1]) (*ids)[kept++] = (*ids)[i];
    *idCount = kept;
  }
  return 0;
}

}  // namespace

int GetLbcIdForType(int nameCount, const char* const* names, int* idCount, int** ids) {
  if (!idCount || !ids) return -1;
  *idCount = 0;
  // Comes before the check of the names, so even a call refused for missing names has used up the
  // earlier block.
  if (*ids) {
    MemFree(kLitApp, *ids, __FILE__, __LINE__);
    *ids = nullptr;
  }
  if (nameCount > 0 && !names) {
    WarnUser(0, "( (0<lbc_type_qtt) && (ac_lbc_type_name==NULL) )", kLitOrigin);
    return -1;
  }
  if (nameCount <= 0) return 0;
  const int st = litCollect(nameCount, names, idCount, ids);
  // Success without any id also ends with a null block, so callers have nothing to free when the
  // count is 0.
  if (st != 0 || *idCount == 0) {
    if (*ids) MemFree(kLitApp, *ids, __FILE__, __LINE__);
    *ids = nullptr;
    *idCount = 0;
  }
  return st;
}
