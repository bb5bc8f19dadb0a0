// Element-property catalogue inserts.
#include "db/dbinit/dbcatalog.h"

#include <cstdint>

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Inserts (code, name) into catalogue entity T; Code is the key's type.
template <class T, class Code>
int dbCatalogInsert(int code, const char* name, const char* abortText, const char* alertText, int line) {
  // Insert, name and update each run only if the step before succeeded, so r ends with the first
  // failure and one status covers all three.
  try {
    KdbRef<T> row;
    // The cast sets which code is stored: with a 16-bit key 65537 becomes 1 and clashes with an
    // existing code 1. A failed insert skips the two steps after it, so the name is not set.
    KdbResult r = T::insert(row, static_cast<Code>(code));
    if (r.isOk()) r = row->set_name(name ? name : "");
    if (r.isOk()) r = row.update();
    // Called with the line of the public function, so the position tells which table was meant,
    // not just this template that all nine share.
    int status = DbAccessStatus(r.SQLCode(), __FILE__, line, abortText, alertText, 0);
    if (status != 0) return status;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

}  // namespace

// The template arguments name the table and the type of its key; the second decides how many bits
// of the code survive.
int DbFCreateCondenseOption(int code, const char* name) {
  return dbCatalogInsert<CondenseOption, std::int16_t>(code, name, "DbAbort during insert - condense_option",
                                                       "DbAlert during insert - condense_option", __LINE__);
}

// Rows added here are the ones that the lookups and the walk over degrees of freedom in
// dbanalysis.cpp read.
int DbFCreateDof(int code, const char* name) {
  return dbCatalogInsert<DegreesOfFreedom, std::int16_t>(code, name, "DbAbort during insert - degrees_of_freedom",
                                                         "DbAlert during insert - degrees_of_freedom", __LINE__);
}

// The only table here with a 32-bit key, so the code is not narrowed.
int DbFCreateElementType(int code, const char* name) {
  return dbCatalogInsert<ElementType, std::int32_t>(code, name, "DbAbort during insert - element_type",
                                                    "DbAlert during insert - element_type", __LINE__);
}

int DbFCreateFormulationOption(int code, const char* name) {
  return dbCatalogInsert<FormulationOption, std::int16_t>(code, name, "DbAbort during insert - formulation_option",
                                                          "DbAlert during insert - formulation_option", __LINE__);
}

int DbFCreateGeometricOption(int code, const char* name) {
  return dbCatalogInsert<GeometricOption, std::int16_t>(code, name, "DbAbort during insert - geometric_option",
                                                        "DbAlert during insert - geometric_option", __LINE__);
}

int DbFCreateLaminateOption(int code, const char* name) {
  return dbCatalogInsert<LaminateOption, std::int16_t>(code, name, "DbAbort during insert - laminate_option",
                                                       "DbAlert during insert - laminate_option", __LINE__);
}

int DbFCreateMaterialDirectionality(int code, const char* name) {
  return dbCatalogInsert<MaterialDirectionality, std::int16_t>(
      code, name, "DbAbort during insert - material_directionality", "DbAlert during insert - material_directionality",
      __LINE__);
}

int DbFCreateMaterialLinearity(int code, const char* name) {
  return dbCatalogInsert<MaterialLinearity, std::int16_t>(code, name, "DbAbort during insert - material_linearity",
                                                          "DbAlert during insert - material_linearity", __LINE__);
}

int DbFCreateDofSet(int code, const char* name) {
  return dbCatalogInsert<DofSet, std::int16_t>(code, name, "DbAbort during insert - dof_set",
                                               "DbAlert during insert - dof_set", __LINE__);
}
