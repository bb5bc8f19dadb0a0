// Handle helpers shared by the schema-style access functions: instance
// identity, handle guards and single values of aggregate attributes.
#pragma once

#include <cstdint>

#include "platform/kdb/kdb.h"

// A handle registered with a file transaction; number 0 means none.
struct DbHandleGuard {
  DbFileTransaction* transaction;
  int handle;
};

// True when both handles designate the same stored instance.
bool DbHandleSameInstance(const BaseHandle& a, const BaseHandle& b);

// Removes the guard's handle from its transaction when its number is not 0;
// returns the number.
int DbHandleGuardRelease(DbHandleGuard* guard);
int DbHandleGuardRelease2(DbHandleGuard* guard);

// Entity reference stored at `index` of an aggregate (null when empty).
KdbRef<SimEntity> DbAggregateGetAt(const AggregateHandle& aggregate, int index);
// Stores an integer at `index` of a number aggregate.
KdbResult DbSetValueAt(AggregateHandle& aggregate, int index, std::int32_t value);
// (DbAggregateGetInt is in db/util/dbevents.h.)
// Appends n integers to a variable array; n = 0 changes nothing. Returns the
// first failing result.
KdbResult DbVarArrayAppend(VarArrayHandle& array, const std::int32_t* values, int n);
