// Superelements and DOF lists of the merge database, with the entity ids of
// their application-region lists resolved while the merge database is
// current (the previously current database is current again afterwards).
// Records come from the tracked allocator (application 7) and point into the
// merge database's rolled-in pages.
#pragma once

#include <cstdint>

struct pdmMergeSuperelementRecord {
  const void* record;  // stored superelement record: id at 8, name at 12, list id at 692
  int32_t memberCount;
  int32_t* memberIds;  // null when the count is 0
};

struct pdmMergeDofListRecord {
  const void* record;     // stored DOF list record: id at 0, name at 4, item count at 92, items from 96
  int32_t* entityCounts;  // one per item
  int32_t** entityIds;    // one array per item, null where the count is 0
};

int pdmMergeCountSuperelements();
int pdmMergeMinSuperelementId();
int pdmMergeMaxSuperelementId();
int pdmMergeFirstSuperelement();
pdmMergeSuperelementRecord* pdmMergeNextSuperelement();
int pdmMergeNextSuperelementName(char* name);
int pdmMergeGetSuperelement(int id, pdmMergeSuperelementRecord** record);
// name: an 80-character key.
int pdmMergeGetSuperelementByName(const char* name, pdmMergeSuperelementRecord** record);
int pdmMergeReadSuperelementMembers(pdmMergeSuperelementRecord* record);
void pdmMergeFreeSuperelement(pdmMergeSuperelementRecord* record);

int pdmMergeCountDofLists();
int pdmMergeMinDofListId();
int pdmMergeMaxDofListId();
int pdmMergeFirstDofList();
pdmMergeDofListRecord* pdmMergeNextDofList();
int pdmMergeNextDofListName(char* name);
int pdmMergeGetDofList(int id, pdmMergeDofListRecord** record);
int pdmMergeGetDofListByName(const char* name, pdmMergeDofListRecord** record);
int pdmMergeReadDofListRegions(pdmMergeDofListRecord* record);
void pdmMergeFreeDofList(pdmMergeDofListRecord* record);
