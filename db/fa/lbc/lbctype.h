// LBC types and analysis codes: select data types, the analysis/LBC sync
// flag of the control record, and the number of LBC types.
#pragma once

// Copies the geometric and FE select data types of (type, category, element
// dimensionality, application region); 13000101 when any of them is missing
// (buffers untouched). The buffers must hold the stored strings.
int DbGetLbcSelectDatatype(int lbcTypeId, int category, int elemDim, int appRegionId, char* geoSelectDatatype,
                           char* femSelectDatatype);
// Inserts the select data type row; 13000004 when it exists. A missing type or
// region is reported as an alert and inserts nothing (0).
int DbCreateLbcSelectDatatype(int lbcTypeId, int category, int elemDim, int appRegionId, const char* geoSelectDatatype,
                              const char* femSelectDatatype);
int DbSetSyncFlag(int value);
int DbGetSyncFlag(int* value);
// Always 0.
int DbCountLbcTypes(int* count);
