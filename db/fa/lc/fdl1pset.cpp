// Deletion of one parameter-set entry.
#include "db/fa/lc/dbparamset.h"

#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Removes the one ParamSet row keyed by set id and name; a failed look-up skips the removal and
// its result becomes the status.
int DbFDeleteParamSetEntry(int setId, const char* name) {
  try {
    KdbRef<ParamSet> ps;
    KdbResult r = ParamSet::lookup(ps, setId, dbLcText(name));
    if (r.isOk()) r = ps.remove();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during delete - param_set", "DbAlert during delete - param_set", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
