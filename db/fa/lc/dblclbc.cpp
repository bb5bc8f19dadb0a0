// The LBC entries of load cases: additions, counts, the load cases that hold
// an LBC and the effective scale and priority of an LBC in a load case.
#include <cstring>

#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dblcutil.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Keeps and queries the rows that tie an LBC to a load case, each with a scale and a priority.
// Adding writes such a row and also appends it to the load case's own array, so the LBC can be
// found from either side. Queries by LBC walk the rows by key, while queries by load-case name
// turn to the members when the load case is a combination. The members' entries are then counted,
// or their scales multiplied and summed, one level deep.
constexpr const char* kLclSelectError = "DbError during select - load_case";
constexpr const char* kLclSelectAlert = "DbAlert during select - load_case";

int lclByName(const char* name, KdbRef<LoadCase>& lc) {
  // DbFCountLBCByLoadCase passes the same reference twice; clearing it keeps a failed second
  // lookup from showing the row of the first.
  lc.setNull();
  return dbLcLookup(lc, LoadCasename(dbLcText(name))).SQLCode();
}

int lclAdd(int loadCaseId, int lbcId, float scale, int priority) {
  int sql = 0;
  try {
    KdbRef<LoadCase> lc;
    KdbResult r = LoadCase::lookup(lc, loadCaseId);
    if (r.isOk() && !lc.isNull()) {
      // A load case with members takes no entries of its own; the check comes before the insert,
      // so nothing has to be undone.
      if (lc->combinedCases().getCount() > 0) return DB_STS_LBCS_OF_COMBINED_CASE;
      KdbRef<AssignedLoadSet> entry;
      r = AssignedLoadSet::insert(entry, lc, lbcId);
      if (r.isOk()) {
        entry->set_priority(priority);
        entry->set_loadCaseLbcScale(scale);
        r = entry.update();
        KdbRefVarArray<AssignedLoadSet> entries = lc->assignedLoadSets();
        // The new entry goes behind the existing ones: with 2 entries the array grows to 3 and
        // slot 2 is set. The array is touched only after the row's own update has succeeded.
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

// Walks the rows of the LBC, one per load case holding it, into at most
// *count positions.
int lclList(int lbcId, int* count, int* loadCaseIds, float* loadCaseScales, float* lbcScales, int* priorities) {
  // The incoming *count is the capacity: for 5 rows and a capacity of 3 the walk stops after 3
  // positions and *count stays 3. A null count means no room, so nothing is written to the arrays.
  const int room = count ? *count : 0;
  int i = 0;
  BaseIter it;
  try {
    Db* db = Db::m_current;
    AssignedLoadSetlbc key(lbcId);
    DbLastSqlCode = db ? db->partialLookup(it, key, 1).SQLCode() : KdbResult(kdbNoDatabase).SQLCode();
    while (DbLastSqlCode != DB_SQL_NOT_FOUND && i < room) {
      KdbRef<AssignedLoadSet> row;
      int sql = 0;
      try {
        KdbResult r = it.next(row);
        sql = r.SQLCode();
        if (r.isOk() && !row.isNull()) {
          KdbRef<LoadCase> lc = row->loadCase();
          if (loadCaseIds) loadCaseIds[i] = lc.isNull() ? 0 : lc->id();
          if (priorities) priorities[i] = row->priority();
          if (loadCaseScales) loadCaseScales[i] = lc.isNull() ? 0.0f : lc->scale();
          if (lbcScales) lbcScales[i] = row->loadCaseLbcScale();
        }
      } catch (const DbFatalError&) {
        // Fatal errors must pass the catch-all below, which would otherwise turn them into a code
        // and go on with the walk.
        throw;
      } catch (...) {
        DbLastSqlCode = DbCatchReturnZero();
        // A row that throws still takes a position. This also bounds the loop, since repeated
        // exceptions end it once i reaches the capacity.
        ++i;
        continue;
      }
      if (sql == DB_SQL_NOT_FOUND) {
        DbLastSqlCode = sql;
        break;
      }
      const int status = DB_ACCESS_STATUS(sql, "DbError during fetch - assigned_load_set",
                                          "DbAlert during fetch - assigned_load_set", 0);
      if (status != 0) return status;
      if (sql == 0) ++i;
    }
  }
  DB_CATCH_RETURN_ZERO
  if (count) *count = i;
  it.empty();
  return 0;
}

// The row (load case, LBC): 0 found, 100 not held, else the classified code.
int lclRow(const KdbRef<LoadCase>& lc, int lbcId, KdbRef<AssignedLoadSet>& row) {
  const int sql = AssignedLoadSet::lookup(row, lc, lbcId).SQLCode();
  // An LBC that the load case does not hold is an ordinary answer, so it is returned before the
  // code is classified as an error or alert.
  if (sql == DB_SQL_NOT_FOUND) {
    DbLastSqlCode = sql;
    return sql;
  }
  const int status = DB_ACCESS_STATUS(sql, "DbError during fetch - assigned_load_set",
                                      "DbAlert during fetch - assigned_load_set", DB_SQL_NOT_FOUND);
  // A positive code that was classified as status 0 is returned itself, so that 0 means a
  // successful lookup to the callers.
  return (status == 0 && sql > 0) ? sql : status;
}

}  // namespace

int DbAddLbcToLoadCase(int loadCaseId, int lbcId, int priority) { return lclAdd(loadCaseId, lbcId, 1.0f, priority); }

int DbAddLbcToLoadCase2(int loadCaseId, int lbcId, float scale, int priority) {
  return lclAdd(loadCaseId, lbcId, scale, priority);
}

int DbCountLoadCasesWithLbc(int lbcId, int* count) {
  int n = 0;
  int sql = 0;
  try {
    Db* db = Db::m_current;
    BaseIter it;
    AssignedLoadSetlbc key(lbcId);
    KdbResult r = db ? db->partialLookup(it, key, 1) : KdbResult(kdbNoDatabase);
    sql = r.SQLCode();
    if (r.isOk()) n = it.getCount();
    it.empty();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  const int status = DB_ACCESS_STATUS(sql, "DbAbort during select - assigned_load_set",
                                      "DbAlert during select - assigned_load_set", 0);
  // The count is written only on success; with an error status the caller's value stays as it was.
  if (status == 0 && count) *count = sql == DB_SQL_NOT_FOUND ? 0 : n;
  return status;
}

int DbFGetLoadCasesWithLbc(int lbcId, int* count, int* loadCaseIds, int* priorities) {
  return lclList(lbcId, count, loadCaseIds, nullptr, nullptr, priorities);
}

int DbGetLoadCasesWithLbc2(int lbcId, int* count, int* loadCaseIds, float* loadCaseScales, float* lbcScales,
                           int* priorities) {
  return lclList(lbcId, count, loadCaseIds, loadCaseScales, lbcScales, priorities);
}

int DbFCountLBCByLoadCase(const char* name, int* count) {
  KdbRef<LoadCase> lc;
  int status = DB_ACCESS_STATUS(lclByName(name, lc), kLclSelectError, kLclSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
  if (status != 0 || lc.isNull()) return status;

  int n = 0;
  int sql = 0;
  {
    KdbRef<LoadCase> byId;
    sql = LoadCase::lookup(byId, lc->id()).SQLCode();
    if (sql == 0 && !byId.isNull()) {
      Db* db = Db::m_current;
      AssignedLoadSetlc_l key;
      // The key holds just the load-case reference, so the walk covers the rows of this load case
      // whatever their LBC.
      key.setFieldRef(0, byId);
      BaseIter it;
      KdbResult r = db->partialLookup(it, key, 1);
      sql = r.SQLCode();
      if (r.isOk()) n = it.getCount();
      it.empty();
    }
  }
  status =
      DB_ACCESS_STATUS(sql, "DbError during count - assigned_load_set", "DbAlert during count - assigned_load_set", 0);
  if (status != 0) return status;
  if (count) *count = n;
  // Entries of its own settle the count; the members are looked at only when there are none.
  if (n > 0) return 0;

  // A combined load case counts the entries of its members.
  status = DB_ACCESS_STATUS(lclByName(name, lc), kLclSelectError, kLclSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
  if (status != 0 || lc.isNull()) return status;
  n = 0;
  KdbRefVarArray<LoadCase> members = lc->combinedCases();
  const int nMembers = members.getSize();
  for (int i = 0; i < nMembers; ++i) {
    KdbRef<LoadCase> member = members[i];
    // Members with 3 and 2 entries give 5, and an LBC held by both counts twice. Empty slots are
    // skipped, and members of members are not followed.
    if (!member.isNull()) n += member->assignedLoadSets().getSize();
  }
  if (count) *count = n;
  return 0;
}

int DbCountLbcByLoadCase2(const char* name, int* count) { return DbFCountLBCByLoadCase(name, count); }

int DbGetLbcInfoInLoadCase(const char* name, int lbcId, float* scale, int* priority) {
  KdbRef<LoadCase> lc;
  const int status =
      DB_ACCESS_STATUS(lclByName(name, lc), kLclSelectError, kLclSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
  if (status != 0 || lc.isNull()) return status;

  KdbRefVarArray<LoadCase> members = lc->combinedCases();
  const int nMembers = members.getSize();
  KdbRef<AssignedLoadSet> row;
  // Without members the load case's own row answers directly, and both outputs stay untouched when
  // the LBC is not held.
  if (nMembers == 0) {
    const int found = lclRow(lc, lbcId, row);
    if (found == 0 && !row.isNull()) {
      if (scale) *scale = row->loadCaseLbcScale();
      if (priority) *priority = row->priority();
    }
    return found;
  }
  KdbVarArray<double> factors = lc->combinedScales();
  // Each member's share is added in double precision to the single-precision
  // running scale.
  float sum = 0.0f;
  // This stays "not found" unless at least one member holds the LBC.
  int result = DB_SQL_NOT_FOUND;
  for (int i = 0; i < nMembers; ++i) {
    KdbRef<LoadCase> member = members[i];
    if (member.isNull()) continue;
    // A member's share is its factor times its own scale times the LBC's scale in it. Factor 2.0,
    // scale 1.5 and LBC scale 0.5 add 1.5; a second member with 1.0, 1.0 and 2.0 brings the sum to
    // 3.5.
    const double factor = factors.get(i) * static_cast<double>(member->scale());
    const int found = lclRow(member, lbcId, row);
    if (found == DB_SQL_NOT_FOUND) continue;
    if (found != 0) {
      result = found;
      break;
    }
    sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(row->loadCaseLbcScale()) * factor);
    // Priorities are not combined: each member that holds the LBC overwrites the value, so the
    // last one in array order stands.
    if (priority) *priority = row->priority();
    result = 0;
  }
  // For a combination the scale is written whatever the result: 0 when no member holds the LBC,
  // and the sum so far when a lookup failed.
  if (scale) *scale = sum;
  return result;
}
