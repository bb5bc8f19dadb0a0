// Read side of LBC variable definitions and the writer of valid target
// element codes.
#pragma once

// Always 0; outputs untouched (last SQL code 100) for a missing variable.
int DbGetLbcVarDisplayDefn(int lbcTypeId, int category, int elementDimensionality, int variableId, int* databoxType,
                           int* scalarOrVector, int* nullVectorFlag, int* normalDirFlag, int graphSymbols[3],
                           int connectLabels[4], int anchorStyles[3], int* resolveConflict, int displayTypes[3],
                           int* evalFlag);
// Variable ids in data-box display order. *count: capacity in, number out;
// 13000093 (count unchanged) when more variables exist.
int DbFGetValidLbcVarIds(int lbcTypeId, int category, int elementDimensionality, int* count, int* variableIds);
// 13000101 for a missing variable. `label` holds 32 bytes.
int DbGetLbcDataFormDefn(int lbcTypeId, int category, int elementDimensionality, int variableId, char* label,
                         int* databoxDisplayOrder, int* databoxType, int* scalarOrVector, int* nullVectorFlag);
// The first variable (ascending id) with that label; 13000101 when none.
int DbFGetLbcVarDefn(int lbcTypeId, int category, int elementDimensionality, const char* label, int* variableId);

// Walks: start 0; next 0, 13000117 at the end, 13000085 with no walk started.
int DbGetAllElemLbcVarDefns(int lbcTypeId, int category, int elementDimensionality);
int DbGetNextElemLbcVarDefn(int* variableId, char* label);
int DbGetAllNodeLbcVarDefns(int lbcTypeId);
int DbGetNextNodeLbcVarDefn(int* variableId, char* label);
// Category and dimensionality of each variable of the type in key order.
int DbGetAllLbcVarDefns(int lbcTypeId);
int DbGetNextLbcVarDefn(int* category, int* elementDimensionality);

// Distinct values ascending into the slots; unfilled slots keep their values.
int DbFGetValidElDimByTypeCat(int lbcTypeId, int category, int dimensionalities[5]);
int DbFGetValidCatByType(int lbcTypeId, int categories[3]);

// Inserts the (type, category) row with its codes; an existing row is left
// unchanged. Always 0.
int DbCreateValLbcTarElem(int lbcTypeId, int category, int n, const int* codes);
