// Deletion of every entry of a parameter set.
#include "db/fa/lc/dbparamset.h"

#include "db/fa/lc/dbpsetutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

int DbFDeleteParamSetEntries(int setId) {
  try {
    KdbIter<ParamSet> it;
    KdbResult r = dbPsetWalk(it, setId);
    while (r.isOk()) {
      KdbRef<ParamSet> ps;
      r = it.next(ps);
      if (r.isOk()) r = ps.remove();
    }
    // The end of the walk is success.
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during delete - param_set", "DbAlert during delete - param_set", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
