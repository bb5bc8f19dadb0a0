// Element location, local axes and the angle of an orientation vector in an
// element, for batches of elements given by node ids, shape code (1 point,
// 2 bar, 3 triangle, 4 quadrilateral, 5 tetrahedron, 6 pyramid, 7 wedge,
// 8 hexahedron) and node count. By-reference convention: every argument by
// address, arrays passed by their element 1; NODES(MAXN, N) holds the node
// ids of element i in column i.
#pragma once

#include <vector>

constexpr int EP_STS_TYPE_NAME = 29005001;     // element type name could not be built, or more than 20 types
constexpr int EP_STS_NO_SHAPE_FNS = 29005002;  // no shape functions for a type other than a point
constexpr int EP_MAX_ELEM_TYPES = 20;
constexpr int EP_ELEM_TYPE_NAME_LEN = 7;
constexpr int EP_MAX_TYPE_WEIGHTS = 64;

// LOC(3, N): each element's point at its parametric centre; AXES(3, 3, N):
// its unit axes x, y, z (quadrilaterals: normal from the diagonals, x along
// edge 1-2 in the element plane; others: x along 1-2, z normal to 1-2 and
// 1-3; bars: y across x, towards the global axis least along x; points: the
// global axes); V12(3, N): node 2 minus node 1. One node read for the batch.
// 0, 29001001 (no memory), 29005001, 29005002, the node read's status, or 1
// when the last element's last axis had zero length.
int EP_GET_ELEM_LOC(const int* N, const int* MAXN, const int* NODES, const int* SHAPE, const int* NNODES, float* LOC,
                    float* AXES, float* V12);
// ANGLE (radians, from x towards y) of VEC in the element's axes; VEC is
// normalised in place, and V12 too for quadrilaterals, whose angle is taken
// from edge 1-2 in the element plane. 0 (or the V12 normalisation's 1); -1
// for a zero vector or one along the element normal, ANGLE untouched.
int EP_CALC_ELEM_ANGLE(float* VEC, const float* AXES, const int* SHAPE, float* V12, float* ANGLE);

// Element types of the batch: TYPEIDX(i) is element i's entry among NTYPES
// (shape, used node count, name such as "QUAD8"); at most 20 entries.
// TNAMES holds 7 characters per entry, blank padded.
int EP_CLASSIFY_ELEM_TYPES(const int* N, const int* MAXN, const int* SHAPE, const int* NNODES, const int* NODES,
                           int* TYPEIDX, int* NTYPES, int* TSHAPE, int* TNUSED, char* TNAMES, int namelen);
// Used node count of one element: the corner count when a node after the
// corners is 0, else its node count.
int EP_ELEM_CORNER_COUNT(const int* NODES, const int* NNODES, const int* SHAPE, int* SHAPEOUT, int* NUSED);
// Index of (SHAPE, NUSED) among the types, appended when absent.
int EP_ELEM_TYPE_LOOKUP(int* NTYPES, int* TSHAPE, int* TNUSED, char* TNAMES, int namelen, const int* SHAPE,
                        const int* NUSED, int* TYPEIDX);
// WEIGHTS(1..count, t): shape-function values of type t at the parametric
// centre of its shape (a single 1.0 for points and pyramids).
int EP_CENTRE_SHAPE_WEIGHTS(const int* NTYPES, const char* TNAMES, int namelen, const int* TSHAPE, float* WEIGHTS);
// LIST(1..NLIST): the distinct node ids of the batch, ascending (0 included).
int EP_COLLECT_ELEM_NODE_IDS(const int* N, const int* MAXN, const int* NODES, const int* NNODES, int* NLIST, int* LIST);
// POS(j, i): the row of node j of element i in LIST; a leading 0 of LIST is
// then replaced by the lowest real node id.
int EP_LOOKUP_ELEM_NODES(const int* NODES, const int* N, const int* MAXN, int* LIST, const int* NLIST,
                         const int* NNODES, int* POS);
int EP_ELEM_CENTRES(const int* POS, const int* N, const int* MAXN, const float* XYZ, const int* NLIST,
                    const int* TYPEIDX, const float* WEIGHTS, const int* TNUSED, float* LOC);
int EP_GET_VECS(const int* POS, const int* N, const int* MAXN, const float* XYZ, const int* NLIST, const int* SHAPE,
                const int* NNODES, float* AXES);
int EP_GET_VEC12(const int* POS, const int* N, const int* MAXN, const float* XYZ, const int* NLIST, const int* SHAPE,
                 const int* NNODES, float* V12);
float EP_VEC_DOT(const float* A, const float* B);

// The located nodes of a batch, shared with the field values at element
// points: types with their centre weights, the node list with its
// coordinates, and the row in the list of every element node.
struct EpElemBatch {
  int ntypes = 0;
  int tshape[EP_MAX_ELEM_TYPES] = {};
  int tnused[EP_MAX_ELEM_TYPES] = {};
  char tnames[EP_MAX_ELEM_TYPES * EP_ELEM_TYPE_NAME_LEN] = {};
  float weights[EP_MAX_TYPE_WEIGHTS * EP_MAX_ELEM_TYPES] = {};
  std::vector<int> typeIdx;  // N
  std::vector<int> pos;      // MAXN x N
  int nlist = 0;
  std::vector<int> list;   // NLIST node ids
  std::vector<float> xyz;  // 3 x NLIST
};
// Classifies the elements, weights their types, collects their nodes and
// reads the coordinates in one request: 0, or the first failing status
// (29001001 when storage cannot be had).
int EpElemBatchPrepare(int n, int maxn, const int* nodes, const int* shape, const int* nnodes, EpElemBatch* batch);
