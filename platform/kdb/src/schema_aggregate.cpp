// Entity-class methods of the model schema: sets, lists and arrays.
#include "platform/kdb/kdb.h"

#define KDB_SCHEMA_DEF "platform/kdb/schema/schema.def"
#define KDB_METHODS_AGGREGATE
#include "platform/kdb/src/schema_methods.h"
