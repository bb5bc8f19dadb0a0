// Classes of the test entities (tests/platform/kdb/schema/test_schema.def), with ids after
// those of the model schema.
#pragma once

#include "platform/kdb/kdb.h"

#define KDB_SCHEMA_DEF "tests/platform/kdb/schema/test_schema.def"
#define KDB_SCHEMA_PART test
#define KDB_SCHEMA_FROM_E (kdb_eid__end_model - 1)
#define KDB_SCHEMA_FROM_A (kdb_aid__end_model - 1)
#define KDB_SCHEMA_FROM_K (kdb_kid__end_model - 1)
#include "platform/kdb/schema_decl.h"
