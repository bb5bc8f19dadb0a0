// No results file is attached in this build: the data store stays empty.
#include "db/stubs/dra/drastore.h"

void DraSourceFilesFree() {}
int DraDataStoreFreeAll() { return DraDataStoreReset(); }
int DraDataStoreReset() { return 0; }
