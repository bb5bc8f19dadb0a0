// Material lookups, modification and deletion with the material's dependent
// rows.
#pragma once

constexpr int DB_STS_MATERIAL_IN_USE = 13000190;

// Names longer than 31 characters are cut to 31.
int DbGetMaterialIdByName(const char* name, int* id);
// At most length - 1 characters, terminated at length - 1 (length >= 1);
// 13000120 without a report for a missing material.
int DbGetMaterialDescription(int id, int length, char* description);
// 0 with status 0 when there is no material.
int DbGetMaxMaterialId(int* id);
// 13000168 with both outputs 0 when the material has no such value.
int DbGetMatlPropValByPropWord(int materialId, int propId, float* value, int* fieldId);
// A missing value reads as 0 with status 0.
int DbGetMatlPropValOrZero(int materialId, int propId, float* value);
// GetMatPropValC for scripts.
int GetMatPropValKVS(int materialId, int propId, const float* v1, const float* v2, const float* v3, const float* v4,
                     const float* v5, int* found, float* value);

// 13000120 with nothing changed when the material, linearity or
// directionality code is missing. The category id is not checked.
int DbFModifyMaterial(int id, const char* description, int categoryId, int linearityCode, int directionalityCode,
                      int materialType);
// 13000004 when the new name belongs to another material.
int DbModifyMaterialName(const char* oldName, const char* newName);
// Replaces the material's row for the model; 13000164 for a missing material.
int DbModifyConstModelsSpecified(int materialId, int modelId, const int* magicNumbers, int activeFlag);
// 0 also when there is no such row.
int DbFDeleteMatlConstModelDefn(int materialId, int modelId);
// Deletes the value and re-derives the composites built from the material.
int DbFDeleteMaterialProps(int materialId, int propId);
// Deletes the material and every row that belongs to it; 13000190 (nothing
// deleted) while a property region, mixture, laminate layer, short-fibre or
// Halpin-Tsai composite uses it; 13000120 for a missing name.
int DbFDeleteMaterial(const char* name);
