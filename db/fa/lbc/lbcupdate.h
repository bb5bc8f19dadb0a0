// The LBC side of model changes: field changes, renumbered entities, reversed
// sub-entities, and deleted nodes, elements and geometry, with the marker
// tables of the LBCs concerned.
#pragma once

// (marker, group) pairs of the groups that show a marker, ascending by
// marker then group; the arrays hold one pair per group.
int DbGetMarkerIdsInUse(int* count, int* groupIds, int* markerIds);
// LBCs whose input rows use the field in their first field or dynamic field
// slot lose their marker tables and their evaluated data.
int DbLbcFieldChanged(int fieldId);
// Node ids of input rows (nodes), then the markers follow the new id.
int DbLbcEntityRenumbered(int entityType, int oldId, int newId);
// The same for all pairs at once (one pass over the input rows and markers).
int DbLbcEntitiesRenumbered(int entityType, int n, const int* oldIds, const int* newIds);
// Sub-entity numbers after the parent is reversed: surface edges (149) turn
// round within each group of the surface's edge table (a missing surface
// gives its status; an empty table or an edge outside it 1); element edges
// (154) of two-dimensional elements count backwards; solid faces (146) swap
// 1 and 3, 2 and 4 for solids of kind code 52054; element faces (153) swap by
// the element's shape. Other numbers stay.
int DbReversedEdgeSubId(int entityType, int entityId, int oldSubId, int* newSubId);
int DbReversedFaceSubId(int entityType, int entityId, int oldSubId, int* newSubId);

// One deleted entity: FE kinds leave the markers (nodes also the input rows
// that name them); geometry takes the given LBCs out of evaluation with their
// marker tables.
int DbLbcRemoveEntities(int entityType, int entityId, int lbcCount, const int* lbcIds);
// Several deleted entities of one kind (ids ascending).
int DbLbcRemoveEntityList(int entityType, int n, const int* entityIds, int lbcCount, const int* lbcIds);
int DbRemoveLbcMarkerTables(int lbcId);
// Unposts the load vectors of the groups that show one of the markers, then
// deletes the marker tables. markerIds is sorted in place.
int DbDeleteMarkerTables(int n, int* markerIds);
