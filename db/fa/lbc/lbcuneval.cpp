// Unevaluated entities of an LBC region.
#include "db/fa/lbc/lbcuneval.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"

namespace {

// (entity id, sub id, source): 1 region entity, 2 FE region.
using UeTriple = std::tuple<int, int, int>;

// Element ids collected by the last unevalLbcGeoElems call, which therefore has to run before the
// two functions that write elements. unevalLbcAllGeoElems reads the list and leaves it in place;
// unevalLbcElems takes it, so afterwards it is empty until the ids are collected again. There is
// one list for all callers, so work on two regions must not be interleaved.
std::vector<int> ueElements;

// Reads the region records of the whole LBC and keeps those of one application region. The
// iterator is passed no cursor, so finish this walk before starting another.
int ueRegionTriples(int lbcId, int appRegionId, std::vector<UeTriple>& out) {
  if (int st = mDbInitLbcAppRegionByLbc(lbcId)) return st;
  while (DbLbcAppRegionRecord* r = mDbNextLbcAppRegionByLbc())
    if (r->appRegionId == appRegionId) out.emplace_back(r->entityId, r->entitySubId, 1);
  return 0;
}

int ueFemTriples(int lbcId, int appRegionId, std::vector<UeTriple>& out) {
  if (int st = DbInitLbcFemRegionByLbc(lbcId)) return st;
  while (DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion())
    if (r->appRegionId == appRegionId) out.emplace_back(r->entityId, r->entitySubId, 2);
  return 0;
}

// Null arrays are skipped but the count is still written, so a first call without arrays gives the
// size needed for a second.
void ueWrite(const std::vector<UeTriple>& list, int* count, int* entityIds, int* entitySubIds) {
  int n = 0;
  for (const UeTriple& t : list) {
    if (entityIds) entityIds[n] = std::get<0>(t);
    if (entitySubIds) entitySubIds[n] = std::get<1>(t);
    ++n;
  }
  *count = n;
}

// Writes the elements (distinct, ascending) that pass, with their data.
template <class Keep>
int ueWriteElements(std::vector<int> elements, Keep keep, int* topologies, int* elementIds, int* count, int* nodeCounts,
                    int* nodeIds, int* nodePositions, int* geometries) {
  std::sort(elements.begin(), elements.end());
  // Only neighbours are compared, which is why the sort comes first: 7, 3, 7 becomes 3, 7.
  elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
  // k indexes the arrays with one entry per element, nodeAt those with one entry per node, which
  // are packed without gaps. A 4-corner element followed by a 3-corner one uses node entries 0 to
  // 3 and 4 to 6.
  int k = 0, nodeAt = 0;
  for (int id : elements) {
    if (!keep(id)) continue;
    const DbElemRecord* rec = nullptr;
    if (mDbGetElement(id, &rec) != 0 || !rec) continue;
    int type = 0, geometry = 0;
    (void)mDbGetElementGeometry(id, &type, &geometry);
    int corners = 0;
    // An element whose corner count cannot be found is still listed, with 0 nodes.
    if (DbFGetElemTopNCorner(rec->topology, &corners) != 0) corners = 0;
    const int slots = rec->nodeCount;
    std::vector<int> nodes(static_cast<size_t>(std::max(slots, 1)), 0);
    if (slots > 0) (void)DbFGetNodesForElems(1, slots, &id, nodes.data());
    if (elementIds) elementIds[k] = id;
    if (topologies) topologies[k] = rec->topology;
    if (geometries) geometries[k] = geometry;
    if (nodeCounts) nodeCounts[k] = corners;
    // Corners are taken from the front of the node list and positions count from 1: an element
    // with 10 nodes and 4 corners yields positions 1 to 4.
    for (int c = 0; c < corners && c < slots; ++c, ++nodeAt) {
      if (nodeIds) nodeIds[nodeAt] = nodes[static_cast<size_t>(c)];
      if (nodePositions) nodePositions[nodeAt] = c + 1;
    }
    ++k;
  }
  *count = k;
  return 0;
}

}  // namespace

