#include "db/fem/elem/elemtopcache.h"

void DbElemTopCacheReset() {}
