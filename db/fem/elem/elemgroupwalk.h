// The walk over the elements of a group (one cursor for the whole program,
// optionally filtered by shape), corner node ids of element lists and
// counts of a group's shell elements.
#pragma once

// Start the walk (a new start replaces a walk in progress); 0.
int DbFInitGroupElemWalk(int groupId);
int DbFStartGroupElemWalk(int groupId);
int DbFInitGroupElemWalkOfShape(int groupId, int shape);
// Ends a walk in progress (the next call answers 13000085).
void DbFEndGroupElemWalk();
// Next element whose topology has dimension 2: its id and corner node ids
// or corner coordinates (3 per node); 13000117 at the end (the walk is
// closed), 13000085 without a walk.
int DbFNextGroupShellElemNodes(int* elemId, int* nodeIds, int* cornerCount);
int DbFNextGroupShellElemCoords(int* elemId, float* xyz, int* cornerCount);
// Next element of the walk's shape with the coordinates of all its nodes.
int DbFNextGroupElemOfShape(int* elemId, float* xyz, int* nodeCount);
// Corner node ids in rows of 8 (zeros after the corners and for a missing
// element); 0, 13000021 when an element is missing, 13000007 when a
// topology cannot be read.
int DbFGetElemCornerNodeIds(int n, const int* elemIds, int* nodeIds);
// Elements of the group whose topology has dimension 2; 0.
int DbCountElemsInGroupByDim(int groupId, int* count);
// 1 when an element of the group has a shape code of `shape` or less; 0.
int DbFGroupHasElemsUpToShape(int groupId, int shape, int* flag);
