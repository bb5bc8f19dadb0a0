// Fields: named, stored functions of space, material state, time or
// frequency. One Field row per field; its definition type says which
// companion row holds the data (function texts, table, FEM group, discrete
// per-node or per-element values, or general terms).
//
// Every function returns a status: 0, or a class-13 database status. Names
// are returned in 32-byte buffers.
#pragma once

#include <cstdint>

// ---- status codes ------------------------------------------------------------------
constexpr int DB_STS_FIELD_NOT_FOUND = 13000127;
constexpr int DB_STS_FIELD_NAME_IN_USE = 13000124;
constexpr int DB_STS_FIELD_IN_USE = 13000184;
constexpr int DB_STS_FIELD_TYPE_CHANGE = 13000236;
constexpr int DB_STS_FIELD_DYN_OBJECT = 13000248;  // dynamic variable on a non-spatial or non-table field
constexpr int DB_STS_FIELD_DYN_VARIABLE = 13000249;
constexpr int DB_STS_FIELD_DYN_COUNT = 13000250;
constexpr int DB_STS_FIELD_FIRST_STEP = 13000251;
constexpr int DB_STS_FIELD_LAST_STEP = 13000252;
constexpr int DB_STS_FIELD_NO_ROWS = 13000072;
constexpr int DB_STS_FIELD_NO_WALK = 13000085;
constexpr int DB_STS_FIELD_END_OF_WALK = 13000117;
constexpr int DB_STS_FIELD_NO_MEMORY = 13000210;
constexpr int DB_STS_FIELD_FRAME_NOT_FOUND = 13000056;

// ---- codes ---------------------------------------------------------------------------
// Definition types.
enum : int {
  DB_FIELD_DEFN_FUNCTION = 0,
  DB_FIELD_DEFN_TABLE = 1,
  DB_FIELD_DEFN_FEM = 2,
  DB_FIELD_DEFN_DISCRETE = 3,
  DB_FIELD_DEFN_GENERAL = 5
};
// Objects.
enum : int { DB_FIELD_SPATIAL = 0, DB_FIELD_MATERIAL = 1, DB_FIELD_NON_SPATIAL = 2 };
// Entity types of discrete fields.
enum : int { DB_FIELD_ENTITY_NODE = 123, DB_FIELD_ENTITY_ELEMENT = 124 };
// Dynamic variables.
enum : int { DB_FIELD_VAR_TIME = 13, DB_FIELD_VAR_FREQUENCY = 14 };

// Values per point of a function or table field: 3 for type 1, 2 for type 10,
// else 1.
int DbFieldTableComponents(int fieldType);
// Values per row of a discrete field: 1, 3, 6 for types 0, 1, 2; else 0.
int DbFieldDFemComponents(int fieldType);

// ---- records: creation and reading -----------------------------------------------------
// Creates a field with its companion row. *id 0 asks for the largest id + 1
// (written back). k1..k3: function text sizes, or (group id,
// fieldResElemId, fieldResNodeId) of a FEM field. Table data: ndyn dynamic
// values, nx/ny/nz variable values, and vals of c x n x d values (see
// DbFieldTableValueCount). cid < 0: no frame; a cid that names no frame gives
// 13000056 and creates nothing.
int dbCreateField(int* id, const char* name, int fieldObject, int fieldType, int entityType, int entityId,
                  int extrapolationOption, int cidType, int cid, int fieldDefnType, int nvar, int ivar1, int ivar2,
                  int ivar3, int k1, int k2, int k3, const char* fn1, const char* fn2, const char* fn3, int linearDefn,
                  int spatialDynVar, int ndyn, int nx, int ny, int nz, const float* dynvals, const float* xvals,
                  const float* yvals, const float* zvals, const float* vals);
int DbFCreateField(int* id, const char* name, int fieldObject, int fieldType, int entityType, int entityId,
                   int extrapolationOption, int cidType, int cid, int fieldDefnType, int nvar, int ivar1, int ivar2,
                   int ivar3, int k1, int k2, int k3, const char* fn1, const char* fn2, const char* fn3, int linearDefn,
                   int nx, int ny, int nz, const float* xvals, const float* yvals, const float* zvals,
                   const float* vals);
// Length of a table's vals for these attributes.
int DbFieldTableValueCount(int fieldType, int nvar, int spatialDynVar, int ndyn, int nx, int ny, int nz);

// Reads a field; every output 0 (name "") for a missing field (13000127).
// cid -1 when the field has no frame. nx..nz and ndyn are the lengths of the
// table arrays (table fields, and discrete fields with steps).
int dbGetField(int id, char* name, int* fieldObject, int* fieldType, int* entityType, int* entityId,
               int* extrapolationOption, int* cidType, int* cid, int* fieldDefnType, int* spatialDynVar, int* nvar,
               int* ivar1, int* ivar2, int* ivar3, int* k1, int* k2, int* k3, int* linearDefn, int* ndyn, int* nx,
               int* ny, int* nz);
