#include "db/fem/node/nodeelemcache.h"

namespace {
int nodeElemCacheState = 0;  // 1 while the lists are built
}

int DbFreeNodeElemCache() {
  nodeElemCacheState = 0;
  return 0;
}
