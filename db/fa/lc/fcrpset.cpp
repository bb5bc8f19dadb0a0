// Creation of scalar parameter-set entries.
#include "db/fa/lc/dbparamset.h"

#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Creates one parameter-set entry and stores just the values its type carries; arguments the type
// does not use are ignored. The row is inserted under set id and name first, then filled and
// written by one update. The variant taking a double forwards here.
int DbFCreateParamSetEntry(int setId, const char* name, int type, float real, const char* text, int integer) {
  if (setId <= 0) return DB_STS_PSET_BAD_ID;
  try {
    KdbRef<ParamSet> ps;
    KdbResult r = ParamSet::insert(ps, setId, dbLcText(name));
    if (r.isOk()) {
      ps->set_valType(type);
      switch (type) {
        case 1:
          ps->set_intVal(integer);
          break;
        case 3:
          ps->set_realVal(real);
          break;
        case 5:  // matrices: DbFCreatePsetMatrixEntry
          break;
        // Type 6 is the one case that stores real, integer and text together.
        case 6:
          ps->set_realVal(real);
          ps->set_intVal(integer);
          ps->set_charVal(dbLcText(text));
          break;
        // Logical and string entries land here, as does any unlisted type, so their value is kept
        // as text.
        default:
          ps->set_charVal(dbLcText(text));
          break;
      }
      r = ps.update();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during insert - param_set", "DbAlert during insert - param_set",
                            DB_ACCESS_NOT_FOUND_ALERTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCreateParamSetEntryF(int setId, const char* name, int type, double real, const char* text, int integer) {
  // The value is narrowed to float, so 0.1 is stored as about 0.100000001.
  return DbFCreateParamSetEntry(setId, name, type, static_cast<float>(real), text, integer);
}
