// LBC input data rows.
#include "db/fa/lbc/lbcdata.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/lbc/lbcupdate.h"
#include "db/fem/group/currentgroup.h"
#include "db/util/dbfatal.h"
#include "db/util/dbstatus.h"

namespace {

constexpr const char* kLdTable = "LbcData";

// Filled by mDbNextLbcData and handed out by address, so each successful read overwrites the
// record the caller got before.
DbLbcDataRecord ldIterRecord;
// Status of the cursor's last failed read (0: none); a failed read ends the walk.
int ldIterStatus = 0;
// Separate from the walk's record, so a single-row lookup in the middle of a walk does not
// overwrite the current row.
DbLbcDataRecord ldLookupRecord;

// Kept for the life of the process (never destroyed: it may outlive the engine).
BaseIter& ldCursor() {
  // All walks started by mDbInitLbcDataByLbc share this one cursor: starting a second walk ends
  // the first, so such walks cannot be nested.
  static BaseIter* cursor = new BaseIter;
  return *cursor;
}

int ldStatus(const KdbResult& r) { return DbLbcResultToStatus(r, kLdTable); }

// Rows of every LBC, in walk order (removal-safe).
std::vector<KdbRef<LbcData>> ldAllRows(int* status) {
  std::vector<KdbRef<LbcData>> rows;
  *status = 0;
  if (!Db::m_current) return rows;
  BaseIter it;
  KdbResult r = Db::m_current->getAll(it, LbcData::entity);
  // On failure the list is empty and *status carries the reason, so callers can loop over it
  // without a check and return the status afterwards.
  if (!r.isOk()) {
    *status = ldStatus(r);
    return rows;
  }
  InstanceHandle h;
  while (it.next(h).isOk()) rows.emplace_back(h);
  return rows;
}

// Positions the cursor on the rows of one LBC. Db::m_current must be set, which the callers here
// test beforehand. The cursor is emptied first, so after a failed LBC lookup it yields nothing
// instead of rows from an earlier walk.
KdbResult ldStartRows(BaseIter& it, int lbcId) {
  it.empty();
  KdbRef<Lbc> lbc;
  KdbResult r = Lbc::lookup(lbc, static_cast<std::int32_t>(lbcId));
  if (!r.isOk()) return r;
  LbcDatalbcVariable key;
  // The key names the LBC alone, and the count of 1 makes the lookup match on that first part,
  // whatever the variable id of the row.
  key.setAny(0, lbc);
  return Db::m_current->partialLookup(it, key, 1);
}

// Builds a record from loose arguments. Null arrays become zeros and a null text an empty one, so
// a caller passes just what it has.
void ldRecordFromArgs(DbLbcDataRecord* rec, int lbcId, int lbcVariableId, int dataType, int scalarOrVector,
                      int dynamicFlag, int evalFlag, int integerValue, const char* charValue, const float* realValue,
                      const int* fieldId, const int* dynFieldId, const int* appRegionId, int nodeId) {
  std::memset(rec, 0, sizeof *rec);
  rec->lbcId = lbcId;
  rec->lbcVariableId = lbcVariableId;
  rec->dataType = static_cast<std::uint8_t>(dataType);
  rec->scalarOrVector = static_cast<std::uint8_t>(scalarOrVector);
  rec->dynamicFlag = static_cast<std::uint8_t>(dynamicFlag);
  rec->evalFlag = static_cast<std::uint8_t>(evalFlag);
  rec->integerValue = integerValue;
  std::snprintf(rec->charValue, sizeof rec->charValue, "%s", charValue ? charValue : "");
  for (int i = 0; i < 3; ++i) {
    rec->realValue[i] = realValue ? realValue[i] : 0.0f;
    rec->fieldId[i] = fieldId ? fieldId[i] : 0;
    rec->dynFieldId[i] = dynFieldId ? dynFieldId[i] : 0;
    rec->appRegionId[i] = appRegionId ? appRegionId[i] : 0;
  }
  rec->nodeId = nodeId;
}

// Copies one row to the caller's optional outputs (realValue and the id arrays take 3 entries each).
void ldRecordToArgs(const DbLbcDataRecord* rec, int* dataType, int* scalarOrVector, int* dynamicFlag, int* evalFlag,
                    int* integerValue, char* charValue, float* realValue, int* fieldId, int* dynFieldId,
                    int* appRegionId, int* nodeId) {
  if (dataType) *dataType = rec->dataType;
  if (scalarOrVector) *scalarOrVector = rec->scalarOrVector;
  if (dynamicFlag) *dynamicFlag = rec->dynamicFlag;
  if (evalFlag) *evalFlag = rec->evalFlag;
  if (integerValue) *integerValue = rec->integerValue;
  // Copies the whole field, however short the text, so the caller's buffer must be as large as the
  // record's.
  if (charValue) std::memcpy(charValue, rec->charValue, sizeof rec->charValue);
  for (int i = 0; i < 3; ++i) {
    if (realValue) realValue[i] = rec->realValue[i];
    if (fieldId) fieldId[i] = rec->fieldId[i];
    if (dynFieldId) dynFieldId[i] = rec->dynFieldId[i];
    if (appRegionId) appRegionId[i] = rec->appRegionId[i];
  }
  if (nodeId) *nodeId = rec->nodeId;
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------

int DbLbcDataInsert(int lbcId, int lbcVariableId, KdbRef<LbcData>& row) {
  int groupId = 0;
  if (int st = DbGetCurrentGroupId(&groupId)) return st;
  try {
    KdbRef<Lbc> lbc;
    KdbResult r = Lbc::lookup(lbc, static_cast<std::int32_t>(lbcId));
    if (r.value() == kdbNotFound) return LBC_STS_NO_LBC_NAME;
    if (int st = ldStatus(r)) return st;
    r = LbcData::insert(row, lbc, static_cast<std::int32_t>(lbcVariableId));
    if (r.value() == kdbDuplicate) return LBC_STS_DUPLICATE;
    return ldStatus(r);
  } catch (const KdbException& e) {
    return ldStatus(e.result());
  }
}

// Writes a record's values into a row that DbLbcDataInsert has already created. The LBC and
// variable id were fixed by the insert and are not touched, even if the record holds others.
// Scalars and reals go first, then the references to fields and regions, each resolved from its
// id.
int DbLbcDataSetValues(KdbRef<LbcData>& row, const DbLbcDataRecord* v) {
  try {
    row->set_dataType(v->dataType);
    row->set_scalarOrVector(v->scalarOrVector);
    row->set_dynamicFlag(v->dynamicFlag);
    row->set_evalFlag(v->evalFlag);
    row->set_integerValue(v->integerValue);
    char text[DB_LBC_CHAR_VALUE_BYTES];
    // The precision stops reading after DB_LBC_CHAR_VALUE_BYTES - 1 characters, so a full field
    // without a terminator is not read past its end, and text stays terminated.
    std::snprintf(text, sizeof text, "%.*s", DB_LBC_CHAR_VALUE_BYTES - 1, v->charValue);
    row->set_charValue(text);
    row->set_nodeId(v->nodeId);
    // The reals go into the row through its own handle: the row is written once with its scalars,
    // before the reference arrays below.
    const float reals[3] = {v->realValue[0], v->realValue[1], v->realValue[2]};
    KdbResult last = row.setNumbers(LbcData::a_realValue, 3, reals, KdbKind::F32);
    if (!last.isOk()) return ldStatus(last);
    KdbRefFixedArray<Field> fields = row->field();
    for (int i = 0; i < 3; ++i) {
      if (v->fieldId[i] == 0) continue;
      KdbRef<Field> f;
      last = Field::lookup(f, static_cast<std::int32_t>(v->fieldId[i]));
      if (last.isOk()) fields.set(i, f);
    }
    KdbRefFixedArray<Field> dynFields = row->dynField();
    for (int i = 0; i < 3; ++i) {
      if (v->dynFieldId[i] == 0) continue;
      KdbRef<Field> f;
      last = Field::lookup(f, static_cast<std::int32_t>(v->dynFieldId[i]));
      if (last.isOk()) dynFields.set(i, f);
    }
    KdbRefVarArray<ApplicationRegion> regions = row->appRegion();
    // Unlike the two fixed arrays above, this one varies in length and needs its three slots
    // before any can be set.
    regions.setSize(3);
    KdbRef<Lbc> lbc = row->lbc();
    // Regions are looked up by type and id together, so the LBC's type is needed first; a row
    // without an LBC gives a null type.
    KdbRef<LbcType> type = lbc.isNull() ? KdbRef<LbcType>() : lbc->lbcType();
    for (int i = 0; i < 3; ++i) {
      if (v->appRegionId[i] == 0) continue;
      KdbRef<ApplicationRegion> region;
      last = ApplicationRegion::lookup(region, type, static_cast<std::int32_t>(v->appRegionId[i]));
      if (last.isOk()) regions.set(i, region);
    }
    return last.isOk() ? 0 : last.value();
  } catch (const KdbException& e) {
    return ldStatus(e.result());
  }
}

// Inserts and fills a row, leaving the handle with the caller. A nonzero status can come from
// either step; after a failure in the second one the row already exists.
int DbCreateLbcInputDataOnHandle(int lbcId, int lbcVariableId, const DbLbcDataRecord* record, KdbRef<LbcData>& row) {
  if (!record) return LBC_STS_NULL_ARGUMENT;
  if (int st = DbLbcDataInsert(lbcId, lbcVariableId, row)) return st;
  return DbLbcDataSetValues(row, record);
}

int DbCreateLbcInputDataFromRecord(const DbLbcDataRecord* record) {
  if (!record) return LBC_STS_NULL_ARGUMENT;
  KdbRef<LbcData> row;
  return DbCreateLbcInputDataOnHandle(record->lbcId, record->lbcVariableId, record, row);
}

int DbCreateLbcInputData(int lbcId, int lbcVariableId, int dataType, int scalarOrVector, int dynamicFlag, int evalFlag,
                         int integerValue, const char* charValue, const float* realValue, const int* fieldId,
                         const int* dynFieldId, const int* appRegionId, int nodeId) {
  DbLbcDataRecord rec;
  ldRecordFromArgs(&rec, lbcId, lbcVariableId, dataType, scalarOrVector, dynamicFlag, evalFlag, integerValue, charValue,
                   realValue, fieldId, dynFieldId, appRegionId, nodeId);
  return DbCreateLbcInputDataFromRecord(&rec);
}

// Creates n rows one after the other and stops at the first failure; this function does not remove
// the rows made before it. With n of 0 the arrays may be null.
int DbCreateLbcInputDataRows(int lbcId, int n, const int* variableIds, const int* dataTypes, const int* scalarOrVectors,
                             const int* dynamicFlags, const int* evalFlags, const int* integerValues,
                             const char* charValues, const float (*realValues)[3], const int (*fieldIds)[3],
                             const int (*dynFieldIds)[3], const int (*appRegionIds)[3], const int* nodeIds) {
  if (n > 0 && (!variableIds || !dataTypes || !scalarOrVectors || !dynamicFlags || !evalFlags || !integerValues ||
                !realValues || !fieldIds || !dynFieldIds || !appRegionIds || !nodeIds))
    return LBC_STS_NULL_ARGUMENT;
  for (int j = 0; j < n; ++j) {
    char text[DB_LBC_CHAR_VALUE_BYTES] = "";
    // charValues is optional, and one block of slots of DB_LBC_CHAR_VALUE_BYTES each: row 2 starts
    // at twice that size. The copy also terminates a slot that is completely full.
    if (charValues)
      std::snprintf(text, sizeof text, "%.*s", DB_LBC_CHAR_VALUE_BYTES - 1, charValues + j * DB_LBC_CHAR_VALUE_BYTES);
    if (int st = DbCreateLbcInputData(lbcId, variableIds[j], dataTypes[j], scalarOrVectors[j], dynamicFlags[j],
                                      evalFlags[j], integerValues[j], text, realValues[j], fieldIds[j], dynFieldIds[j],
                                      appRegionIds[j], nodeIds[j]))
      return st;
  }
  return 0;
}

// Creates one row per variable, each with three components that hold a number, a field or nothing.
// All rows point to the same region, the first one found for the LBC's type, which is looked up
// once before the loop.
int DbCreateLbcSV(int lbcId, int n, const int* variableIds, const float (*values)[3], const int (*fieldIds)[3],
                  const int (*componentFlags)[3], const float* scaleFactor) {
  if (n > 0 && (!variableIds || !values || !fieldIds || !componentFlags)) return LBC_STS_NULL_ARGUMENT;
  int firstRegionId = 0;
  try {
    KdbRef<Lbc> lbc;
    KdbResult r = Lbc::lookup(lbc, static_cast<std::int32_t>(lbcId));
    if (r.value() == kdbNotFound) return LBC_STS_NO_LBC;
    if (!r.isOk()) return ldStatus(r);
    if (scaleFactor) (void)lbc->set_scaleFactor(*scaleFactor);
    ApplicationRegionlt_ari key;
    key.setAny(0, lbc->lbcType());
    BaseIter it;
    r = Db::m_current->partialLookup(it, key, 1);
    InstanceHandle h;
    if (r.isOk()) r = it.next(h);
    if (r.isOk()) firstRegionId = KdbRef<ApplicationRegion>(h)->id();
    const int code = r.SQLCode();
    DbLastSqlCode = code;
    if (code == DB_SQL_DUPLICATE) return LBC_STS_DUPLICATE;
    if (code < 0) {
      DbReportSqlError(__FILE__, __LINE__, "DbAbort during select from the appl_geo_region table", code);
      DbSetAbortPending();
      return LBC_STS_ABORT;
    }
    // A positive code is reported but does not stop the call: the rows are still created, with
    // region id 0 if no region was read.
    if (code > 0) {
      DbReportSqlError(__FILE__, __LINE__, "DbAlert during select from the appl_geo_region table", code);
      DbReportSqlError(__FILE__, __LINE__, r.whatIsError(), code);
    }
  } catch (const KdbException& e) {
    return ldStatus(e.result());
  }
  for (int j = 0; j < n; ++j) {
    DbLbcDataRecord rec;
    std::memset(&rec, 0, sizeof rec);
    rec.lbcId = lbcId;
    rec.lbcVariableId = variableIds[j];
    rec.scalarOrVector = 1;
    rec.appRegionId[0] = firstRegionId;
    // The first component's field id decides for the whole row: nonzero gives data type 7 with the
    // evaluation flag set, 0 gives type 3 without it.
    const bool hasField = fieldIds[j][0] != 0;
    rec.dataType = hasField ? 7 : 3;
    rec.evalFlag = hasField ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
      if (componentFlags[j][k] == -1) {
        // A component flagged -1 holds no number: these bits are a float NaN, copied as bytes to
        // keep the exact pattern. Flags 0, -1, 0 with values 1, 2, 3 and no fields store 1, NaN,
        // 3.
        const std::uint32_t nanBits = 0x7FFFFFFFu;
        std::memcpy(&rec.realValue[k], &nanBits, sizeof nanBits);
        rec.fieldId[k] = 0;
      } else {
        rec.realValue[k] = values[j][k];
        rec.fieldId[k] = fieldIds[j][k];
      }
    }
    if (int st = DbCreateLbcInputDataFromRecord(&rec)) return st;
  }
  return 0;
}

namespace {

// Id of a referenced field; a reference whose field row is gone keeps the id it was stored
// with, so that reading that field reports it missing.
int ldFieldRefId(const KdbRef<Field>& f) {
  if (f.isNull()) return 0;
  try {
    return f->id();
  } catch (const KdbException&) {
    return static_cast<int>(f.getAutoId());
  }
}

}  // namespace

// Turns a row back into a record. Null references become id 0, the value DbLbcDataSetValues takes
// as no reference. Apart from the field ids, database exceptions pass through to the caller; both
// callers in this file catch them.
void DbLbcDataFillRecord(const KdbRef<LbcData>& row, DbLbcDataRecord* rec) {
  std::memset(rec, 0, sizeof *rec);
  KdbRef<Lbc> lbc = row->lbc();
  rec->lbcId = lbc.isNull() ? 0 : lbc->id();
  rec->lbcVariableId = row->lbcVariableId();
  rec->dataType = row->dataType();
  rec->scalarOrVector = row->scalarOrVector();
  rec->dynamicFlag = row->dynamicFlag();
  rec->evalFlag = row->evalFlag();
  rec->integerValue = row->integerValue();
  std::snprintf(rec->charValue, sizeof rec->charValue, "%s", row->charValue().c_str());
  KdbFixedArray<float> reals = row->realValue();
  KdbRefFixedArray<Field> fields = row->field();
  KdbRefFixedArray<Field> dynFields = row->dynField();
  KdbRefVarArray<ApplicationRegion> regions = row->appRegion();
  for (int i = 0; i < 3; ++i) {
    rec->realValue[i] = reals.get(i);
    rec->fieldId[i] = ldFieldRefId(fields[i]);
    rec->dynFieldId[i] = ldFieldRefId(dynFields[i]);
    KdbRef<ApplicationRegion> a = regions[i];
    rec->appRegionId[i] = a.isNull() ? 0 : a->id();
  }
  rec->nodeId = row->nodeId();
}

// ---- reading ------------------------------------------------------------------------------

int DbCountLbcData(int lbcId, int* count) {
  // Apart from a null count the status is 0: an unknown LBC, a failed lookup or no open database
  // all read as zero rows.
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  try {
    if (!Db::m_current) return 0;
    BaseIter it;
    if (!ldStartRows(it, lbcId).isOk()) return 0;
    *count = it.getCount();
  } catch (const KdbException&) {
  }
  return 0;
}

int DbCountLbcDataRows(int lbcId, int* count) { return DbCountLbcData(lbcId, count); }

// Starts the shared walk over one LBC's rows; mDbNextLbcData then delivers them. An unknown LBC is
// not reported: the walk is simply empty and the first read returns null.
int mDbInitLbcDataByLbc(int lbcId, int mode) {
  if (mode == 1) {
    std::printf("mDbInitLbcDataByLbc called for write - no longer allowed - exiting\n");
    std::fflush(stdout);
    dbFatal("mDbInitLbcDataByLbc called for write", 1);
  }
  BaseIter& it = ldCursor();
  it.empty();
  // Forgets a failure of the previous walk, which would otherwise be reported at the end of this
  // one.
  ldIterStatus = 0;
  try {
    if (Db::m_current) (void)ldStartRows(it, lbcId);
  } catch (const KdbException&) {
    it.empty();
  }
  return 0;
}

DbLbcDataRecord* mDbNextLbcData() {
  try {
    InstanceHandle h;
    // The normal end returns null with ldIterStatus still 0; a read that throws returns null with
    // it set. Callers that need the difference look at ldIterStatus.
    if (!ldCursor().next(h).isOk()) return nullptr;
    DbLbcDataFillRecord(KdbRef<LbcData>(h), &ldIterRecord);
    return &ldIterRecord;
  } catch (const KdbException& e) {
    ldIterStatus = ldStatus(e.result());
    // A read that threw must leave a nonzero status, or it would pass for the normal end.
    if (ldIterStatus == 0) ldIterStatus = LBC_STS_DATA_END;
    ldCursor().empty();
    return nullptr;
  }
}

DbLbcDataRecord* DbGetNextLbcData() { return mDbNextLbcData(); }

int DbGetAllLbcInputData(int lbcId) { return mDbInitLbcDataByLbc(lbcId, 0); }

int DbGetNextLbcInputData(int* lbcVariableId, int* dataType, int* scalarOrVector, int* dynamicFlag, int* evalFlag,
                          int* integerValue, char* charValue, float* realValue, int* fieldId, int* dynFieldId,
                          int* appRegionId, int* nodeId) {
  const DbLbcDataRecord* rec = mDbNextLbcData();
  // A failed read is told apart from the end of the rows; its status comes back on each further
  // call until a new walk starts.
  if (!rec) return ldIterStatus != 0 ? ldIterStatus : LBC_STS_DATA_END;
  if (lbcVariableId) *lbcVariableId = rec->lbcVariableId;
  ldRecordToArgs(rec, dataType, scalarOrVector, dynamicFlag, evalFlag, integerValue, charValue, realValue, fieldId,
                 dynFieldId, appRegionId, nodeId);
  return 0;
}

// count is output here, not a limit: each array passed must have room for every row of the LBC, a
// number DbCountLbcData gives. Null arrays are skipped.
int DbGetBulkLbcInputData(int lbcId, int* count, int* variableIds, int* dataTypes, int* scalarOrVectors,
                          int* dynamicFlags, int* evalFlags, int* integerValues, char* charValues,
                          float (*realValues)[3], int (*fieldIds)[3], int (*dynFieldIds)[3], int (*appRegionIds)[3],
                          int* nodeIds) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  if (int st = mDbInitLbcDataByLbc(lbcId, 0)) return st;
  int n = 0;
  for (const DbLbcDataRecord* rec = mDbNextLbcData(); rec; rec = mDbNextLbcData(), ++n) {
    if (variableIds) variableIds[n] = rec->lbcVariableId;
    ldRecordToArgs(
        rec, dataTypes ? dataTypes + n : nullptr, scalarOrVectors ? scalarOrVectors + n : nullptr,
        dynamicFlags ? dynamicFlags + n : nullptr, evalFlags ? evalFlags + n : nullptr,
        integerValues ? integerValues + n : nullptr, charValues ? charValues + n * DB_LBC_CHAR_VALUE_BYTES : nullptr,
        realValues ? realValues[n] : nullptr, fieldIds ? fieldIds[n] : nullptr, dynFieldIds ? dynFieldIds[n] : nullptr,
        appRegionIds ? appRegionIds[n] : nullptr, nodeIds ? nodeIds + n : nullptr);
  }
  *count = n;
  // After a failed read, count holds the rows delivered before it and the status is nonzero.
  return ldIterStatus;
}

