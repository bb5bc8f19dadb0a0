// Storage of an evaluated load/BC: one FEM region row per evaluation point
// (entity, node position, application region) and, per point, one FEM data
// row per stored variable. Every argument by address, arrays by their first
// element; the routines that store return 0, or -1 after a reported failure.
#pragma once

// Arguments shared by the two storing routines, in their order:
//  lbcId; (not read); modeRecord (its first word is the storage mode, mode 1
//  also stores field ids); regionCount; appRegionIds (one per region);
//  entitiesPerRegion; pointsPerEntity; entityKinds, entityIds, entitySubIds
//  (one per entity, regions in order); nodePositions (one per point);
//  variableCount; variableIds, vectorFlags (one per variable); three not read;
//  values (three reals per point for each variable that carries values,
//  variable after variable); fieldIds (three per variable); dataKinds (one
//  per variable: 1 to 3 stored, others skipped); valuedCount (number of
//  variables that carry values).
int LBC_FEM_REGION1(const int* lbcId, const void* unread2, const int* modeRecord, const int* regionCount,
                    const int* appRegionIds, const int* entitiesPerRegion, const int* pointsPerEntity,
                    const int* entityKinds, const int* entityIds, const int* entitySubIds, const int* nodePositions,
                    const int* variableCount, const int* variableIds, const int* vectorFlags, const void* unread15,
                    const void* unread16, const void* unread17, const float* values, const int* fieldIds,
                    const int* dataKinds, const int* valuedCount);
// Two application regions whose rows pair in order: the i-th row of region 1
// with the i-th row of region 2 (running number per region, set orders 1).
int LBC_FEM_REGION2(const int* lbcId, const void* unread2, const int* modeRecord, const int* regionCount,
                    const int* appRegionIds, const int* entitiesPerRegion, const int* pointsPerEntity,
                    const int* entityKinds, const int* entityIds, const int* entitySubIds, const int* nodePositions,
                    const int* variableCount, const int* variableIds, const int* vectorFlags, const void* unread15,
                    const void* unread16, const void* unread17, const float* values, const int* fieldIds,
                    const int* dataKinds, const void* unread21, const int* valuedCount);

// Sum of the n counts (negative counts add nothing).
int LBC_FEM_DATA_POINTS(const int* counts, const int* n);
// One FEM region row per point: for each region, each of its entities, each
// of the entity's points, the entity's kind, id and sub-id, the point's node
// position and the region's id.
void LBC_FEM_DATA_SPREAD(const int* regionCount, const int* entitiesPerRegion, const int* entityKinds,
                         const int* entityIds, const int* entitySubIds, const int* pointsPerEntity,
                         const int* nodePositions, const int* appRegionIds, int* outKinds, int* outIds, int* outSubIds,
                         int* outNodePositions, int* outRegionIds);
// Values by variable (stride reals per point, variable after variable) into
// values by point: for each point, the values of each variable in turn.
void LBC_FEM_DATA_REGROUP(const float* valuesByVariable, const int* stride, const int* pointCount,
                          const int* valuedCount, float* valuesByPoint);
// FEM data rows of the points from their values by point: for each point,
// each variable of data kind 1 to 3 takes the point's next three values; a
// scalar whose value is the null real gives no row. Each row: variable id,
// value kind 3, vector flag, mode, reserved 0, three values (a scalar's value
// and two zeros) and three field ids (mode 1 only, else zeros). The output
// columns hold (valued count) x (point count) rows, three reals or ids per
// row in outValues and outFieldIds.
void LBC_FEM_DATA_ROWS(const int* modeRecord, const int* pointCount, const int* variableCount, const int* variableIds,
                       const int* vectorFlags, const void* unread6, const void* unread7, const void* unread8,
                       const int* fieldIds, const int* dataKinds, const float* valuesByPoint, const int* valuedCount,
                       int* outRowCounts, int* outVariableIds, int* outValueKinds, int* outVectorFlags, int* outModes,
                       int* outReserved, float* outValues, int* outFieldIds);