int DbFGetField(int id, char* name, int* fieldObject, int* fieldType, int* entityType, int* entityId,
                int* extrapolationOption, int* cidType, int* cid, int* fieldDefnType, int* nvar, int* ivar1, int* ivar2,
                int* ivar3, int* k1, int* k2, int* k3, int* linearDefn, int* nx, int* ny, int* nz);

// ---- table and function data -----------------------------------------------------------
// Steps s0..s1 of a table: data gets (s1 - s0 + 1) x L values, L = nx*ny*nz*c
// (cut to the step stride); x/y/z values are cut to the stored lengths.
// 13000251 / 13000252 for a step range outside the table. A missing field or
// table row copies nothing and returns 0.
int DbFGetFieldTableRange(int id, int s0, int s1, int nx, int ny, int nz, float* dynvals, float* xvals, float* yvals,
                          float* zvals, float* vals);
int DbFGetFieldTable(int id, int nvar, int nx, int ny, int nz, float* xvals, float* yvals, float* zvals, float* vals);
int DbFGetFieldDynVals(int id, int n, float* dynvals);
int DbFGetFieldDynValsCount(int id, int* count);
// Copies the three texts (buffers of their size + 1 bytes).
int DbFGetFieldFunction(int id, int size1, int size2, int size3, char* fn1, char* fn2, char* fn3);

// ---- queries ---------------------------------------------------------------------------
int DbFGetFieldId(const char* name, int* id);
int DbFGetFieldName(int id, char* name, int* fieldObject);
int DbFGetFieldLbcType(int id, int* fieldType, int* fieldObject);
int DbFGetFieldObjMth(int id, int* fieldObject, int* fieldDefnType);
int DbFGetFieldAttributes(int id, char* name, int* fieldObject, int* nvar, int* ivar1, int* ivar2, int* ivar3);
int DbGetMaxField(int* id);
int DbGetMinField(int* id);
int DbCountFieldsByObject(int fieldObject, int* count);
// Walk over the fields of one object: start, then next until 13000117
// (13000085 without a walk).
int DbFGetAllFieldNames(int fieldObject);
int DbFGetNextFieldName(int* id, char* name);
// Ids of the fields meeting n (code, value) criteria: 1 definition type,
// 2 entity type, 3 field type, 4 with value 0: nvar >= 1, 5 object; other
// codes: no condition. *count: capacity in, number found out.
int DbFieldIdsByAttr(int n, const int* codes, const int* values, int* ids, int* count);
int DbCountFieldsByAttr(int n, const int* codes, const int* values, int* count);
int DbGetFieldIdsByAttr(int n, const int* codes, const int* values, int* count, int* ids);
int DbCountFields(int* count);

// ---- general fields ------------------------------------------------------------------------
int DbCreateGeneralField(int fieldId, int termFieldId, int termFunctionType, int termId, int length, const char* text);
int DbCountGeneralFieldFuncs(int fieldId, int* count);
// *count: wanted in; 0 with 13000072 when the field has no term.
int DbGetGeneralFieldLength(int fieldId, int* count, int* termIds, int* lengths);
// Copies `length` characters (no terminator); 13000127 when the term is
// missing or its stored length differs.
int DbGetGeneralField(int fieldId, int termId, int length, int* termFieldId, int* termFunctionType, char* text);
int DbAddGeneralFieldFunc(int analysisCodeId, int object, const char* subType, const char* functionName);
int DbCountGenFldFunc(int analysisCodeId, int object, const char* subType, int* count);
// names: *count buffers of 32 bytes.
int DbGetGenFldFunc(int analysisCodeId, int object, const char* subType, int* count, char (*names)[32]);
int DbCountSubtypesGivenAcid(int analysisCodeId, int object, int* count);
int DbGetSubTypesGivenAcid(int analysisCodeId, int object, int* count, char (*subTypes)[32]);

// ---- discrete FEM fields ------------------------------------------------------------------------
// R rows given as parallel arrays; values are R x S x c reals, row after row,
// step-major within a row. perRow 0: methods[0] for every row, node ids 0.
int DbFCreateFieldDFem(int* id, const char* name, int fieldObject, int fieldType, int entityType, int rows, int perRow,
                       const int* methods, const int* entityIds, const int* faces, const int* edges,
                       const int* nodePositions, const int* nodeIds, int stepVariable, int extrapolationOption,
                       int steps, const float* stepValues, const float* values);
int DbFCreateFieldDFemV2(int* id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                         const int* methods, const int* entityIds, const int* faces, const int* edges,
                         const int* nodePositions, const int* nodeIds, int stepVariable, int extrapolationOption,
                         int steps, const float* stepValues, const float* values);
int DbFCreateFieldDFemStatic(int* id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                             const int* methods, const int* entityIds, const int* faces, const int* edges,
                             const int* nodePositions, const int* nodeIds, const float* values);
int DbFCreateFieldDFemElem(int* id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                           const int* entityIds, const int* faces, const int* edges, const int* nodePositions,
                           const float* values);
