// Material lookup and laminate record creation, and single-precision range
// checks of double values.
#pragma once

#include "platform/kdb/kdb.h"

// 13000120 when the material does not exist, else the engine's result value.
int DbLookupMaterialById(int materialId, KdbRef<Material>& material);
// Inserts the material's laminate record and sets its convention, offset and
// offset flag; the first failing step's engine result value (13000120 for a
// missing material).
int DbCreateLaminateForMaterial(int materialId, int convention, double offset, short offsetFlag);
// The largest and the smallest normal single-precision values.
double DbFloatMax();
double DbFloatMin();
// -99 above the largest value, -999 for a positive value below the smallest
// normal value, else 0; negative values pass unchecked.
int DbCheckFloatRange(double x);
// The same on the absolute value.
int DbCheckFloatRangeAbs(double x);
