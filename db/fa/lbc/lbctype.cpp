// LBC type tables: select data types, sync flag, type count.
#include "db/fa/lbc/lbctype.h"

#include <cstdint>
#include <cstring>

#include "db/fa/lbc/lbcstatus.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Looks up type, region and (when wanted) the select data type row; the
// result of the first failing step, or of the last.
KdbResult ltLookupRegion(int lbcTypeId, int appRegionId, KdbRef<LbcType>& type, KdbRef<ApplicationRegion>& region) {
  // The region is looked up under its type, so it can be sought only once the type is found; after
  // a failed first step, region is not filled.
  KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
  if (r.isOk()) r = ApplicationRegion::lookup(region, type, static_cast<std::int32_t>(appRegionId));
  return r;
}

// Reports the code and picks the caller's status: with abort it also marks an abort as pending and
// returns LBC_STS_ABORT, otherwise it returns 0 and the caller carries on. The reported line is
// the one in this helper, so the text is what tells the callers apart.
int ltReport(const char* text, int code, bool abort) {
  DbReportSqlError(__FILE__, __LINE__, text, code);
  if (abort) DbSetAbortPending();
  return abort ? LBC_STS_ABORT : 0;
}

// The control settings are read from the row with automatic id 1. Without a current database a
// failing result is returned instead of going through a null pointer.
KdbResult ltControlInfo(KdbRef<ControlInfo>& info) {
  if (!Db::m_current) return KdbResult(kdbNoDatabase, -1);
  return Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity);
}

}  // namespace

int DbGetLbcSelectDatatype(int lbcTypeId, int category, int elemDim, int appRegionId, char* geoSelectDatatype,
                           char* femSelectDatatype) {
  KdbRef<LbcType> type;
  KdbRef<ApplicationRegion> region;
  KdbRef<LbcSelectDatatype> row;
  KdbResult r = ltLookupRegion(lbcTypeId, appRegionId, type, region);
  if (r.isOk())
    r = LbcSelectDatatype::lookup(row, type, static_cast<std::int16_t>(category), static_cast<std::int32_t>(elemDim),
                                  region);
  const int code = r.SQLCode();
  // Stored before any return below, so the last code is up to date after success and failure
  // alike.
  DbLastSqlCode = code;
  // Duplicate and not found are compared by name, duplicate ahead of the sign test, so that each
  // gets its own status instead of a general abort or alert.
  if (code == DB_SQL_DUPLICATE) return LBC_STS_DUPLICATE;
  if (code < 0) return ltReport("DbAbort during select - lbc_select_datatype", code, true);
  if (code == DB_SQL_NOT_FOUND) return LBC_STS_NOT_FOUND;
  if (code > 0) ltReport("DbAlert during select - lbc_select_datatype", code, false);
  // A result can fail without a code that returned above; row may then be unset, so it is not read
  // and the buffers stay as they were.
  if (!r.isOk()) return 0;
  // Either buffer may be null when its text is not wanted; one that is passed needs
  // DB_LBC_TEXT_ROOM + 1 bytes.
  if (geoSelectDatatype) DbLbcCopyText(geoSelectDatatype, row->geoSelectDatatype().c_str());
  if (femSelectDatatype) DbLbcCopyText(femSelectDatatype, row->femSelectDatatype().c_str());
  return 0;
}

int DbCreateLbcSelectDatatype(int lbcTypeId, int category, int elemDim, int appRegionId, const char* geoSelectDatatype,
                              const char* femSelectDatatype) {
  KdbRef<LbcType> type;
  KdbRef<ApplicationRegion> region;
  KdbRef<LbcSelectDatatype> row;
  KdbResult r = ltLookupRegion(lbcTypeId, appRegionId, type, region);
  if (r.isOk()) {
    // The row is identified by type, category, element dimension and region; the two texts are
    // filled in only after the insert succeeds.
    r = LbcSelectDatatype::insert(row, type, static_cast<std::int16_t>(category), static_cast<std::int32_t>(elemDim),
                                  region);
    if (r.isOk()) {
      row->set_geoSelectDatatype(geoSelectDatatype ? geoSelectDatatype : "");
      row->set_femSelectDatatype(femSelectDatatype ? femSelectDatatype : "");
    }
  }
  const int code = r.SQLCode();
  DbLastSqlCode = code;
  if (code == DB_SQL_DUPLICATE) return LBC_STS_DUPLICATE;
  if (code < 0) return ltReport("DbError during insert - lbc_select_datatype", code, true);
  if (code > 0) ltReport("DbAlert during insert - lbc_select_datatype", code, false);
  return 0;
}

int DbSetSyncFlag(int value) {
  KdbRef<ControlInfo> info;
  KdbResult r = ltControlInfo(info);
  if (r.isOk()) r = info->set_analysisLbcSyncFlag(static_cast<std::int32_t>(value));
  const int code = r.SQLCode();
  DbLastSqlCode = code;
  if (code == DB_SQL_DUPLICATE) return LBC_STS_DUPLICATE;
  // A missing control row counts as an abort here, unlike in DbGetLbcSelectDatatype, where not
  // found is an ordinary answer.
  if (code < 0 || code == DB_SQL_NOT_FOUND) return ltReport("DbAbort during update - control_info table", code, true);
  if (code > 0) ltReport("DbAlert during update - control_info table", code, false);
  return 0;
}

int DbGetSyncFlag(int* value) {
  KdbRef<ControlInfo> info;
  KdbResult r = ltControlInfo(info);
  const int code = r.SQLCode();
  DbLastSqlCode = code;
  if (code == DB_SQL_DUPLICATE) return LBC_STS_DUPLICATE;
  if (code < 0 || code == DB_SQL_NOT_FOUND)
    return ltReport("DbAbort during record select - control_info table", code, true);
  if (code > 0) ltReport("DbAlert during select - control_info table", code, false);
  // value is written only after a successful lookup, so on other paths the caller's variable keeps
  // its content.
  if (r.isOk() && value) *value = info->analysisLbcSyncFlag();
  return 0;
}

int DbCountLbcTypes(int* count) {
  int n = 0;
  // No current database and an engine exception both give a count of 0 with status 0, so a caller
  // cannot tell them from an empty type table.
  try {
    if (Db::m_current) n = LbcType::getCount();
  } catch (const KdbException&) {
    n = 0;
  }
  if (count) *count = n;
  return 0;
}
