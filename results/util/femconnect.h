// Element face connectivity of the model: the table of element ids and, for
// each face of an element, the element of the same dimensionality across it.
// The neighbours come from the database's node-element lists when asked; the
// element table, and the node ids and face definitions read while answering,
// stand for the mesh as it was at the last build.
#pragma once

// Reads the element table of the current database (ids ascending), forgets
// what was read since the last build and brings the node-element lists up to
// date; 0, or the status of the failing read.
int FEMConnectBuild();
// Number of elements in the table.
int FEMConnectElemCount();
// 0-based place of the element in the table; -1 when it is not there.
int FEMConnectGetElemIndex(int elemId);
// The element across face faceIndex (0-based) of the element at elemIndex:
// the element, other than itself, of the same dimensionality that uses every
// node of that face (the lowest id when several do). Its id, also in
// *neighborId, or -1 when there is none (or the index or face is not valid).
int FEMConnectGetFaceNeighbor(int elemIndex, int faceIndex, int* neighborId);
// Frees the table and what was read with it.
void FEMConnectFree();
