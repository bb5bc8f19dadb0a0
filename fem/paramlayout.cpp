/*
 * Places the nodes of database element topologies on complete Lagrange grids and supplies the
 * linear rules that derive the grid nodes a topology lacks. The layout query reads the topology
 * ids once, then fills a topology's cache slot when it is first asked for, matching node
 * coordinates to grid numbers. The rule tables feed two more queries, one listing derivable nodes
 * and one returning terms and weights by list position, so both must walk the rules in the same
 * sequence. A session hook flags the cache for a fresh read.
 */
#include "fem/paramlayout.h"

#include <algorithm>
#include <cmath>

#include "db/fem/elem/elemtopcache.h"
#include "db/util/dbevents.h"
#include "fem/elemtopo.h"
#include "fem/nodelayouts.h"
#include "fem/shapefn_1d.h"

namespace {

// Slot i belongs to ids[i] of the cache, and the other fields count only while cached is true. The
// 64 places of grid match the largest grid, 4 x 4 x 4.
struct ParamLayoutEntry {
  bool cached;
  int nodeCount;
  int order;
  int dimension;
  int grid[64];
};

struct ParamLayoutCache {
  bool initialise = true;
  int count = 0;
  int ids[FEM_PARAM_MAX_TOPOLOGIES] = {};
  ParamLayoutEntry entries[FEM_PARAM_MAX_TOPOLOGIES] = {};
};

ParamLayoutCache& paramLayoutCache() {
  static ParamLayoutCache cache;
  return cache;
}

// Completion rules: edge nodes (nearer corner, farther corner), face centres
// (four corners, four mid-sides) and cubic patch interiors (corners C1-C4,
// edge nodes E1-E8 and the row of the node).
struct ParamEdgeRule {
  int node;
  // On a cubic edge a takes weight 2/3 and b 1/3, so swapping them moves the derived point to the
  // other third.
  int a, b;
};
struct ParamCentreRule {
  int node;
  int corners[4];
  int mids[4];
};
struct ParamPatch {
  int nodes[4];
  int corners[4];
  int edges[8];
};

constexpr ParamEdgeRule paramQuad9Edges[] = {{5, 1, 2}, {6, 2, 3}, {7, 3, 4}, {8, 4, 1}};
constexpr ParamCentreRule paramQuad9Centre[] = {{9, {1, 2, 3, 4}, {5, 6, 7, 8}}};
constexpr ParamEdgeRule paramQuad16Edges[] = {{5, 1, 2}, {6, 2, 1},  {7, 2, 3},  {8, 3, 2},
                                              {9, 3, 4}, {10, 4, 3}, {11, 4, 1}, {12, 1, 4}};
constexpr ParamPatch paramQuad16Patches[] = {{{13, 14, 15, 16}, {1, 2, 3, 4}, {5, 6, 7, 8, 9, 10, 11, 12}}};
constexpr ParamEdgeRule paramHex27Edges[] = {{9, 1, 2},  {10, 2, 3}, {11, 3, 4}, {12, 4, 1}, {13, 1, 5}, {14, 2, 6},
                                             {15, 3, 7}, {16, 4, 8}, {17, 5, 6}, {18, 6, 7}, {19, 7, 8}, {20, 8, 5}};
// Node 21, the body centre, must stay last: its mid-sides are the face centres 24-27, which the
// rules before it derive.
constexpr ParamCentreRule paramHex27Centres[] = {
    {22, {1, 4, 3, 2}, {12, 11, 10, 9}},     {23, {5, 6, 7, 8}, {17, 18, 19, 20}}, {24, {1, 5, 8, 4}, {13, 20, 16, 12}},
    {25, {2, 3, 7, 6}, {10, 15, 18, 14}},    {26, {1, 2, 6, 5}, {9, 14, 17, 13}},  {27, {3, 4, 8, 7}, {11, 16, 19, 15}},
    {21, {13, 14, 15, 16}, {26, 25, 27, 24}}};
constexpr ParamEdgeRule paramHex64Edges[] = {{9, 1, 2},  {10, 2, 1}, {11, 2, 3}, {12, 3, 2}, {13, 3, 4}, {14, 4, 3},
                                             {15, 4, 1}, {16, 1, 4}, {17, 1, 5}, {18, 2, 6}, {19, 3, 7}, {20, 4, 8},
                                             {21, 5, 1}, {22, 6, 2}, {23, 7, 3}, {24, 8, 4}, {25, 5, 6}, {26, 6, 5},
                                             {27, 6, 7}, {28, 7, 6}, {29, 7, 8}, {30, 8, 7}, {31, 8, 5}, {32, 5, 8}};
// The first six patches are faces, built from corners and edge nodes. The last two are inner
// layers whose edge nodes are the face nodes 37-44 and 49-56, so they have to follow the faces.
constexpr ParamPatch paramHex64Patches[] = {{{33, 34, 35, 36}, {1, 2, 3, 4}, {9, 10, 11, 12, 13, 14, 15, 16}},
                                            {{61, 62, 63, 64}, {5, 6, 7, 8}, {25, 26, 27, 28, 29, 30, 31, 32}},
                                            {{56, 44, 43, 55}, {5, 1, 4, 8}, {21, 17, 16, 15, 20, 24, 31, 32}},
                                            {{51, 39, 40, 52}, {6, 2, 3, 7}, {22, 18, 11, 12, 19, 23, 28, 27}},
                                            {{50, 38, 37, 49}, {6, 2, 1, 5}, {22, 18, 10, 9, 17, 21, 25, 26}},
                                            {{53, 41, 42, 54}, {7, 3, 4, 8}, {23, 19, 13, 14, 20, 24, 30, 29}},
                                            {{45, 46, 47, 48}, {17, 18, 19, 20}, {37, 38, 39, 40, 41, 42, 43, 44}},
                                            {{57, 58, 59, 60}, {21, 22, 23, 24}, {49, 50, 51, 52, 53, 54, 55, 56}}};

// Coons weights of the interior node nearest corner r: C1-C4 then E1-E8.
constexpr float paramCoons[4][12] = {
    {-4.f / 9, -2.f / 9, -1.f / 9, -2.f / 9, 2.f / 3, 0, 1.f / 3, 0, 0, 1.f / 3, 0, 2.f / 3},
    {-2.f / 9, -4.f / 9, -2.f / 9, -1.f / 9, 0, 2.f / 3, 2.f / 3, 0, 1.f / 3, 0, 0, 1.f / 3},
    {-1.f / 9, -2.f / 9, -4.f / 9, -2.f / 9, 0, 1.f / 3, 0, 2.f / 3, 2.f / 3, 0, 1.f / 3, 0},
    {-2.f / 9, -1.f / 9, -2.f / 9, -4.f / 9, 1.f / 3, 0, 0, 1.f / 3, 0, 2.f / 3, 2.f / 3, 0}};

// The rule families of one (order, dimension), in list order: edges, then
// centres, then patch interiors.
struct ParamRules {
  const ParamEdgeRule* edges;
  int edgeCount;
  const ParamCentreRule* centres;
  int centreCount;
  const ParamPatch* patches;
  int patchCount;
  int plainCount;  // listed nodes without a rule (bars)
  int plainNodes[2];
};

// Combinations without a branch, order 2 among them, keep the empty rule set, so the two queries
// below list no nodes and write no rule instead of failing.
ParamRules paramRulesOf(int order, int dimension) {
  ParamRules r{nullptr, 0, nullptr, 0, nullptr, 0, 0, {0, 0}};
  if (order == 3 && dimension == 1) {
    r.plainCount = 1;
    r.plainNodes[0] = 3;
  } else if (order == 4 && dimension == 1) {
    r.plainCount = 2;
    r.plainNodes[0] = 3;
    r.plainNodes[1] = 4;
  } else if (order == 3 && dimension == 2) {
    r = {paramQuad9Edges, 4, paramQuad9Centre, 1, nullptr, 0, 0, {0, 0}};
  } else if (order == 4 && dimension == 2) {
    r = {paramQuad16Edges, 8, nullptr, 0, paramQuad16Patches, 1, 0, {0, 0}};
  } else if (order == 3 && dimension == 3) {
    r = {paramHex27Edges, 12, paramHex27Centres, 7, nullptr, 0, 0, {0, 0}};
  } else if (order == 4 && dimension == 3) {
    r = {paramHex64Edges, 24, nullptr, 0, paramHex64Patches, 8, 0, {0, 0}};
  }
  return r;
}

// The grid layout of the complete Lagrange element of (dimension, order).
const ElemParamPoint* paramGridLayout(int dimension, int order, int* count) {
  // The layouts also serve larger node sets, and count cuts them to the grid: order 2 reads two
  // points of layoutB3, four of layoutQ5 or eight of layoutH9.
  if (dimension == 1) {
    *count = order;
    return order == 4 ? elemshape::layoutB4 : elemshape::layoutB3;
  }
  if (dimension == 2) {
    *count = order * order;
    return order == 2 ? elemshape::layoutQ5 : order == 3 ? elemshape::layoutQ9 : elemshape::layoutQ16;
  }
  *count = order * order * order;
  return order == 2 ? elemshape::layoutH9 : order == 3 ? elemshape::layoutH27 : elemshape::layoutH64;
}

// Grid index of a coordinate to 2 significant digits, -1 when off the grid.
int paramSnap(float c, int order) {
  // Both sides are rounded to hundredths, so 0.333 and 1/3 become 0.33 and give index 1 at order
  // 4, while 0.35 matches nothing. The 1e-4 tolerance absorbs float error.
  const float rounded = std::round(c * 100.f) / 100.f;
  for (int k = 0; k < order; ++k) {
    const float g = std::round(static_cast<float>(k) / static_cast<float>(order - 1) * 100.f) / 100.f;
    if (std::fabs(rounded - g) < 1e-4f) return k;
  }
  return -1;
}

}  // namespace

