// Writers of evaluated LBC FE data: one FE region per named entity and FE
// data rows under it. Results from the engine are its result kinds (0 ok,
// 1 not found, 2 end, 3 duplicate). Each writer stops at the first failing
// step; what it created before stays.
#pragma once

// One row per entry. An entry with entity type and id 0 adds its row to the
// region of the entry before it. The LBC's scale factor is set first.
// 13000103 for a missing LBC.
int DbCreateFemSS(int lbcId, int n, const int* variableIds, const int* entityTypes, const int* entityIds,
                  const int* entitySubIds, const float* values, const float* scaleFactor, const int* nodePositions,
                  const int* appRegionIds);
// values and nullFlags: 3 per entry; null flag -1 stores a null component.
int DbCreateFemSV(int lbcId, int n, const int* variableIds, const int* entityTypes, const int* entityIds,
                  const int* entitySubIds, const float* values, const int* nullFlags, const float* scaleFactor,
                  const int* nodePositions, const int* appRegionIds);
int DbCreateFemDS(int lbcId, int n, const int* variableIds, const int* entityTypes, const int* entityIds,
                  const int* entitySubIds, const float* values, const int* fieldIds, const float* scaleFactor,
                  const int* nodePositions, const int* appRegionIds);
// fieldIds and nullFlags: 3 per entry.
int DbCreateFemDV(int lbcId, int n, const int* variableIds, const int* entityTypes, const int* entityIds,
                  const int* entitySubIds, const float* values, const int* fieldIds, const int* nullFlags,
                  const float* scaleFactor, const int* nodePositions, const int* appRegionIds);

// n regions with rowCounts[i] rows each; row arrays run over all regions'
// rows in region order (realValues and dynFieldIds: 3 per row).
int DbCreateLbcFemData(int lbcId, int n, const int* entityTypes, const int* entityIds, const int* entitySubIds,
                       const int* nodePositions, const int* appRegionIds, const int* rowCounts, const int* variableIds,
                       const int* dataTypes, const int* scalarOrVectors, const int* dynamicFlags,
                       const int* integerValues, const float* realValues, const int* dynFieldIds);
// The same with each region's set order and sets; FE region set orders are
// numbered from 1 at each region with a non-zero region id or set.
int DbCreateLbcFemData2Reg(int lbcId, int n, const int* entityTypes, const int* entityIds, const int* entitySubIds,
                           const int* nodePositions, const int* appRegionIds, const int* appRegionSetOrders,
                           const int* appRegionSets, const int* femSets, const int* rowCounts, const int* variableIds,
                           const int* dataTypes, const int* scalarOrVectors, const int* dynamicFlags,
                           const int* integerValues, const float* realValues, const int* dynFieldIds);
