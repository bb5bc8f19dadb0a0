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
// Items of (kind, oldIds[i]) and its dependent kinds take newIds[i], all
// pairs at once (ids may be exchanged or chained), merged into existing items
// of the new id; then the LBC data and markers follow. One pass over the items
// of each kind.
int DbRegionRenumberEntities(int kind, int n, const int* oldIds, const int* newIds);
// As DbRegionRemoveEntities (one id: DbRegionRemoveEntity) for entities that
// may already have left the entity table: an empty table still removes them.
int DbRegionEntitiesDeleted(int kind, int n, const int* ids);

// After an element was reversed: its face (153) and edge (154) items take the
// reversed numbers, with a two-phase change where numbers swap.
int DbRegionRenumberElemSubIds(int elementId);
int DbRegionRenumberElemSubIdsOfList(int n, const int* elementIds);
// After a surface was reversed: its edge (149) items take the reversed
// numbers, with a two-phase change where numbers swap; an edge outside the
// surface's edge table keeps its number.
int DbRegionRenumberSurfaceSubIds(int surfaceId);
int DbRegionRenumberSurfaceSubIdsOfList(int n, const int* surfaceIds);
// After the element's node list changed (same topology): its face and edge
// items take the numbers their nodes have in the new list. 13000033 or
// 13000036 for an edge or face number outside the topology.
int DbRegionRetopologiseElement(int elementId, const int* oldNodes, const int* newNodes);
// map[s-1]: the new number of sub-entity s, 0 to delete its item. An
// identity map changes nothing; otherwise the LBCs on the entity lose their
// FE data and regions.
int DbRegionApplySubIdMap(int kind, int id, int n, const int* map);
// The map from old to new sub-entity lists (matching values), then applied.
int DbRegionMapSubEntities(int kind, int id, int oldCount, const int* oldSub, int newCount, const int* newSub);
