// Physical property regions of the merge database read into self-contained
// records: name, element type and option codes, property values, and the
// geometric and FE entities the region is applied to. The application-region
// services work on the current database, so a read makes the merge database
// current for its duration and the previously current database current again
// at its end. Ids are the merge database's; records come from the tracked
// allocator (application 7) and are released with pdmMergeFreePhysPropRegion.
#pragma once

#include <cstdint>

#include "db/merge/dbmergecad.h"

constexpr int PDM_MERGE_STS_NO_REGION = 13000125;

struct pdmMergeRegionRecord {
  int32_t id;
  char name[32];
  int16_t elementTypeId;
  int16_t geometricOption;
  int16_t condenseOption;
  int16_t formulationOption;
  int16_t laminateOption;
  int16_t dofSetId;
  int32_t propValueCount;
  pdmMergePropValueRecord* propValues;  // null when the count is 0
  int32_t geoItemCount;
  int32_t* geoItemIds;  // null when the count is 0
  int32_t* geoItemTypes;
  int32_t* geoItemSubIds;
  int32_t femItemCount;
  int32_t* femItemIds;  // null when the count is 0
};

int pdmMergeCountPhysPropRegions();
int pdmMergeMinPhysPropRegionId();
int pdmMergeMaxPhysPropRegionId();
int pdmMergeFirstPhysPropRegion();
// The next region read whole, or null at the end or on a failure.
pdmMergeRegionRecord* pdmMergeNextPhysPropRegion();
// The next region's name (at most 31 characters, terminated); 0, or 1 at the end.
int pdmMergeNextPhysPropRegionName(char* name);
// 0; 13000125 when absent; 13000210 when memory runs out; 13000213 for an
// engine failure; a failing value or item read's status (nothing handed out).
int pdmMergeGetPhysPropRegion(int id, pdmMergeRegionRecord** record);
int pdmMergeGetPhysPropRegionByName(const char* name, pdmMergeRegionRecord** record);
void pdmMergeFreePhysPropRegion(pdmMergeRegionRecord* record);
// Region that holds an element in the merge database (13000119 with 0 when none).
int pdmMergeGetElementRegionId(int elementId, int* regionId);
// Address of the stored beam-section record; 13000213 when there is none.
int pdmMergeGetBeamSection(int sectionId, const void** record);

int pdmMergeCountRegionGeoItems(int regionId);
int pdmMergeCountRegionFemItems(int regionId);
int pdmMergeGetRegionGeoItems(int regionId, pdmMergeRegionRecord* record);
int pdmMergeGetRegionFemItems(int regionId, pdmMergeRegionRecord* record);
