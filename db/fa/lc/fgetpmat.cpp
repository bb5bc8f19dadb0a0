// Values of a matrix parameter-set entry.
#include "db/fa/lc/dbparamset.h"

#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Copies a matrix entry's numbers to the caller's array in storage order; an entry of another type
// counts as not found.
int DbFGetPsetMatrixEntry(int setId, const char* name, float* values) {
  try {
    KdbRef<ParamSet> ps;
    KdbResult r = ParamSet::lookup(ps, setId, dbLcText(name));
    if (r.isOk() && ps->valType() != 5) r = KdbResult(kdbNotFound);
    if (r.isOk() && values) {
      KdbVarArray<float> matrix = ps->matrix();
      // The stored size sets how much is written, so the caller's array must hold that many
      // floats.
      const int n = matrix.getSize();
      for (int i = 0; i < n; ++i) values[i] = matrix.get(i);
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during fetch - param_set", "DbAlert during fetch - param_set",
                            DB_STS_PSET_ENTRY_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
