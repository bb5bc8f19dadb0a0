/*
 * Turns a batch of elements, given as node ids with shape codes, into evaluation points, local
 * axes and edge vectors, and measures a direction's angle in those axes. EpElemBatchPrepare runs
 * first: it groups elements into types, weights each type's nodes at its parametric centre, and
 * reduces the node ids to one sorted list so coordinates are read once. Its position table then
 * leads from an element's node to a coordinate row, and the geometry routines work from that table
 * alone. EP_CALC_ELEM_ANGLE is separate and takes the axes and edge vector that EP_GET_ELEM_LOC
 * produces.
 */
#include "elementprops/EpElemLoc.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "db/fem/node/dbnode.h"
#include "elementprops/EpFrameNumerics.h"
#include "elementprops/EpIntRoutines.h"
#include "elementprops/results/EpGetElemProps.h"
#include "fem/shapefnname.h"
#include "solidtools/pstools/elemevalpoints.h"
#include "geom/math/mathvec.h"

namespace {

constexpr float kElemLocUnitTol = 1e-10f;
constexpr float kElemLocSysEps = 1e-10f;
const char* const kElemLocShapeWords[8] = {"PT", "BAR", "TRIA", "QUAD", "TET", "PYR", "WEDGE", "HEX"};
constexpr int kElemLocCorners[8] = {1, 2, 3, 4, 4, 5, 6, 8};

// Column-major index with 0-based row and column: row 2 of column 3 in an 8-row table is 3 * 8 + 2
// = 26. Widening before the multiplication keeps large batches from overflowing int.
inline std::size_t elemLocAt(int row, int column, int rows) {
  return static_cast<std::size_t>(column) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(row);
}

// Coordinates of node j (0-based) of element i.
const float* elemLocNode(const int* pos, int maxn, const float* xyz, int i, int j) {
  // Position entries are 1-based rows of the node list, hence the - 1. The entry must have been
  // filled by EP_LOOKUP_ELEM_NODES, because an unused slot holds 0 and would point before the
  // array.
  return xyz + 3 * static_cast<std::size_t>(pos[elemLocAt(j, i, maxn)] - 1);
}

// Normalises in place; a nonzero result means the vector had no usable length. Callers that ignore
// the result carry on with whatever the vector then holds.
int elemLocUnit(float* v) { return MATH_VEC_CLEAN_UNIT(&kElemLocUnitTol, v); }

void elemLocCross(const float* a, const float* b, float* c) {
  const int one = 1;
  MATH_VEC_CROSS_N(&one, a, b, c);
}

void elemLocSub(const float* a, const float* b, float* c) {
  const int three = 3;
  MathVecSub(&three, a, b, c);
}

}  // namespace

float EP_VEC_DOT(const float* A, const float* B) { return A[0] * B[0] + A[1] * B[1] + A[2] * B[2]; }

int EP_ELEM_CORNER_COUNT(const int* NODES, const int* NNODES, const int* SHAPE, int* SHAPEOUT, int* NUSED) {
  *SHAPEOUT = *SHAPE;
  *NUSED = *NNODES;
  if (*SHAPE < 1 || *SHAPE > 8) return 0;
  const int corners = kElemLocCorners[*SHAPE - 1];
  // Only slots after the corners are tested. One 0 there drops every such node, so an 8-node
  // quadrilateral with ids 1 2 3 4 5 0 7 8 counts as 4 nodes, not 7.
  for (int j = corners; j < *NNODES; ++j)
    if (NODES[j] == 0) {
      *NUSED = corners;
      break;
    }
  return 0;
}