int ELEM_LAGRANGE_NODE_NUMBER(const float* coords, int* node, const int* dimension, const int* order) {
  const int dim = *dimension, ord = *order;
  // These limits also protect paramSnap's division by order - 1, which has no check of its own.
  // Failure leaves *node untouched.
  if (dim < 1 || dim > 3 || ord < 2 || ord > 4) return 1;
  int want[3] = {0, 0, 0};
  for (int k = 0; k < dim; ++k) {
    want[k] = paramSnap(coords[k], ord);
    if (want[k] < 0) return 1;
  }
  int count = 0;
  const ElemParamPoint* grid = paramGridLayout(dim, ord, &count);
  for (int g = 0; g < count; ++g) {
    bool same = true;
    // Layout points become integer indices before the comparison: 2/3 at order 4 gives int(2 +
    // 0.5) = 2.
    for (int k = 0; k < dim && same; ++k) same = elemshape::gridIndex(grid[g][k], ord) == want[k];
    if (same) {
      *node = g + 1;
      return 0;
    }
  }
  return 1;
}

// No database call is made here; the reread waits for the next layout query.
void FemParamLayoutReset() { paramLayoutCache().initialise = true; }

namespace {
int femParamLayoutOnSession(void*) {
  FemParamLayoutReset();
  return 0;
}
}  // namespace

