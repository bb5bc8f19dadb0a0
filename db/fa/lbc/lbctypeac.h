// LBC types valid under an analysis code, and the per-code and per-category
// settings of a type.
#pragma once

int DbCountLbcTypesByAC(int analysisCodeId, int* count);
// Entries 0..*n-1 in ascending id (ties by name); names and option names go
// into 32-byte buffers (bounded copy). 13000072 and *n = 0 when the code has
// no valid type.
int DbGetLbcTypesGivenAC(int analysisCodeId, int* n, int* ids, char** names, char** optionNames);
// The type of that name valid under the code; 0 and nothing written when
// there is none.
int DbFGetLbcTypeDefnByAC(int analysisCodeId, const char* name, int* lbcTypeId, int* lbcClass, int* lbcForm,
                          int* globalBcFlag, int* cidFlag, int* graphSymbol, int* scalarOrVector, int* nullVectorFlag,
                          int* defaultColor, int* colorboxId, int* anchorStyle);
// Always 0; outputs untouched when a row is missing.
int DbGetCatForAcLbcDefn(int analysisCodeId, int lbcTypeId, int categories[3]);
// 13000101 when the type is not valid under the code.
int DbGetLbcClassAndTypeForAC(int analysisCodeId, int lbcTypeId, char* inputDataForm, char* appRegionForm,
                              int* targetElemDisplay);
// Copies at most `capacity` values; always 0.
int DbGetValLbcTargetElem(int lbcTypeId, int category, int capacity, int* values);
int DbFCountApplGeoRegion(int lbcTypeId, int* count);
