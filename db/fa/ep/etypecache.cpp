#include "db/fa/ep/etypecache.h"

int DbClearSelectedEtypeCache() { return 0; }
