// LBC-side steps of region changes (no evaluated LBC data is kept yet).
#include "db/fa/lbc/lbcregionsteps.h"

int DbDeleteLbcFemRegionsOfItem(KdbRef<AppRegionItem>&) { return 0; }
int DbRemoveAppRegionBundleLbcsFromEval(const KdbRef<AppRegionBundle>&) { return 0; }
int DbRemoveBundleItemLbcsFromEval(const InstanceHandle&) { return 0; }
int DbSetNamedAppRegionLbcsEvaluated(const KdbRef<NamedAppRegion>&) { return 0; }
int DbDetachPropRegionFromLbcs(const KdbRef<PhysPropRegion>&) { return 0; }