int DbGetLbcDataRow(int lbcId, int lbcVariableId, DbLbcDataRecord** record) {
  try {
    KdbRef<Lbc> lbc;
    KdbResult r = Lbc::lookup(lbc, static_cast<std::int32_t>(lbcId));
    KdbRef<LbcData> row;
    if (r.isOk()) r = LbcData::lookup(row, lbc, static_cast<std::int32_t>(lbcVariableId));
    if (r.value() == kdbNotFound) return LBC_STS_NO_LBC;
    if (int st = ldStatus(r)) return st;
    DbLbcDataFillRecord(row, &ldLookupRecord);
    // The record stays as it is until the next successful lookup, which reuses it; copy what must
    // last.
    if (record) *record = &ldLookupRecord;
    return 0;
  } catch (const KdbException& e) {
    return ldStatus(e.result());
  }
}

int DbGetLbcInputData(int lbcId, int lbcVariableId, int* dataType, int* scalarOrVector, int* dynamicFlag, int* evalFlag,
                      int* integerValue, char* charValue, float* realValue, int* fieldId, int* dynFieldId,
                      int* appRegionId, int* nodeId) {
  DbLbcDataRecord* rec = nullptr;
  if (int st = DbGetLbcDataRow(lbcId, lbcVariableId, &rec)) return st;
  ldRecordToArgs(rec, dataType, scalarOrVector, dynamicFlag, evalFlag, integerValue, charValue, realValue, fieldId,
                 dynFieldId, appRegionId, nodeId);
  return 0;
}

