// Definitions of LBC types read by type id.
#pragma once

// Fills the definition of LBC type `lbcTypeId`; every output may be null.
// String buffers hold 32 bytes. 13000101 when no type has the id.
int DbGetLbcDefn(int lbcTypeId, char* name, char* optionName, int* lbcClass, int* lbcForm, int* globalBcFlag,
                 int* cidFlag, int* scalarOrVector, int* nullVectorFlag, int* defaultColor, int* colorboxId,
                 int* numAppRegions, int* noDataFlag, char* inputDataForm, char* appRegionForm, int* targetElemDisplay,
                 int* dynamicDataStdForm, int* acidMod, int* equivFlag);

// Attribute code 1..14 in the order of the integer outputs of DbGetLbcDefn;
// another code prints a message and gives 13000101.
int DbGetLbcDefnIntAttribs(int lbcTypeId, int attribute, int* value);
int DbGetLbcTypeDisplayDefn(int lbcTypeId, int* cidFlag, int* colorboxId);
int DbGetLbcDefnName(int lbcTypeId, char* name, char* optionName);
// The id of the first type (ascending id) of the name with the option name.
int DbGetLbcDefnId(const char* name, const char* optionName, int* lbcTypeId);

// The type with its analysis codes (`acIds` holds room for every analysis
// code). By id: 13000103 when missing; by name (smallest id of the name):
// 13000101.
int DbFGetLbcTypeDefnById(int lbcTypeId, char* name, int* lbcClass, int* lbcForm, int* globalBcFlag, int* cidFlag,
                          int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* acCount, int* acIds,
                          int* defaultColor, int* colorboxId, int* anchorStyle);
int DbFGetLbcTypeDefn(const char* name, int* lbcTypeId, int* lbcClass, int* lbcForm, int* globalBcFlag, int* cidFlag,
                      int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* acCount, int* acIds,
                      int* defaultColor, int* colorboxId, int* anchorStyle);

// Walks: the start function always answers 0; the next function answers
// 13000085 with no walk started and 13000117 at the end.
int DbGetAllLbcTypeDefns();
int DbGetNextLbcTypeDefn(int* lbcTypeId, char* name, int* lbcClass, int* lbcForm, int* globalBcFlag, int* cidFlag,
                         int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* acCount, int* acIds,
                         int* defaultColor, int* colorboxId, int* anchorStyle);
int DbFGetAllLbcTypeNames();
int DbFGetNextLbcTypeName(int* lbcTypeId, char* name);
int DbFGetAllLbcTypesByAC(int analysisCodeId);
int DbFGetNextLbcTypeByAC(int* lbcTypeId, char* name, int* lbcClass, int* lbcForm, int* globalBcFlag, int* cidFlag,
                          int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* defaultColor,
                          int* colorboxId, int* anchorStyle);
// Ends the three walks: a walk belongs to the database it was started on, so the session calls
// this once that database is closed. Answers 0.
int DbLbcTypeWalksEnd();
