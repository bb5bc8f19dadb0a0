// Appending one load case, with its analysis step, to a job's list.
#include "db/fa/lc/dbjob.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Appends a load case to a job's list, which is held as two arrays paired by index: the step in
// slot e belongs to the load case in slot e.
int DbFCreateJobNameListEntry(int jobId, int loadCaseId, int stepId) {
  try {
    KdbRef<Job> job;
    KdbRef<LoadCase> lc;
    KdbRef<AnalysisStep> step;
    KdbResult r = Job::lookup(job, jobId);
    if (r.isOk()) r = LoadCase::lookup(lc, loadCaseId);
    // All rows are looked up before an array grows, so a missing step leaves the list as it was.
    if (r.isOk() && stepId != 0) r = AnalysisStep::lookup(step, stepId);
    if (r.isOk()) {
      KdbRefVarArray<LoadCase> cases = job->loadCases();
      const int e = cases.getSize();
      r = cases.setSize(e + 1);
      if (r.isOk()) r = cases.set(e, lc);
      if (r.isOk() && stepId != 0) {
        KdbRefVarArray<AnalysisStep> steps = job->analysisSteps();
        // The size follows the load cases, not the steps: after three entries without a step, a
        // fourth with one goes to slot 3 of both arrays.
        r = steps.setSize(e + 1);
        if (r.isOk()) r = steps.set(e, step);
      }
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during insert - jobname_list", "DbAlert during insert - jobname_list",
                            DB_ACCESS_NOT_FOUND_ALERTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
