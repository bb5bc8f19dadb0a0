// Emptying a job's list.
#include "db/fa/lc/dbjob.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Empties a job's load-case and step arrays while the job row stays.
int DbFDeleteJobNameList(int jobId) {
  try {
    KdbRef<Job> job;
    KdbResult r = Job::lookup(job, jobId);
    if (r.isOk()) r = job->loadCases().setSize(0);
    // Slots pair by index, so a leftover step would attach itself to a load case appended later.
    if (r.isOk()) r = job->analysisSteps().setSize(0);
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during delete - jobname_list", "DbAlert during delete - jobname_list",
                            0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
