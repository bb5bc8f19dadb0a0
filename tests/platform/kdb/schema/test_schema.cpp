// Schema tables of the model schema followed by the test entities, and the test entities'
// methods.
#include "tests/platform/kdb/schema/test_schema.h"

#define KDB_SCHEMA_EXTRA_DEF "tests/platform/kdb/schema/test_schema.def"
#include "platform/kdb/src/schema_tables.h"

#define KDB_SCHEMA_DEF "tests/platform/kdb/schema/test_schema.def"
#include "platform/kdb/src/schema_methods.h"
