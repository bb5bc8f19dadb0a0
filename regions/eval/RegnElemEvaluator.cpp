// Element evaluator of application regions.
#include "regions/eval/RegnElemEvaluator.h"

#include <cstring>

#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbheap.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnUtilities.h"
#include "utilities/memory/mem.h"

namespace {

// Equals getMaxNodesPerEntity, by which callers size the node arrays, and is also the size of the
// local key buffer in getElements.
constexpr int kElemEvalMaxCorners = 8;
constexpr int kElemEvalGoneCode = 67001011;

}  // namespace

RegnElemEvaluator::RegnElemEvaluator() { evaluate(); }

RegnElemEvaluator::RegnElemEvaluator(int keep) : RegnEntityEvaluator(keep) { evaluate(); }

// As the destructor does not run after a throw, the catch block gives back the reference.
RegnElemEvaluator::RegnElemEvaluator(const RegnAppRegion& region) : RegnEntityEvaluator(region) {
  try {
    evaluate();
  } catch (...) {
    removeRef();
    throw;
  }
}

// Copies the list struct, not the array; both objects then refer to one array under the shared
// counter.
RegnElemEvaluator::RegnElemEvaluator(const RegnElemEvaluator& other)
    : RegnEntityEvaluator(other), elements_(other.elements_) {}

RegnElemEvaluator& RegnElemEvaluator::operator=(const RegnElemEvaluator& other) {
  if (this == &other) return *this;
  // The base assignment comes before elements_ is replaced, because dropping the old reference can
  // call release, which must still see the old array.
  RegnEntityEvaluator::operator=(other);
  elements_ = other.elements_;
  return *this;
}

RegnElemEvaluator::~RegnElemEvaluator() {
  if (!keep()) removeRef();
}

void RegnElemEvaluator::release() {
  MemFree(MEM_APPL_DB, elements_.items, __FILE__, __LINE__);
  elements_.items = nullptr;
}

// Sub ids, extra data and the option are ignored, in line with hasSubIds and hasExtraData
// returning 0.
void RegnElemEvaluator::getEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int*, int* nodeCounts,
                                    int* nodeIds, int* nodePositions, int* geometryIds, int*, int) {
  getElements(unevaluatedOnly, count, topologies, ids, nodeCounts, nodeIds, nodePositions, geometryIds);
}

// Expands geometric items to their associated elements and takes element items directly; items of
// another type add nothing.
void RegnElemEvaluator::evaluate() {
  std::memset(&elements_, 0, sizeof elements_);
  const RegnAppRegion& region = getAppRegion();
  if (region.getCount() == 0) return;
  const int geoType = region.getGeoType();
  const int targetType = region.getTargetType();
  const RegnEntityList items(region, RegnEntityList::kAllEntities, nullptr, 0);
  RegnIntList work;
  for (int i = 0; i < items.getCount(); ++i) {
    const int type = items.getTypes()[i];
    const int id = items.getIds()[i];
    if (type == geoType) {
      DbElemCursor cursor;
      if (mDbInitElemGeomIter(&cursor, type, id) != 0) continue;
      while (const DbElemRecord* rec = mDbNextElemGeom(&cursor)) work.add(rec->id);
    } else if (type == targetType) {
      const DbElemRecord* rec = nullptr;
      // A named element that does not exist is dropped silently here, whereas getElements throws
      // for one that disappears after evaluation.
      if (mDbGetElement(id, &rec) == 0) work.add(id);
    }
  }
  // An element named directly and also reached through its geometry would otherwise appear twice.
  // The sorted result lets getElements drop repeats by looking at the previous id.
  work.unique();
  work.detach(&elements_);
}

