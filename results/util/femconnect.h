// Element face connectivity of the model entity index: for every face of
// every solid element the element across it, kept in a process-wide cache
// bound to the index generation, and from it the free and distinct faces of
// element sets and the free and distinct edges of face sets.
//
// Faces and edges carry the local numbers of the shape tables below (corner
// indices refer to the element's first corner nodes in record order):
//   triangle      face 0 (0,1,2); edges (0,1) (1,2) (2,0)
//   quadrilateral face 0 (0,1,2,3); edges (0,1) (1,2) (2,3) (3,0)
//   tetrahedron   faces (0,1,2) (0,1,3) (1,2,3) (2,0,3);
//                 edges (0,1) (1,2) (2,0) (0,3) (1,3) (2,3)
//   wedge         faces (1,0,2) (4,3,5) (1,0,3,4) (0,2,5,3) (2,1,4,5);
//                 edges (1,0) (0,2) (2,1) (4,3) (3,5) (5,4) (1,4) (0,3) (2,5)
//   hexahedron    faces (0,1,5,4) (3,2,6,7) (0,1,2,3) (1,5,6,2) (5,4,7,6)
//                 (4,0,3,7); edges (0,1) (1,5) (5,4) (4,0) (3,2) (2,6) (6,7)
//                 (7,3) (0,3) (1,2) (5,6) (4,7)
// Points, bars and connectors have no faces; pyramids have no corners, faces
// or edges here.
//
// Face bytes: one per element position, bit k for local face k. Edge words:
// one 16-bit word per element position, bit k for local edge k.
#pragma once

#include <cstdint>

constexpr int FEM_CONNECT_NO_MEMORY = 13000211;
constexpr int FEM_CONNECT_NO_FLAGS = 15400001;

// Validates the index and builds the face cache when it is not current; 0,
// the status of the validation, or 13000211 when memory ran out (the cache is
// then invalid).
int FEMConnectBuild();
// The id of the element across local face `face` of the element at the
// position, from the cache as it stands; -1 (also in *id) when there is none.
int FEMConnectGetFaceNeighbor(int elemPosition, int face, int* id);
// 1 unless the cache is current and its generation equals `generation`.
int FEMConnectIsStale(int generation);
int FEMConnectGetGeneration();
// The cache takes the index generation; 0 makes it invalid.
void FEMConnectMarkCurrent();
void FEMConnectInvalidate();
// Releases the cache.
void FEMConnectFree();

// Builds the cache, zeroes elemCount face bytes and fills those of the
// flagged positions: a triangle or quadrilateral gets its single face; a
// solid face k is set when no flagged element lies across it (free rule) or,
// with the distinct rule, also when the flagged element across it has the
// higher position (a shared face is kept once, on the lower position).
int FEMConnectFreeFaces(const uint8_t* flags, uint8_t* faceBytes);
int FEMConnectDistinctFaces(const uint8_t* flags, uint8_t* faceBytes);
// Free faces of the elements whose ids are in the ascending list: one byte
// per element found, in position order, packed without gaps. 15400001 when
// the flags cannot be allocated.
int FEMConnectFreeFacesOfIds(int n, const int* ids, uint8_t* faceBytes);
// Edges of the faces selected by the face bytes of positions first .. last.
// distinctWords (or null): each distinct edge once, on the first element in
// position order that has it. freeWords (or null): the edges that occur on
// the selected faces of exactly one element (higher-order edges also match on
// their interior nodes). Both are ORed into; 13000211 when memory runs out.
int FEMConnectEdges(int first, int last, const uint8_t* faceBytes, uint16_t* distinctWords, uint16_t* freeWords);
// Zeroes elemCount edge words, then runs FEMConnectEdges over all positions
// in free (distinct) mode unless faceCount is 0.
int FEMConnectFreeEdges(const uint8_t* faceBytes, int faceCount, uint16_t* edgeWords);
int FEMConnectDistinctEdges(const uint8_t* faceBytes, int faceCount, uint16_t* edgeWords);
// Node positions of the two corners of local edge `edge` of the element
// (-1 each when the element or edge is not valid).
void FEMConnectEdgeNodes(int elemPosition, int edge, int* first, int* second);

// Shape tables by index shape entry (shape code - 3; 0 triangle .. 5
// hexahedron): corner, face and edge counts (0 for other entries).
int FEMConnectShapeCorners(int shapeEntry);
int FEMConnectShapeFaces(int shapeEntry);
int FEMConnectShapeEdges(int shapeEntry);
// Corner count and corner indices of a local face; 0 when there is none.
int FEMConnectFaceCorners(int shapeEntry, int face, int corners[4]);
// Local edges of a local face; 0 when there is none.
int FEMConnectFaceEdges(int shapeEntry, int face, int edges[4]);
// Node positions of local face `face` of the element: its corners in table
// order, then its other nodes (empty slots skipped); of local edge `edge`:
// its two corners with the interior nodes between them. The number written
// (at most 16); 0 when the element has no such face or edge.
int FEMConnectFaceNodes(int elemPosition, int face, int nodes[16]);
int FEMConnectEdgeNodeList(int elemPosition, int edge, int nodes[16]);
// The local edge of the element named by entry `position` (1-based) of row
// `faceNumber` (1-based) of its topology's face table; -1 when there is none.
int FEMConnectPickEdge(int elemPosition, int faceNumber, int position);
// The local face of the element whose corners are those of face
// `topologyFace` (0-based) of its element topology; -1 when there is none.
int FEMConnectLocalFace(int elemPosition, int topologyFace);

// Position of an element id in the index (FEMIndexElemPosition) and the
// index element count; -1 and 0 without an index.
int FEMConnectGetElemIndex(int elemId);
int FEMConnectElemCount();
