// Application region definitions.
#include "db/fa/lbc/lbcappdefn.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "db/fa/lbc/lbcstatus.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Both texts go to DB_ACCESS_STATUS and are shared by the two creating functions through
// adInsertStatus.
constexpr const char* kAdInsertError = "DbError during insert - appl geo region";
constexpr const char* kAdInsertAlert = "DbAlert during insert - appl geo region";

// The cursor is allocated on first use and never deleted, so no destructor runs for it at process
// exit.
BaseIter& adCursor() {
  static BaseIter* cursor = new BaseIter;
  return *cursor;
}

// True from a successful DbFGetAllApplGeoRegionDefns until the end is reached or
// DbApplGeoRegionDefnWalkEnd is called; fetching is refused while it is false.
bool adOpen = false;

// Inserts (type, id) with the label; an unknown type inserts nothing and
// gives the not-found result.
KdbResult adInsert(int lbcTypeId, int regionId, const char* label) {
  KdbRef<LbcType> type;
  KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
  if (!r.isOk()) return KdbResult(kdbNotFound);
  KdbRef<ApplicationRegion> region;
  r = ApplicationRegion::insert(region, type, static_cast<std::int32_t>(regionId));
  // A null label is stored as an empty string.
  if (r.isOk()) region->set_databoxLabel(label ? label : "");
  return r;
}

// Success is answered here, with DbLastSqlCode set to 0; other codes are translated by
// DB_ACCESS_STATUS.
int adInsertStatus(int sql) {
  if (sql == 0) {
    DbLastSqlCode = 0;
    return 0;
  }
  return DB_ACCESS_STATUS(sql, kAdInsertError, kAdInsertAlert, DB_ACCESS_NOT_FOUND_ALERTS);
}

}  // namespace

int DbCreateLbcAppRegionDefn(int lbcTypeId, const char* label, int regionId) {
  int sql = 0;
  try {
    sql = adInsert(lbcTypeId, regionId, label).SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return adInsertStatus(sql);
}

// Scans the type's definitions for the largest id and inserts one above it. Ids 1, 2 and 5 give 6,
// so gaps are not refilled; a type without definitions starts at 1. For an unknown type the scan
// is skipped and adInsert reports the missing type.
int DbCreateAppRegionDefn(int lbcTypeId, const char* label) {
  int largest = 0;
  int sql = 0;
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    if (r.isOk()) {
      ApplicationRegionlt_ari key;
      // Only the first key field, the type, takes part in the lookup, so definitions with any
      // region id match.
      key.setAny(0, type);
      BaseIter it;
      r = Db::m_current->partialLookup(it, key, 1);
      InstanceHandle h;
      while (r.isOk()) {
        r = it.next(h);
        if (r.isOk()) {
          const int id = KdbRef<ApplicationRegion>(h)->id();
          if (id > largest) largest = id;
        }
      }
      // After a full scan this is the code of the last next(), normally 100 for the end, which the
      // check below accepts as success.
      sql = r.SQLCode();
    }
  }
  DB_CATCH_RETURN_ZERO
  if (sql != 0 && sql != 100) {
    const int st = DB_ACCESS_STATUS(sql, "DbError during select - Appl Geo Region Defn",
                                    "DbAlert during select - Appl Geo Region Defn", DB_ACCESS_NOT_FOUND_ALERTS);
    if (st != 0) return st;
  }
  sql = 0;
  try {
    sql = adInsert(lbcTypeId, largest + 1, label).SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return adInsertStatus(sql);
}

// Starting a walk drops the previous one, because there is a single cursor. A failed type lookup
// is visible only in DbLastSqlCode; the walk still counts as open, over an emptied cursor.
int DbFGetAllApplGeoRegionDefns(int lbcTypeId) {
  if (adOpen) adCursor().empty();
  try {
    adCursor().empty();
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    if (r.isOk()) {
      ApplicationRegionlt_ari key;
      key.setAny(0, type);
      r = Db::m_current->partialLookup(adCursor(), key, 1);
    }
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  adOpen = true;
  return 0;
}

int DbFGetNextApplGeoRegionDefn(int* regionId, char* label) {
  if (!adOpen) return LBC_STS_NO_WALK;
  int sql = 0;
  std::string text;
  try {
    InstanceHandle h;
    KdbResult r = adCursor().next(h);
    sql = r.SQLCode();
    if (r.isOk()) {
      KdbRef<ApplicationRegion> region(h);
      if (regionId) *regionId = region->id();
      text = region->databoxLabel().c_str();
    }
  }
  DB_CATCH_RETURN_ZERO
  if (sql == 100) {
    // Reaching the end closes the walk, so one more call answers LBC_STS_NO_WALK instead of
    // LBC_STS_END.
    DbLastSqlCode = 100;
    adCursor().empty();
    adOpen = false;
    return LBC_STS_END;
  }
  const int st = DB_ACCESS_STATUS(sql, "DbAbort during fetch - appl geo defn table",
                                  "DbAlert during select - appl geo defn table", LBC_STS_END);
  // The label is written only after a clean fetch, while *regionId was already set inside the try
  // block.
  if (st == 0 && sql == 0 && label) DbLbcCopyText(label, text.c_str());
  return st;
}

int DbApplGeoRegionDefnWalkEnd() {
  adCursor().empty();
  adOpen = false;
  return 0;
}

int DbGetNumAppRegions(int lbcTypeId, int* count) {
  int sql = 0;
  int n = 0;
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    sql = r.SQLCode();
    if (r.isOk()) n = type->numAppRegions();
  }
  DB_CATCH_RETURN_ZERO
  const int st = DB_ACCESS_STATUS(sql, "DbAbort during fetch - lbc type table",
                                  "DbAlert during select - lbc type table", LBC_STS_NOT_FOUND);
  if (st == 0 && sql == 0 && count) *count = n;
  return st;
}
