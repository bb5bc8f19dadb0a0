// Values of one job.
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"

int DbGetJobInfo(int analysisCodeId, int jobId, char* name, char* description, int* paramSetId, int* status) {
  try {
    KdbRef<Job> job;
    KdbResult r = Job::lookup(job, jobId);
    if (r.isOk() && dbJobMatchesCodeId(job, analysisCodeId, true)) {
      dbLcCopyCut(name, job->name(), DB_LC_NAME_WIDTH);
      dbLcCopyCut(description, job->description(), DB_LC_TEXT_WIDTH);
      if (paramSetId) *paramSetId = job->paramSetId();
      if (status) *status = job->status();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during select - jobname", "DbAlert during select - jobname", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
