// Number of jobs.
#include "db/fa/lc/dbjob.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Counts the stored jobs; without a current database the count is 0.
int DbCountAllJobNameIds(int* count) {
  int n = 0;
  try {
    if (Db::m_current) n = Job::getCount();
  }
  DB_CATCH_RETURN_ZERO
  if (count) *count = n;
  return 0;
}
