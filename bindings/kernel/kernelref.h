// Bindings between the kernel's plain functions and its by-reference
// routines for fields, results shape functions, loads utilities,
// environment preferences, geometry utilities, materials and geometry
// numerics. Value shims (lower- or mixed-case names) take scalars by value
// and terminated strings and hand the routine addresses and blank-filled
// copies; by-reference entries (upper-case names) take every argument by
// address, each string followed by its length passed by value. Each returns
// its routine's result, or 0 where noted.
#pragma once

#include "fem/shapefnname.h"

// ---- fields ----------------------------------------------------------------------
int fld_count_target_elems(int groupId, int* count);
// The element topology, the second, fifth, seventh and eighth arguments by
// value.
int EpGetElemVecs(int topology, const void* a2, const int* nodeIndex, const float* xyz, int pointCount,
                  const float* uvw, const void* a7, int mode, float* positions, float* frames);
// The field at n points of m variable values each, k results a point
// (the general evaluator at dynamic value 0); the two shims are one. The
// first four by value.
int fld_eval_at_points(int fieldId, int n, int m, int k, const float* variables, float* out);
int fld_eval_at_points2(int fieldId, int n, int m, int k, const float* variables, float* out);
// Complex flag, representation and dynamic variable code of the field;
// 30001900 when its attributes cannot be read.
int fld_field_attr_flags(int fieldId, int* complexFlag, int* form, int* dynamicCode);
// 0.
int DB_F_DELETE_FIELD(const int* fieldId);
// Changes nothing and answers its second argument's value.
int DB_FIELD_HOOK(const int* first, const int* second, const int* third, const int* fourth);

// ---- results shape functions -----------------------------------------------------
int RES_SHAPE_FN_TABLE_FOR_ELEMENT(const char* name, int nameLen, int* count, ShapeFn* table);
// results[p] = sum over the n nodes of N(point p) x nodal; 0.
int RES_SHAPE_FN_INTERPOLATE_1D(const int* n, const int* m, const ShapeFn* table, const float* xi, const float* nodal,
                                float* results);
int RES_SHAPE_FN_INTERPOLATE_2D(const int* n, const int* m, const ShapeFn* table, const float* xi, const float* eta,
                                const float* nodal, float* results);
int RES_SHAPE_FN_INTERPOLATE_3D(const int* n, const int* m, const ShapeFn* table, const float* xi, const float* eta,
                                const float* zeta, const float* nodal, float* results);
// Principal values and directions of the in-plane tensor; 0.
int RES_PRINCIPAL_2D(const float* tensor, float* values, float* directions);

// ---- loads utilities (the type-code and dimension shims stand beside their routines) ----
// The first three by value.
int lbc_fem_locs(int mode, int normalsFlag, int n, const int* types, const int* ids, const int* subIds,
                 int* locationCounts, float* coords, float* vectors, int* positions, int* nodeIds, float* derivatives,
                 const int* last);
int lbc_update_node_acid(int n, const int* nodeIds, int frameId, const char* lbcName);
// The values of the active variables at the points of one or two regions;
// the variable count (1st) and region count (9th) by value; 0 or -1.
int lbc_eval_field_values(int variableCount, const int* vectorFlags, const int* unused1, int* componentFlags,
                          const int* fieldIds, const float* constants, const int* activeFlags, const int* unused2,
                          int regionCount, const int* entitiesPerRegion, const int* pointsPerEntity, const int* kinds,
                          const int* entityIds, const float* natural, const int* subCodes, const void* passA,
                          const float* coords, const void* passB, float* values);
// -1 in flags where the three reals hold the null value, else 0; 0.
int lbc_null_check(const float* reals, int* flags);
// 0.
int lbc_face_edge_type_codes(int n, const int* entityTypes, int* subCodes);
int lbc_vec_local_to_global(int frameId, int n, const float* xyz, float* vectors);
// The text handed on blank-filled with its length; three field ids, flags
// and values out.
int lbc_parse_vector_text(const char* text, int* fieldIds, int* flags, float* values);