int EP_ELEM_TYPE_LOOKUP(int* NTYPES, int* TSHAPE, int* TNUSED, char* TNAMES, int namelen, const int* SHAPE,
                        const int* NUSED, int* TYPEIDX) {
  // The search comes before the capacity test, so a full table still serves types it already
  // holds; only a further distinct type fails.
  for (int t = 0; t < *NTYPES; ++t)
    if (TSHAPE[t] == *SHAPE && TNUSED[t] == *NUSED) {
      *TYPEIDX = t + 1;
      return 0;
    }
  if (*NTYPES >= EP_MAX_ELEM_TYPES || *SHAPE < 1 || *SHAPE > 8 || *NUSED < 0) return EP_STS_TYPE_NAME;
  char name[32];
  // The shape's word and the first two digits of the used node count.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", *NUSED);
  // Cutting at two digits bounds the name: the longest shape word has 5 letters, so "WEDGE15"
  // exactly fills the 7 characters of a type name.
  digits[2] = '\0';
  std::snprintf(name, sizeof name, "%s%s", kElemLocShapeWords[*SHAPE - 1], digits);
  const int t = (*NTYPES)++;
  TSHAPE[t] = *SHAPE;
  TNUSED[t] = *NUSED;
  char* slot = TNAMES + static_cast<std::size_t>(t) * static_cast<std::size_t>(namelen);
  // Names are stored blank padded with no terminator, so a reader must go by namelen, as
  // EP_CENTRE_SHAPE_WEIGHTS does.
  std::memset(slot, ' ', static_cast<std::size_t>(namelen));
  const std::size_t len = std::strlen(name);
  std::memcpy(slot, name, len < static_cast<std::size_t>(namelen) ? len : static_cast<std::size_t>(namelen));
  *TYPEIDX = t + 1;
  return 0;
}

int EP_CLASSIFY_ELEM_TYPES(const int* N, const int* MAXN, const int* SHAPE, const int* NNODES, const int* NODES,
                           int* TYPEIDX, int* NTYPES, int* TSHAPE, int* TNUSED, char* TNAMES, int namelen) {
  *NTYPES = 0;
  // Types are numbered from 1 in order of first appearance. A failure stops the loop, leaving
  // later TYPEIDX entries unset.
  for (int i = 0; i < *N; ++i) {
    int shape = 0, used = 0;
    EP_ELEM_CORNER_COUNT(NODES + elemLocAt(0, i, *MAXN), &NNODES[i], &SHAPE[i], &shape, &used);
    if (int st = EP_ELEM_TYPE_LOOKUP(NTYPES, TSHAPE, TNUSED, TNAMES, namelen, &shape, &used, &TYPEIDX[i])) return st;
  }
  return 0;
}

int EP_CENTRE_SHAPE_WEIGHTS(const int* NTYPES, const char* TNAMES, int namelen, const int* TSHAPE, float* WEIGHTS) {
  for (int t = 0; t < *NTYPES; ++t) {
    char name[EP_ELEM_TYPE_NAME_LEN + 1] = {};
    const int len = namelen < EP_ELEM_TYPE_NAME_LEN ? namelen : EP_ELEM_TYPE_NAME_LEN;
    std::memcpy(name, TNAMES + static_cast<std::size_t>(t) * static_cast<std::size_t>(namelen),
                static_cast<std::size_t>(len));
    // The shape-function lookup takes a C string, so the blank padding is stripped. The buffer has
    // one zeroed byte more than the longest name, which keeps a full 7-character name terminated.
    for (int k = len - 1; k >= 0 && name[k] == ' '; --k) name[k] = '\0';
    float* w = WEIGHTS + static_cast<std::size_t>(t) * EP_MAX_TYPE_WEIGHTS;
    ShapeFnTable table;
    int count = 0;
    const int shape = TSHAPE[t];
    if (ShapeFnTableForElement(name, &count, table) != 0) {
      // A point needs no shape functions: its single node carries the whole weight. For any other
      // shape, a missing table ends the call.
      if (shape != 1) return EP_STS_NO_SHAPE_FNS;
      w[0] = 1.0f;
      continue;
    }
    // Each type owns a fixed column of 64 weights, so the count is capped to keep the evaluation
    // from running into the next type's column.
    if (count > EP_MAX_TYPE_WEIGHTS) count = EP_MAX_TYPE_WEIGHTS;
    const float third = 1.0f / 3.0f;
    // The centre depends on the shape's parameter range: 1/3, 1/3 for a triangle, 1/4 three times
    // for a tetrahedron, 1/2 per direction for bars, quadrilaterals and hexahedra. A wedge
    // combines the triangle's centre with the middle of its height.
    switch (shape) {
      case 2:
        ShapeFnEvalAll1D(count, table, 0.5f, w);
        break;
      case 3:
        ShapeFnEvalAll2D(count, table, third, third, w);
        break;
      case 4:
        ShapeFnEvalAll2D(count, table, 0.5f, 0.5f, w);
        break;
      case 5:
        ShapeFnEvalAll3D(count, table, 0.25f, 0.25f, 0.25f, w);
        break;
      case 7:
        ShapeFnEvalAll3D(count, table, third, third, 0.5f, w);
        break;
      case 8:
        ShapeFnEvalAll3D(count, table, 0.5f, 0.5f, 0.5f, w);
        break;
      default:
        w[0] = 1.0f;
        break;
    }
  }
  return 0;
}

