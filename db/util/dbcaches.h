// Caches of other components that hold database rows (internal to db/util).
#pragma once

// Empties them after an undo and at close: group row, selected element
// types, element topologies, results summary, preferences.
void dbClearRowCaches();
