// Nodes of element edges and faces.
#include "db/fem/elem/elemsubnodes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/nodeelemcache.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Finds the nodes on an edge or face by marking element slots from the topology tables, then
// copying node ids, natural coordinates and positions of the marked slots. subNodesLoad fetches
// the tables, and subNodesCollect reloads them when the topology code changes between elements, so
// lists sorted by topology need the fewest loads. DbFGetEdgeNodesBetween reads the same edge table
// the other way round, looking for an edge whose ends are two given nodes. Edge, face and slot
// numbers count from 1, and a slot of 0 is padding.
constexpr int kSubNodesMaxSlots = 64;
constexpr int kSubNodesElemMissing = 13000021;

// The edge, face and natural-coordinate tables of one topology.
struct SubNodesTopology {
  // 0 means that no usable tables are held. Callers reset it when subNodesLoad fails, because the
  // tables may then be partly overwritten while the old code still stands.
  int code = 0;
  int nodesPerEdge = 0;
  int edgeCount = 0;
  int edgeStride = 4;
  int edgeTable[DB_ETOP_MAX_EDGE_VALUES * 4] = {};
  int faceCount = 0;
  int edgesPerFace = 0;
  int nodesPerFace = 0;
  int faceEdgeStride = 4;
  int faceNodeStride = 16;
  int faceEdges[DB_ETOP_MAX_FACE_VALUES * 4] = {};
  int faceNodes[DB_ETOP_MAX_FACE_VALUES * 16] = {};
  float natural[3 * kSubNodesMaxSlots] = {};
};

// Asks for the counts first, checks that the tables fit, and then fetches them. The strides must
// equal the row widths the accessors write: at least 4 for edges and face edges, at least 16 for
// face nodes.
int subNodesLoad(int code, bool faces, SubNodesTopology* t) {
  int c = code, order = 0;
  if (int st = DbFGetElemEdgeDef(&c, nullptr, &order, &t->edgeCount, nullptr)) return st;
  // The accessor gives the order, one less than the nodes: order 2 means 3 nodes per edge.
  t->nodesPerEdge = order + 1;
  t->edgeStride = std::max(4, t->nodesPerEdge);
  // Space is needed for whole padded rows: 12 edges of 3 nodes take 12 * 4 = 48 values.
  if (t->edgeCount * t->edgeStride > static_cast<int>(sizeof t->edgeTable / sizeof(int))) return DB_STS_ETOP_NOT_FOUND;
  if (int st = DbFGetElemEdgeDef(&c, nullptr, nullptr, nullptr, t->edgeTable)) return st;
  int dimension = 0, nodeCount = 0;
  if (int st = DbFGetElemTopNodeCoords(code, &dimension, &order, &nodeCount, nullptr)) return st;
  if (nodeCount > kSubNodesMaxSlots) return DB_STS_ETOP_NOT_FOUND;
  if (int st = DbFGetElemTopNodeCoords(code, &dimension, &order, &nodeCount, t->natural)) return st;
  t->faceCount = 0;
  if (faces) {
    if (int st = DbFGetElemFaceDef(&c, nullptr, &t->faceCount, &t->edgesPerFace, &t->nodesPerFace, nullptr, nullptr,
                                   nullptr))
      return st;
    t->faceEdgeStride = std::max(4, t->edgesPerFace);
    t->faceNodeStride = std::max(16, t->nodesPerFace);
    if (t->faceCount * t->faceEdgeStride > static_cast<int>(sizeof t->faceEdges / sizeof(int)) ||
        t->faceCount * t->faceNodeStride > static_cast<int>(sizeof t->faceNodes / sizeof(int)))
      return DB_STS_ETOP_NOT_FOUND;
    if (int st = DbFGetElemFaceDef(&c, nullptr, nullptr, nullptr, nullptr, nullptr, t->faceEdges, t->faceNodes))
      return st;
  }
  t->code = code;
  return 0;
}

// Edge numbers out of range mark nothing, which also drops the zeros that pad a face's edge row.
void subNodesMarkEdge(const SubNodesTopology& t, int edge, bool* marked) {
  if (edge < 1 || edge > t.edgeCount) return;
  for (int k = 0; k < t.nodesPerEdge; ++k) {
    const int slot = t.edgeTable[(edge - 1) * t.edgeStride + k];
    if (slot >= 1 && slot <= kSubNodesMaxSlots) marked[slot - 1] = true;
  }
}

// Marks the union of the face's edge nodes and its own nodes. Marks make shared nodes count once:
// four 2-node edges name 8 slots but mark 4.
void subNodesMarkFace(const SubNodesTopology& t, int face, bool* marked) {
  if (face < 1 || face > t.faceCount) return;
  for (int k = 0; k < t.edgesPerFace; ++k) subNodesMarkEdge(t, t.faceEdges[(face - 1) * t.faceEdgeStride + k], marked);
  for (int k = 0; k < t.nodesPerFace; ++k) {
    const int slot = t.faceNodes[(face - 1) * t.faceNodeStride + k];
    if (slot >= 1 && slot <= kSubNodesMaxSlots) marked[slot - 1] = true;
  }
}

