// Composite upkeep: the property values of every composite material stay
// derived from its constituents. A changed material re-derives the
// composites built from it, level by level, through the composite hooks of
// the database layer.
#pragma once

#include "db/fa/mp/dbmaterial.h"

// One composite with its constituent ids (materialId, compositeType = the
// method 1 to 4, constituentCount, constituents).
using CompositeRecord = DbCompositeRecord;

// Lists every composite with the ids of its constituents. *count and *list
// are 0 and null first; the list and every constituents array come from
// MemAlloc (application 30) and belong to the caller, also after a failure.
int GetAllCompositeConstituents(int* count, CompositeRecord** list);
// Re-derives and stores every composite whose constituents include
// materialId, then descends to the composites that use those (depth counts
// the levels). Returns the status of the last composite handled.
int UpdateCompositesForMatlModify(int materialId, int count, CompositeRecord* list, int* depth);
// Derives the 120 property words of one composite by its method.
int UpdateCompositePropValues(int compositeId, int method, float values[120]);
// -1 when adding child as a constituent of parent would close a cycle,
// else 0.
int MatCompParentIsChildCheck(const int* parent, const int* child, const int* childCategory);

// Installs the composite list builder and the cascade as the database's
// composite hooks.
void MatInstallCompositeHooks();
