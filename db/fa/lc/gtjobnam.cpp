// The job-name walk: every job in name order, one walk at a time.
#include "db/dbinit/dbanalysis.h"
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/fa/lc/dblcutil.h"
#include "db/util/dbstatus.h"

namespace {

// Kept for the whole run.
KdbIter<Job>& dbJobNameCursor() {
  // The iterator is never deleted, so its destructor does not run at program exit.
  static auto* it = new KdbIter<Job>;
  return *it;
}

}  // namespace

// Must be called before DbGetNextJobName, which advances the same shared cursor; calling it again
// disturbs a walk still in progress.
int DbGetAllJobNames() {
  try {
    KdbResult r = dbJobNameWalk(dbJobNameCursor(), nullptr);
    return DB_LC_QUIET_STATUS(r.SQLCode(), "DbAbort while attempting to open the jobname cursor", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetNextJobName(char* name) {
  KdbIter<Job>& it = dbJobNameCursor();
  try {
    if (!it.isActive() || it.getCount() == 0) return DB_STS_WALK_NOT_STARTED;
    KdbRef<Job> job;
    KdbResult r = it.next(job);
    if (r.isOk()) {
      DbLastSqlCode = 0;
      dbLcCopyCut(name, job->name(), DB_LC_NAME_WIDTH);
      return 0;
    }
    // Releases the cursor at the normal end and on failure alike; DbGetAllJobNames begins a new
    // walk.
    it.empty();
    return DB_LC_QUIET_STATUS(r.SQLCode(), "DbAbort while attempting to fetch from the jobname cursor",
                              DB_STS_END_OF_WALK);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