int subNodesCollect(int n, const int* elemIds, const int* numbers, bool faces, int* counts, int* nodeIds,
                    float* natural, int* positions) {
  static SubNodesTopology topology;  // the tables of the previous element's topology
  // The static tables outlast the call. Clearing the code forces a reload, which is needed because
  // an edge call loads no face tables that a later face call could use.
  topology.code = 0;
  int status = 0, out = 0;
  for (int i = 0; i < n; ++i) {
    counts[i] = 0;
    int code = 0;
    int slots = 0, nodes[kSubNodesMaxSlots];
    if (DbFGetElemEtop(1, &elemIds[i], &code) != 0 || code == 0 || DbFGetElemNodes(elemIds[i], &slots, nodes) != 0) {
      status = kSubNodesElemMissing;
    } else if (code == topology.code || subNodesLoad(code, faces, &topology) == 0) {
      bool marked[kSubNodesMaxSlots] = {};
      if (faces)
        subNodesMarkFace(topology, numbers[i], marked);
      else
        subNodesMarkEdge(topology, numbers[i], marked);
      // Output follows slot order, not the order along the edge: an edge listed as 1, 9, 2 comes
      // out as 1, 2, 9. out runs on across elements and so packs the results.
      for (int s = 0; s < slots && s < kSubNodesMaxSlots; ++s) {
        if (!marked[s]) continue;
        nodeIds[out] = nodes[s];
        positions[out] = s + 1;
        std::memcpy(natural + 3 * out, topology.natural + 3 * s, 3 * sizeof(float));
        ++out;
        ++counts[i];
      }
      if (counts[i] == 0) status = kSubNodesElemMissing;
    } else {
      topology.code = 0;
    }
    // A stop request ends the list early with the status so far; counts of later elements are not
    // written.
    if (UtlContinueCheck() == 0) break;
  }
  return status;
}

}  // namespace

int DbFGetAllElemEdgeNodes(int n, const int* elemIds, const int* edges, int* counts, int* nodeIds, float* natural,
                           int* positions) {
  return subNodesCollect(n, elemIds, edges, false, counts, nodeIds, natural, positions);
}

int DbFGetAllFaceNodes(int n, const int* elemIds, const int* faces, int* counts, int* nodeIds, float* natural,
                       int* positions) {
  // The whole list is checked first, so nothing is written when a face number is 0.
  for (int i = 0; i < n; ++i)
    if (faces[i] == 0) return DB_STS_FACE_NUMBER_ZERO;
  return subNodesCollect(n, elemIds, faces, true, counts, nodeIds, natural, positions);
}

int DbFGetEdgeNodesBetween(int a, int b, int c, int* nodeIds) {
  if (a == b || c == 0) return 0;
  std::vector<int> elems;
  DbNodeElemWalk walk;
  if (mDbInitNodeElemIter(&walk, a) == 0) {
    int e = 0, position = 0, top = 0;
    while (mDbNextNodeElem(&walk, &e, &position, &top) == 0) elems.push_back(e);
  }
  // Sorting makes the lowest element id win; removing duplicates avoids testing an element twice.
  std::sort(elems.begin(), elems.end());
  elems.erase(std::unique(elems.begin(), elems.end()), elems.end());
  SubNodesTopology topology;
  for (int elem : elems) {
    int code = 0, slots = 0, nodes[kSubNodesMaxSlots];
    if (DbFGetElemEtop(1, &elem, &code) != 0 || code == 0 || DbFGetElemNodes(elem, &slots, nodes) != 0) continue;
    if (std::find(nodes, nodes + std::min(slots, kSubNodesMaxSlots), b) == nodes + std::min(slots, kSubNodesMaxSlots))
      continue;
    if (code != topology.code && subNodesLoad(code, false, &topology) != 0) {
      topology.code = 0;
      continue;
    }
    if (topology.nodesPerEdge != c) continue;
    const auto node = [&](int slot) {
      // Slots of the topology that the element does not have read as node 0.
      return slot >= 1 && slot <= std::min(slots, kSubNodesMaxSlots) ? nodes[slot - 1] : 0;
    };
    for (int edge = 0; edge < topology.edgeCount; ++edge) {
      const int* row = topology.edgeTable + edge * topology.edgeStride;
      const int first = node(row[0]), last = node(row[c - 1]);
      const bool forward = first == a && last == b, backward = first == b && last == a;
      if (!forward && !backward) continue;
      // An edge stored from b to a is read from its end, so with c = 3 the columns are taken as 2,
      // 1, 0.
      for (int k = 0; k < c; ++k) nodeIds[k] = node(row[forward ? k : c - 1 - k]);
      return 0;
    }
  }
  return DB_STS_NO_EDGE_BETWEEN;
}
