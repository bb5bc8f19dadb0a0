/*
 * Stands in for two look-ups: each passes its own name to the stub reporter, drops the result and
 * returns 0.
 */
#include "db/results/resload/dbextfilestubs.h"

#include "utilities/sys/stubs.h"

int DbExtFileStubReport(const char* name) { return UtlStubInvalidCall(name); }

int DbGetExternalResultsFileById() {
  (void)DbExtFileStubReport("DbGetExternalResultsFileById ");
  return 0;
}

int DbGetExternalResultsFileByName() {
  (void)DbExtFileStubReport("DbGetExternalResultsFileByName ");
  return 0;
}
