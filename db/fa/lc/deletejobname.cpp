// Deletion of a job with its parameter set.
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbparamset.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Deletes a job after the entries of its parameter set; the set id is read from the job row, so
// the row goes last, and stays when deleting the entries fails.
int DbDeleteJobName(int jobId) {
  try {
    KdbRef<Job> job;
    KdbResult r = Job::lookup(job, jobId);
    if (r.isOk()) {
      int status = DbFDeleteParamSetEntries(job->paramSetId());
      if (status != 0) return status;
      r = job.remove();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during delete - jobname", "DbAlert during delete - jobname", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
