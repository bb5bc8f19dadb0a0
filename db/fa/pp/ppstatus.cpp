// Engine result conversions of the element-property access functions.
#include "db/fa/pp/ppstatus.h"

#include <cstring>

#include "platform/kdb/kdb.h"

// Turns engine results into access-function statuses, with 0 for success and for alerts that have
// no status of their own. DbPhysPropRegionStatus handles only the not-found case itself, since
// that depends on the table, and passes other failures to DbKdbResultToStatus.
int DbKdbResultToStatus(const KdbResult& result) {
  if (result.isOk()) return 0;
  switch (result.value()) {
    case kdbNotFound:
      return FA_STS_NO_INSTANCE;
    case kdbEndOfCursor:
      return FA_STS_END_OF_WALK;
    case kdbDuplicate:
      return FA_STS_DUPLICATE_NAME;
    case 23:
      return FA_STS_NO_MEMORY;
    default:
      return result.isError() ? FA_STS_ENGINE_ERROR : 0;
  }
}

int DbPhysPropRegionStatus(const KdbResult& result, const char* tableName) {
  if (result.isOk()) return 0;
  if (result.value() != kdbNotFound) return DbKdbResultToStatus(result);
  static const struct {
    const char* table;
    int status;
  } kTables[] = {
      {"GeometricOption", FA_STS_GEOMETRIC_OPTION_MISSING}, {"CondenseOption", FA_STS_CONDENSE_OPTION_MISSING},
      {"LaminateOption", FA_STS_LAMINATE_OPTION_MISSING},   {"FormulationOption", FA_STS_FORMULATION_OPTION_MISSING},
      {"ElementType", FA_STS_ELEMENT_TYPE_MISSING},         {"DofSet", FA_STS_DOF_SET_MISSING}};
  // Not found on "DofSet" gives 13000114, while a null or unlisted table name falls through to
  // FA_STS_REGION_MISSING.
  for (const auto& t : kTables)
    if (tableName && std::strcmp(tableName, t.table) == 0) return t.status;
  return FA_STS_REGION_MISSING;
}