// Scalar spatial node field; an existing field of that name is deleted and
// its id re-used. -1 for an empty name or one with a blank.
int DbFCreateFieldDFemNode(const char* name, int rows, const int* nodeIds, const double* values);
int DbFPutFieldDFemRows(int id, int fieldType, int entityType, int rows, const int* entityIds, const int* faces,
                        const int* edges, const int* nodePositions, const float* values);

int dbModifyFieldDFem(int id, const char* name, int fieldObject, int fieldType, int entityType, int rows, int perRow,
                      const int* methods, const int* entityIds, const int* faces, const int* edges,
                      const int* nodePositions, const int* nodeIds, int stepVariable, int extrapolationOption,
                      int steps, const float* stepValues, const float* values);
int DbFModifyFieldDFemV2(int id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                         const int* methods, const int* entityIds, const int* faces, const int* edges,
                         const int* nodePositions, const int* nodeIds, int stepVariable, int extrapolationOption,
                         int steps, const float* stepValues, const float* values);
int DbFModifyFieldDFemStatic(int id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                             const int* methods, const int* entityIds, const int* faces, const int* edges,
                             const int* nodePositions, const int* nodeIds, const float* values);
int DbFModifyFieldDFemStatic2(int id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                              const int* methods, const int* entityIds, const int* faces, const int* edges,
                              const int* nodePositions, const int* nodeIds, const float* values);
int DbFModifyFieldDFemElem(int id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                           const int* entityIds, const int* faces, const int* edges, const int* nodePositions,
                           const float* values);
// Replaces (keep 0) or keeps (keep 1) the rows of some entities, adding the
// rows that are missing; nvar follows the number of rows.
int DbModifyFieldDFemByEnt(int id, int count, int keep, const int* entityIds, const int* faces, const int* edges,
                           const int* nodePositions, const int* methods, const int* nodeIds, const float* values);

// *count: capacity in, rows out. Values: (last - first + 1) x c per row.
int DbFGetFieldDFemV2(int id, int* count, int first, int last, int* methods, int* entityIds, int* faces, int* edges,
                      int* nodePositions, int* nodeIds, float* values);
int DbFGetFieldDFem(int id, int* count, int* methods, int* entityIds, int* faces, int* edges, int* nodePositions,
                    int* nodeIds, float* values);
int DbFGetFieldLbc(int id, int* count, int* entityIds, int* faces, int* edges, int* nodePositions, float* values);
// As DbFGetFieldDFemV2 with the values step by step (all rows of a step).
int DbFGetFieldDFemByTime(int id, int* count, int first, int last, int* methods, int* entityIds, int* faces, int* edges,
                          int* nodePositions, int* nodeIds, float* values);
int DbGetFieldDFemByEnt(int id, int* count, int entityId, int* faces, int* edges, int* nodePositions, int* methods,
                        int* nodeIds, float* values);
int DbCountFieldDFemByEnt(int id, int entityId, int* count);
int DbFieldDFemNodeTypeExists(int id, int* count);
int DbFieldDFemAllocBuffers();
int DbFieldDFemUpdateCount(int id);
int DbFieldDFemCheckCount(int id);

// Transposes of r x k matrices: target[i*k + j] = source[j*r + i].
void MathMatTranspose(const float* source, float* target, int r, int k);
void MathMatTransposeSq(float* matrix, int n);
void MathMatTransposeDbl(const double* source, double* target, int r, int k);
void MathMatTransposeSqDbl(double* matrix, int n);

// ---- modification, renaming and deletion ------------------------------------------------------
int dbModifyField(int id, const char* name, int fieldObject, int fieldType, int entityType, int entityId,
                  int extrapolationOption, int cidType, int cid, int fieldDefnType, int nvar, int ivar1, int ivar2,
                  int ivar3, int k1, int k2, int k3, const char* fn1, const char* fn2, const char* fn3, int linearDefn,
                  int spatialDynVar, int ndyn, int nx, int ny, int nz, const float* dynvals, const float* xvals,
                  const float* yvals, const float* zvals, const float* vals);
int DbFModifyField(int id, const char* name, int fieldObject, int fieldType, int entityType, int entityId,
                   int extrapolationOption, int cidType, int cid, int fieldDefnType, int nvar, int ivar1, int ivar2,
                   int ivar3, int k1, int k2, int k3, const char* fn1, const char* fn2, const char* fn3, int linearDefn,
                   int nx, int ny, int nz, const float* xvals, const float* yvals, const float* zvals,
                   const float* vals);
int DbModifyFieldName(const char* oldName, const char* newName);
// Stores again the materials that use a changed material field; installed by
// the material library (without it nothing is stored again). Returns the
// previous one.
using DbFieldMaterialUpdater = int (*)(int fieldId);
DbFieldMaterialUpdater DbFieldSetMaterialUpdater(DbFieldMaterialUpdater updater);
// 13000184 while anything refers to the field.
int DbFDeleteField(int id);
int DbFDeleteFieldF(int id);
