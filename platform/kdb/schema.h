// Entity and key classes generated from platform/kdb/schema/schema.def (format described there).
#pragma once

#include "platform/kdb/kdb_engine.h"
#include "platform/kdb/schema_macros.h"

enum : int { kdb_eid_KdbInstance = -1 };

#define KDB_SCHEMA_DEF "platform/kdb/schema/schema.def"
#define KDB_SCHEMA_PART model
#define KDB_SCHEMA_FROM_E -1
#define KDB_SCHEMA_FROM_A -1
#define KDB_SCHEMA_FROM_K -1
#include "platform/kdb/schema_decl.h"