int EP_COLLECT_ELEM_NODE_IDS(const int* N, const int* MAXN, const int* NODES, const int* NNODES, int* NLIST,
                             int* LIST) {
  int total = 0;
  for (int i = 0; i < *N; ++i)
    for (int j = 0; j < NNODES[i]; ++j) LIST[total++] = NODES[elemLocAt(j, i, *MAXN)];
  *NLIST = total;
  // LIST must have room for every element node, duplicates included, because the ids are gathered
  // first and only then sorted and reduced.
  EP_SORT_UNIQUE_INT(LIST, NLIST, &total);
  return 0;
}

int EP_LOOKUP_ELEM_NODES(const int* NODES, const int* N, const int* MAXN, int* LIST, const int* NLIST,
                         const int* NNODES, int* POS) {
  const int stride = 1;
  for (int i = 0; i < *N; ++i)
    for (int j = 0; j < NNODES[i]; ++j) {
      const std::size_t at = elemLocAt(j, i, *MAXN);
      POS[at] = ARRAY_BSEARCH_INT(&NODES[at], LIST, &stride, NLIST);
    }
  // Must follow all the searches, which need 0 still present and the list ascending. A list 0 5 9
  // becomes 5 5 9, so the coordinate read asks for an existing node while positions that referred
  // to 0 stay valid.
  if (*NLIST >= 2 && LIST[0] == 0) LIST[0] = LIST[1];
  return 0;
}

int EP_ELEM_CENTRES(const int* POS, const int* N, const int* MAXN, const float* XYZ, const int* NLIST,
                    const int* TYPEIDX, const float* WEIGHTS, const int* TNUSED, float* LOC) {
  // An evaluation node of 0 asks for the parametric centre. The vector may throw std::bad_alloc,
  // which the caller has to catch.
  const std::vector<int> centres(static_cast<std::size_t>(*N > 0 ? *N : 0), 0);
  return ELEM_EVAL_POINTS(POS, N, MAXN, XYZ, centres.data(), NLIST, TYPEIDX, WEIGHTS, TNUSED, LOC);
}

