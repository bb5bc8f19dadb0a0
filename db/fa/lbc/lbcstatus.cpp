// Engine result conversion of the load/boundary-condition access functions.
#include "db/fa/lbc/lbcstatus.h"

#include <cstring>

#include "db/fa/pp/ppstatus.h"
#include "platform/kdb/kdb.h"

int DbLbcResultToStatus(const KdbResult& result, const char* tableName) {
  if (result.isOk()) return 0;
  // The table name matters only for a not-found result, and it is compared exactly, including
  // case.
  if (result.value() == kdbNotFound) {
    const char* t = tableName ? tableName : "";
    if (std::strcmp(t, "ApplicationRegion") == 0) return LBC_STS_NO_LBC;
    if (std::strcmp(t, "LbcFemRegion") == 0) return LBC_STS_NO_FEM_REGION;
    return LBC_STS_NO_LBC_NAME;
  }
  return DbKdbResultToStatus(result);
}

// Null text writes just the terminator. A text of 1030 characters keeps 1024 and ends at
// out[1024], so out needs 1025 bytes.
void DbLbcCopyText(char* out, const char* text) {
  const std::size_t n = text ? strnlen(text, DB_LBC_TEXT_ROOM) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
}
