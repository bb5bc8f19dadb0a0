// Rename of a job with its description and status.
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"

// Renames a job and then sets its description and status, once the job is known to belong to the
// given analysis code. Id 0 skips the code look-up and leaves code null for the match. The name
// travels in a key with an update of its own; the other fields follow in a second update only if
// the rename succeeded.
int DbFUpdateJobnameForACode(int analysisCodeId, const char* name, const char* description, int status, int jobId,
                             int* paramSetId) {
  try {
    KdbRef<AnalysisCode> code;
    KdbResult r;
    if (analysisCodeId != 0) r = AnalysisCode::lookup(code, analysisCodeId);
    KdbRef<Job> job;
    if (r.isOk()) r = Job::lookup(job, jobId);
    // A job of another code is not found.
    if (r.isOk() && !dbJobMatchesCode(job, code)) r = KdbResult(kdbNotFound);
    if (r.isOk()) {
      JobAllKey key(job->id(), dbLcText(name));
      r = job.update(key);
      if (r.isOk()) {
        job->set_description(dbLcText(description));
        job->set_status(status);
        r = job.update();
      }
      if (r.isOk() && paramSetId) *paramSetId = job->paramSetId();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during update - jobname", "DbAlert during update - jobname",
                            DB_STS_JOB_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