// ---- environment preferences ---------------------------------------------------------
int ENV_PREF_GET_INT(const char* name, int nameLen, int* value);
int ENV_PREF_GET_REAL(const char* name, int nameLen, float* value);
int ENV_PREF_GET_LOGICAL(const char* name, int nameLen, int* value);
// The stored text filled with blanks; a text longer than the output gives
// the store's 12002003 and a blank output.
int ENV_PREF_GET_STRING(const char* name, int nameLen, char* value, int valueLen);
int ENV_PREF_SET_INT(const char* name, int nameLen, const int* value);
int ENV_PREF_SET_REAL(const char* name, int nameLen, const float* value);
int ENV_PREF_SET_LOGICAL(const char* name, int nameLen, const int* value);
int ENV_PREF_SET_STRING(const char* name, int nameLen, const char* value, int valueLen);

// ---- geometry utilities --------------------------------------------------------------
int SGM_GET_BLOB_CHUNK_SIZE();
// The entries of the geometry utilities that this program links as stubs
// (each stub reports its invalid call): the arguments are passed on as the
// routines would take them; the first and third answer 0, the others the
// stub's answer.
int SGM_U_ENTITY_DELETE_ORIGINAL(const int* entityType, const char* text, int textLen, const int* flag1,
                                 const int* flag2, const int* value);
int SGM_U_DELETE_ENTITY_SUMMARY(const int* a1, const int* a2, const void* a3, const void* a4, const int* a5,
                                const void* a6);
int SGM_U_POINT_GET_INFO(const int* pointId, void* out1, void* out2, void* out3);
int SGM_U_SURFACE_CHECK_TRIM(const void* a1);

// ---- element properties ------------------------------------------------------------
// The material ids of a property region; region id and room by value.
int ep_get_mids_for_rid(int regionId, int maxMids, int* count, int* mids);

// ---- application interface -------------------------------------------------------
struct SmValue;
// The pick-list text of the ids under the class keyword into the script
// string variable, grown to the text: 0, 20001 when the variable is not a
// scalar string that can grow, or the growth's status.
int APP_IDS_TO_PICKLIST_VAR(const char* keyword, int keywordLen, const int* count, const int* ids, SmValue* variable);

// ---- materials ---------------------------------------------------------------------
// The three arguments passed on unchanged.
int MAT_COMP_PARENT_IS_CHILD_CHECK(const int* parent, const int* child, const int* childCategory);

// ---- geometry numerics (each scalar by value, handed on by address); 0 unless noted ----
int HermiteLineFromPoints(const float* start, const float* end, float* cubics, int n);
int HermiteCubicEval(const float* cubics, float t, int n, float* values);
int HermiteCubicReverse(float* cubics, int n);
int PwcSegmentEndpoints(int n, const float* segments, float* starts, float* ends);
int HermiteToBezier(const float* hermite, float* bezier, int n);
int BezierToHermite(const float* bezier, float* hermite, int n);
int CubicFromFourPoints(const float* samples, float* power, int n);
int CubicSegEval(const float* record, float t, int n, float* result);
int PwcCurveReorder(float* segments, int n, int* ids, float tolerance, int* failed, int* closed);
int BicubicPointsToHermite(const float* grids, float* patches, int n);
int PwcTransformSegments(float* patches, int n);
// The points are cleaned in place; the count, segment count, flags, option
// and tolerance by value.
int PwcFitDispatch(float* points, int n, int q, int startFlag, const float* startTangent, int endFlag,
                   const float* endTangent, int option, float tolerance, float* maxDeviation, float* segments,
                   int* status);
// The coefficient routines' results.
int FemShapeCubicCoeffs(const float* input, int kase, int n, float* output, int* status);
int FemShapeBicubicCoeffs(const float* input, int kase, int n, float* output, int* status);

// ---- results database interface: value shims of the DBI_RES_CREATE_* routines ----
// Texts are handed on blank-filled with their lengths, values by address.
int dbi_res_create_load_case(const char* name, const char* description, int type, const char* dynamicName,
                             float mapVariable, const char* source, int* id);
int dbi_res_create_global_variables(int count, int resultCaseId, const char* labels, int numericalForm,
                                    int coordSysType, int cid, const char* createdBy, const float* values, int* ids);
int dbi_res_create_elem_positions(int count, int coordinateType, const float* coordinates, int* ids);
int dbi_res_create_sect_pos(int count, const char* labels, int coordinateType, const float* coordinates, int* ids);
int dbi_res_create_layers(int count, int sectionPositionId, int layerNumber, int* ids);
int dbi_res_create_res_types(int count, const char* primary, const char* secondary, int dataType, int numericalForm,
                             const char* createdBy, int unitType, int* ids);
