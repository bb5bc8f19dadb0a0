// Caches that hold database rows (internal to db/util).
#pragma once

// Empties them after an undo and at close: the group row, selected element
// type and element-topology caches through their session points, then the
// preference cache.
void dbClearRowCaches();
