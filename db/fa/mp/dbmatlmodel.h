// Constitutive models of a material; laminates are in dblaminate.h.
#pragma once

#include "db/fa/mp/dblaminate.h"

constexpr int DB_STS_CONST_MODEL_UNDEFINED = 13000164;

// ---- constitutive models ---------------------------------------------------------
// Definitions (material, model id); 13000164 and the transaction undone for
// a model id that the model table does not define.
int DbCreateMatlConstModelDefn(int materialId, const int* modelIds, int n);
// Number of definitions of the material (0 for a missing material).
int DbGetMatlConstModelDefnCount(int materialId, int* count);
// Model ids of the material in key order; ids must hold the count.
int DbGetMatlConstModelDefn(int materialId, int* modelIds);
// Specified row: five values and the active flag.
int DbCreateConstitutiveModelsSpecified(int materialId, int modelId, const int values[5], short active);
// 13000164 (outputs unchanged) when there is no such row.
int DbGetActiveFlag(int materialId, int modelId, int values[5], int* active);
