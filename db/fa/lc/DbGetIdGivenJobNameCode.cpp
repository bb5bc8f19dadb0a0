// Job id by name and analysis code id.
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/fa/lc/dblcutil.h"
#include "db/util/dbstatus.h"

// Walks the jobs of the given name and stops at the first one whose analysis code fits. The last
// result of the walk then gives 0 for a hit or DB_STS_JOB_NOT_FOUND at its end.
int DbGetIdGivenJobNameCode(int analysisCodeId, const char* name, int* id) {
  try {
    KdbIter<Job> it;
    KdbResult r = dbJobNameWalk(it, dbLcText(name));
    while (r.isOk()) {
      KdbRef<Job> job;
      r = it.next(job);
      if (r.isOk() && dbJobMatchesCodeId(job, analysisCodeId, false)) {
        if (id) *id = job->id();
        break;
      }
    }
    return DB_LC_QUIET_STATUS(r.SQLCode(), "DbAbort during select - jobname", DB_STS_JOB_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
