#include "db/fa/lbc/lbcequivmap.h"

#include <algorithm>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"

namespace {

// Node ids of one entity (an edge or a face) of the element, sorted; empty
// when a local index falls outside the node list.
std::vector<int32_t> equivEntityNodes(const int32_t* nodes, int nodeCount, const int32_t* local, int count) {
  std::vector<int32_t> ids;
  for (int k = 0; k < count; ++k) {
    const int i = local[k];
    if (i <= 0 || i > nodeCount) return {};
    ids.push_back(nodes[i - 1]);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The entity of the new list holding the same nodes as entity `number` of the
// old list; `number` itself when there is none. `table` holds `count`
// entities of `stride` values, of which the first `width` are node indices.
int equivMapEntity(int number, const int32_t* table, int count, int stride, int width, const int32_t* oldNodes,
                   const int32_t* newNodes, int nodeCount) {
  if (number <= 0 || number > count || width <= 0) return number;
  const std::vector<int32_t> wanted = equivEntityNodes(oldNodes, nodeCount, table + (number - 1) * stride, width);
  if (wanted.empty()) return number;
  for (int e = 0; e < count; ++e)
    if (equivEntityNodes(newNodes, nodeCount, table + e * stride, width) == wanted) return e + 1;
  return number;
}

}  // namespace

int DbEquivMapElemPositions(int32_t elemId, const int32_t* oldNodes, const int32_t* newNodes, int face, int edge,
                            int nodePosition, int* faceOut, int* edgeOut, int* nodePositionOut) {
  *faceOut = face;
  *edgeOut = edge;
  *nodePositionOut = nodePosition;
  const DbElemRecord* element = nullptr;
  if (!oldNodes || !newNodes || mDbGetElement(elemId, &element) != 0 || !element) return 0;
  const int nodeCount = element->nodeCount;
  if (nodePosition > 0 && nodePosition <= nodeCount) {
    const int32_t id = oldNodes[nodePosition - 1];
    for (int i = 0; i < nodeCount; ++i)
      if (newNodes[i] == id) {
        *nodePositionOut = i + 1;
        break;
      }
  }
  if (face <= 0 && edge <= 0) return 0;
  const DbElemTopRecord* top = DbElemTopCacheLoad(element->topology, nullptr);
  if (!top) return 0;
  if (edge > 0) {
    const int width = top->nodesPerEdge;
    if (width > 0 && top->edgeCount * width <= top->edgeValues)
      *edgeOut = equivMapEntity(edge, top->edges, top->edgeCount, width, width, oldNodes, newNodes, nodeCount);
  }
  if (face > 0 && top->faceCount > 0) {
    const int perFace = top->edgesPerFace + top->nodesPerFace;
    const int first = top->faceCount + top->edgesPerFace;
    if (top->nodesPerFace > 0 && top->faceCount + top->faceCount * perFace <= top->faceValues)
      *faceOut = equivMapEntity(face, top->faces + first, top->faceCount, perFace, top->nodesPerFace, oldNodes,
                                newNodes, nodeCount);
  }
  return 0;
}

int DbMapElemPositions(int32_t elementId, const int32_t* oldNodes, const int32_t* newNodes, int faceNo, int edgeNo,
                       int nodePos, int* newFaceNo, int* newEdgeNo, int* newNodePos) {
  return DbEquivMapElemPositions(elementId, oldNodes, newNodes, faceNo, edgeNo, nodePos, newFaceNo, newEdgeNo,
                                 newNodePos);
}
