// Size of a job's list.
#include "db/fa/lc/dbjob.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Takes the size of the job's load-case array, so slots that hold no load case count too; a job
// that cannot be looked up counts 0.
int DbCountJobNameListEntry(int jobId, int* count) {
  int n = 0;
  try {
    KdbRef<Job> job;
    KdbResult r = Job::lookup(job, jobId);
    if (r.isOk()) n = job->loadCases().getSize();
    if (count) *count = n;
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - jobname_list", "DbAlert during select - jobname_list",
                            0);
  }
  DB_CATCH_RETURN_ZERO
  if (count) *count = n;
  return 0;
}
