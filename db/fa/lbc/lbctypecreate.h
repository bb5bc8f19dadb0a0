// Creation of LBC type definitions: the type row, its validity under
// analysis codes, and single variable definitions given whole.
#pragma once

// Strings take at most 31 characters. 13000004 for a taken id or name.
int DbCreateLbcDefn(const char* name, const char* optionName, int lbcClass, int lbcForm, int globalBcFlag, int cidFlag,
                    int scalarOrVector, int nullVectorFlag, int defaultColor, int colorboxId, int numAppRegions,
                    int noDataFlag, const char* inputDataForm, const char* appRegionForm, int targetElemDisplay,
                    int dynamicDataStdForm, int acidMod, int equivFlag, int id);
// The type with default forms, valid under the n analysis codes (categories
// 0, 0, 0).
int DbCreateLbcTypeDefn(const char* name, int lbcClass, int lbcForm, int globalBcFlag, int cidFlag, int graphSymbol,
                        int scalarOrVector, int nullVectorFlag, int n, const int* analysisCodeIds, int defaultColor,
                        int colorboxId, int anchorStyle, int id);
// Makes the type valid under the code with the (at most three smallest)
// categories of its variables. 13000090, 13000174, 13000004 (already valid).
int DbAddLbcTypeForAC(int analysisCodeId, int lbcTypeId);
int DbAddLbcClassAndTypeForAC(int analysisCodeId, int lbcTypeId, int targetElemDisplay, const char* inputDataForm,
                              const char* appRegionForm);
// Categories given by the caller (n at most 3); always 0.
int DbAddLbcDefnForAC(int analysisCodeId, int lbcTypeId, int n, const int* categories);
// Every value the caller's; always 0.
int DbCreateLbcVarDefn(int lbcTypeId, int category, int elementDimensionality, const char* databoxLabel, int variableId,
                       int databoxDisplayOrder, int databoxType, int scalarOrVector, int nullVectorFlag,
                       int normalDirFlag, const int graphSymbols[3], const int connectLabels[4],
                       const int anchorStyles[3], int resolveConflict, const int displayTypes[3], int evalFlag);
// 13000174 when the type or the variable is missing.
int DbModifyLbcVarDefnLabel(int lbcTypeId, int category, int elementDimensionality, int variableId, const char* label);
