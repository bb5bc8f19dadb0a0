// Entity-class methods of the model schema: counts, iterators, extremes and casts.
#include "platform/kdb/kdb.h"

#define KDB_SCHEMA_DEF "platform/kdb/schema/schema.def"
#define KDB_METHODS_ENTITY
#include "platform/kdb/src/schema_methods.h"