// Walks the data rows of one LBC after another and stops at the first match. It uses the shared
// cursor, so a data walk the caller had open is lost.
int DbIsFieldUsedByLbc(int fieldId) {
  if (int st = DbInitAllLbcs()) return st;
  for (const DbLbcRecord* lbc = DbNextLbcRecord(); lbc; lbc = DbNextLbcRecord()) {
    if (int st = mDbInitLbcDataByLbc(lbc->id, 0)) return st;
    for (const DbLbcDataRecord* row = mDbNextLbcData(); row; row = mDbNextLbcData())
      if (row->fieldId[0] == fieldId || row->dynFieldId[0] == fieldId) return LBC_STS_FIELD_USED;
  }
  return 0;
}

int DbUpdateLbcDataForNodes(int fieldId) {
  // Rows store 0 for an empty slot, so without this test field id 0 would match rows that use no
  // field at all.
  if (fieldId <= 0) return 0;
  // Users are collected first and changed afterwards, so the resets do not run while the LBC walk
  // is still open.
  std::vector<int> users;
  if (int st = DbInitAllLbcs()) return st;
  for (const DbLbcRecord* lbc = DbNextLbcRecord(); lbc; lbc = DbNextLbcRecord()) {
    if (int st = mDbInitLbcDataByLbc(lbc->id, 0)) return st;
    bool uses = false;
    for (const DbLbcDataRecord* row = mDbNextLbcData(); row && !uses; row = mDbNextLbcData())
      for (int i = 0; i < 3; ++i) uses = uses || row->fieldId[i] == fieldId || row->dynFieldId[i] == fieldId;
    if (uses) users.push_back(lbc->id);
  }
  // Each user leaves evaluation: its marker tables and FE regions go, so the
  // next evaluation derives every value anew.
  for (int id : users) {
    if (int st = DbRemoveLbcMarkerTables(id)) return st;
    if (int st = DbDeleteLbcFemRegionByLbc(id)) return st;
    if (int st = DbLbcSetEvaluated(id, 0)) return st;
  }
  return 0;
}

