// Evaluated form of LBCs: one FE region per FE entity an LBC acts on, with
// one FE data row per variable; cursors over the rows, deletion, the sorted
// region lists of one LBC and the LBCs evaluated on an entity.
#pragma once

#include "db/fa/lbc/lbcrecords.h"
#include "platform/kdb/kdb.h"

struct IntList;

// Fills a region record from the stored region.
void DbLbcFemRegionFillRecord(const KdbRef<LbcFemRegion>& region, DbLbcFemRegionRecord* record);

// ---- FE data rows (engine result kinds: 0 ok, 1 no instance, 2 end, 3 duplicate) ----------
int DbInsertLbcFemData(int lbcId, const KdbRef<LbcFemRegion>& femRegion, KdbRef<LbcFemData>& row);
int DbCreateLbcFemDataRow(int lbcId, int femRegionId, int lbcVariableId, int dataType, int scalarOrVector,
                          int dynamicFlag, int integerValue, const float realValue[3], const int dynFieldId[3]);
int DbCreateLbcFemDataFromRecord(const DbLbcFemDataRecord* row);
// The row of DbCreateLbcFemDataRow where a field id that names no field
// leaves its slot null and is no failure: 0 or the first failing step's
// engine result kind.
int dbCreateLbcFemDataRowSkipMissing(int lbcId, int femRegionId, int lbcVariableId, int dataType, int scalarOrVector,
                                     int dynamicFlag, int integerValue, const float realValue[3],
                                     const int dynFieldId[3]);
int DbCountAllLbcFemData();
int DbInitAllLbcFemData();
DbLbcFemDataRecord* DbNextLbcFemData();
// An unknown region gives 0 and leaves the cursor as it was.
int DbInitLbcFemDataByRegion(int femRegionId);
DbLbcFemDataRecord* DbGetLbcFemDataRows();
int DbDeleteLbcFemDataByLbc(int lbcId);
void DbDeleteLbcFemDataByRegion(int femRegionId);
void DbDeleteLbcFemDataForRegions(int count, const int* sortedRegionIds);
int DbDeleteAllLbcFemData();
int DbRemoveLbcFemRegionData(KdbRef<LbcFemRegion>& femRegion);

// ---- sorted FE regions of one LBC ------------------------------------------------------------
// Modes: 1 by entity id, 2 by entity and sub id, 4 by entity, sub id and node
// position, 3 by application region, item and node position.
int DbLoadLbcFemRegionsSorted(int lbcId);
void DbReleaseLbcFemRegionsSorted();
void DbResetLbcFemRegionSortLists();
// Sort mode of the last loaded LBC (1 to 4).
int DbLbcFemRegionSortMode();
// Next region of the current mode's list (null at the end); rewind restarts it.
int DbLbcFemRegionSortedNext(KdbRef<LbcFemRegion>& region);
void DbLbcFemRegionSortedRewind();

// ---- entity query ------------------------------------------------------------------------------
// Adds the LBCs evaluated on the entity; 13000268 for a kind that is not FE.
int DbGetEvaluatedLbcsOnEntity(int entityType, int entityId, IntList* lbcIds);
