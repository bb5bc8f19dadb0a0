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

// The nodes of one edge (or face) per element, packed element after element:
// counts[k] nodes of element k, their ids, natural coordinates (3 per node)
// and local node numbers (from 1). An element that is missing or has no
// such edge or face gets 0 nodes and the call 13000021 at its end; a face
// number of 0 gives 13000036 before anything is written.
int DbFGetAllElemEdgeNodes(int n, const int* elemIds, const int* edges, int* counts, int* nodeIds, float* natural,
                           int* localNumbers);
int DbFGetAllFaceNodes(int n, const int* elemIds, const int* faces, int* counts, int* nodeIds, float* natural,
                       int* localNumbers);
