// Number of jobs of an analysis code.
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"

int DbCountJobNamesForACode(int analysisCodeId, int* count) {
  int n = 0;
  try {
    // The code is looked up also for 0; a code that does not exist counts no job.
    KdbRef<AnalysisCode> code;
    KdbResult r = AnalysisCode::lookup(code, analysisCodeId);
    if (count) *count = 0;
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - jobname", "DbAlert during select - jobname",
                                  DB_ACCESS_NOT_FOUND_ALERTS);
    if (status != 0 || !r.isOk()) return status;
    KdbIter<Job> it;
    r = Job::getAll(it);
    while (r.isOk()) {
      KdbRef<Job> job;
      r = it.next(job);
      if (r.isOk() && dbJobMatchesCode(job, code)) ++n;
    }
    if (count) *count = n;
    // The end of the walk is success.
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - jobname", "DbAlert during select - jobname", 0);
  }
  DB_CATCH_RETURN_ZERO
  if (count) *count = n;
  return 0;
}
