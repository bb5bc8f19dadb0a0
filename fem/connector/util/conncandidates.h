// Candidate shell elements of a set of grids and the search that projects
// connector locations onto them, nearest grids first. Tables are allocated
// under application 26 (MEM_APPL_FEM) and released by the caller with
// MEM_FREE.
#pragma once

constexpr int CONN_STS_NO_MEMORY = 2001073;
constexpr int CONN_STS_BAD_NODE_COUNT = -1;
constexpr int CONN_STS_NO_NORMAL = 4;
constexpr int CONN_MAX_ELEM_NODES = 8;

// One pair per (node, candidate element); a pair whose element id is not
// positive is disabled.
struct FemConnPair {
  int nodeId;
  int elemId;
};

// One per distinct node of a pair table, ascending node id.
struct FemConnNodeRec {
  int firstPair;
  double xyz[3];
  double dist2;
};

// Projection work record of one point; cleared by the caller before its
// first search.
struct FemConnProjWork {
  int side;              // 0 side A, 1 side B
  const char* listText;  // element list of the side's candidates, or null
  double projected[3];
  double tangentR[3];
  double tangentS[3];
  double sizeTolerance;
  int elemId;  // element whose node data the record holds
  int nodeCount;
  double nodes[CONN_MAX_ELEM_NODES][3];
  double normal[3];
  int nodeCount2;
  int nodeIds[CONN_MAX_ELEM_NODES];
};

// Candidate elements of the grids (n ids ascending): every element whose
// first (up to 8) nodes are all among the grids, with 3 to 9 nodes. The
// pair table is sorted by node id; one node record per distinct node.
int FemConnUProjectNodesFetch(int n, const int* nodeIds, FemConnPair** pairs, int* pairCount, FemConnNodeRec** nodeRecs,
                              int* nodeRecCount, int* elemCount);

// Projects each of k points onto the candidates, elements of the nearest
// grids first, until one lands on its element (and, with a reference
// normal, passes the feature-angle test). 0, or minus the number of points
// that found no element.
int FemConnUProjectOntoCandidates(const double* points, int k, const FemConnPair* pairs, int pairCount,
                                  FemConnNodeRec* nodeRecs, int nodeRecCount, const double* referenceNormal,
                                  FemConnProjWork* work);

// Projects the point onto one element (kind 2 with count -1: the element id
// is elemList[0]; the other kinds and counts take the region routes). 0,
// -1 for an element with fewer than 3 or more than 9 nodes, the
// projection's 1 to 3, 4 for a degenerate element plane, or the status of
// reading the element.
int FemConnUProjectOntoElement(const double point[3], int kind, int* elemList, int count, FemConnProjWork* work);

// The element-id route: the element's nodes (read once per record), the
// closest-point projection and the unit normal of the element plane.
int FemConnUProjectOntoElementId(const double point[3], int elemId, FemConnProjWork* work);
// Projection onto the nodes the record holds, with the plane normal.
int FemConnUProjectElementNodes(const double point[3], FemConnProjWork* work);

// 1 when the angle between the unit normals (sign ignored) is within the
// feature angle (real preference 1110, 20 degrees when unset).
int FemConnUFeatureAngleOk(const double a[3], const double b[3]);
