// Nodes of a load/BC's application regions.
#include "loadsbcs/util/lbcAreNodesInAppRgn.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "loadsbcs/main/LbcEntity.h"

namespace {

// Flags which of the given nodes are items of a load/BC's application regions. It leaves early
// when the regions hold no items or only geometry, and otherwise collects the node items in one
// walk and looks up each given node among them.
constexpr int kAreNodesNoMemory = 13000210;

}  // namespace

int lbcAreNodesInAppRgn(int lbcId, int nodeCount, const int* nodeIds, int* flags) {
  // Cleared before the first database call, so an early return leaves defined flags.
  for (int i = 0; i < nodeCount; ++i) flags[i] = 0;
  int regionIds[2] = {0, 0};
  int counts[2] = {0, 0};
  if (int st = DbFCountLbcApplRegionEntity(lbcId, regionIds, counts)) return st;
  bool anyFem = false;
  for (int r = 0; r < 2; ++r) {
    if (counts[r] == 0) continue;
    int allGeo = 0;
    if (int st = DbIsLbcAppRegionAllGeo(lbcId, regionIds[r], &allGeo)) return st;
    if (allGeo == 0) anyFem = true;
  }
  if (!anyFem || counts[0] + counts[1] <= 0) return 0;
  try {
    std::vector<int> nodes;
    if (int st = mDbInitLbcAppRegionByLbc(lbcId)) return st;
    while (const DbLbcAppRegionRecord* item = mDbNextLbcAppRegionByLbc())
      if (item->entityType == 123) nodes.push_back(item->entityId);
    // LbcSortedNodeIndex is handed ascending ids without duplicates; a node stored in both regions
    // appears once.
    if (nodes.size() > 1) {
      std::sort(nodes.begin(), nodes.end());
      nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    }
    const int n = static_cast<int>(nodes.size());
    for (int i = 0; i < nodeCount; ++i)
      if (LbcSortedNodeIndex(n, nodes.data(), nodeIds[i]) >= 0) flags[i] = 1;
  } catch (const std::bad_alloc&) {
    std::printf("%s: No memory for appRgnNodes\n", "lbcAreNodesInAppRgn");
    return kAreNodesNoMemory;
  }
  return 0;
}
