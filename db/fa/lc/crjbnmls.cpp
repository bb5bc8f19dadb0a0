// Appending load cases to a job's list.
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Appends load cases to a job by growing its load-case and step arrays together and then filling
// the new load-case slots in order. The first lookup or store that fails ends the loop, and its
// code decides the status.
int DbCreateJobNameList(int jobId, int n, const int* loadCaseIds) {
  int sql = 0;
  try {
    KdbRef<Job> job;
    KdbResult r = Job::lookup(job, jobId);
    if (r.value() == kdbNotFound) {
      DbLastSqlCode = r.SQLCode();
      return DB_STS_JOB_NOT_FOUND;
    }
    if (r.isOk() && n > 0 && loadCaseIds) {
      KdbRefVarArray<LoadCase> cases = job->loadCases();
      KdbRefVarArray<AnalysisStep> steps = job->analysisSteps();
      const int c = cases.getSize();
      // With 3 entries and n = 2 both arrays grow to 5 and the load cases go to slots 3 and 4; the
      // steps get the same size so that a slot number means the same entry in both.
      r = cases.setSize(c + n);
      if (r.isOk()) r = steps.setSize(c + n);
      for (int i = 0; i < n && r.isOk(); ++i) {
        KdbRef<LoadCase> lc;
        r = LoadCase::lookup(lc, loadCaseIds[i]);
        if (r.isOk()) r = cases.set(c + i, lc);
      }
    }
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  if (sql > 0) {
    // A missing load case takes back every uncommitted change.
    DbLastSqlCode = sql;
    dbUndo();
    return DB_STS_LOAD_CASE_NOT_FOUND;
  }
  return DB_ACCESS_STATUS(sql, "DbAbort during insert - jobname_list", "", 0);
}
