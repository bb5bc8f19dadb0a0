// Load-case queries and the LBC entries of load cases.
#include "db/fa/lc/dblcquery.h"

#include <cstring>

#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

constexpr const char* kLcqSelectError = "DbError during select - load_case";
constexpr const char* kLcqSelectAlert = "DbAlert during select - load_case";

int lcqByName(const char* name, KdbRef<LoadCase>& lc) {
  lc.setNull();
  return dbLcLookup(lc, LoadCasename(dbLcText(name))).SQLCode();
}

// Copies at most size - 1 characters and a terminator; null out is ignored.
void lcqCopy(char* out, size_t size, const KdbString& text) {
  if (!out) return;
  std::strncpy(out, text.c_str(), size - 1);
  out[size - 1] = '\0';
}

// Appends the distinct LBCs of the members of a combined load case.
int lcqExpand(int id, bool scaled, int* nLbcs, int* lbcIds, float* lbcScales, int* priorities) {
  KdbRef<LoadCase> lc;
  if (!LoadCase::lookup(lc, id).isOk() || lc.isNull()) return 0;
  KdbRefVarArray<LoadCase> members = lc->combinedCases();
  const int nMembers = members.getSize();
  if (nMembers == 0) return 0;
  KdbVarArray<double> factors = lc->combinedScales();
  int count = 0;
  for (int i = 0; i < nMembers; ++i) {
    KdbRef<LoadCase> member = members[i];
    if (member.isNull()) continue;
    const double factor = factors.get(i) * static_cast<double>(member->scale());
    KdbRefVarArray<AssignedLoadSet> entries = member->assignedLoadSets();
    const int nEntries = entries.getSize();
    for (int e = 0; e < nEntries; ++e) {
      KdbRef<AssignedLoadSet> entry = entries[e];
      if (entry.isNull()) continue;
      const int g = entry->lbc();
      const float s = entry->loadCaseLbcScale();
      int k = 0;
      while (k < count && lbcIds[k] != g) ++k;
      if (k < count) {
        if (lbcScales && scaled) lbcScales[k] += static_cast<float>(s * factor);
        continue;
      }
      lbcIds[count] = g;
      if (lbcScales) lbcScales[count] = scaled ? static_cast<float>(s * factor) : s;
      if (priorities) priorities[count] = entry->priority();
      ++count;
    }
  }
  if (nLbcs) *nLbcs = count;
  return 0;
}

}  // namespace

