// Orientation of an element for analysis-code interfaces: from the
// orientation properties of its property region, or the default of the
// current analysis code for bars without them.
#pragma once

constexpr int DBI_ORIENT_KIND_VECTOR = 2;
constexpr int DBI_ORIENT_KIND_NODE = 9;
constexpr int DBI_STS_NO_ORIENTATION = 29002030;

// *word: the property word used (6, 4101, 4127 or 4174; 0 for none);
// *kind: 2 with vector in global components, 9 with *nodeId (else -1).
// point is where frame directions and node offsets are taken. 0, or
// 29002030 when no orientation can be given.
int DbiGetElemOrientation(int elementId, const float point[3], int* word, int* kind, float vector[3], int* nodeId);
// The orientation as a global vector; 29002030 also when it is a node.
int DbiGetElemOrientationVector(int elementId, const float point[3], float vector[3]);
