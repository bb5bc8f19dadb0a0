/*
 * Deletes a load case found by name, after clearing what refers to it. The steps run in a fixed
 * order: refusal of the active load case, the other load cases that link to or combine it, its own
 * load sets, its places in jobs, its result cases and finally its row. Load cases that depend on
 * it dynamically are deleted by recursion, and one set of ids is shared by the whole recursion.
 */
#include "db/results/resload/dblcdelete.h"

#include <set>
#include <vector>

#include "db/fa/lc/dblcutil.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/pref/dbaccess.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Deletes load case lc; `visiting` holds the load cases whose deletion is
// under way, so that a cycle of dynamic links ends.
int lcdDelete(KdbRef<LoadCase> lc, std::set<int>& visiting) {
  KdbResult last;
  const int id = lc->id();
  // When 4 and 9 name each other, deleting 4 starts on 9, which meets 4 again; that inner call
  // returns 0 here, 9 is removed and then 4.
  if (!visiting.insert(id).second) return 0;
  try {
    KdbRef<ControlInfo> control;
    if (dbLcControl(control).isOk() && !control.isNull()) {
      KdbRef<LoadCase> active = control->activeLoadCase();
      if (!active.isNull() && active->id() == id) return DB_STS_ACTIVE_LOAD_CASE;
    }

    Db* db = Db::m_current;
    std::vector<int> all;
    {
      BaseIter it;
      last = db->getAll(it, LoadCase::entity);
      KdbRef<LoadCase> f;
      while (last.isOk() && it.next(f).isOk()) all.push_back(f->id());
      it.empty();
    }
    // Looked up again: a dependant deleted on the way is passed over.
    for (int fid : all) {
      KdbRef<LoadCase> f;
      if (!LoadCase::lookup(f, fid).isOk() || f.isNull()) continue;
      KdbRef<LoadCase> dyn = f->dynamicLoadCase();
      // The last test keeps a load case that names itself from recursing.
      if (!dyn.isNull() && dyn->id() == id && f->id() != id) {
        if (int st = lcdDelete(f, visiting)) return st;
        continue;
      }
      KdbRefVarArray<LoadCase> members = f->combinedCases();
      KdbVarArray<double> factors = f->combinedScales();
      int length = members.getSize();
      for (int v = length - 1; v >= 0; --v) {
        KdbRef<LoadCase> m = members[v];
        if (m.isNull() || m->id() != id) continue;
        // Closes the gap in both arrays so that each factor stays with its case: deleting 5 from
        // 5, 8, 5, 9 gives 5, 8, 9 and then 8, 9.
        for (int j = v; j < length - 1; ++j) {
          members.set(j, members[j + 1]);
          factors.set(j, factors.get(j + 1));
        }
        --length;
        members.setSize(length);
        factors.setSize(length);
      }
    }

    KdbRefVarArray<AssignedLoadSet> entries = lc->assignedLoadSets();
    for (int i = entries.getSize() - 1; i >= 0; --i) {
      KdbRef<AssignedLoadSet> e = entries[i];
      entries.setNull(i);
      if (e.isNull()) continue;
      last = e.remove();
      if (!last.isOk()) break;
    }

    if (last.isOk() || last.SQLCode() == DB_SQL_NOT_FOUND) {
      BaseIter it;
      last = db->getAll(it, Job::entity);
      KdbRef<Job> job;
      while (last.isOk() && it.next(job).isOk()) {
        KdbRefVarArray<LoadCase> cases = job->loadCases();
        for (int i = cases.getSize() - 1; i >= 0; --i) {
          KdbRef<LoadCase> c = cases[i];
          // Only emptied, not closed up, so the other cases keep their positions in the job.
          if (!c.isNull() && c->id() == id) cases.setNull(i);
        }
      }
      it.empty();
      // Forgets how the job scan went, so that it cannot hold back the removal.
      last = KdbResult();
    }

    if (last.isOk()) {
      // Ids are gathered first, because DbDeleteResCases changes the table being walked.
      std::vector<int> results;
      SubCaselc_t key;
      key.setFieldRef(0, lc);
      BaseIter it;
      KdbResult r = db->partialLookup(it, key, 1);
      KdbRef<SubCase> sc;
      while (r.isOk() && it.next(sc).isOk()) results.push_back(sc->id());
      it.empty();
      for (int rc : results)
        if (int st = DbDeleteResCases(1, &rc)) return st;
      last = lc.remove();
    }
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  const int sql = last.SQLCode() == DB_SQL_NOT_FOUND ? 0 : last.SQLCode();
  return DB_ACCESS_STATUS(sql, "DbAbort during delete - load case table", "DbAlert during delete - load case table", 0);
}

}  // namespace

int DbFDeleteLoadCase(const char* name) {
  KdbRef<LoadCase> lc;
  int sql = 0;
  try {
    sql = dbLcLookup(lc, LoadCasename(dbLcText(name))).SQLCode();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  const int status = DB_ACCESS_STATUS(sql, "DbAbort during select - load case table",
                                      "DbAlert during select - load case table", DB_STS_LOAD_CASE_NOT_FOUND);
  if (status != 0 || lc.isNull()) return status;
  std::set<int> visiting;
  return lcdDelete(lc, visiting);
}
