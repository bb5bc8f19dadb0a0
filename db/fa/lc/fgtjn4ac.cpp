// Jobs of an analysis code, with their values.
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"

// Lists the jobs of one analysis code into parallel caller arrays, each of which may be null.
// *count is the capacity on entry and the number filled on return. The code is looked up first,
// then all jobs are walked and filtered with dbJobMatchesCode.
int DbFGetJobnamesForACode(int analysisCodeId, int* count, char** names, int* ids, char** descriptions,
                           int* paramSetIds, int* statuses) {
  const int capacity = count ? *count : 0;
  int n = 0;
  try {
    KdbRef<AnalysisCode> code;
    KdbResult r;
    // Id 0 skips the look-up and leaves code null for the match below.
    if (analysisCodeId != 0) r = AnalysisCode::lookup(code, analysisCodeId);
    KdbIter<Job> it;
    if (r.isOk()) r = Db::m_current ? Job::getAll(it) : KdbResult(kdbNoDatabase);
    while (r.isOk() && n < capacity) {
      KdbRef<Job> job;
      r = it.next(job);
      // A failed next also lands here; the loop condition then ends the walk.
      if (!r.isOk() || !dbJobMatchesCode(job, code)) continue;
      if (names) dbLcCopyCut(names[n], job->name(), DB_LC_NAME_WIDTH);
      if (ids) ids[n] = job->id();
      if (descriptions) dbLcCopyCut(descriptions[n], job->description(), DB_LC_TEXT_WIDTH);
      if (paramSetIds) paramSetIds[n] = job->paramSetId();
      if (statuses) statuses[n] = job->status();
      ++n;
    }
    if (count) *count = n;
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during fetch - jobname", "DbAlert during fetch - jobname", 0);
  }
  DB_CATCH_RETURN_ZERO
  if (count) *count = n;
  return 0;
}
