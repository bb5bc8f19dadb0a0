// Topology queries of the geometry records: the vertices of bodies, faces
// and edges, the visible solids above a surface and surfaces above an edge,
// and the curves at or between vertices; with the list records they fill.
#pragma once

#include <cstdint>

// A list record: an entity id, a count n and up to three arrays of n
// integers (application id 7).
struct AsmTopoList {
  int id;
  int count;
  int* a;  // loops / faces / edges / vertices
  int* b;  // edge ids / shells / senses
  int* c;  // senses / orientations
};

// Face edges: three arrays (loop numbers, edge ids, senses); a count of 0
// gives a record without arrays; 1000025 when memory fails.
AsmTopoList* AsmDbAllocFaceEdges(int count, int* status);
// Body faces: three arrays; 1001006 for a count below 1; 1000025 for the
// record, 1001007-1001009 for the first to third array.
AsmTopoList* AsmDbAllocBodyFaces(int count, int* status);
// Body edges: two arrays (edges, senses); a count below 1 gives null with
// status 0; 1000025 when memory fails.
AsmTopoList* AsmDbAllocBodyEdges(int count, int* status);
// Body and face vertices: one array; as the body edges.
AsmTopoList* AsmDbAllocBodyVertices(int count, int* status);
AsmTopoList* AsmDbAllocFaceVertices(int count, int* status);
void* AsmDbAllocMemory(int size, int* status);
// Free the arrays and the record; null is ignored. 0.
int AsmDbFreeFaceEdges(AsmTopoList* list);
int AsmDbFreeBodyFaces(AsmTopoList* list);
int AsmDbFreeBodyEdges(AsmTopoList* list);
int AsmDbFreeBodyVertices(AsmTopoList* list);
int AsmDbFreeFaceVertices(AsmTopoList* list);
void AsmDbFreeMemory(void* block);

constexpr int SGM_STS_TOPO_TOO_MANY_SOLIDS = 27000019;
constexpr int SGM_STS_TOPO_FACE_NOT_LISTED = 13000036;
constexpr int SGM_STS_TOPO_VERTEX_REPEATED = 13000004;
constexpr int SGM_STS_TOPO_COUNT_DIFFERS = 13000072;

// The first n vertex ids of the body (nothing for n <= 0) into ids.
void SgmDbGetGBdyVertexIds(int body, int n, int* ids, int* status);
int SgmDbGetNumVerticesBody(int body, int* count, int* status);
// The first n vertex ids of the face.
int SgmDbGetGFaceVertexIds(int face, int n, int* ids);
int SgmDbGetNumVerticesSurface(int surface, int* count, int* status);
// Start and end vertex of a curve: both 0 without vertices, both the one
// vertex of a closed curve; -1 for a record with more than two.
int SgmDbGetEdgeVertexIds(int curve, int* start, int* end);
int SgmDbGetEdgeVertexCount(int curve, int* count, int* start, int* end);

// Solids with a positive label that use the surface as a face.
int SgmDbCountUpperTopology(int surface, int* count);
// Their ids and the orientation words of their face entries, at most max
// (27000019 past it); 13000036 when a solid does not list the surface.
int SgmDbGetUpperTopology(int surface, int max, int* solids, int* senses);
// Surfaces using the curve that have a positive label or a visible solid.
int SgmDbCountSurfacesOfEdge(int curve, int* count);
int SgmDbGetSurfacesOfEdge(int curve, int max, int* surfaces);
// The curves at one vertex, or joining two (a repeated id counts as one
// vertex); the list is a block of application id 15 the caller frees (null
// with count 0 when a vertex has no curve). 13000004 for another repetition,
// 38002530 for more than two vertices.
int SgmDbCurvesJoiningVertices(int n, const int* ids, int* count, int** list);
int SgmDbCountCurvesJoiningVertices(int n, const int* ids, int* count);
// Into the caller's array of *count ids: 0 at once for *count 0; 13000072
// (and the true number in *count) when the number found differs.
int SgmDbGetCurvesJoiningVertices(int n, const int* ids, int* count, int* out);