// ---- deletion and node maintenance ---------------------------------------------------------

void DbDeleteLbcInputData(int lbcId) {
  // Nothing is returned to the caller: an unknown LBC, a failed removal and a database exception
  // all end the call quietly.
  try {
    if (!Db::m_current) return;
    BaseIter it;
    if (!ldStartRows(it, lbcId).isOk()) return;
    // Handles are gathered before the first removal, so no row is removed while the cursor still
    // has to step past it.
    std::vector<KdbRef<LbcData>> rows;
    InstanceHandle h;
    while (it.next(h).isOk()) rows.emplace_back(h);
    for (auto& row : rows)
      if (!row.remove().isOk()) return;
  } catch (const KdbException&) {
  }
}

// Removes the rows of one node whatever their data type, in contrast to DbDeleteLbcDataForNodes,
// which takes rows of type 5. Entity types other than 123 succeed without a look at the table.
int DbDeleteLbcDataOfNode(int entityType, int nodeId) {
  if (entityType != 123) return 0;
  try {
    int st = 0;
    for (auto& row : ldAllRows(&st)) {
      if (row->nodeId() != nodeId) continue;
      if (int s = ldStatus(row.remove())) return s;
    }
    return st;
  } catch (const KdbException& e) {
    return ldStatus(e.result());
  }
}

