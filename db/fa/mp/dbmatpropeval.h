// Value of one material property at given values of the five material
// variables (field variable types 10 to 14, in that order): the stored value,
// or the value of the property's material field at those variables.
// Problems are warned to the user with the function's name as origin.
#pragma once

// found: 1 when the material has a value row for the property. Results: 0,
// -1 (bad argument or field), 13000168 (material without values), 2001082
// (no memory), or the status of the field evaluation. found and value are 0
// after any failure.
int GetMatPropVal(int materialId, int propId, const double* v1, const double* v2, const double* v3, const double* v4,
                  const double* v5, int* found, double* value);
// Single-precision entry of GetMatPropVal.
int GetMatPropValC(int materialId, int propId, const float* v1, const float* v2, const float* v3, const float* v4,
                   const float* v5, int* found, float* value);
// A scalar material field of definition type 0, 1 or 2 at the material
// variables. Another definition type is returned as the result, unwarned.
int GetFldValForMat(int fieldId, const double* v1, const double* v2, const double* v3, const double* v4,
                    const double* v5, double* value);