void FemRegisterDbSessionHooks() {
  (void)DbSessionListenerAdd(DB_SESSION_TOOLS_OPEN, femParamLayoutOnSession);
  (void)DbSessionListenerAdd(DB_SESSION_ENGINE_CLOSED, femParamLayoutOnSession);
}

int FEM_PARAM_ELEM_LAYOUT(const int* topologyId, int* dimension, int* order, int* nodeCount, int* gridNodes) {
  ParamLayoutCache& cache = paramLayoutCache();
  if (cache.initialise) {
    int n = 0;
    int status = DbCountElemTopologies(&n);
    if (status != 0) return status;
    n = std::clamp(n, 0, FEM_PARAM_MAX_TOPOLOGIES);
    status = DbFGetElemTopologyIds(n, cache.ids);
    if (status != 0) return status;
    // The search below needs ascending ids, and the sorted position doubles as the slot index.
    std::sort(cache.ids, cache.ids + n);
    cache.count = n;
    for (ParamLayoutEntry& e : cache.entries) e.cached = false;
    // Cleared last, so a database error above returns with the flag still set and the next call
    // starts over.
    cache.initialise = false;
  }
  const int* end = cache.ids + cache.count;
  const int* at = std::lower_bound(static_cast<const int*>(cache.ids), end, *topologyId);
  if (at == end || *at != *topologyId) return FEM_PARAM_STS_NOT_FOUND;
  ParamLayoutEntry& e = cache.entries[at - cache.ids];
  if (!e.cached) {
    int dim = 0, degree = 0, nodes = 0;
    float coords[64 * 3];
    // This call passes no coordinate buffer and obtains the node count, which must be checked
    // before the second call fills the fixed array of 64 triples.
    int status = DbFGetElemTopNodeCoords(*topologyId, &dim, &degree, &nodes, nullptr);
    if (status != 0) return status;
    if (nodes < 0 || nodes > 64) return FEM_PARAM_STS_NOT_FOUND;
    status = DbFGetElemTopNodeCoords(*topologyId, &dim, &degree, &nodes, coords);
    if (status != 0) return status;
    int ord = degree + 1;
    // A linear quad or hex with one centre node does not fit the two-point grid, as 0.5 snaps to
    // neither 0 nor 1. Order 3 has index 1 there, so a five-node quad lands on the 3 x 3 grid.
    if (ord == 2 && (dim == 2 || dim == 3)) {
      int extra = 0;
      status = dim == 2 ? DbFGetElemTopNMidFace(*topologyId, &extra) : DbFGetElemTopNMidBody(*topologyId, &extra);
      if (status != 0) return status;
      if (extra == 1) ord = 3;
    }
    // A point has no axes to snap, so it is answered directly and its slot stays uncached.
    if (dim == 0) {
      *dimension = 0;
      *order = 2;
      *nodeCount = 1;
      gridNodes[0] = 1;
      return 0;
    }
    for (int k = 0; k < nodes; ++k) {
      // Coordinates come three per node whatever the dimension. A node off the grid returns with
      // cached still false, so the partly filled grid is not served later.
      if (ELEM_LAGRANGE_NODE_NUMBER(&coords[3 * k], &e.grid[k], &dim, &ord) != 0) return FEM_PARAM_STS_NOT_FOUND;
    }
    e.dimension = dim;
    e.order = ord;
    e.nodeCount = nodes;
    e.cached = true;
  }
  *dimension = e.dimension;
  *order = e.order;
  *nodeCount = e.nodeCount;
  std::copy(e.grid, e.grid + e.nodeCount, gridNodes);
  return 0;
}

