#include "db/fa/lbc/lbcentitycache.h"

void DbResetLbcEntityCaches() {}
