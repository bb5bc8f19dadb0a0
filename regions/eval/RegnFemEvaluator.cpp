// Regions of FEM items evaluated as they stand.
#include "regions/eval/RegnFemEvaluator.h"

#include <algorithm>
#include <vector>

#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fem/elem/dbelem.h"
#include "regions/util/RegnUtilities.h"

namespace {

// Room for the slot nodes of any element.
constexpr int kFemEvalMaxElemNodes = DB_ELEM_MAX_NODES;

// Keeps an id and its sub-id together, so that sorting moves both and an item is matched on the
// pair, not on the id alone.
struct FemEvalItem {
  int id;
  int subId;
};

// The region's items (mode 101) through its entity list; ids and sub-ids.
std::vector<FemEvalItem> femEvalItems(const RegnAppRegion& region) {
  const RegnEntityList list(region, RegnEntityList::kAllEntities, nullptr, 0);
  std::vector<FemEvalItem> items(static_cast<size_t>(list.getCount()));
  for (int i = 0; i < list.getCount(); ++i) items[i] = {list.getIds()[i], list.getSubIds()[i]};
  return items;
}

}  // namespace

// Takes the count once, here; the items themselves are read from the region again on each call
// that needs them.
RegnFemEvaluator::RegnFemEvaluator(const RegnAppRegion& region)
    : RegnEntityEvaluator(region), count_(region.getCount()) {}

RegnFemEvaluator& RegnFemEvaluator::operator=(const RegnFemEvaluator& other) {
  if (this == &other) return *this;
  RegnEntityEvaluator::operator=(other);
  count_ = other.count_;
  return *this;
}

RegnFemEvaluator::~RegnFemEvaluator() {
  if (!keep()) removeRef();
}

void RegnFemEvaluator::getEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds, int*, int*,
                                   int*, int*, int*, int) {
  getFemEntities(unevaluatedOnly, count, topologies, ids, subIds);
}

void RegnFemEvaluator::getFemEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds) {
  const int capacity = *count;
  // The capacity is held against all items, even when stored ones will be filtered out, so arrays
  // sized by getCount() suffice in both modes. With 5 items a capacity of 4 throws, and *count
  // still holds its input value.
  if (capacity < count_) throw RegnArrayTooSmallExcept("RegnFemEvaluator::getFemEntities", capacity, count_, 67001014);
  *count = 0;
  const RegnAppRegion& region = getAppRegion();
  if (count_ == 0 || region.getCount() == 0) return;
  std::vector<FemEvalItem> items = femEvalItems(region);
  int written = 0;
  if (!unevaluatedOnly) {
    for (const FemEvalItem& item : items) {
      ids[written] = item.id;
      subIds[written] = item.subId;
      ++written;
    }
  } else {
    RegnIntList stored;
    collectStoredEntities(stored);
    // The list is flat, id then sub-id, so it has to be ordered as pairs before findPair; a plain
    // sort would tear ids from their sub-ids.
    stored.sortPairs();
    const auto less = [](const FemEvalItem& a, const FemEvalItem& b) {
      return a.id != b.id ? a.id < b.id : a.subId < b.subId;
    };
    // Filtered output comes in ascending (id, sub-id) order, unlike the full output, which keeps
    // the region's order. Items (7,0), (3,1), (3,0) with (3,1) stored give ids 3, 7 and sub-ids 0,
    // 0.
    std::stable_sort(items.begin(), items.end(), less);
    for (const FemEvalItem& item : items) {
      if (stored.getCount() > 0 && stored.findPair(item.id, item.subId)) continue;
      ids[written] = item.id;
      subIds[written] = item.subId;
      ++written;
    }
  }
  // The ids written so far are the input of this lookup, so it has to follow both branches. It is
  // skipped when nothing was written.
  if (region.getTargetType() != REGN_TARGET_NODE && written > 0)
    RegnCheckDbStatus(DbFGetElemEtop(written, ids, topologies), "DbFGetElemEtop", __FILE__, __LINE__);
  *count = written;
}

void RegnFemEvaluator::collectStoredEntities(RegnIntList& list) const {
  list.free();
  const RegnAppRegion& region = getAppRegion();
  if (region.getLbcId() == 0) return;
  RegnCheckDbStatus(DbInitLbcFemRegionByLbc(region.getLbcId()), "DbInitLbcFemRegionByLbc", __FILE__, __LINE__);
  // The read gives rows for the whole load/BC, so those of its other regions are passed over here.
  while (const DbLbcFemRegionRecord* row = DbGetNextLbcFemRegion()) {
    if (row->appRegionId != region.getRegionId()) continue;
    list.add(row->entityId);
    list.add(row->entitySubId);
  }
}

void RegnFemEvaluator::appendElementIds(RegnIntList& list) const {
  if (getAppRegion().getTargetType() != REGN_TARGET_ELEMENT) return;
  for (const FemEvalItem& item : femEvalItems(getAppRegion())) list.add(item.id);
}

// Nodes are appended element by element without removing repeats: a node shared by two elements
// appears twice. A region of another target type adds nothing.
void RegnFemEvaluator::appendElementNodes(RegnIntList& list) const {
  if (getAppRegion().getTargetType() != REGN_TARGET_ELEMENT) return;
  int nodes[kFemEvalMaxElemNodes];
  for (const FemEvalItem& item : femEvalItems(getAppRegion())) {
    int n = 0;
    RegnCheckDbStatus(DbFGetElemNodes(item.id, &n, nodes), "DbFGetElemNodes", __FILE__, __LINE__);
    for (int k = 0; k < n; ++k) list.add(nodes[k]);
  }
}

void RegnFemEvaluator::appendNodeIds(RegnIntList& list) const {
  if (getAppRegion().getTargetType() != REGN_TARGET_NODE) return;
  for (const FemEvalItem& item : femEvalItems(getAppRegion())) list.add(item.id);
}
