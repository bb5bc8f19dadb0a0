// The walk over the LBC types valid under an analysis code, with the code
// given at each step.
#pragma once

// Opens the walk; always 0.
int DbGetAllLbcTypesForAC();
// The next type valid under the code, in the code's link order: its id, name
// (32 bytes) and ten attributes (class, form, global-BC flag, frame flag,
// graph symbol, scalar-or-vector flag, null-vector flag, default colour,
// colour box id, anchor style). A code other than the one of the step before
// starts again at that code's first type. 0; 13000117 at the end (the walk is
// then closed); 13000085 with no walk open; 13000004 or 13000007 on database
// errors.
int DbGetNextLbcTypeForAC(int analysisCodeId, int* lbcTypeId, char* name, int* lbcClass, int* lbcForm,
                          int* globalBcFlag, int* cidFlag, int* graphSymbol, int* scalarOrVector, int* nullVectorFlag,
                          int* defaultColor, int* colorboxId, int* anchorStyle);
