// Application-region bundles: the ordered application lists and named
// regions that say which entities a property region or an LBC region covers.
#pragma once

#include "platform/kdb/kdb.h"

// ---- creation and filling ------------------------------------------------------------
int DbAllocateAppRegionBundle(KdbRef<AppRegionBundle>& bundle);
// bundleItem is an untyped handle, so the compiler cannot tell a list from a named region;
// DbGetAppRegionBundleItemKind tells them apart afterwards.
int DbCreateAppRegionBundleWithItem(const InstanceHandle& bundleItem, KdbRef<AppRegionBundle>& bundle);
int DbCreateAppRegionBundleWithNamedRegions(int n, char** names, KdbRef<AppRegionBundle>& bundle);
// Appends to an empty bundle only (13000263 otherwise).
int DbAppRegionBundleAppendItem(const InstanceHandle& bundleItem, KdbRef<AppRegionBundle>& bundle);
// n is the single length passed for types, ids and subIds, so none of the three may be shorter
// than n.
int DbAppRegionBundleSetTyped(int n, const int* types, const int* ids, const int* subIds,
                              KdbRef<AppRegionBundle>& bundle);
int DbAppRegionBundleSetWithFlag(int n, int allFem, const int* types, const int* ids, const int* subIds,
                                 KdbRef<AppRegionBundle>& bundle);
int DbAppRegionBundleSetNamedRegions(int n, char** names, KdbRef<AppRegionBundle>& bundle);
int DbAppRegionBundleAddEntity(int entityType, int entityId, int entitySubId, KdbRef<AppRegionBundle>& bundle);

// ---- queries -------------------------------------------------------------------------
int DbGetAppRegionBundleItemCount(const KdbRef<AppRegionBundle>& bundle, int* count);
// 1 empty or first item a list, 2 first item a named region, 0 otherwise.
int DbGetAppRegionBundleItemKind(const KdbRef<AppRegionBundle>& bundle, int* kind);
int DbGetAppRegionBundleOfRegionBundle(const InstanceHandle& regionBundle, KdbRef<AppRegionBundle>& bundle);
int DbIsAppRegionBundleAllGeo(const KdbRef<AppRegionBundle>& bundle, int* flag);
int DbIsNamedAppRegionBundleAllFem(const KdbRef<AppRegionBundle>& bundle, int* flag);
// The answer is in found and the return value is a status, so a caller has to check both.
int DbAppRegionBundleHoldsList(const KdbRef<AppRegionList>& list, const KdbRef<AppRegionBundle>& bundle, int* found);
int DbAppRegionBundleHoldsNamedRegion(const KdbRef<NamedAppRegion>& namedRegion, const KdbRef<AppRegionBundle>& bundle,
                                      int* found);
int DbFindBundleItemOfItem(const KdbRef<AppRegionItem>& item, const KdbRef<AppRegionBundle>& bundle, int* found,
                           KdbRef<AppRegionBundleItem>& bundleItem);

// ---- changes -------------------------------------------------------------------------
int DbSetAppRegionBundleAllFem(KdbRef<AppRegionBundle>& bundle);
int DbRemoveItemFromAppRegionBundle(KdbRef<AppRegionItem>& item, KdbRef<AppRegionBundle>& bundle);
// No sub id is taken here, unlike DbAppRegionBundleAddEntity, so a caller cannot name a single
// sub-entity to remove.
int DbRemoveEntityFromAppRegionBundle(int entityType, int entityId, KdbRef<AppRegionBundle>& bundle);
int DbRemoveFemFromAppRegionBundle(KdbRef<AppRegionBundle>& bundle);
int DbRemoveNamedRegionFromAppRegionBundle(const KdbRef<NamedAppRegion>& namedRegion, KdbRef<AppRegionBundle>& bundle);
// Takes no bundle, so a caller that wants just one bundle changed needs
// DbRemoveNamedRegionFromAppRegionBundle instead.
int DbRemoveNamedRegionFromAllBundles(const KdbRef<NamedAppRegion>& namedRegion);
int DbFlattenAppRegionBundle(KdbRef<AppRegionBundle>& bundle);
// Both references are non-const, so expect either bundle to change; the target is the second
// argument, not the first.
int DbMergeAppRegionBundles(KdbRef<AppRegionBundle>& bundle, KdbRef<AppRegionBundle>& intoBundle);
int DbClearAppRegionBundle(KdbRef<AppRegionBundle>& bundle, int removeFromEval);
// DbDeleteLbcEntity passes 0 for removeFromEval because it has already called DbRemoveFromLbcEval
// for the whole LBC; it also takes the bundle out of the LBC's list before this call.
int DbDeleteAppRegionBundle(KdbRef<AppRegionBundle>& bundle, int removeFromEval);
