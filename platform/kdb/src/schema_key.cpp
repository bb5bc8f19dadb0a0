// Entity-class methods of the model schema: primary-key lookups and key constructors.
#include "platform/kdb/kdb.h"

#define KDB_SCHEMA_DEF "platform/kdb/schema/schema.def"
#define KDB_METHODS_KEY
#include "platform/kdb/src/schema_methods.h"
