// LBC input data: one row per (LBC, variable) with the values a user entered.
// Walks are in ascending variable id. Character values are at most 35
// characters (36-byte buffers).
#pragma once

#include "db/fa/lbc/lbcrecords.h"
#include "platform/kdb/kdb.h"

// ---- creation ---------------------------------------------------------------------------
int DbCreateLbcInputData(int lbcId, int lbcVariableId, int dataType, int scalarOrVector, int dynamicFlag, int evalFlag,
                         int integerValue, const char* charValue, const float* realValue, const int* fieldId,
                         const int* dynFieldId, const int* appRegionId, int nodeId);
int DbCreateLbcInputDataFromRecord(const DbLbcDataRecord* record);
int DbCreateLbcInputDataOnHandle(int lbcId, int lbcVariableId, const DbLbcDataRecord* record, KdbRef<LbcData>& row);
// charValues: null, or 36 bytes per row.
int DbCreateLbcInputDataRows(int lbcId, int n, const int* variableIds, const int* dataTypes, const int* scalarOrVectors,
                             const int* dynamicFlags, const int* evalFlags, const int* integerValues,
                             const char* charValues, const float (*realValues)[3], const int (*fieldIds)[3],
                             const int (*dynFieldIds)[3], const int (*appRegionIds)[3], const int* nodeIds);
// componentFlags[j][k] -1: component absent (stored as a quiet NaN).
int DbCreateLbcSV(int lbcId, int n, const int* variableIds, const float (*values)[3], const int (*fieldIds)[3],
                  const int (*componentFlags)[3], const float* scaleFactor);
int DbLbcDataInsert(int lbcId, int lbcVariableId, KdbRef<LbcData>& row);
int DbLbcDataSetValues(KdbRef<LbcData>& row, const DbLbcDataRecord* values);
void DbLbcDataFillRecord(const KdbRef<LbcData>& row, DbLbcDataRecord* record);

// ---- reading ------------------------------------------------------------------------------
int DbCountLbcData(int lbcId, int* count);
int DbCountLbcDataRows(int lbcId, int* count);
// mode 1 (write) throws DbFatalError (exit status 1).
int mDbInitLbcDataByLbc(int lbcId, int mode);
DbLbcDataRecord* mDbNextLbcData();
DbLbcDataRecord* DbGetNextLbcData();
int DbGetAllLbcInputData(int lbcId);
// 13000006 after the last row.
int DbGetNextLbcInputData(int* lbcVariableId, int* dataType, int* scalarOrVector, int* dynamicFlag, int* evalFlag,
                          int* integerValue, char* charValue, float* realValue, int* fieldId, int* dynFieldId,
                          int* appRegionId, int* nodeId);
// charValues: null, or 36 bytes per row.
int DbGetBulkLbcInputData(int lbcId, int* count, int* variableIds, int* dataTypes, int* scalarOrVectors,
                          int* dynamicFlags, int* evalFlags, int* integerValues, char* charValues,
                          float (*realValues)[3], int (*fieldIds)[3], int (*dynFieldIds)[3], int (*appRegionIds)[3],
                          int* nodeIds);
int DbGetLbcDataRow(int lbcId, int lbcVariableId, DbLbcDataRecord** record);
int DbGetLbcInputData(int lbcId, int lbcVariableId, int* dataType, int* scalarOrVector, int* dynamicFlag, int* evalFlag,
                      int* integerValue, char* charValue, float* realValue, int* fieldId, int* dynFieldId,
                      int* appRegionId, int* nodeId);
// 13000184 when an LBC row names the field in its first field or dynamic field slot.
int DbIsFieldUsedByLbc(int fieldId);
// After a field changed: every LBC whose data rows use the field (any field or
// dynamic field slot) leaves evaluation (its marker tables and FE regions are
// deleted and it is marked not evaluated), so that its FE data is derived
// anew. 0 or the status of the walk or of the first failing step.
int DbUpdateLbcDataForNodes(int fieldId);

// ---- deletion and node maintenance ---------------------------------------------------------
void DbDeleteLbcInputData(int lbcId);
int DbDeleteLbcDataOfNode(int entityType, int nodeId);
int DbDeleteLbcDataForNodes(int entityType, int n, const int* sortedNodeIds);
int DbRenumberLbcDataNodes(int entityType, int oldNodeId, int newNodeId);
// Rows naming node oldNodeIds[i] name newNodeIds[i] instead, all pairs at
// once (one pass over the rows).
int DbRenumberLbcDataNodeMap(int n, const int* oldNodeIds, const int* newNodeIds);
