// Steps of the load/boundary-condition side that the application-region and
// property-region operations run when regions change.
#pragma once

#include <vector>

#include "platform/kdb/kdb.h"

// Members of a set or list, in its order (none when it cannot be walked).
template <class T>
std::vector<KdbRef<T>> DbAggregateMembers(const AggregateHandle& agg) {
  std::vector<KdbRef<T>> out;
  BaseIter it;
  if (!agg.initIterator(it).isOk()) return out;
  InstanceHandle h;
  while (it.next(h).isOk()) out.emplace_back(h);
  return out;
}

// Deletes the LBC FE regions that name the item (FE kinds only), then
// releases the item.
int DbDeleteLbcFemRegionsOfItem(KdbRef<AppRegionItem>& item);
// Takes the LBCs that use the bundle (through its property region when one
// uses it) out of evaluation.
int DbRemoveAppRegionBundleLbcsFromEval(const KdbRef<AppRegionBundle>& bundle);
// Takes the LBCs whose bundles hold the bundle item out of evaluation.
int DbRemoveBundleItemLbcsFromEval(const InstanceHandle& bundleItem);
// Marks the LBCs whose bundles hold the named region as not evaluated.
int DbSetNamedAppRegionLbcsEvaluated(const KdbRef<NamedAppRegion>& namedRegion);
// Gives every LBC that uses the property region as a region a new empty
// bundle in its place and removes the LBC's FE regions.
int DbDetachPropRegionFromLbcs(const KdbRef<PhysPropRegion>& region);
