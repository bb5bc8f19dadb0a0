// Element face connectivity of the model.
#include "results/util/femconnect.h"

#include <algorithm>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/nodeelemcache.h"

namespace {

std::vector<int> femConnectElemIds;

int femConnectDimension(int topology) {
  const DbElemTopRecord* top = DbElemTopCacheLoad(topology, nullptr);
  return top ? top->dimensionality : -1;
}

}  // namespace

int FEMConnectBuild() {
  int count = 0;
  if (int st = DbFCountElems(&count)) return st;
  std::vector<int> ids(static_cast<size_t>(std::max(count, 0)));
  if (count > 0) {
    if (int st = DbFGetElemIds(count, ids.data())) return st;
  }
  femConnectElemIds.swap(ids);
  return DbNodeElemCacheBuilt() ? 0 : mDbBuildNodeElemCache();
}

int FEMConnectElemCount() { return static_cast<int>(femConnectElemIds.size()); }

int FEMConnectGetElemIndex(int elemId) {
  const auto it = std::lower_bound(femConnectElemIds.begin(), femConnectElemIds.end(), elemId);
  if (it == femConnectElemIds.end() || *it != elemId) return -1;
  return static_cast<int>(it - femConnectElemIds.begin());
}

int FEMConnectGetFaceNeighbor(int elemIndex, int faceIndex, int* neighborId) {
  *neighborId = -1;
  if (elemIndex < 0 || elemIndex >= FEMConnectElemCount() || faceIndex < 0) return -1;
  const int elemId = femConnectElemIds[static_cast<size_t>(elemIndex)];
  const DbElemRecord* record = nullptr;
  if (mDbGetElement(elemId, &record) != 0 || !record) return -1;
  int faceNodes[DB_ELEM_MAX_NODES], positions[DB_ELEM_MAX_NODES], n = 0;
  float natural[3 * DB_ELEM_MAX_NODES];
  const int face = faceIndex + 1;
  if (DbFGetAllFaceNodes(1, &elemId, &face, &n, faceNodes, natural, positions) != 0 || n <= 0) return -1;
  DbNodeElemWalk walk{};
  if (mDbInitNodeElemIter(&walk, faceNodes[0]) != 0) return -1;
  int other = 0, position = 0, topology = 0, dimension = -2;
  int otherNodes[DB_ELEM_MAX_NODES];
  while (mDbNextNodeElem(&walk, &other, &position, &topology) == 0) {
    if (other == elemId) continue;
    if (dimension == -2) {
      int ownTopology = 0;
      if (DbFGetElemEtop(1, &elemId, &ownTopology) != 0) return -1;
      dimension = femConnectDimension(ownTopology);
    }
    if (femConnectDimension(topology) != dimension) continue;
    std::fill(otherNodes, otherNodes + DB_ELEM_MAX_NODES, 0);
    if (mDbGetElemNodeIds(other, DB_ELEM_MAX_NODES, otherNodes) != 0) continue;
    bool all = true;
    for (int k = 1; k < n && all; ++k)
      all = std::find(otherNodes, otherNodes + DB_ELEM_MAX_NODES, faceNodes[k]) != otherNodes + DB_ELEM_MAX_NODES;
    if (all) {
      *neighborId = other;
      return other;
    }
  }
  return -1;
}

void FEMConnectFree() { std::vector<int>().swap(femConnectElemIds); }
