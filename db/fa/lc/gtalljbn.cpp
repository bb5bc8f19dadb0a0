// Ids of all jobs.
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dblcutil.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Counts all jobs, then fills ids only if capacity covers that count. *count gets the total even
// when DB_STS_TOO_MANY_ENTRIES is returned, so a caller can size its array and call again.
int DbGetAllJobNameIds(int capacity, int* count, int* ids) {
  try {
    int n = 0;
    DbCountAllJobNameIds(&n);
    if (count) *count = n;
    if (capacity < n) return DB_STS_TOO_MANY_ENTRIES;
    KdbIter<Job> it;
    KdbResult r = Db::m_current ? Job::getAll(it) : KdbResult(kdbNoDatabase);
    for (int i = 0; r.isOk() && i < n; ++i) {
      KdbRef<Job> job;
      r = it.next(job);
      if (r.isOk() && ids) ids[i] = job->id();
    }
    return DB_LC_QUIET_STATUS(r.SQLCode(), "DbAbort during fetch cursor", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
