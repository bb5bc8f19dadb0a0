// Nodes of element edges and faces: per element the nodes that lie on one
// of its edges or faces, with their natural coordinates and their 1-based
// slots in the element.
#pragma once

constexpr int DB_STS_FACE_NUMBER_ZERO = 13000036;

// For n elements and one 1-based edge (face) number each: counts[i] nodes of
// element i, packed after those of element i - 1: node ids, natural
// coordinates (3 per node, padded with -1.0) and slot numbers. A missing
// element, or one without such nodes, counts 0 and the call then returns
// 13000021 after the whole list; an element whose topology cannot be read is
// skipped with count 0. The face form returns 13000036 at once for a face
// number of 0 and takes the nodes of the face's edges and its own nodes.
int DbFGetAllElemEdgeNodes(int n, const int* elemIds, const int* edges, int* counts, int* nodeIds, float* natural,
                           int* positions);
int DbFGetAllFaceNodes(int n, const int* elemIds, const int* faces, int* counts, int* nodeIds, float* natural,
                       int* positions);

constexpr int DB_STS_NO_EDGE_BETWEEN = 13000033;
// The edge of c nodes whose end nodes are a and b: among the elements using
// node a, in increasing id, the first that also uses b and has such an edge
// gives its node ids from a to b into nodeIds (c entries, 0 for an empty
// slot). 0 (nothing written when a equals b or c is 0); 13000033 when no
// element has such an edge.
int DbFGetEdgeNodesBetween(int a, int b, int c, int* nodeIds);
