// Load cases and analysis steps of a job's list.
#include "db/fa/lc/dbjob.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Reads a job's list into two parallel outputs, pairing load case and step by slot. *count is the
// capacity on entry and the number written on return; a null count means capacity 0.
int DbFGetJobnameListEntries(int jobId, int* count, int* loadCaseIds, int* stepIds) {
  const int capacity = count ? *count : 0;
  int n = 0;
  try {
    KdbRef<Job> job;
    KdbResult r = Job::lookup(job, jobId);
    if (r.isOk()) {
      KdbRefVarArray<LoadCase> cases = job->loadCases();
      KdbRefVarArray<AnalysisStep> steps = job->analysisSteps();
      const int size = cases.getSize();
      const int stepSize = steps.getSize();
      for (int j = 0; j < size && n < capacity; ++j) {
        // Empty slots are skipped and the output closes up: with slot 1 of three empty, slots 0
        // and 2 become entries 0 and 1.
        if (cases.isNull(j)) continue;
        KdbRef<LoadCase> lc = cases[j];
        if (lc.isNull()) continue;
        // Step id 0 marks a load case without a step, matching what DbFCreateJobNameListEntry
        // accepts.
        int stepId = 0;
        // Slots beyond the steps' size read as slots without a step.
        if (j < stepSize && !steps.isNull(j)) {
          KdbRef<AnalysisStep> step = steps[j];
          if (!step.isNull()) stepId = step->id();
        }
        if (loadCaseIds) loadCaseIds[n] = lc->id();
        if (stepIds) stepIds[n] = stepId;
        ++n;
      }
    }
    if (count) *count = n;
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during fetch - jobname", "DbAlert during fetch - jobname", 0);
  }
  DB_CATCH_RETURN_ZERO
  if (count) *count = n;
  return 0;
}
