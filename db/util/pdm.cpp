// In-memory database entries of the session. The page heaps and relations
// are not kept yet: every entry succeeds without effect.
#include "db/util/pdm.h"

#include "db/util/dbstatus.h"

int pdmOpen() { return 0; }
void dbCommit() {}
int pdmCloseSave() { return 0; }
int pdmClose() { return 0; }
int pdmReleasePages() { return 0; }
int pdmUndoPrepare() { return 0; }
int pdmUndoReload() { return 0; }
void pdmMarkTransactionStart() {}
void pdmClearFillRegion() {}
void pdmNameTreesNotLoaded() {}
void LoadSubcaseNameRelease() {}
void dbSetCadModelPurgeFlag() {}

int pdmFindCadModelByName(const char* name, int* id) {
  (void)name;
  if (id) *id = 0;
  return DB_STS_MEM_NO_RECORD;
}