// Each pass overwrites the status, so the result speaks for the last element only. Axes go out as
// nine floats per element: x, then y, then z.
int EP_GET_VECS(const int* POS, const int* N, const int* MAXN, const float* XYZ, const int*, const int* SHAPE,
                const int* NNODES, float* AXES) {
  int status = 0;
  for (int i = 0; i < *N; ++i) {
    float* x = AXES + 9 * static_cast<std::size_t>(i);
    float* y = x + 3;
    float* z = x + 6;
    const int nn = NNODES[i];
    if (nn < 2) {
      // A point: the global axes.
      for (int k = 0; k < 9; ++k) x[k] = k % 4 == 0 ? 1.0f : 0.0f;
      status = 0;
      continue;
    }
    const float* n1 = elemLocNode(POS, *MAXN, XYZ, i, 0);
    const float* n2 = elemLocNode(POS, *MAXN, XYZ, i, 1);
    // The sum and the difference of the two unit diagonals are perpendicular, and their cross
    // product gives a normal even for a warped quadrilateral. For the unit square (0,0) (1,0)
    // (1,1) (0,1) the diagonals run along (1,1) and (1,-1), giving xp = (1,0), yp = (0,1) and z
    // upwards.
    if (SHAPE[i] == 4 && nn >= 4) {
      const float* n3 = elemLocNode(POS, *MAXN, XYZ, i, 2);
      const float* n4 = elemLocNode(POS, *MAXN, XYZ, i, 3);
      float g1[3], g2[3], xp[3], yp[3];
      elemLocSub(n3, n1, g1);
      elemLocUnit(g1);
      elemLocSub(n2, n4, g2);
      elemLocUnit(g2);
      MathVecAdd(g1, g2, xp, 3);
      elemLocUnit(xp);
      elemLocSub(g1, g2, yp);
      elemLocUnit(yp);
      elemLocCross(xp, yp, z);
      elemLocUnit(z);
      elemLocSub(n2, n1, x);
      elemLocUnit(x);
      elemLocCross(z, x, y);
      elemLocUnit(y);
      float xx[3];
      // Edge 1-2 of a warped element need not lie in the plane normal to z. Since y is
      // perpendicular to both z and the edge, y cross z is the edge's direction within that plane,
      // which makes the three axes orthogonal.
      elemLocCross(y, z, xx);
      x[0] = xx[0], x[1] = xx[1], x[2] = xx[2];
      status = elemLocUnit(x);
      continue;
    }
    elemLocSub(n2, n1, x);
    elemLocUnit(x);
    float y0[3];
    if (SHAPE[i] == 2 || nn < 3) {
      // A bar: across x towards the global axis least along it.
      int least = 0;
      // The least aligned axis cannot be parallel to the bar, so the cross product below has
      // length. Ties keep the lower index: a bar along global x picks global y and ends up with
      // the global axes.
      for (int c = 1; c < 3; ++c)
        if (std::fabs(x[c]) < std::fabs(x[least])) least = c;
      y0[0] = y0[1] = y0[2] = 0.0f;
      y0[least] = 1.0f;
    } else {
      elemLocSub(elemLocNode(POS, *MAXN, XYZ, i, 2), n1, y0);
      elemLocUnit(y0);
    }
    // y0 is only a rough direction, not square to x. Crossing twice yields z normal to both, then
    // a y perpendicular to x on the side of y0.
    elemLocCross(x, y0, z);
    elemLocUnit(z);
    elemLocCross(z, x, y);
    status = elemLocUnit(y);
  }
  return status;
}

int EP_GET_VEC12(const int* POS, const int* N, const int* MAXN, const float* XYZ, const int*, const int*,
                 const int* NNODES, float* V12) {
  for (int i = 0; i < *N; ++i) {
    float* v = V12 + 3 * static_cast<std::size_t>(i);
    if (NNODES[i] < 2) {
      v[0] = v[1] = v[2] = 0.0f;
      continue;
    }
    elemLocSub(elemLocNode(POS, *MAXN, XYZ, i, 1), elemLocNode(POS, *MAXN, XYZ, i, 0), v);
  }
  return 0;
}