int DbGetLoadCase2(const char* name, int* id, float* scale, int* type, char* description, int* nLbcs, int* lbcIds,
                   float* lbcScales, int* priorities, char* dynamicName, float* mapVariable) {
  KdbRef<LoadCase> lc;
  int sql = 0;
  int dynId = 0;
  int ownId = 0;
  try {
    sql = lcqByName(name, lc);
    if (sql == 0 && !lc.isNull()) {
      ownId = lc->id();
      if (id) *id = ownId;
      if (scale) *scale = lc->scale();
      if (type) *type = lc->loadCaseType();
      if (mapVariable) *mapVariable = lc->mapVariable();
      KdbRef<LoadCase> dyn = lc->dynamicLoadCase();
      dynId = dyn.isNull() ? 0 : dyn->id();
      lcqCopy(description, 256, lc->description());
    }
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  int status = DB_ACCESS_STATUS(sql, kLcqSelectError, kLcqSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
  if (status != 0 || lc.isNull()) return status;

  try {
    if (dynId > 0) {
      KdbRef<LoadCase> dyn;
      KdbResult r = LoadCase::lookup(dyn, dynId);
      sql = r.SQLCode();
      if (sql == 0 && !dyn.isNull()) lcqCopy(dynamicName, 32, dyn->name());
      status = DB_ACCESS_STATUS(sql, kLcqSelectError, kLcqSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
      if (status != 0) return status;
    } else if (dynamicName) {
      dynamicName[0] = '\0';
    }
    KdbRefVarArray<AssignedLoadSet> entries = lc->assignedLoadSets();
    const int n = entries.getSize();
    for (int i = 0; i < n; ++i) {
      KdbRef<AssignedLoadSet> entry = entries[i];
      if (entry.isNull()) continue;
      if (lbcIds) lbcIds[i] = entry->lbc();
      if (lbcScales) lbcScales[i] = entry->loadCaseLbcScale();
      if (priorities) priorities[i] = entry->priority();
    }
    if (nLbcs) *nLbcs = n;
    if (n == 0 && lbcIds) return lcqExpand(ownId, true, nLbcs, lbcIds, lbcScales, priorities);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFCountLBCByLoadCase(const char* name, int* count) {
  KdbRef<LoadCase> lc;
  int sql = 0;
  try {
    sql = lcqByName(name, lc);
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  int status = DB_ACCESS_STATUS(sql, kLcqSelectError, kLcqSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
  if (status != 0 || lc.isNull()) return status;

  int n = 0;
  try {
    Db* db = Db::m_current;
    AssignedLoadSetlc_l key;
    key.setFieldRef(0, lc);
    BaseIter it;
    KdbResult r = db->partialLookup(it, key, 1);
    sql = r.SQLCode();
    if (r.isOk()) n = it.getCount();
    it.empty();
  }
  DB_CATCH_RETURN_ZERO
  status =
      DB_ACCESS_STATUS(sql, "DbError during count - assigned_load_set", "DbAlert during count - assigned_load_set", 0);
  if (status != 0) return status;
  if (count) *count = n;
  if (n > 0) return 0;

  // A combined load case counts the entries of its members.
  n = 0;
  try {
    KdbRefVarArray<LoadCase> members = lc->combinedCases();
    const int nMembers = members.getSize();
    for (int i = 0; i < nMembers; ++i) {
      KdbRef<LoadCase> member = members[i];
      if (!member.isNull()) n += member->assignedLoadSets().getSize();
    }
  }
  DB_CATCH_RETURN_ZERO
  if (count) *count = n;
  return 0;
}

int DbFGetActiveLoadCase(char* name) {
  if (name) name[0] = '\0';
  int activeId = 0;
  int sql = 0;
  try {
    KdbRef<ControlInfo> control;
    KdbResult r = dbLcControl(control);
    sql = r.SQLCode();
    if (r.isOk() && !control.isNull()) {
      KdbRef<LoadCase> active = control->activeLoadCase();
      activeId = active.isNull() ? 0 : active->id();
    }
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  int status = DB_ACCESS_STATUS(sql, "DbAbort during record select - control_info table",
                                "DbAlert during select - control_info table", DB_ACCESS_NOT_FOUND_ABORTS);
  if (status != 0) return status;
  if (sql == 0 && activeId == 0) return DB_STS_LOAD_CASE_NOT_FOUND;

  try {
    KdbRef<LoadCase> lc;
    KdbResult r = LoadCase::lookup(lc, activeId);
    sql = r.SQLCode();
    if (sql == 0 && !lc.isNull()) lcqCopy(name, 32, lc->name());
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  return DB_ACCESS_STATUS(sql, "DbAbort during record select - load case table",
                          "DbAlert during select - load case table", DB_STS_LOAD_CASE_NOT_FOUND);
}

int DbGetLoadCaseId(const char* name, int* id) {
  KdbRef<LoadCase> lc;
  int sql = 0;
  try {
    sql = lcqByName(name, lc);
    if (sql == 0 && !lc.isNull() && id) *id = lc->id();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kLcqSelectError, kLcqSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
}

int DbAddLbcToLoadCase(int loadCaseId, int lbcId, int priority) {
  int sql = 0;
  try {
    KdbRef<LoadCase> lc;
    KdbResult r = LoadCase::lookup(lc, loadCaseId);
    if (r.isOk() && !lc.isNull()) {
      if (lc->combinedCases().getCount() > 0) return DB_STS_LBCS_OF_COMBINED_CASE;
      KdbRef<AssignedLoadSet> entry;
      r = AssignedLoadSet::insert(entry, lc, lbcId);
      if (r.isOk()) {
        entry->set_priority(priority);
        entry->set_loadCaseLbcScale(1.0f);
        r = entry.update();
        KdbRefVarArray<AssignedLoadSet> entries = lc->assignedLoadSets();
        const int n = entries.getSize();
        if (r.isOk()) r = entries.setSize(n + 1);
        if (r.isOk()) r = entries.set(n, entry);
      }
    }
    sql = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbError during insert - assigned_load_set", "DbAlert during insert - assigned_load_set",
                          DB_ACCESS_NOT_FOUND_ALERTS);
}
