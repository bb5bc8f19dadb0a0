// Helpers shared by the geometry, CAD-model, cascade and embedded-geometry
// code of the in-memory database (internal to db/util).
#pragma once

#include <cstdint>

#include "db/util/dbrel.h"

// Positions a walk at the first key at or above `probe` (a complete key of
// the named index); the walk keeps to keys whose first `prefix` words equal
// the probe's. 13000213 at the end or outside the prefix.
int dbGeomWalkFrom(DbRelWalk* walk, int relation, const char* indexName, int prefix, const void* probe, void* keyOut,
                   void* dataOut);
// Record methods (slots 0 to 3) of relations 0 to 3, 27 and 28, and of 4, 5
// and 22; the triggers are left null.
RelationMethods dbGeomRecordMethods(int relation);
RelationMethods dbCadRecordMethods(int relation);
