// Entity-class methods of the model schema: scalar and reference attributes.
#include "platform/kdb/kdb.h"

#define KDB_SCHEMA_DEF "platform/kdb/schema/schema.def"
#define KDB_METHODS_SCALAR
#include "platform/kdb/src/schema_methods.h"
