// FEM-field values at located points: shape-function weights of the located
// elements, the field's nodal values and their weighted sums.
#pragma once

#include <vector>

#include "fields/femeval/fldlocate.h"

constexpr int FLD_STS_ELEM_WEIGHTS = 30001422;
constexpr int FLD_STS_NO_RESULTS = 30001438;
constexpr int FLD_STS_VECTOR_ENTITY = 30001420;
constexpr int FLD_MSG_NO_RESULTS = 30001441;

// Weights of the nodes of one element (node ids, 0 for an absent node) at
// local coordinates: 0, or the status of the topology or layout lookup.
int FldElemWeights(const int* nodeIds, int shape, int nodeCount, const double* local, float* weights);
// One row of maxNodes weights per point (zeros for a point without an
// element); 30001422 when an element's weights cannot be formed.
int FldElemWeightsAtPoints(const FldElemData& elems, int points, const int* element, const double* local,
                           float* weights);
// Per node of nodeIds the field's value (scalar) or three values (vector);
// nodes the field does not list keep their values. 30001438 (after message
// 30001441) for a field without entries; 30001420 for a vector field on
// other entities than nodes or elements.
int FldScalarNodalValues(int fieldId, int nodes, const int* nodeIds, float* values);
int FldVectorNodalValues(int fieldId, int nodes, const int* nodeIds, float* values);
// Results (components per point) from the weights and the nodal values of
// the distinct nodes (rows of nodeRows).
int FldAssembleValues(const float* weights, const float* nodalValues, int components, const FldElemData& elems,
                      const int* nodeRows, int points, const FldLocated& located, int option, float* results);

// A FEM field over the elements of a group at points of three coordinates:
// located, weighted and assembled (components 1 or 3).
// frame: above 0, the points are in that frame's own form.
int FldEvalFemPoints(int groupId, int fieldId, int points, const float* xyz, int components, int option, int frame,
                     int nvar, double distTol, float* results);