// A node's index in this list plus one is the position FEM_PARAM_EDGE_DATA expects. Order 4 in
// three dimensions gives 24 + 8 * 4 = 56 nodes, the 64 of the grid less its 8 corners.
int FEM_PARAM_EDGE_NODES(const int* order, const int* dimension, int* count, int* nodes) {
  const ParamRules r = paramRulesOf(*order, *dimension);
  int n = 0;
  for (int k = 0; k < r.plainCount; ++k) nodes[n++] = r.plainNodes[k];
  for (int k = 0; k < r.edgeCount; ++k) nodes[n++] = r.edges[k].node;
  for (int k = 0; k < r.centreCount; ++k) nodes[n++] = r.centres[k].node;
  for (int k = 0; k < r.patchCount; ++k) {
    for (int row = 0; row < 4; ++row) nodes[n++] = r.patches[k].nodes[row];
  }
  *count = n;
  return 0;
}

// Subtracts the family sizes in list order until the remainder falls inside one. For order 4,
// dimension 3, position 30, at is 29; less 24 edges it is 5, so patch 1, row 1, the rule of node
// 62.
int FEM_PARAM_EDGE_DATA(const int* order, const int* dimension, const int* position, int* termCount, int* nodes,
                        float* weights) {
  const ParamRules r = paramRulesOf(*order, *dimension);
  int at = *position - 1 - r.plainCount;
  // Bar nodes 3 and 4 end here. The caller has to preset *termCount to recognise a position
  // without a rule.
  if (at < 0) return 0;
  if (at < r.edgeCount) {
    const ParamEdgeRule& e = r.edges[at];
    const bool cubicEdge = *order == 4;
    *termCount = 2;
    nodes[0] = e.a;
    nodes[1] = e.b;
    weights[0] = cubicEdge ? 2.f / 3.f : 0.5f;
    weights[1] = cubicEdge ? 1.f / 3.f : 0.5f;
    return 0;
  }
  at -= r.edgeCount;
  if (at < r.centreCount) {
    // The weights sum to 4 * -0.25 + 4 * 0.5 = 1, so a constant field is reproduced. They equal
    // the quad8 functions at the centre.
    const ParamCentreRule& c = r.centres[at];
    *termCount = 8;
    for (int k = 0; k < 4; ++k) {
      nodes[k] = c.corners[k];
      weights[k] = -0.25f;
      nodes[4 + k] = c.mids[k];
      weights[4 + k] = 0.5f;
    }
    return 0;
  }
  at -= r.centreCount;
  if (at < 4 * r.patchCount) {
    const ParamPatch& p = r.patches[at / 4];
    const int row = at % 4;
    *termCount = 12;
    for (int k = 0; k < 4; ++k) nodes[k] = p.corners[k];
    for (int k = 0; k < 8; ++k) nodes[4 + k] = p.edges[k];
    // The row selects the nearest corner, so the nodes of a patch must be listed in the order of
    // its corners. Corner weights add to -1 and edge weights to 2.
    for (int k = 0; k < 12; ++k) weights[k] = paramCoons[row][k];
  }
  return 0;
}
