// Nodes and elements of an LBC, and the LBCs evaluated on an entity.
#pragma once

// Node ids of the LBC's FE regions (or, unevaluated with FE-only regions, of
// its region entities), ascending with repeats; 13000048 when more than
// `capacity`.
int DbFGetNodesByLbc(int lbcId, int capacity, int* count, int* ids);
// Distinct element ids (elements, their faces and edges), ascending;
// 13000132 when more than `capacity`.
int DbFGetElemsByLbc(int lbcId, int capacity, int* count, int* ids);
// FE regions of any LBC on the entity; 13000086 when none.
int DbCountLbcForGeometry(int entityKind, int entityId, int* count);
// Distinct LBC ids of those regions, ascending; 13000086 when none, 13000093
// when more than `capacity` (the smallest copied, count unchanged).
int DbGetLbcForGeometry(int capacity, int entityKind, int entityId, int* count, int* ids);
