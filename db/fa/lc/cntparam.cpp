// Number of entries of a parameter set.
#include "db/fa/lc/dbparamset.h"

#include "db/fa/lc/dbpsetutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

int DbCountParamSetEntries(int setId, int* count) {
  int n = 0;
  try {
    KdbIter<ParamSet> it;
    KdbResult r = dbPsetWalk(it, setId);
    if (r.isOk()) n = it.getCount();
    if (count) *count = n;
    const int sql = r.SQLCode();
    if (sql > 0) {
      // A positive code is reported and is itself the status.
      DbAccessStatus(sql, __FILE__, __LINE__, "", "DbAlert during select - pararm_set", DB_ACCESS_NOT_FOUND_ALERTS);
      return sql;
    }
    return DB_ACCESS_STATUS(sql, "DbAbort during select - pararm_set", "DbAlert during select - pararm_set", 0);
  }
  DB_CATCH_RETURN_ZERO
  if (count) *count = n;
  return 0;
}