// The steps depend on each other: names before weights, the sorted list before the position
// search, and that search before the read, since it may replace a leading 0. On failure the batch
// is left partly filled.
int EpElemBatchPrepare(int n, int maxn, const int* nodes, const int* shape, const int* nnodes, EpElemBatch* batch) {
  try {
    batch->typeIdx.assign(static_cast<std::size_t>(n), 0);
    batch->pos.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(maxn), 0);
    if (int st = EP_CLASSIFY_ELEM_TYPES(&n, &maxn, shape, nnodes, nodes, batch->typeIdx.data(), &batch->ntypes,
                                        batch->tshape, batch->tnused, batch->tnames, EP_ELEM_TYPE_NAME_LEN))
      return st;
    if (int st = EP_CENTRE_SHAPE_WEIGHTS(&batch->ntypes, batch->tnames, EP_ELEM_TYPE_NAME_LEN, batch->tshape,
                                         batch->weights))
      return st;
    std::size_t total = 0;
    for (int i = 0; i < n; ++i) total += nnodes[i] > 0 ? static_cast<std::size_t>(nnodes[i]) : 0;
    batch->list.assign(total, 0);
    EP_COLLECT_ELEM_NODE_IDS(&n, &maxn, nodes, nnodes, &batch->nlist, batch->list.data());
    batch->list.resize(static_cast<std::size_t>(batch->nlist));
    EP_LOOKUP_ELEM_NODES(nodes, &n, &maxn, batch->list.data(), &batch->nlist, nnodes, batch->pos.data());
    batch->xyz.assign(3 * static_cast<std::size_t>(batch->nlist), 0.0f);
    // With no nodes there is nothing to request, and an empty batch counts as success.
    if (batch->nlist == 0) return 0;
    std::vector<int> frames(static_cast<std::size_t>(batch->nlist));
    // The same array is passed for two integer arguments because neither result is used here; only
    // the coordinates are kept.
    return DbFGetNodes(batch->nlist, batch->list.data(), frames.data(), frames.data(), batch->xyz.data());
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
}

int EP_GET_ELEM_LOC(const int* N, const int* MAXN, const int* NODES, const int* SHAPE, const int* NNODES, float* LOC,
                    float* AXES, float* V12) {
  if (*N <= 0) return 0;
  EpElemBatch batch;
  if (int st = EpElemBatchPrepare(*N, *MAXN, NODES, SHAPE, NNODES, &batch)) return st;
  const float* xyz = batch.xyz.data();
  try {
    EP_ELEM_CENTRES(batch.pos.data(), N, MAXN, xyz, &batch.nlist, batch.typeIdx.data(), batch.weights, batch.tnused,
                    LOC);
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
  // The status is held back until the edge vectors are written, so a zero-length axis still leaves
  // all three outputs filled.
  const int status = EP_GET_VECS(batch.pos.data(), N, MAXN, xyz, &batch.nlist, SHAPE, NNODES, AXES);
  EP_GET_VEC12(batch.pos.data(), N, MAXN, xyz, &batch.nlist, SHAPE, NNODES, V12);
  return status;
}

int EP_CALC_ELEM_ANGLE(float* VEC, const float* AXES, const int* SHAPE, float* V12, float* ANGLE) {
  if (elemLocUnit(VEC) != 0) return -1;
  const float* x = AXES;
  const float* y = AXES + 3;
  const float* z = AXES + 6;
  float theta1 = 0.0f, theta2 = 0.0f;
  int status = 0;
  // For a quadrilateral the vector is first projected into the element plane, and the angle is
  // measured from edge 1-2. V12 is normalised before w is formed so that both components share one
  // scale.
  if (*SHAPE == 4) {
    const float d = EP_VEC_DOT(VEC, z);
    float vp[3] = {VEC[0] - d * z[0], VEC[1] - d * z[1], VEC[2] - d * z[2]};
    elemLocUnit(vp);
    status = elemLocUnit(V12);
    float w[3];
    elemLocCross(z, V12, w);
    theta1 = EP_VEC_DOT(vp, V12);
    theta2 = EP_VEC_DOT(vp, w);
  } else {
    // No projection is needed here: a part along z adds nothing to either product, and atan2
    // depends only on their ratio. With global axes, (1,1,0) gives 0.707 and 0.707, an angle of pi
    // / 4.
    theta1 = EP_VEC_DOT(VEC, x);
    theta2 = EP_VEC_DOT(VEC, y);
  }
  // Both components vanish when the vector runs along the normal. atan2 would still return a
  // number, so the case is refused before ANGLE is written.
  if (std::fabs(theta1) <= kElemLocSysEps && std::fabs(theta2) <= kElemLocSysEps) return -1;
  *ANGLE = std::atan2(theta2, theta1);
  return status;
}
