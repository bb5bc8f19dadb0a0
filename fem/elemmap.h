// Geometry of one element in double precision on the complete Lagrange grid
// of its topology: the grid nodes the element lacks are completed by the
// topology's rules, so the map is x(u) = sum of grid functions times grid
// positions, with u the local coordinates that the FEM-field weights take.
#pragma once

constexpr int FEM_ELEM_MAP_MAX_GRID = 64;

struct FemElemMap {
  int dimension = 0;  // 0 point, 1 curve, 2 surface, 3 solid
  int order = 2;      // grid points per axis
  int gridCount = 1;
  double grid[FEM_ELEM_MAP_MAX_GRID][3] = {};
  signed char index[FEM_ELEM_MAP_MAX_GRID][3] = {};  // grid indices per axis
};

// The map of an element of the shape and node count whose node positions
// are given in node order (xyz, nodeCount triples); present[k] == 0 marks a
// node the element does not have. 0, or the status of the topology lookup
// (1 for a pair without topology, -999 or a database status from the layout).
int FemElemMapBuild(int shape, int nodeCount, const double* xyz, const int* present, FemElemMap* map);
// The same for a topology id of the database.
int FemElemMapBuildTopology(int topology, int nodeCount, const double* xyz, const int* present, FemElemMap* map);
// Point at local coordinates u (dimension values) and its derivatives
// d[k] = dx/du_k (may be null).
void FemElemMapEval(const FemElemMap& map, const double* u, double x[3], double d[3][3]);
