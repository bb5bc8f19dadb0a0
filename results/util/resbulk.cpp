// Results bulk loading.
#include "results/util/resbulk.h"

#include "db/results/resaccess/resdatabulk.h"

int DbBeginResultsDataBulk() { return 0; }

int DbEndResultsDataBulk() {
  // Writes out the rows still buffered before the load ends.
  DbFlushResultsDataBulk();
  return 0;
}