void RegnElemEvaluator::getElements(int unevaluatedOnly, int* count, int* topologies, int* ids, int* nodeCounts,
                                    int* nodeIds, int* nodePositions, int* geometryIds) {
  const int capacity = *count;
  if (capacity < elements_.count)
    throw RegnArrayTooSmallExcept("RegnElemEvaluator::getElements", capacity, elements_.count, 67001014);
  *count = 0;
  if (elements_.count == 0) return;
  RegnIntList stored;
  // Only the value 1 filters; any other value hands out all elements.
  if (unevaluatedOnly == 1) collectStoredElements(stored);
  int written = 0, packed = 0, previous = 0;
  for (int i = 0; i < elements_.count; ++i) {
    const int id = elements_.items[i];
    if (i > 0 && id == previous) continue;
    previous = id;
    if (unevaluatedOnly == 1 && stored.getCount() > 0 && stored.find(id)) continue;
    const DbElemRecord* rec = nullptr;
    // The ids were gathered at evaluation, so an element may have been deleted since.
    if (mDbGetElement(id, &rec) != 0) throw RegnInvalidElemIdExcept(id, kElemEvalGoneCode);
    const int topology = rec->topology;
    const RecordKey slotsKey = rec->nodes;
    const int slotCount = rec->nodeCount;
    ids[written] = id;
    topologies[written] = topology;
    int geoType = 0, geoId = 0;
    RegnCheckDbStatus(mDbGetElementGeometry(id, &geoType, &geoId), "mDbGetElementGeometry", __FILE__, __LINE__);
    geometryIds[written] = geoId;
    int corners = 0;
    RegnCheckDbStatus(DbFGetElemTopNCorner(topology, &corners), "DbFGetElemTopNCorner", __FILE__, __LINE__);
    // The count is limited by the buffer and by the node slots the element really has: 4 corners
    // with 3 slots gives 3.
    if (corners > kElemEvalMaxCorners) corners = kElemEvalMaxCorners;
    if (corners > slotCount) corners = slotCount;
    RecordKey slots[kElemEvalMaxCorners];
    if (corners > 0) {
      const RecordKey* stored = nullptr;
      RegnCheckDbStatus(dbRecordRead(slotsKey, corners, &stored), "dbRecordRead", __FILE__, __LINE__);
      // The keys are copied out so that the node lookups below do not depend on the record pointer
      // staying valid.
      std::memcpy(slots, stored, sizeof(RecordKey) * static_cast<size_t>(corners));
    }
    for (int c = 0; c < corners; ++c) {
      int node = 0;
      // An all-zero key is an empty slot. It is written as node 0 and keeps its position, so the
      // corner count still matches the entries.
      if (slots[c].page != 0 || slots[c].offset != 0) {
        const DbNodeRecord* n = nullptr;
        RegnCheckDbStatus(dbAddressForRead(slots[c], &n), "dbAddressForRead", __FILE__, __LINE__);
        node = n->id;
      }
      // Node entries are packed without gaps: after an element with 4 corners the next one starts
      // at index 4, not 8. Readers must add up nodeCounts to find an element's nodes.
      nodeIds[packed] = node;
      nodePositions[packed] = c + 1;
      ++packed;
    }
    nodeCounts[written] = corners;
    ++written;
  }
  *count = written;
}

void RegnElemEvaluator::collectStoredElements(RegnIntList& list) const {
  list.free();
  const RegnAppRegion& region = getAppRegion();
  // Without a load/BC there is no stored region, and the list stays empty.
  if (region.getLbcId() == 0) return;
  RegnCheckDbStatus(DbInitLbcFemRegionByLbc(region.getLbcId()), "DbInitLbcFemRegionByLbc", __FILE__, __LINE__);
  RegnIntList rows;
  // The iteration takes no cursor argument, so its position is held by the database layer; do not
  // start another one of this kind inside the loop.
  while (const DbLbcFemRegionRecord* row = DbGetNextLbcFemRegion()) {
    if (row->appRegionId == region.getRegionId()) rows.add(row->entityId);
  }
  rows.unique();
  for (int i = 0; i < rows.getCount(); ++i) list.add(rows.getItems()[i]);
}

// Adds to what the caller's list already holds and removes no repeats.
void RegnElemEvaluator::appendElements(RegnIntList& list) const {
  for (int i = 0; i < elements_.count; ++i) list.add(elements_.items[i]);
}

// Nodes shared by neighbouring elements are added once per element; a caller that needs them
// unique must do that itself.
void RegnElemEvaluator::appendElementNodes(RegnIntList& list) const {
  int nodes[DB_ELEM_MAX_NODES];
  for (int i = 0; i < elements_.count; ++i) {
    int n = 0;
    RegnCheckDbStatus(DbFGetElemNodes(elements_.items[i], &n, nodes), "DbFGetElemNodes", __FILE__, __LINE__);
    for (int k = 0; k < n; ++k) list.add(nodes[k]);
  }
}
