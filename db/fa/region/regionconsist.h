// Application regions following the deletion and renumbering of entities,
// with the LBC side handed on; element counts used there.
#pragma once

// Element count of the element table.
int DbGetElemTotalCount(int* count);
// counts[i]: elements whose topology code is topologyCodes[i].
int DbCountElemsByTopology(int n, const int* topologyCodes, int* counts);
// Largest element count at the given nodes (0 for none found); always 0.
int DbFGetMaxElemsPerNode(int n, const int* nodeIds, int* maxCount);

// Deleted entities (with their dependent kinds) leave every application
// region list; the LBCs whose regions held them are updated.
int DbRegionRemoveEntities(int kind, int n, const int* ids);
int DbRegionRemoveEntity(int kind, int id);
// One sub-entity item of a geometric entity; 13000002 for FE kinds.
int DbRegionRemoveSubEntity(int kind, int id, int subId);
// Items of (kind, oldId) and its dependent kinds take newId (merged into
// existing items of newId); then the LBC data follow.
int DbRegionRenumberEntity(int kind, int oldId, int newId);