int unevalLbcFems(int lbcId, int appRegionId, int, int* count, int* entityIds, int* entitySubIds) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  std::vector<UeTriple> region, fem;
  if (int st = ueRegionTriples(lbcId, appRegionId, region)) return st;
  if (int st = ueFemTriples(lbcId, appRegionId, fem)) return st;
  std::sort(fem.begin(), fem.end());
  std::vector<UeTriple> combined = region;
  for (size_t i = 0; i < fem.size(); ++i) {
    // Needs the sorted order to see repeats side by side: (5,0), (5,0), (5,1) keeps one (5,0) and
    // the (5,1). Region entries are not reduced in this way.
    if (i > 0 && std::get<0>(fem[i]) == std::get<0>(fem[i - 1]) && std::get<1>(fem[i]) == std::get<1>(fem[i - 1]))
      continue;
    combined.push_back(fem[i]);
  }
  std::sort(combined.begin(), combined.end());
  std::vector<UeTriple> out;
  size_t i = 0;
  while (i < combined.size()) {
    if (i + 1 < combined.size() && std::get<2>(combined[i]) != std::get<2>(combined[i + 1])) {
      i += 2;
    } else {
      out.push_back(combined[i]);
      ++i;
    }
  }
  ueWrite(out, count, entityIds, entitySubIds);
  return 0;
}

// Lists the region entities by id, then sub id. Repeated records are kept and counted.
int unevalLbcRegionEntities(int lbcId, int appRegionId, int, int* count, int* entityIds, int* entitySubIds) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  std::vector<UeTriple> region;
  if (int st = ueRegionTriples(lbcId, appRegionId, region)) return st;
  std::sort(region.begin(), region.end());
  ueWrite(region, count, entityIds, entitySubIds);
  return 0;
}

int unevalLbcGeoElems(int lbcId, int appRegionId, int entityKind, int* count) {
  // Cleared before anything can fail, so an error leaves an empty list and not the ids of an
  // earlier region.
  ueElements.clear();
  if (int st = mDbInitLbcAppRegionByLbc(lbcId)) return st;
  std::vector<int> geometry;
  while (DbLbcAppRegionRecord* r = mDbNextLbcAppRegionByLbc())
    if (r->appRegionId == appRegionId && r->entityType == entityKind) geometry.push_back(r->entityId);
  for (int id : geometry) {
    DbElemCursor cursor{};
    if (mDbInitElemGeomIter(&cursor, entityKind, id) != 0) continue;
    while (const DbElemRecord* rec = mDbNextElemGeom(&cursor)) ueElements.push_back(rec->id);
  }
  // An element found through two geometries counts twice here. Repeats go only when the elements
  // are written, so this is an upper bound for the per-element arrays.
  if (count) *count = static_cast<int>(ueElements.size());
  return 0;
}

int unevalLbcElems(int lbcId, int appRegionId, int, int* topologies, int* elementIds, int* count, int* nodeCounts,
                   int* nodeIds, int* nodePositions, int* geometries) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  std::vector<UeTriple> fem;
  if (int st = ueFemTriples(lbcId, appRegionId, fem)) return st;
  std::vector<int> evaluated;
  for (const UeTriple& t : fem) evaluated.push_back(std::get<0>(t));
  std::sort(evaluated.begin(), evaluated.end());
  std::vector<int> elements;
  // The shared list is taken only after the FE regions were read, so an error above leaves it in
  // place for another try.
  elements.swap(ueElements);
  return ueWriteElements(
      std::move(elements), [&](int id) { return !std::binary_search(evaluated.begin(), evaluated.end(), id); },
      topologies, elementIds, count, nodeCounts, nodeIds, nodePositions, geometries);
}

int unevalLbcAllGeoElems(int, int, int, int* topologies, int* elementIds, int* count, int* nodeCounts, int* nodeIds,
                         int* nodePositions, int* geometries) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  // The list is passed by value, so sorting and removing repeats work on a copy and the function
  // can be called again.
  return ueWriteElements(
      ueElements, [](int) { return true; }, topologies, elementIds, count, nodeCounts, nodeIds, nodePositions,
      geometries);
}
