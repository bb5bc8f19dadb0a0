// Operations around the evaluated FE regions of LBCs: region cursors, the
// read of an LBC's evaluated data, reads for display, region creation for
// the FE data writers, and removal (taking LBCs out of evaluation).
#pragma once

#include "db/fa/lbc/lbcrecords.h"
#include "platform/kdb/kdb.h"

// ---- cursors ---------------------------------------------------------------------------------
int DbInitLbcFemRegionByLbc(int lbcId);
DbLbcFemRegionRecord* DbGetNextLbcFemRegion();
int DbCountLbcFemData(int lbcId, int* femRegionCount, int* inputRowCount);
int DbCountLbcFemRegions(int lbcId, int* count);
int DbInitLbcByEntity(int entityType, int entityId);
DbLbcFemRegionRecord* DbNextLbcByEntity();
int DbInitLbcFemRegionAllEntity();
int DbResetLbcFemRegionAllEntity();
int DbEmptyLbcFemRegionAllEntity();
DbLbcFemRegionRecord* DbNextLbcFemRegionAllEntity();
// Walk of the sorted list loaded by DbLoadLbcFemRegionsSorted.
DbLbcFemRegionRecord* DbNextLbcFemRegionSorted();
void DbRewindLbcFemRegionsSorted();

// ---- reads -----------------------------------------------------------------------------------
// The evaluated data of an LBC region by region; the datum arrays are filled
// without gaps, sized from DbCountLbcFemData and the type's variables.
int DbGetLbcFemData(int lbcId, int* regionCount, int* entityTypes, int* entityIds, int* entitySubIds,
                    int* nodePositions, int* appRegionIds, int* dataCounts, int* variableIds, int* dataTypes,
                    int* scalarOrVectors, int* dynamicFlags, int* integerValues, float (*realValues)[3],
                    int (*fieldIds)[3], int* nodeIds, int (*dynFieldIds)[3]);
int DbGetLbcFemRegionForDisplay(int lbcId, int appRegionId, int* count, int* entityTypes, int* entityIds,
                                int* entitySubIds, int* elementTopologies);
int DbGetLbcFemRegionEntities(int lbcId, int appRegionId, int stride, float (*vectors)[3]);

// ---- region creation ---------------------------------------------------------------------------
int DbGetNextLbcFemRegionId(int* id);
int DbCreateLbcFemRegionForEntity(int lbcId, int entityType, int entityId, int entitySubId,
                                  KdbRef<LbcFemRegion>& region);
int DbCreateLbcFemRegionFromRecord(const DbLbcFemRegionRecord* record);
int DbLbcFemRegionSetAttributes(KdbRef<LbcFemRegion>& region, int lbcId, int appRegionSetOrder, int femRegionSetOrder,
                                int nodePosition, int appRegionId, int appRegionSet, int femSet);
int DbLbcFemRegionSetAttributesFromRecord(const DbLbcFemRegionRecord* record, KdbRef<LbcFemRegion>& region);
int DbInsertLbcFemRegion(int lbcId, KdbRef<AppRegionItem>& item, KdbRef<LbcFemRegion>& region);
int DbGetLbcAppRegionDefnCount(const KdbRef<Lbc>& lbc, int* count);
int DbGetLbcAppRegionDefn(const KdbRef<LbcType>& lbcType, int id, KdbRef<ApplicationRegion>& definition);

// ---- removal -----------------------------------------------------------------------------------
// Removes the LBC's FE regions (with their data) and clears its evaluated flag.
int DbDeleteLbcFemRegionByLbc(int lbcId);
int DbRemoveFromLbcEval(int lbcId);
int DbDeleteAllLbcFemRegion();
int DbDeleteLbcFemRegionsOfEntity(int entityType, int entityId);
int DbDeleteLbcFemRegionsOfEntities(int entityType, int n, const int* entityIds);
int DbDeleteLbcFemRegionsOfEntityAll(int entityType, int entityId);
int DbMergeLbcFemRegionsOfItem(KdbRef<AppRegionItem>& item, KdbRef<AppRegionItem>& intoItem);
int DbRemoveRegionBundleLbcsFromEval(const InstanceHandle& regionBundle);
int DbRemoveRegionBundleLbcsFromEvalAs(const KdbRef<RegionBundle>& regionBundle);
int DbGetPropRegionBundleOrSelf(const KdbRef<AppRegionBundle>& appRegionBundle, KdbRef<RegionBundle>& regionBundle);
// DbDeleteLbcFemRegionsOfItem, DbRemoveAppRegionBundleLbcsFromEval and
// DbRemoveBundleItemLbcsFromEval are declared in lbcregionsteps.h.
