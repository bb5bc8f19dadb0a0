// The topology of a face (a surface seen as a face) and of a body (a solid
// seen as a body) as id arrays.
#pragma once

// Loop count (the highest loop number of the face's edge uses) and edge-use
// count. With withLoopEdges, *loops gives the entries of edgesPerLoop: a
// different loop count, or no array, gives 1000025; else the array receives
// each loop's edge-use count.
void SgmDbGetNumLoopsFace(int face, int withLoopEdges, int* loops, int* edges, int* edgesPerLoop, int* status);
// The first n edge uses of the face: loop numbers, edge ids, senses.
int SgmDbGetGFaceEdgeIds(int face, int unused, int n, int* loops, int* edges, int* senses);
// A one-loop, four-edge untrimmed face: its edges in list order and senses,
// a closed edge shorter than the geometry tolerance as id 0; 38000002 for
// another face (outputs untouched).
int SgmDbGetFaceEdgeIds(int face, int edges[4], int senses[4]);
// The four vertices of a one-loop four-edge face; 38000002 otherwise.
int SgmDbGetFaceVertexIds(int face, int vertices[4]);
void SgmDbGetNumFacesBody(int body, int* count, int* status);
void SgmDbGetNumEdgesBody(int body, int* count, int* status);
// The first n face entries: face ids, orientation codes and senses (for a
// parametric solid derived from the entry's index and code, for a B-rep body
// the code itself). 1001006 for n <= 0.
void SgmDbGetGBdyFaceIds(int body, int n, int* faces, int* orientations, int* senses, int* status);
// A body of exactly six faces; 38000005 otherwise.
int SgmDbGetBodyFaceIds(int body, int faces[6], int orientations[6]);
// The body's edges and their second words (n the body's edge count).
void SgmDbGetGBdyEdgeIds(int body, int n, int* edges, int* seconds, int* status);
// A parametric solid's twelve edges, closed ones shorter than the tolerance
// as id 0; 38000005 for a B-rep body.
int SgmDbGetBodyEdgeIds(int body, int edges[12], int seconds[12]);
// A parametric solid's eight vertices; 38000005 for a B-rep body.
int SgmDbGetBodyVertexIds(int body, int vertices[8]);
