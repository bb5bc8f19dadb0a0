// Material records and their property values.
#pragma once

class InstanceHandle;

constexpr int DB_STS_MATERIAL_NOT_FOUND = 13000120;
constexpr int DB_STS_MATL_PROP_VALUE_NOT_FOUND = 13000168;
// DbFGetMaterial's answer for an unavailable value.
constexpr int DB_MATERIAL_NO_VALUE = -9999;

// Selectors of DbFGetMaterial and DbFCountMaterialsByCodes.
enum : int {
  DB_MATERIAL_CATEGORY = 0,
  DB_MATERIAL_LINEARITY = 1,
  DB_MATERIAL_DIRECTIONALITY = 2,
  DB_MATERIAL_TYPE = 3
};

// ---- material records --------------------------------------------------------
// Inserts a material with id = largest id + 1 (1 for the first); the id is
// written before the insert. 13000004 for an existing name (no row added);
// 13000091 for a linearity or directionality code missing from its table (no
// row added, reported as an alert).
int DbFCreateMaterial(const char* name, const char* description, int categoryId, int linearityCode,
                      int directionalityCode, int materialType, int* id);
// Texts are copied with at most length - 1 characters and terminated; the
// flag is 1 when the material has a property value.
int DbFGetMaterialFull(int id, int nameLength, char* name, int* categoryId, int* linearityCode, int* directionalityCode,
                       int descriptionLength, char* description, int* materialType, int* hasValues);
// Same values with texts copied whole (buffers of 256 bytes).
int DbFGetMaterialPropValues(int id, char* name, int* categoryId, int* linearityCode, int* directionalityCode,
                             char* description, int* materialType, int* hasValues);
// One attribute by selector; -9999 when unavailable (status 0).
int DbFGetMaterial(int id, int selector, int* value);
// Name into a 32-byte buffer.
int DbGetMaterialNameById(int id, char* name);
// Walk over all materials: start, then next until 13000117 (13000085 without
// a walk).
int DbFGetAllMaterialNames();
int DbFGetNextMaterialName(char* name, int* id, int* categoryId, int* linearityCode, int* directionalityCode,
                           int* materialType);
int DbMaterialNameWalk(int start, char* name, int* id, int* categoryId, int* linearityCode, int* directionalityCode,
                       int* materialType);
int DbFCountMaterials(int* count);
int DbFCountMaterialsByCodes(int selector, int value, int* count);
// Distinct materials with a property value that uses the field (field id 0:
// values without a field).
int DbFCountMaterialsUsingField(int fieldId, int* count);
int DbGetMaterialByFieldId(int fieldId, int n, int* ids);
// Lookups into a caller's handle: 0, 13000120, or the engine's result value.
int DbMaterialLookupById(InstanceHandle& material, int id);
int DbMaterialLookupByName(InstanceHandle& material, const char* name);

// ---- property values ---------------------------------------------------------
// Inserts n rows (material, property id) with a field (id 0: none) and a value.
int DbCreateMaterialPropValue(int materialId, const int* propIds, const int* fieldIds, const float* values, int n);
// 13000168 with count 0 when the material has no rows.
int DbGetMaterialPropValueCount(int materialId, int* count);
// All rows of the material in property id order; field id 0 for no field.
int DbGetMaterialPropValue(int materialId, int* propIds, int* fieldIds, float* values);
int DbGetMaterialPropValueIds(int materialId, int* propIds);
// Deletes one value; 0 also when there was none.
int DbFDeleteMatlPropValue(int materialId, int propId);
int DbFCountPropValuesByPropId(int propId, int* count);

// ---- modification of property values ------------------------------------------
// One composite material of the database and the materials it is built from;
// the list and every constituents array come from MemAlloc (application 30).
struct DbCompositeRecord {
  int materialId;
  int compositeType;
  int constituentCount;
  int* constituents;
};
// Builds the list of all composites: 0 or a failing status.
using DbCompositeListBuilder = int (*)(int* count, DbCompositeRecord** list);
// Re-derives the composites built from a material; depth is the nesting counter.
using DbCompositeUpdater = int (*)(int materialId, int count, DbCompositeRecord* list, int* depth);
// Installed by the material utilities; without them no composite is re-derived.
void DbMaterialSetCompositeHooks(DbCompositeListBuilder build, DbCompositeUpdater update);

// Replaces or adds n values, then re-derives the composites that use the
// material.
int DbModifyMaterialPropValue(int materialId, const int* propIds, const int* fieldIds, const float* values, int n);
// Worker: propIds ascending; *flag -1 starts the composite update (and is
// set to 0). For a composite material, its old property ids below 99 that
// are not among propIds are deleted. A missing material or field on insert
// returns the positive SQL code.
int DbModifyMaterialPropValues(int materialId, const int* propIds, const int* fieldIds, const float* values, int n,
                               int* flag, int compositeCount, DbCompositeRecord* composites);
// Lists every composite through the installed builder and re-derives those
// built from the material; the list is freed on every path. 0 without hooks.
int DbMaterialUpdateComposites(int materialId);
