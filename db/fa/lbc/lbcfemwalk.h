// The values of an LBC per FE entity: its evaluated FE data rows region by
// region, then each unevaluated input-data row once per FE region. Four walks
// by kind: static scalar (SS), static vector (SV), dynamic scalar (DS) and
// dynamic vector (DV). They share the sorted FE-region list and the
// input-data cursor, so one walk runs at a time.
#pragma once

// Number of values an FE data reader of the LBC delivers: input-data rows
// times FE regions (times entities when the LBC has no FE regions and its
// application regions hold FE entities only).
int DbGetLbcFemCount(int lbcId, int* count);

// Start: 0, 13000213 for a missing LBC, or the status of loading the regions.
int DbFGetAllFemSSbyId(int lbcId);
int DbFGetAllFemSVbyId(int lbcId);
int DbFGetAllFemDSbyId(int lbcId);
int DbFGetAllFemDVbyId(int lbcId);

// Next: 0 with one value, 13000117 when done. A null vector component is
// handed out as 0 with null flag -1.
int DbFGetNextFemSSbyId(int* variableId, int* entityType, int* entityId, int* entitySubId, float* value,
                        float* scaleFactor, int* nodePosition, int* appRegionId);
int DbFGetNextFemSVbyId(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                        int* nullFlags, float* scaleFactor, int* nodePosition, int* appRegionId);
int DbFGetNextFemDSbyId(int* variableId, int* entityType, int* entityId, int* entitySubId, float* value, int* fieldId,
                        float* scaleFactor, int* nodePosition, int* appRegionId);
int DbFGetNextFemDVbyId(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values, int* fieldIds,
                        int* nullFlags, float* scaleFactor, int* nodePosition, int* appRegionId);

// Input data of one kind in one call, ascending variable id; component
// arrays hold 3 entries per row, a blank component comes back as 0 with
// flag -1. More rows than `capacity`: 13000117 with *count = capacity + 1.
int DbBulkGetLbcSS(int lbcId, int capacity, int* count, int* variableIds, float* values, int* fieldIds,
                   float* scaleFactors);
int DbBulkGetLbcDS(int lbcId, int capacity, int* count, int* variableIds, float* values, int* fieldIds,
                   int* dynFieldIds, float* scaleFactors);
int DbBulkGetLbcSV(int lbcId, int capacity, int* count, int* variableIds, float* values, int* fieldIds, int* flags,
                   float* scaleFactors);
int DbBulkGetLbcDV(int lbcId, int capacity, int* count, int* variableIds, float* values, int* fieldIds,
                   int* dynFieldIds, int* flags, float* scaleFactors);

// Per-entity walks over the dynamic (static) data of an LBC, whatever their
// scalar-or-vector form: evaluated rows first, then unevaluated input rows
// once per FE region. values, dynFieldIds and flags hold 3 entries.
int DbGetAllFemDataByLbc(int lbcId);
int DbGetAllStaticFemDataByLbc(int lbcId);
int DbGetNextFemDataByLbc(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                          int* dynFieldIds, int* flags, float* scaleFactor, int* nodePosition, int* appRegionId);
int DbGetNextStaticFemDataByLbc(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                                int* flags, float* scaleFactor, int* nodePosition, int* appRegionId);
// FE data rows of the variable, or (with none) its input rows times the FE
// regions.
int DbCountFemDataByLbcVar(int lbcId, int variableId, int* count);

// The 32-bit pattern of an absent vector component.
constexpr unsigned DB_LBC_NULL_COMPONENT = 0x7FFFFFFFu;
bool DbLbcIsNullComponent(float value);
float DbLbcNullComponent();
