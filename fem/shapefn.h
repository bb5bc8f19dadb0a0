// Node layouts of the standard element patterns and their parametric
// shape-function sets (single precision, points of fem/elemtopo.h).
#pragma once

#include "fem/elemtopo.h"

constexpr int ELEM_STS_NO_LAYOUT = 4600504;     // node count without a layout: the 64-node hexahedron's
constexpr int ELEM_STS_NO_SHAPE_FNS = 4600610;  // node count without a set: the shape's linear set

// Shape function of one node: Ni at a parametric point.
typedef float (*ElemShapeFn)(const float* point);

// The parametric points of the layout that serves (shape, node count), in
// node order: 0, or 4600504 with the 64-node hexahedron layout.
int ElemTopoNodeLayout(int shape, int nodeCount, const ElemParamPoint** layout);
// The shape-function set of (shape, node count); *setNodes receives the
// node count of the set. 0, or 4600610 with the shape's linear set.
int ElemTopoShapeFunctions(int shape, int nodeCount, int* setNodes, const ElemShapeFn** set);
// Values of the n-point bar set in positional order (points 0, 1/2, 1 or
// 0, 1/3, 2/3, 1) at xi.
void ElemTopoEvalShapeFunctionsAt(int n, float xi, float* values);
// m components interpolated at xi along a bar whose n points (positional
// order) carry m values each.
void ElemTopoEvalShapeFunctions(int n, int m, const float* nodalValues, float xi, float* out);
