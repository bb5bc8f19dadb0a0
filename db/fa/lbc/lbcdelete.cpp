// Deleting LBC types and LBCs.
#include "db/fa/lbc/lbcdelete.h"

#include <cstdint>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/lbc/marker.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbhandle.h"
#include "db/util/dbhooks.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Takes the LBC out of every load case; the engine's SQL code, with the
// failing result in *failure.
int ldlUnassign(int lbcId, KdbResult* failure) {
  AssignedLoadSetlbc key;
  key.setAny(0, static_cast<std::int32_t>(lbcId));
  BaseIter it;
  KdbResult r = Db::m_current->partialLookup(it, key, 1);
  if (r.value() == kdbNotFound) return 0;
  if (!r.isOk()) {
    *failure = r;
    return r.SQLCode();
  }
  // The rows are collected before anything changes, because removing them while the cursor still
  // walks their index could upset the walk.
  std::vector<KdbRef<AssignedLoadSet>> rows;
  InstanceHandle h;
  while ((r = it.next(h)).isOk()) rows.emplace_back(h);
  for (KdbRef<AssignedLoadSet>& row : rows) {
    KdbRef<LoadCase> loadCase = row->loadCase();
    if (!loadCase.isNull()) {
      KdbRefVarArray<AssignedLoadSet> sets = loadCase->assignedLoadSets();
      const int n = sets.getCount();
      // Closes the gap in place and keeps the order. With entries A, X, B and X to be dropped, A
      // stays, B moves from slot 2 to slot 1, and kept ends at 2, the new size. Null entries
      // survive as null slots.
      int kept = 0;
      for (int i = 0; i < n; ++i) {
        KdbRef<AssignedLoadSet> entry = sets[i];
        if (!entry.isNull() && DbHandleSameInstance(entry, row)) continue;
        if (kept != i) {
          if (entry.isNull())
            r = sets.setNull(kept);
          else
            r = sets.set(kept, entry);
          if (!r.isOk()) {
            *failure = r;
            return r.SQLCode();
          }
        }
        ++kept;
      }
      r = sets.setSize(kept);
      if (!r.isOk()) {
        *failure = r;
        return r.SQLCode();
      }
    }
    // The load case has to let go of the row first; otherwise its array would still refer to a
    // removed row.
    r = row.remove();
    if (!r.isOk()) {
      *failure = r;
      return r.SQLCode();
    }
  }
  return 0;
}

// Removes every row of T whose key `K` begins with the type.
template <class T, class K>
void ldlRemoveRows(const KdbRef<LbcType>& type) {
  // Best effort: a failed lookup, removal or exception is not reported, so trouble in one table
  // does not keep the caller from going on to the next.
  try {
    K key;
    key.setAny(0, type);
    BaseIter it;
    if (!Db::m_current->partialLookup(it, key, 1).isOk()) return;
    std::vector<KdbRef<T>> rows;
    InstanceHandle h;
    while (it.next(h).isOk()) rows.emplace_back(h);
    for (KdbRef<T>& row : rows) (void)row.remove();
  } catch (const KdbException&) {
  }
}

}  // namespace

int DbDeleteLbc(int lbcId) {
  (void)DbDeleteLbcMarkerLinks(lbcId);
  DbReleaseLbcAppRegions(lbcId);
  int sql = 0;
  KdbResult failure;
  try {
    sql = ldlUnassign(lbcId, &failure);
  } catch (const KdbException& e) {
    failure = e.result();
    sql = failure.SQLCode();
  }
  // Code 100 is accepted as nothing to take out. Any other code is reported, and if its status is
  // nonzero the call ends with the marker links and bundles already handled but the input data, FE
  // regions and LBC row not yet touched.
  if (sql != 0 && sql != 100) {
    // The engine's own account of the failure goes first.
    DbReportSqlError(__FILE__, __LINE__, failure.whatIsError(), sql);
    const int st = DB_ACCESS_STATUS(sql, "DbError during delete - assigned_load_set",
                                    "DbAlert during delete - assigned_load_set", 0);
    if (st != 0) return st;
  }
  DbDeleteLbcInputData(lbcId);
  (void)DbDeleteLbcFemRegionByLbc(lbcId);
  DbDeleteLbcEntity(lbcId);
  return 0;
}

int DbDeleteLbcDefn(int lbcTypeId) {
  KdbRef<LbcType> type;
  int sql = 0;
  try {
    sql = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId)).SQLCode();
  } catch (const KdbException& e) {
    sql = e.result().SQLCode();
  }
  if (sql == 100) return LBC_STS_TYPE_MISSING;
  if (sql != 0) {
    const int st = DB_ACCESS_STATUS(sql, "DbError during delete - lbc_type", "DbAlert during delete - lbc_type", 0);
    if (st != 0) return st;
  }
  bool deleted = false;
  if (DbInitAllLbcs() == 0) {
    // The ids are gathered to the end of the walk first, since DbDeleteLbc removes rows from the
    // very table being walked.
    std::vector<int> ofType;
    while (DbLbcRecord* rec = DbNextLbcRecord())
      if (rec->lbcTypeId == lbcTypeId) ofType.push_back(rec->id);
    for (int id : ofType) {
      (void)DbDeleteLbc(id);
      deleted = true;
    }
  }
  // Runs once after the last LBC is gone, not once per LBC, and is skipped when none was deleted.
  if (deleted) (void)dbLbcEvalHooks().rebuildGroupMarkers();
  // These rows are found through keys that hold the type reference, so they have to go before
  // type.remove().
  ldlRemoveRows<LbcSelectDatatype, LbcSelectDatatypelt_lc_ed_agr>(type);
  ldlRemoveRows<ApplicationRegion, ApplicationRegionlt_ari>(type);
  ldlRemoveRows<LbcVariable, LbcVariablelt_lc_ed_vi>(type);
  ldlRemoveRows<ValidAnalCode, ValidAnalCodelt_ac>(type);
  ldlRemoveRows<ValidLbcTargetElem, ValidLbcTargetElemlt_lc>(type);
  try {
    (void)type.remove();
  } catch (const KdbException&) {
  }
  return deleted ? -1 : 0;
}
