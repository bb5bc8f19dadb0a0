// Definitions of LBC types read by type id.
#pragma once

// Fills the definition of LBC type `lbcTypeId`; every output may be null.
// String buffers hold 32 bytes. 13000101 when no type has the id.
int DbGetLbcDefn(int lbcTypeId, char* name, char* optionName, int* lbcClass, int* lbcForm, int* globalBcFlag,
                 int* cidFlag, int* scalarOrVector, int* nullVectorFlag, int* defaultColor, int* colorboxId,
                 int* numAppRegions, int* noDataFlag, char* inputDataForm, char* appRegionForm, int* targetElemDisplay,
                 int* dynamicDataStdForm, int* acidMod, int* equivFlag);
