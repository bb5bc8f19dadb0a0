// Shape of a matrix parameter-set entry.
#include "db/fa/lc/dbparamset.h"

#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Looks up one entry by set id and name and hands out its row and column counts, each output being
// optional. An entry whose value type is not 5 is treated like an absent one and leaves both
// outputs untouched.
int DbFGetPsetMatrixSize(int setId, const char* name, int* nrows, int* ncols) {
  try {
    KdbRef<ParamSet> ps;
    KdbResult r = ParamSet::lookup(ps, setId, dbLcText(name));
    // Only matrix entries qualify.
    if (r.isOk() && ps->valType() != 5) r = KdbResult(kdbNotFound);
    if (r.isOk()) {
      if (nrows) *nrows = ps->nrows();
      if (ncols) *ncols = ps->ncols();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during fetch - param_set", "DbAlert during fetch - param_set",
                            DB_STS_PSET_ENTRY_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