int DbDeleteLbcDataForNodes(int entityType, int n, const int* sortedNodeIds) {
  if (entityType != 123 || n <= 0 || !sortedNodeIds) return 0;
  try {
    int st = 0;
    for (auto& row : ldAllRows(&st)) {
      if (row->dataType() != 5) continue;
      // The binary search needs sortedNodeIds in ascending order; with unsorted ids rows could be
      // missed.
      if (!std::binary_search(sortedNodeIds, sortedNodeIds + n, static_cast<int>(row->nodeId()))) continue;
      if (int s = ldStatus(row.remove())) return s;
    }
    return st;
  } catch (const KdbException& e) {
    return ldStatus(e.result());
  }
}

int DbRenumberLbcDataNodeMap(int n, const int* oldNodeIds, const int* newNodeIds) {
  if (n <= 0 || !Db::m_current) return 0;
  std::unordered_map<int, int> newOf;
  newOf.reserve(static_cast<size_t>(n));
  // If an old id occurs twice, the later entry wins.
  for (int i = 0; i < n; ++i) newOf[oldNodeIds[i]] = newNodeIds[i];
  try {
    BaseIter it;
    KdbResult r = Db::m_current->getAll(it, LbcData::entity);
    if (!r.isOk()) return r.value() == kdbNotFound || r.value() == kdbEndOfCursor ? 0 : ldStatus(r);
    // Moves are collected against the old ids before any is written, so chains work: with 5 to 6
    // and 6 to 7, a row at 5 ends at 6 and is not moved on to 7.
    std::vector<std::pair<KdbRef<LbcData>, int>> moved;
    InstanceHandle h;
    while (it.next(h).isOk()) {
      KdbRef<LbcData> row(h);
      const auto found = newOf.find(row->nodeId());
      if (found != newOf.end()) moved.emplace_back(row, found->second);
    }
    for (auto& [row, nodeId] : moved)
      if (int st = ldStatus(row->set_nodeId(nodeId))) return st;
    return 0;
  } catch (const KdbException& e) {
    return ldStatus(e.result());
  }
}

// Moves a single id over all rows. Successive calls do chain: 5 to 6 and then 6 to 7 takes a row
// from 5 to 7, where one call of DbRenumberLbcDataNodeMap with both pairs leaves it at 6.
int DbRenumberLbcDataNodes(int /*entityType*/, int oldNodeId, int newNodeId) {
  try {
    int st = 0;
    for (auto& row : ldAllRows(&st)) {
      if (row->nodeId() != oldNodeId) continue;
      if (int s = ldStatus(row->set_nodeId(newNodeId))) return s;
    }
    return st;
  } catch (const KdbException& e) {
    return ldStatus(e.result());
  }
}
