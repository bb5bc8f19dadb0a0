// Job id by name under the database's default analysis code.
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/fa/lc/dblcutil.h"
#include "db/util/dbstatus.h"

int DbGetIdGivenJobName(const char* name, int* id) {
  try {
    KdbRef<ControlInfo> control;
    KdbResult r = dbLcControl(control);
    KdbRef<AnalysisCode> code;
    if (r.isOk()) code = control->defaultAnalCode();
    KdbIter<Job> it;
    if (r.isOk()) r = dbJobNameWalk(it, dbLcText(name));
    while (r.isOk()) {
      KdbRef<Job> job;
      r = it.next(job);
      // Jobs without an analysis code never match.
      if (r.isOk() && !code.isNull() && dbJobMatchesCode(job, code)) {
        if (id) *id = job->id();
        break;
      }
    }
    return DB_LC_QUIET_STATUS(r.SQLCode(), "DbAbort during select - jobname", DB_STS_JOB_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
