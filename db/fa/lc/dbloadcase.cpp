// Load-case records: creation and modification.
#include "db/fa/lc/dbloadcase.h"

#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Creates and changes load cases together with their LBC entries. The public create and modify
// functions forward to dbLcaseCreate and dbLcaseModify, which check the name, resolve the dynamic
// load case, write the record and then write the entries through dbLcaseWriteEntries. The checks
// come first so that a refused call changes nothing. SQL codes are turned into statuses after each
// step, and a status other than 0 ends the call; steps already done are not undone here.
constexpr const char* kLcaseSelectError = "DbError during select - load_case";
constexpr const char* kLcaseSelectAlert = "DbAlert during select - load_case";

// Looks up the load case named `name`; the step's SQL code is returned and
// kept in DbLastSqlCode (0 after an engine exception).
int dbLcaseByName(const char* name, KdbRef<LoadCase>& lc) {
  int sql = 0;
  try {
    sql = dbLcLookup(lc, LoadCasename(dbLcText(name))).SQLCode();
  } catch (...) {
    // A caught exception yields code 0, just like a hit, so the handle is cleared to let callers
    // tell the two apart with isNull.
    lc.setNull();
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  return sql;
}

// The dynamic load case of a creation or modification: looked up only for
// type 0 and a non-empty name; 13000052 when it does not exist.
int dbLcaseDynamic(int type, const char* dynamicName, KdbRef<LoadCase>& dyn) {
  dyn.setNull();
  // With another type or no name, dyn stays null and the status is 0; the callers then store a
  // null link.
  if (type != 0 || !dynamicName || !*dynamicName) return 0;
  int sql = dbLcaseByName(dynamicName, dyn);
  return DB_ACCESS_STATUS(sql, kLcaseSelectError, kLcaseSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
}

// Sizes the LBC entries of `lc` to n and inserts one per position; a null
// scales array gives 1.0 for each.
int dbLcaseWriteEntries(KdbRef<LoadCase>& lc, int n, const int* lbcIds, const float* scales, const int* priorities) {
  // A negative count is treated as an empty list.
  if (n < 0) n = 0;
  try {
    // The array gets its size before the loop, because each entry is put into slot i further down.
    lc->assignedLoadSets().setSize(n);
  }
  DB_CATCH_RETURN_ZERO
  for (int i = 0; i < n; ++i) {
    int sql = 0;
    try {
      KdbRef<AssignedLoadSet> entry;
      // Each entry is inserted, given its values, updated and only then placed in its slot; a
      // failed step skips the ones after it. The slot number equals the index in the caller's
      // arrays, which keeps the order in which the readings list the entries.
      KdbResult r = AssignedLoadSet::insert(entry, lc, lbcIds[i]);
      if (r.isOk()) {
        entry->set_priority(priorities ? priorities[i] : 0);
        entry->set_loadCaseLbcScale(scales ? scales[i] : 1.0f);
        r = entry.update();
        if (r.isOk()) r = lc->assignedLoadSets().set(i, entry);
      }
      sql = r.SQLCode();
    } catch (...) {
      sql = DbCatchReturnZero();
    }
    int status = DB_ACCESS_STATUS(sql, "DbError during insert - assigned_load_set",
                                  "DbAlert during insert - assigned_load_set", DB_ACCESS_NOT_FOUND_ALERTS);
    if (status != 0) return status;
  }
  return 0;
}

// Removes every LBC entry of `lc`, slot by slot.
int dbLcaseRemoveEntries(KdbRef<LoadCase>& lc) {
  int sql = 0;
  try {
    KdbRefVarArray<AssignedLoadSet> entries = lc->assignedLoadSets();
    const int size = entries.getSize();
    for (int i = 0; i < size; ++i) {
      InstanceHandle entry;
      if (!entries.get(i, entry).isOk() || entry.isNull()) continue;
      // The slot is cleared before the row is removed, so the array does not keep a reference to a
      // removed entry. The array keeps its size; dbLcaseWriteEntries sets the new one.
      entries.setNull(i);
      sql = entry.remove().SQLCode();
    }
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  return DB_ACCESS_STATUS(sql, "DbError during delete - assigned_load_set", "DbAlert during delete - assigned_load_set",
                          0);
}

// Takes a free name, the next id and an existing dynamic load case before it inserts the record
// and its entries.
int dbLcaseCreate(const char* name, float scale, int type, const char* description, int nLbcs, const int* lbcIds,
                  const float* lbcScales, const int* priorities, const char* dynamicName, float mapVariable, int* id) {
  // Name check: an engine exception counts as a name in use.
  KdbRef<LoadCase> existing;
  int sql = 0;
  try {
    sql = dbLcLookup(existing, LoadCasename(dbLcText(name))).SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return DB_STS_LOAD_CASE_NAME_IN_USE;
  }
  // Not found is mapped to 0, since a name that does not exist yet is what a creation needs.
  int status = DB_ACCESS_STATUS(sql, kLcaseSelectError, kLcaseSelectAlert, 0);
  if (status != 0) return status;
  if (sql == 0 && !existing.isNull()) return DB_STS_LOAD_CASE_NAME_IN_USE;

  int maxId = 0;
  (void)DbGetMaxLoadCaseId(&maxId);
  // Ids continue from the highest one and gaps are not filled: with ids 1, 2 and 5 the new one is
  // 6. With no load case stored it is 1.
  const int newId = maxId + 1;

  KdbRef<LoadCase> dyn;
  // Resolved before the insert, so an unknown dynamic name returns without leaving a new record
  // behind.
  status = dbLcaseDynamic(type, dynamicName, dyn);
  if (status != 0) return status;

  KdbRef<LoadCase> lc;
  try {
    KdbResult r = LoadCase::insert(lc, newId);
    if (r.isOk()) {
      r = lc->set_name(dbLcText(name));
      // A row that cannot take its name is not kept.
      if (!r.isOk()) {
        lc.remove();
        lc.setNull();
      }
    }
    if (r.isOk()) {
      lc->set_loadCaseType(type);
      lc->set_description(dbLcText(description));
      lc->set_mapVariable(mapVariable);
      if (dyn.isNull())
        lc->set_dynamicLoadCase_null();
      else
        lc->set_dynamicLoadCase(dyn);
      lc->set_scale(scale);
      r = lc.update();
    }
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  status = DB_ACCESS_STATUS(sql, "DbError during insert - load_case", "DbAlert during insert - load_case",
                            DB_ACCESS_NOT_FOUND_ALERTS);
  if (status != 0) return status;
  // Status 0 can come with a null handle, for example after an exception in the insert; there is
  // then no record to attach entries to, and id stays unwritten.
  if (lc.isNull()) return 0;

  status = dbLcaseWriteEntries(lc, nLbcs, lbcIds, lbcScales, priorities);
  if (status != 0) return status;
  // The caller learns the id only after the entries have been written without a status.
  if (id) *id = newId;
  return 0;
}

// Rewrites the load case with this id, including its name, and replaces its whole list of entries.
int dbLcaseModify(int id, const char* name, float scale, int type, const char* description, int nLbcs,
                  const int* lbcIds, const float* lbcScales, const int* priorities, const char* dynamicName,
                  float mapVariable) {
  KdbRef<LoadCase> lc;
  int sql = dbLcaseByName(name, lc);
  int status = DB_ACCESS_STATUS(sql, kLcaseSelectError, kLcaseSelectAlert, 0);
  if (status != 0) return status;
  if (sql == 0 && !lc.isNull()) {
    try {
      // Finding the name is fine when it belongs to the load case being changed, which is how a
      // call that keeps the name passes.
      if (lc->id() != id) return DB_STS_LOAD_CASE_NAME_IN_USE;
    }
    DB_CATCH_RETURN_ZERO
  }

  KdbRef<LoadCase> dyn;
  status = dbLcaseDynamic(type, dynamicName, dyn);
  if (status != 0) return status;

  try {
    // The handle is loaded again by id, because the name lookup finds nothing when the load case
    // is being renamed.
    KdbResult r = LoadCase::lookup(lc, id);
    DbLastSqlCode = r.SQLCode();
    if (!r.isOk()) return DB_STS_LOAD_CASE_NOT_FOUND;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  if (lc.isNull()) return DB_STS_LOAD_CASE_NOT_FOUND;

  try {
    // A combined load case takes its LBCs from its members, so it may be modified only with an
    // empty entry list.
    if (nLbcs > 0 && lc->combinedCases().getCount() > 0) return DB_STS_LBCS_OF_COMBINED_CASE;
  }
  DB_CATCH_RETURN_ZERO

  sql = 0;
  try {
    // The key starts from the stored id and name. Field 1 is then replaced by the new name, and
    // the update with this key does the renaming, so set_name is not called here.
    LoadCaseAllKey key(lc->id(), lc->name());
    lc->set_loadCaseType(type);
    lc->set_description(dbLcText(description));
    lc->set_mapVariable(mapVariable);
    if (dyn.isNull())
      lc->set_dynamicLoadCase_null();
    else
      lc->set_dynamicLoadCase(dyn);
    lc->set_scale(scale);
    key.setFieldText(1, dbLcText(name));
    sql = lc.update(key).SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  status = DB_ACCESS_STATUS(sql, "DbError during update - load_case", "DbAlert during update - load_case",
                            DB_ACCESS_NOT_FOUND_ALERTS);
  if (status != 0) return status;

  // Old entries are removed and the list is written anew, not merged, so callers must pass the
  // complete list. Going from five entries to two removes all five and sizes the array to 2.
  status = dbLcaseRemoveEntries(lc);
  if (status != 0) return status;
  return dbLcaseWriteEntries(lc, nLbcs, lbcIds, lbcScales, priorities);
}

}  // namespace

int DbCreateLoadCase2(const char* name, float scale, int type, const char* description, int nLbcs, const int* lbcIds,
                      const float* lbcScales, const int* priorities, const char* dynamicName, float mapVariable,
                      int* id) {
  return dbLcaseCreate(name, scale, type, description, nLbcs, lbcIds, lbcScales, priorities, dynamicName, mapVariable,
                       id);
}

int DbCreateLoadCase(const char* name, int type, const char* description, int nLbcs, const int* lbcIds,
                     const char* dynamicName, float mapVariable, const int* priorities, int* id) {
  // The load case gets scale 1.0, and the null scales array gives each LBC 1.0 as well.
  return dbLcaseCreate(name, 1.0f, type, description, nLbcs, lbcIds, nullptr, priorities, dynamicName, mapVariable, id);
}

int DbFCreateLoadCase(const char* name, int type, const char* description, int nLbcs, const int* lbcIds,
                      const char* dynamicName, double mapVariable, const int* priorities, int* id) {
  return DbCreateLoadCase(name, type, description, nLbcs, lbcIds, dynamicName, static_cast<float>(mapVariable),
                          priorities, id);
}

int DbModifyLoadCase2(int id, const char* name, float scale, int type, const char* description, int nLbcs,
                      const int* lbcIds, const float* lbcScales, const int* priorities, const char* dynamicName,
                      float mapVariable) {
  return dbLcaseModify(id, name, scale, type, description, nLbcs, lbcIds, lbcScales, priorities, dynamicName,
                       mapVariable);
}

int DbFModifyLoadCase(int id, const char* name, int type, const char* description, int nLbcs, const int* lbcIds,
                      const char* dynamicName, float mapVariable, const int* priorities) {
  // This form has no scales to pass on, so it resets the load case's scale and its LBC scales to
  // 1.0, whatever was stored before.
  return dbLcaseModify(id, name, 1.0f, type, description, nLbcs, lbcIds, nullptr, priorities, dynamicName, mapVariable);
}

int DbFModifyLoadCaseDescription(int id, const char* description) {
  try {
    KdbRef<LoadCase> lc;
    KdbResult r = LoadCase::lookup(lc, id);
    if (r.isOk()) {
      lc->set_description(dbLcText(description));
      r = lc.update();
    }
    // Not found is mapped to 0, so an unknown id changes nothing and is not told apart by the
    // status.
    return DB_ACCESS_STATUS(r.SQLCode(), kLcaseSelectError, kLcaseSelectAlert, 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetMaxLoadCaseId(int* id) {
  int maxId = 0;
  try {
    LoadCaseid key;
    KdbResult r = LoadCase::lookupMax(key, 0);
    // Without a usable result maxId stays 0, from which dbLcaseCreate derives 1 as the first id.
    if (r.isOk()) maxId = static_cast<int>(key.getInt(0));
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - load_case", kLcaseSelectAlert, 0);
    if (id) *id = maxId;
    return status;
  }
  DB_CATCH_RETURN_ZERO
  if (id) *id = maxId;
  return 0;
}
