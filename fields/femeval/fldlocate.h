// Location of points in the elements of a group: per point the element that
// contains it (or the nearest one), its local coordinates in that element,
// the projected point and the distance to it.
#pragma once

#include <vector>

struct FemElemMap;

constexpr int FLD_STS_POOL_BLOCK = 30001416;
constexpr int FLD_STS_NODE_COORDS = 30001417;
constexpr int FLD_STS_ELEMENT_FORM = 30001418;
constexpr int FLD_STS_NODE_TABLE = 30001421;
constexpr int FLD_STS_CANDIDATE_MEMORY = 30001401;
constexpr int FLD_STS_UNKNOWN_TOPOLOGY = -1000;
constexpr int FLD_MSG_BEYOND_TOLERANCE = 30001451;
constexpr int FLD_MSG_NO_ELEMENT = 30001424;
constexpr int FLD_MSG_BEYOND_LIMIT = 30001425;

// Elements of a located evaluation (0-based rows; node slots 0 when empty).
struct FldElemData {
  int count = 0;
  int maxNodes = 0;
  std::vector<int> ids;
  std::vector<int> shapes;
  std::vector<int> nodeCounts;
  std::vector<int> nodeIds;  // count rows of maxNodes
};

struct FldLocateSettings {
  double paramTol = 0.0005;
  double distTol = 0.005;
  int iterations = 50;
  double limit = 1.0;  // ratio of distance to element size
  int option = 1;      // extrapolation option of the field
  int nvar = 0;        // coordinate replaced by a constant (1-3), 0 none
  int frame = 0;       // above 0: the points are in this frame's own form
};

// Per point: element position (1-based; 0 beyond the search limit, -1 none),
// local coordinates, distance (0 inside, -1 none), projected point and the
// outside flag; with the counts posted at the end.
struct FldLocated {
  std::vector<int> element;
  std::vector<double> local;  // 3 per point
  std::vector<double> distance;
  std::vector<double> projected;  // 3 per point
  std::vector<int> outside;
  int beyondTolerance = 0;
  int withoutElement = 0;
  int beyondLimit = 0;
};

// Power-form coefficients of an element map, 3 coordinates of 4 (curve),
// 16 (surface, by columns, entry (i, j) multiplying u^(4-i) v^(4-j)) or 64
// (solid, slice k multiplying w^(4-k)) reals.
void FldElemPowerForm(const FemElemMap& m, float* coeffs);
// The foot point of p on the element from start by the Newton search on the
// element's power form (single precision); true at a minimum, with its
// local coordinates in u.
bool FldElemFootPoint(const FemElemMap& m, const double* p, const double* start, int iterations, double* u);

// Largest node count of the elements of group *groupId (0: the model); 64
// when there are none.
int FLD_COUNT_TARGET_ELEMS(const int* groupId, int* maxNodes);
// Elements of a group (0: the model) with their shapes, node counts and
// node ids; -1000 when an element's topology is unknown.
int FldGatherGroupElems(int groupId, FldElemData* elems);
// Node ids, shape and node count per element of *count ids, *slots node
// slots each; -1000 when an element's topology is unknown.
int FLD_GET_ELEM_TOPO_INFO(const int* count, const int* slots, const int* elemIds, int* nodeIds, int* shapes,
                           int* nodeCounts);

// Boxes (x min, x max, y min, y max, z min, z max, size) and centres of the
// elements from their node rows into xyz (-1: no node).
int FldElementBoxes(int elements, int maxNodes, const int* nodeRows, const double* xyz, double distTol, double* boxes,
                    double* centres);
// Candidates of a point: (ratio, 1-based position) sorted by ratio, at most
// capacity, *found of them; the other slots get 1.1 * limit and element 1.
// The grid finds the elements whose box holds the point (rebuilt when asked);
// the scan every element within the limit; both through the search grid.
int FldCandidatesGrid(int rebuild, int capacity, double limit, const double* point, int elements, const double* centres,
                      const double* boxes, double* ratios, int* positions, int* found);
int FldCandidatesScan(int rebuild, int capacity, double limit, const double* point, int elements, const double* centres,
                      const double* boxes, double* ratios, int* positions, int* found);
// Every element, sorted by ratio.
int FldCandidatesAll(const double* point, const double* centres, int elements, const double* boxes, double* ratios,
                     int* positions);
// Releases the search grid and its work arrays.
int FldReleaseSearch();

// Locates points (3 coordinates each) in the elements whose node positions
// are xyz (rows of nodeRows); posts the counts. With a frame the points are
// given in its own form (angles in radians) and the taken-out coordinate is
// replaced there, on the points and the nodes alike.
int FldLocatePoints(const FldElemData& elems, const int* nodeRows, const double* xyz, int points,
                    const double* pointXyz, const FldLocateSettings& settings, FldLocated* out);
// The same over the elements of a database group: node coordinates read,
// node ids gathered into one sorted table (its rows in nodeRows).
int FLD_EVAL_ELEMS_DRIVER(const FldElemData& elems, int points, const double* pointXyz,
                          const FldLocateSettings& settings, std::vector<int>* nodeTable, std::vector<int>* nodeRows,
                          FldLocated* out);
