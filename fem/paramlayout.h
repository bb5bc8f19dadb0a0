// Parametric layouts of element topologies on the complete Lagrange grids
// (BAR2/3/4, QUAD4/9/16, HEX8/27/64) and the linear rules that complete the
// grid nodes a topology lacks. Arguments by reference, lists 1-based.
#pragma once

constexpr int FEM_PARAM_STS_NOT_FOUND = -999;
constexpr int FEM_PARAM_MAX_TOPOLOGIES = 100;

// Dimension, order (grid points per axis), node count and, per node of the
// topology, the grid node at its natural position: 0, -999 for a topology
// outside the first 100 of the database or with a node off the grid, or a
// database status.
int FEM_PARAM_ELEM_LAYOUT(const int* topologyId, int* dimension, int* order, int* nodeCount, int* gridNodes);
// The grid nodes that can be missing, in the order they can be derived.
int FEM_PARAM_EDGE_NODES(const int* order, const int* dimension, int* count, int* nodes);
// The rule of list position *position: term count (2, 8 or 12), term grid
// nodes and weights. Positions without a rule write nothing.
int FEM_PARAM_EDGE_DATA(const int* order, const int* dimension, const int* position, int* termCount, int* nodes,
                        float* weights);
// Makes the next FEM_PARAM_ELEM_LAYOUT read the database's topologies again
// (a new database is open).
void FemParamLayoutReset();
// Registers FemParamLayoutReset to run whenever a database is opened or closed, so that no
// layout read from one database answers for another.
void FemRegisterDbSessionHooks();

// Grid node number (1-based) of natural coordinates on the complete Lagrange
// element of the dimension and order; 0, or 1 when a coordinate is off the
// grid (to 2 significant digits).
int ELEM_LAGRANGE_NODE_NUMBER(const float* coords, int* node, const int* dimension, const int* order);
