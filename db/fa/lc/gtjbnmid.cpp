// Job name by id.
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dblcutil.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Looks a job up by id and copies its name, cut to DB_LC_NAME_WIDTH; name is left untouched when
// the look-up fails.
int DbGetJobNameGivenId(int id, char* name) {
  try {
    KdbRef<Job> job;
    KdbResult r = Job::lookup(job, id);
    if (r.isOk()) dbLcCopyCut(name, job->name(), DB_LC_NAME_WIDTH);
    return DB_LC_QUIET_STATUS(r.SQLCode(), "DbAbort during select - jobname", DB_STS_JOB_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
