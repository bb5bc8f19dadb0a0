// Element reference counts of nodes, counts of elements by topology, the
// record word and geometry associations of element lists, and topology
// counts that refuse code 0.
#pragma once

// Elements using the node; 0 for a node that does not exist; returns 0.
int DbFGetNodeRefCount(int nodeId, int* count);
// Per node; *flag 1 when any count is 0 (a missing node included); 0.
int DbFGetNodeRefCounts(int n, const int* nodeIds, int* counts, int* flag);
// Largest reference count among the nodes; 0.
int DbFGetNodesMaxRefCount(int n, const int* nodeIds, int* maximum);
// The integer the element record holds after its centre point; 0 for a
// missing element.
int DbFGetElemRecordWord(int elemId);
// Removes the geometry association of each element; 13000021 when one is
// missing (the others are cleared).
int DbFClearElemsGeometry(int n, const int* elemIds);
// DbFSetElemsGeometry.
int DbFSetElemsGeometryF(int n, const int* geometryIds, const int* geometryTypes, const int* elemIds);
// Number of elements of each topology code, in one pass over the elements; 0.
int DbFCountElemsByTopology(int n, const int* codes, int* counts);
// Edges, faces and nodes per face of a topology; 13000113 for code 0, else
// the statuses of the topology definition reads.
int DbFGetElemTopNEdges(int code, int* count);
int DbFGetElemTopNFaces(int code, int* count);
int DbFGetElemTopNFaceNodes(int code, int* count);
