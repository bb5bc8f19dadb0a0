// Element topology cache: the most recently used topology of each dimension
// (0 to 3) read from the database's topology definitions, with its edge and
// face tables cut into fixed-width rows, the ordered node list and the
// topology of every face, and the maps from a solid face's two parameters
// to the solid's three parametric coordinates.
//
// Local node, edge and face numbers are 0-based unless stated. Addresses
// handed out point into the cache and stay valid until a topology of the
// same dimension is loaded. Process-wide state, one thread.
#pragma once

constexpr int ELEM_TOPO_MAX_EDGES = 12;
constexpr int ELEM_TOPO_EDGE_WIDTH = 4;
constexpr int ELEM_TOPO_MAX_FACES = 6;
constexpr int ELEM_TOPO_FACE_WIDTH = 8;
constexpr int ELEM_TOPO_MAX_NODES = 64;
constexpr int ELEM_TOPO_FACE_NODES = 16;

// A face parameter map: u of point `index` is pts[index], v is pts[index + 4].
typedef float (*ElemTopoParamMap)(const float* pts, int index);

// 1 when the code's record is current afterwards, 0 on failure (an unknown
// topology or face topology; the messages go to standard output).
int ElemTopoLoad(int code);
// Forgets every record, the current record and the face maps.
void ElemTopoCacheReset();

// Value accessors: they load the code first and read the current record.
const char* ElemTopoName(int code);
int ElemTopoDimensionOf(int code);
int ElemTopoEdgeDegree(int code);
int ElemTopoNodeTotal(int code);
int ElemTopoNodeTotalAlt(int code);
int ElemTopoCornerCount(int code);
int ElemTopoMidEdgeCount(int code);
int ElemTopoMidFaceCount(int code);
int ElemTopoEdgeCount(int code);
int ElemTopoFaceCount(int code);
int ElemTopoFaceEdgeCount(int code, int face);
int ElemTopoMaxFaceNodes(int code);
int ElemTopoExtraValues(int code);
int ElemTopoShape(int code);
// The face's topology code when the dimension is at least 2, else 0.
int ElemTopoFaceTopology(int code, int face);
int ElemTopoFaceTopologyAlt(int code, int face);
int ElemTopoMidNodeSum(int code);
int ElemTopoTouch(int code);

// Accessors that report failure: 0, or 1 when the topology cannot be
// loaded or has too low a dimension (1 for edges, 2 for faces).
int ElemTopoGetEdge(int code, int edge, int* count, const int** row);
int ElemTopoGetFace(int code, int face, int* count, const int** list);
int ElemTopoGetFaceDef(int code, int face, int* faceTopology, int* edgeCount, const int** edgeRow, int* nodeCount,
                       const int** nodeList);
// 1-based position of value among the first edge-count entries of the
// face's database face row; 1 when absent.
int ElemTopoFindInFaceRow(int code, int face, int value);
// Entry at the 1-based position (1 to 8) of the 1-based face's database row.
int ElemTopoTableEntry(int code, int face, int position);
// The three maps (one per solid coordinate) of the face; 1 when the
// topology cannot be loaded, has dimension below 3 or extra values per node.
// The maps of every face are rebuilt only when key differs from the last.
int ElemTopoFaceParamMaps(int code, int key, int face, ElemTopoParamMap maps[3]);
