// The load/BC references of entities being deleted: marker entities and the
// node rows of load/BC data.
#pragma once

struct IntList;

// Removes the marker entities of the kind whose entity id is among the
// ascending ids, adding the id of each affected marker to markerIds; then,
// when the database holds load/BC data rows, the data rows of type 5 at those
// ids (only for the node kind 123). 0 or the first failing status.
int DbDeleteLbcRefsForEntities(int entityType, int count, const int* sortedIds, IntList* markerIds);
