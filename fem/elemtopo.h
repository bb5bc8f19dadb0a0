// Element shapes: shape codes, dimensions, parametric centroids and the
// topology code of a (shape, node count) pair.
#pragma once

constexpr int ELEM_SHAPE_POINT = 1;
constexpr int ELEM_SHAPE_BAR = 2;
constexpr int ELEM_SHAPE_TRIANGLE = 3;
constexpr int ELEM_SHAPE_QUAD = 4;
constexpr int ELEM_SHAPE_TET = 5;
constexpr int ELEM_SHAPE_NONE = 6;
constexpr int ELEM_SHAPE_WEDGE = 7;
constexpr int ELEM_SHAPE_HEX = 8;

// A parametric point: four single-precision components, all ranges [0, 1].
// Bars use component 1, quadrilaterals 1-2, hexahedra 1-3; triangles carry
// three area coordinates, tetrahedra four volume coordinates, wedges three
// area coordinates and the axial coordinate last.
typedef float ElemParamPoint[4];

// Number of natural coordinates of a shape (1 for points and bars, 2 for
// triangles and quadrilaterals, 3 for solids); other codes come back as given.
int ElemTopoDimension(int shape);
// Copies the parametric centroid of shape code 1-8 (other codes: the
// origin).
void ElemTopoShapeInfo(int shape, float centroid[4]);
// Topology code from a dimension, node count and edge count: the shape is
// derived from dimension and edges and looked up with the node count.
// 0 with the code stored, 1 when the pair has no topology.
int ElemTopoCodeFromCounts(int dimension, int nodeCount, int corners, int midEdges, int midFaces, int midBodies,
                           int edgeCount, int faceCount, int* code);
