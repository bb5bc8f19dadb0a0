// Results data store entries of the database session. No results file is
// attached in a translator run, so the store stays empty.
#include "results/DirectAccess/drastore.h"

#include "db/util/dbevents.h"

void DraSourceFilesFree() {}
int DraDataStoreFreeAll() { return DraDataStoreReset(); }
int DraDataStoreReset() { return 0; }

namespace {

int draReset(void*) { return DraDataStoreReset(); }
int draSourceFiles(void*) {
  DraSourceFilesFree();
  return 0;
}
int draFreeAll(void*) {
  DraSourceFilesFree();
  return DraDataStoreFreeAll();
}

}  // namespace

void DraRegisterDbSessionHooks() {
  (void)DbSessionListenerAdd(DB_SESSION_RESULTS_STORE_RESET, draReset);
  (void)DbSessionListenerAdd(DB_SESSION_SOURCE_FILES_FREE, draSourceFiles);
  (void)DbSessionListenerAdd(DB_SESSION_RESULTS_STORE_FREE, draFreeAll);
}
