// Creation of matrix parameter-set entries.
#include "db/fa/lc/dbparamset.h"

#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Grows the number array by n entries and copies the values to its end.
KdbResult dbPmatAppend(AggregateHandle array, const float* values, int n) {
  // New values start behind the existing ones: with 4 present and n = 2, slots 4 and 5 are filled.
  // The first failing call ends the loop.
  const int old = array.getSize();
  KdbResult r = array.setSize(old + n);
  for (int i = 0; i < n && r.isOk(); ++i) r = array.setNumber(old + i, static_cast<double>(values[i]));
  return r;
}

}  // namespace

// Inserts a type 5 entry with its dimensions and appends the values in the order given.
int DbFCreatePsetMatrixEntry(int setId, const char* name, int nrows, int ncols, const float* values) {
  if (setId <= 0) return DB_STS_PSET_BAD_ID;
  // The product is formed in 64 bits, as 50000 x 50000 = 2500000000 exceeds an int; a dimension of
  // 0 or less gives no values.
  long long total = nrows > 0 && ncols > 0 ? static_cast<long long>(nrows) * ncols : 0;
  if (!values || total > 0x7fffffff) total = 0;
  try {
    KdbRef<ParamSet> ps;
    KdbResult r = ParamSet::insert(ps, setId, dbLcText(name));
    if (r.isOk()) {
      ps->set_ncols(ncols);
      ps->set_nrows(nrows);
      r = dbPmatAppend(ps->matrix(), values, static_cast<int>(total));
      ps->set_valType(5);
      KdbResult u = ps.update();
      // The append's error takes precedence over the update's.
      if (r.isOk()) r = u;
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during insert - param_set", "DbAlert during insert - param_set",
                            DB_ACCESS_NOT_FOUND_ALERTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
