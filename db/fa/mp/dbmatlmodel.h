// Constitutive models of a material and laminate stacks.
#pragma once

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

// ---- laminates ---------------------------------------------------------------------------
// Up to count layers in stack order: component material ids, thicknesses,
// orientations; convention, offset and offset flag of the laminate.
// 13000120 for a material without laminate, 13000093 when it has more
// layers than count, 13000086 when it has none.
int DbGetCompLamIdsById(int materialId, int count, char* name, int* layers, int* componentIds, float* thicknesses,
                        float* orientations, int* convention, float* offset, int* offsetFlag);
// Replaces the laminate of the material; a component that does not exist
// leaves its layer out.
int DbSetCompLamById(int materialId, int count, const int* componentIds, const float* thicknesses,
                     const float* orientations, int convention, double offset, int offsetFlag);
