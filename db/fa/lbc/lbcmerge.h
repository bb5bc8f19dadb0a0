// Loads and boundary conditions of the merge database: count, definition
// record, input-data rows one at a time, and whether each of an LBC's first
// two application regions is of one kind. The definition and the region test
// reuse the LBC layer's readers with the merge database current for their
// duration; the previously current database is current again at their end.
#pragma once

#include "db/fa/lbc/lbcrecords.h"
#include <cstdint>

#include "platform/kdb/kdb.h"

int pdmMergeCountLbcs();
// Copies the LBC's definition; 0, or 13000213 when there is none (record untouched).
int pdmMergeGetLbc(int id, DbLbcRecord* record);
// Engine result value of the lookup (0 found, 1 not found).
int pdmMergeLookupLbc(int id, KdbRef<Lbc>& lbc);
// Starts the walk over the LBC's input-data rows; 0 also for an absent LBC
// (the walk is then not restarted).
int pdmMergeFirstLbcData(int id);
// The next row in a static record, null at the end.
DbLbcDataRecord* pdmMergeNextLbcData();
// flag 1 when each of the LBC's first two application regions is flagged
// FE-only or purely geometric, else 0; the status of making the merge
// database current.
int pdmMergeLbcAppRegionsUnmixed(int id, int* flag);

// One application-region entity of an LBC.
struct pdmMergeLbcAppRegionRecord {
  int32_t lbc_id;
  int32_t e_type;
  int32_t e_id;
  int16_t e_sub_id;
  int32_t ar_id;
  int16_t ar_set;
  int16_t ar_set_order;
};
// The walk over an LBC's application-region entities keeps the merge
// database current from its start until next returns null (the previously
// current database is current again then). 0, or 13000213 without a merge
// database.
int pdmMergeInitLbcAppRegionByLbc(int lbcId);
pdmMergeLbcAppRegionRecord* pdmMergeNextLbcAppRegionByLbc();
int pdmMergeCountLbcAppRegionEntities(int lbcId);
