// Element face connectivity of the model.
#include "results/util/femconnect.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/nodeelemcache.h"

namespace {

// Node ids of recently read elements, one slot per element index modulo the
// slot count; emptied by each build.
constexpr int kFemConnectSlots = 1 << 14;
struct FemConnectElemNodes {
  int index = -1;
  int count = 0;
  int nodes[DB_ELEM_MAX_NODES];
};

struct FemConnectState {
  std::vector<int> elemIds;
  std::vector<FemConnectElemNodes> nodeCache;
  // Per topology, per face, the 1-based node positions of the face.
  std::unordered_map<int, std::vector<std::vector<int>>> faceNodes;
};

FemConnectState& femConnect() {
  static FemConnectState state;
  return state;
}

int femConnectDimension(int topology) {
  const DbElemTopRecord* top = DbElemTopCacheLoad(topology, nullptr);
  return top ? top->dimensionality : -1;
}

// The element's slot node ids (0 for an empty slot); null when it cannot be
// read.
const FemConnectElemNodes* femConnectNodes(int index) {
  FemConnectState& s = femConnect();
  if (s.nodeCache.empty()) s.nodeCache.resize(kFemConnectSlots);
  FemConnectElemNodes& slot = s.nodeCache[static_cast<size_t>(index) % kFemConnectSlots];
  if (slot.index == index) return &slot;
  slot.index = -1;
  const int id = s.elemIds[static_cast<size_t>(index)];
  const DbElemRecord* record = nullptr;
  if (mDbGetElement(id, &record) != 0 || !record) return nullptr;
  std::fill(slot.nodes, slot.nodes + DB_ELEM_MAX_NODES, 0);
  if (mDbGetElemNodeIds(id, DB_ELEM_MAX_NODES, slot.nodes) != 0) return nullptr;
  slot.count = std::min<int>(record->nodeCount, DB_ELEM_MAX_NODES);
  slot.index = index;
  return &slot;
}

// Positions of the nodes of face (1-based) of the element's topology, read
// once per topology and face.
const std::vector<int>* femConnectFacePositions(int elemId, int topology, int face) {
  std::vector<std::vector<int>>& faces = femConnect().faceNodes[topology];
  if (static_cast<int>(faces.size()) < face) faces.resize(static_cast<size_t>(face));
  std::vector<int>& positions = faces[static_cast<size_t>(face - 1)];
  if (positions.empty()) {
    int nodes[DB_ELEM_MAX_NODES], at[DB_ELEM_MAX_NODES], n = 0;
    float natural[3 * DB_ELEM_MAX_NODES];
    if (DbFGetAllFaceNodes(1, &elemId, &face, &n, nodes, natural, at) != 0 || n <= 0) return nullptr;
    positions.assign(at, at + n);
  }
  return &positions;
}

}  // namespace

int FEMConnectBuild() {
  FemConnectState& s = femConnect();
  for (FemConnectElemNodes& slot : s.nodeCache) slot.index = -1;
  s.faceNodes.clear();
  int count = 0;
  if (int st = DbFCountElems(&count)) return st;
  std::vector<int> ids(static_cast<size_t>(std::max(count, 0)));
  if (count > 0) {
    if (int st = DbFGetElemIds(count, ids.data())) return st;
  }
  s.elemIds.swap(ids);
  return DbNodeElemCacheBuilt() ? 0 : mDbBuildNodeElemCache();
}

int FEMConnectElemCount() { return static_cast<int>(femConnect().elemIds.size()); }

int FEMConnectGetElemIndex(int elemId) {
  const std::vector<int>& ids = femConnect().elemIds;
  const auto it = std::lower_bound(ids.begin(), ids.end(), elemId);
  if (it == ids.end() || *it != elemId) return -1;
  return static_cast<int>(it - ids.begin());
}

int FEMConnectGetFaceNeighbor(int elemIndex, int faceIndex, int* neighborId) {
  *neighborId = -1;
  if (elemIndex < 0 || elemIndex >= FEMConnectElemCount() || faceIndex < 0) return -1;
  const int elemId = femConnect().elemIds[static_cast<size_t>(elemIndex)];
  const DbElemRecord* record = nullptr;
  if (mDbGetElement(elemId, &record) != 0 || !record) return -1;
  const int topology = record->topology;
  const std::vector<int>* positions = femConnectFacePositions(elemId, topology, faceIndex + 1);
  const FemConnectElemNodes* own = femConnectNodes(elemIndex);
  if (!positions || !own) return -1;
  int faceNodes[DB_ELEM_MAX_NODES], n = 0;
  for (int p : *positions)
    if (p >= 1 && p <= DB_ELEM_MAX_NODES) faceNodes[n++] = own->nodes[p - 1];
  if (n == 0 || faceNodes[0] <= 0) return -1;
  const int dimension = femConnectDimension(topology);
  DbNodeElemWalk walk{};
  if (mDbInitNodeElemIter(&walk, faceNodes[0]) != 0) return -1;
  int other = 0, position = 0, otherTopology = 0;
  while (mDbNextNodeElem(&walk, &other, &position, &otherTopology) == 0) {
    if (other == elemId || femConnectDimension(otherTopology) != dimension) continue;
    const int otherIndex = FEMConnectGetElemIndex(other);
    const FemConnectElemNodes* nodes = otherIndex < 0 ? nullptr : femConnectNodes(otherIndex);
    if (!nodes) continue;
    bool all = true;
    for (int k = 1; k < n && all; ++k)
      all = std::find(nodes->nodes, nodes->nodes + nodes->count, faceNodes[k]) != nodes->nodes + nodes->count;
    if (all) {
      *neighborId = other;
      return other;
    }
  }
  return -1;
}

void FEMConnectFree() {
  FemConnectState& s = femConnect();
  std::vector<int>().swap(s.elemIds);
  std::vector<FemConnectElemNodes>().swap(s.nodeCache);
  s.faceNodes.clear();
}
