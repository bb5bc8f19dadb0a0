// Steps of the load/boundary-condition side that the application-region and
// property-region operations run when regions change. Until the LBC
// evaluation records are kept, each step has nothing to do and returns 0.
#pragma once

#include "platform/kdb/kdb.h"

// Deletes the LBC FE regions that name the item.
int DbDeleteLbcFemRegionsOfItem(KdbRef<AppRegionItem>& item);
// Takes the LBCs that use the bundle out of evaluation.
int DbRemoveAppRegionBundleLbcsFromEval(const KdbRef<AppRegionBundle>& bundle);
// Takes the LBCs whose bundles hold the bundle item out of evaluation.
int DbRemoveBundleItemLbcsFromEval(const InstanceHandle& bundleItem);
// Marks the LBCs whose bundles hold the named region as not evaluated.
int DbSetNamedAppRegionLbcsEvaluated(const KdbRef<NamedAppRegion>& namedRegion);
// Releases a property region from the LBCs that name it.
int DbDetachPropRegionFromLbcs(const KdbRef<PhysPropRegion>& region);
