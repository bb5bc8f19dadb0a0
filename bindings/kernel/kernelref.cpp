/*
 * Joins two calling styles, in both directions. Functions taking plain values pass the addresses
 * of their own parameters to by-reference routines, and by-reference entries dereference their
 * arguments for C++ routines. Strings follow the same split: FortCopy makes a blank-filled copy
 * with a length for the first direction, RefText a temporary text for the second. Failed copies
 * end the call before the target runs. Where a shim returns a constant 0 the outcome, if there is
 * one, is in the output arguments. The file keeps no data between calls.
 */
#include "bindings/kernel/kernelref.h"

#include "bindings/kernel/fortcopy.h"
#include "bindings/kvs/utleval.h"
#include "db/fa/field/dbfield.h"
#include "db/fem/coord/dbframevec.h"
#include "elementprops/EpFrameNumerics.h"
#include "elementprops/EpMids.h"
#include "elementprops/results/EpGetElemProps.h"
#include "fem/femcubicform.h"
#include "fields/eval/fldeval.h"
#include "fields/femeval/fldlocate.h"
#include "geom/eval/numerics/cubicforms.h"
#include "geom/eval/geopowerform.h"
#include "geom/eval/numerics/patches.h"
#include "geom/build/pwcgroupfit.h"
#include "geom/math/hermite.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/femeval/LbcFemLocs.h"
#include "loadsbcs/femeval/LbcVarValues.h"
#include "loadsbcs/util/LbcVectorText.h"
#include "materials/util/comp/matcompupkeep.h"
#include "pref/env/env_pref.h"
#include "results/DataRegister/drprincipal.h"
#include "results/DirectAccess/draresdbi.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmexport.h"
#include "sgm/sgmrefentries.h"
#include "sgm/sgmstatus.h"
#include "utilities/blt/reftext.h"

// The address is that of this function's own parameter, so it holds only while the call runs; the
// same is true of every by-value shim below.
int fld_count_target_elems(int groupId, int* count) { return FLD_COUNT_TARGET_ELEMS(&groupId, count); }

// Only topology, pointCount and mode need their address taken; a2 and a7 are already addresses and
// pass through without being read here.
int EpGetElemVecs(int topology, const void* a2, const int* nodeIndex, const float* xyz, int pointCount,
                  const float* uvw, const void* a7, int mode, float* positions, float* frames) {
  return EP_GET_ELEM_VECS(&topology, a2, nodeIndex, xyz, &pointCount, uvw, a7, &mode, positions, frames);
}

int fld_eval_at_points(int fieldId, int n, int m, int k, const float* variables, float* out) {
  return DbFGetFieldValuesF(&fieldId, &n, &m, &k, variables, out);
}

// Makes exactly the call of fld_eval_at_points; a change to one has to be made in the other to
// keep them alike.
int fld_eval_at_points2(int fieldId, int n, int m, int k, const float* variables, float* out) {
  return DbFGetFieldValuesF(&fieldId, &n, &m, &k, variables, out);
}

int fld_field_attr_flags(int fieldId, int* complexFlag, int* form, int* dynamicCode) {
  return FLD_GET_FIELD_COMPLEX_FORM(&fieldId, complexFlag, form, dynamicCode);
}

int DB_F_DELETE_FIELD(const int* fieldId) { return DbFDeleteField(*fieldId); }

// Returns the integer its second argument points to and does nothing else: a second argument
// pointing to 7 gives 7. The other three are not read and may be null.
int DB_FIELD_HOOK(const int*, const int* second, const int*, const int*) { return *second; }

// Fills the table and count that the interpolation entries below take as inputs, so it comes first
// and its status must be tested.
int RES_SHAPE_FN_TABLE_FOR_ELEMENT(const char* name, int nameLen, int* count, ShapeFn* table) {
  const RefText element = REF_TEXT_IN(name, nameLen);
  if (!element.text()) return EP_STS_NO_MEMORY;
  return ShapeFnTableForElement(element.text(), count, table);
}

// The coordinates go on as an address and are not dereferenced, unlike in SHAPE_FN_EVAL_ALL, which
// reads a single point; only n and m are read here.
int RES_SHAPE_FN_INTERPOLATE_1D(const int* n, const int* m, const ShapeFn* table, const float* xi, const float* nodal,
                                float* results) {
  ShapeFnInterpolate1D(*n, *m, table, xi, nodal, results);
  return 0;
}

int RES_SHAPE_FN_INTERPOLATE_2D(const int* n, const int* m, const ShapeFn* table, const float* xi, const float* eta,
                                const float* nodal, float* results) {
  ShapeFnInterpolate2D(*n, *m, table, xi, eta, nodal, results);
  return 0;
}

int RES_SHAPE_FN_INTERPOLATE_3D(const int* n, const int* m, const ShapeFn* table, const float* xi, const float* eta,
                                const float* zeta, const float* nodal, float* results) {
  ShapeFnInterpolate3D(*n, *m, table, xi, eta, zeta, nodal, results);
  return 0;
}

// The 0 is constant: the results are in values and directions, and the caller learns nothing more
// from the return value.
int RES_PRINCIPAL_2D(const float* tensor, float* values, float* directions) {
  MathPrincipal2D(tensor, values, directions);
  return 0;
}

// The three leading scalars are passed by address; last is an address already, so taking its
// address again would hand on the wrong thing.
int lbc_fem_locs(int mode, int normalsFlag, int n, const int* types, const int* ids, const int* subIds,
                 int* locationCounts, float* coords, float* vectors, int* positions, int* nodeIds, float* derivatives,
                 const int* last) {
  return LBC_FEM_LOCS(&mode, &normalsFlag, &n, types, ids, subIds, locationCounts, coords, vectors, positions, nodeIds,
                      derivatives, last);
}

int lbc_eval_field_values(int variableCount, const int* vectorFlags, const int* unused1, int* componentFlags,
                          const int* fieldIds, const float* constants, const int* activeFlags, const int* unused2,
                          int regionCount, const int* entitiesPerRegion, const int* pointsPerEntity, const int* kinds,
                          const int* entityIds, const float* natural, const int* subCodes, const void* passA,
                          const float* coords, const void* passB, float* values) {
  // Only variableCount and regionCount arrive as values and need an address. The order of the
  // other arguments is kept one for one, including the two named unused and the two untyped
  // pointers.
  return LBC_EVAL_VAR_VALUES(&variableCount, vectorFlags, unused1, componentFlags, fieldIds, constants, activeFlags,
                             unused2, &regionCount, entitiesPerRegion, pointsPerEntity, kinds, entityIds, natural,
                             subCodes, passA, coords, passB, values);
}

int lbc_null_check(const float* reals, int* flags) { return LBC_NULL_COMPONENT_FLAGS(reals, flags); }

int lbc_update_node_acid(int n, const int* nodeIds, int frameId, const char* lbcName) {
  const kernelref::FortCopy copy = KERNELREF_FORT_COPY(lbcName);
  if (!copy.text()) return -1;
  // The length passed is the copy's, not the text's: "PLATE" goes on with length 5, while an empty
  // or null name goes on as one blank with length 1, so the routine never sees a zero length.
  return LBC_UPDATE_NODE_ACID(&n, nodeIds, &frameId, copy.text(), copy.length());
}

// The codes come back in subCodes; the 0 does not tell whether the types were recognised.
int lbc_face_edge_type_codes(int n, const int* entityTypes, int* subCodes) {
  LBC_FACE_EDGE_TYPE_CODES(&n, entityTypes, subCodes);
  return 0;
}

int lbc_vec_local_to_global(int frameId, int n, const float* xyz, float* vectors) {
  return LBC_VEC_LOCAL_TO_GLOBAL(&frameId, &n, xyz, vectors);
}

int lbc_parse_vector_text(const char* text, int* fieldIds, int* flags, float* values) {
  const kernelref::FortCopy copy = KERNELREF_FORT_COPY(text);
  if (!copy.text()) return -1;
  // This routine takes the scalars and arrays as C++ does but still wants the text with its
  // length, so the blank-filled copy is used here as well; a null text is parsed as a single
  // blank.
  return LbcParseVectorText(copy.text(), copy.length(), fieldIds, flags, values);
}

// -1 when the name cannot be copied, with value untouched; otherwise the status of the lookup. The
// other readers and writers of preferences below use the same code.
int ENV_PREF_GET_INT(const char* name, int nameLen, int* value) {
  const RefText key = REF_TEXT_IN(name, nameLen);
  return key.text() ? EnvPrefGetInt(key.text(), value) : -1;
}

int ENV_PREF_GET_REAL(const char* name, int nameLen, float* value) {
  const RefText key = REF_TEXT_IN(name, nameLen);
  return key.text() ? EnvPrefGetReal(key.text(), value) : -1;
}

int ENV_PREF_GET_LOGICAL(const char* name, int nameLen, int* value) {
  const RefText key = REF_TEXT_IN(name, nameLen);
  return key.text() ? EnvPrefGetLogical(key.text(), value) : -1;
}

int ENV_PREF_GET_STRING(const char* name, int nameLen, char* value, int valueLen) {
  const RefText key = REF_TEXT_IN(name, nameLen);
  // A length of 32 asks the lookup for at most 33 characters with the terminator; a length of -5
  // is treated as 0 and asks for 1.
  const RefText out(valueLen, __FILE__, __LINE__);
  if (!key.text() || !out.text()) return -1;
  // The temporary holds the output's length and a terminator.
  const int st = EnvPrefGetString(key.text(), (valueLen > 0 ? valueLen : 0) + 1, out.text());
  // Runs whatever st is, so the caller's string is rewritten even when the lookup reports a
  // failure.
  out.toField(value, valueLen);
  return st;
}

// The value is read only once the name has been copied, so a failed allocation changes no
// preference.
int ENV_PREF_SET_INT(const char* name, int nameLen, const int* value) {
  const RefText key = REF_TEXT_IN(name, nameLen);
  return key.text() ? EnvPrefSetInt(key.text(), *value) : -1;
}

int ENV_PREF_SET_REAL(const char* name, int nameLen, const float* value) {
  const RefText key = REF_TEXT_IN(name, nameLen);
  return key.text() ? EnvPrefSetReal(key.text(), *value) : -1;
}

int ENV_PREF_SET_LOGICAL(const char* name, int nameLen, const int* value) {
  const RefText key = REF_TEXT_IN(name, nameLen);
  return key.text() ? EnvPrefSetLogical(key.text(), *value) : -1;
}

int ENV_PREF_SET_STRING(const char* name, int nameLen, const char* value, int valueLen) {
  const RefText key = REF_TEXT_IN(name, nameLen);
  const RefText text = REF_TEXT_IN(value, valueLen);
  // Both copies are needed before the set is made; if either fails the preference keeps its value.
  if (!key.text() || !text.text()) return -1;
  return EnvPrefSetString(key.text(), text.text());
}

int SGM_GET_BLOB_CHUNK_SIZE() { return SgmGetBlobChunkSize(); }

int SGM_U_ENTITY_DELETE_ORIGINAL(const int*, const char*, int, const int*, const int*, const int*) {
  (void)SgmUEntityDeleteOriginal();
  return 0;
}

// The arguments are not read. The routine's status is returned, unlike in the entries before and
// after it, which return 0 whatever their routine gives.
int SGM_U_DELETE_ENTITY_SUMMARY(const int*, const int*, const void*, const void*, const int*, const void*) {
  return SgmUDeleteEntitySummary();
}

int SGM_U_POINT_GET_INFO(const int*, void*, void*, void*) {
  (void)SgmUPointGetInfo();
  return 0;
}

int SGM_U_SURFACE_CHECK_TRIM(const void*) { return SgmUSurfaceCheckTrim(); }

// maxMids is the room in the caller's mids array and must not exceed it; the number is reported
// through count.
int ep_get_mids_for_rid(int regionId, int maxMids, int* count, int* mids) {
  return EP_GET_MIDS_FOR_RID(&regionId, &maxMids, count, mids);
}

// Failure to copy the keyword gives EP_STS_NO_MEMORY, not the -1 of the preference entries, and
// leaves the variable untouched.
int APP_IDS_TO_PICKLIST_VAR(const char* keyword, int keywordLen, const int* count, const int* ids, SmValue* variable) {
  const RefText name = REF_TEXT_IN(keyword, keywordLen);
  if (!name.text()) return EP_STS_NO_MEMORY;
  return AppIdsToPicklistSymb(name.text(), *count, ids, variable);
}

// The C++ routine takes these three by address too, so nothing is dereferenced here.
int MAT_COMP_PARENT_IS_CHILD_CHECK(const int* parent, const int* child, const int* childCategory) {
  return MatCompParentIsChildCheck(parent, child, childCategory);
}

// The by-reference routine returns nothing to pass on, so the shim supplies 0. The geometry shims
// below do the same, up to PwcFitDispatch.
int HermiteLineFromPoints(const float* start, const float* end, float* cubics, int n) {
  HERMITE_LINE_FROM_POINTS(start, end, cubics, &n);
  return 0;
}

int HermiteCubicEval(const float* cubics, float t, int n, float* values) {
  HERMITE_CUBIC_EVAL(cubics, &t, &n, values);
  return 0;
}

// Works in place: the caller's cubics are overwritten, so keep a copy if the original direction is
// still needed.
int HermiteCubicReverse(float* cubics, int n) {
  HERMITE_CUBIC_REVERSE(cubics, &n);
  return 0;
}

int PwcSegmentEndpoints(int n, const float* segments, float* starts, float* ends) {
  PWC_SEGMENT_ENDPOINTS(&n, segments, starts, ends);
  return 0;
}

// The source comes first and the destination second, here and in BezierToHermite; swapping the
// forms means swapping the function, not the arguments.
int HermiteToBezier(const float* hermite, float* bezier, int n) {
  HERMITE_TO_BEZIER(hermite, bezier, &n);
  return 0;
}

int BezierToHermite(const float* bezier, float* hermite, int n) {
  BEZIER_TO_HERMITE(bezier, hermite, &n);
  return 0;
}

int CubicFromFourPoints(const float* samples, float* power, int n) {
  CUBIC_FROM_FOUR_POINTS(samples, power, &n);
  return 0;
}

int CubicSegEval(const float* record, float t, int n, float* result) {
  CUBIC_SEG_EVAL(record, &t, &n, result);
  return 0;
}

// Both segments and ids can be changed by the call. The return value is 0 even when the reordering
// does not succeed, so test failed before using the curve and closed.
int PwcCurveReorder(float* segments, int n, int* ids, float tolerance, int* failed, int* closed) {
  PWC_CURVE_REORDER(segments, &n, ids, &tolerance, failed, closed);
  return 0;
}

int BicubicPointsToHermite(const float* grids, float* patches, int n) {
  BICUBIC_POINTS_TO_HERMITE(grids, patches, &n);
  return 0;
}

// The patches array is both input and output; there is no separate destination.
int PwcTransformSegments(float* patches, int n) {
  PWC_TRANSFORM_SEGMENTS(patches, &n);
  return 0;
}

// The outcome of the fit is in status, not in the return value, which is 0 for any outcome; test
// status before reading segments or maxDeviation. The points array is not const, so do not count
// on it being unchanged.
int PwcFitDispatch(float* points, int n, int q, int startFlag, const float* startTangent, int endFlag,
                   const float* endTangent, int option, float tolerance, float* maxDeviation, float* segments,
                   int* status) {
  PWC_FIT_DISPATCH(points, &n, &q, &startFlag, startTangent, &endFlag, endTangent, &option, &tolerance, maxDeviation,
                   segments, status);
  return 0;
}

// Two results reach the caller here: the routine's return value and the status argument. Both are
// passed on, unlike in the fit above.
int FemShapeCubicCoeffs(const float* input, int kase, int n, float* output, int* status) {
  return FEM_SHAPE_CUBIC_COEFFS(input, &kase, &n, output, status);
}

int FemShapeBicubicCoeffs(const float* input, int kase, int n, float* output, int* status) {
  return FEM_SHAPE_BICUBIC_COEFFS(input, &kase, &n, output, status);
}

// ---- results database interface ----

int dbi_res_create_load_case(const char* name, const char* description, int type, const char* dynamicName,
                             float mapVariable, const char* source, int* id) {
  // The four copies live until the function returns, so their text stays valid throughout the
  // call; the routine must not keep the addresses.
  const kernelref::FortCopy n = KERNELREF_FORT_COPY(name);
  const kernelref::FortCopy d = KERNELREF_FORT_COPY(description);
  const kernelref::FortCopy dyn = KERNELREF_FORT_COPY(dynamicName);
  const kernelref::FortCopy src = KERNELREF_FORT_COPY(source);
  // All copies are tested before the database routine is called, so a failed allocation returns -1
  // without a load case having been started.
  if (!n.text() || !d.text() || !dyn.text() || !src.text()) return -1;
  // Each text is followed at once by its length. A name "LC1" with a null description passes
  // lengths 3 and 1, the second for a single blank.
  return DBI_RES_CREATE_LOAD_CASE(n.text(), n.length(), d.text(), d.length(), &type, dyn.text(), dyn.length(),
                                  &mapVariable, src.text(), src.length(), id);
}

// One text carries the labels of all count variables, with one length for the whole. The copy
// measures it up to the first zero byte, so the labels must run on without terminators between
// them.
int dbi_res_create_global_variables(int count, int resultCaseId, const char* labels, int numericalForm,
                                    int coordSysType, int cid, const char* createdBy, const float* values, int* ids) {
  const kernelref::FortCopy l = KERNELREF_FORT_COPY(labels);
  const kernelref::FortCopy by = KERNELREF_FORT_COPY(createdBy);
  if (!l.text() || !by.text()) return -1;
  return DBI_RES_CREATE_GLOBAL_VARIABLES(&count, &resultCaseId, l.text(), l.length(), &numericalForm, &coordSysType,
                                         &cid, by.text(), by.length(), values, ids);
}

// No text is copied, so the result is entirely the routine's own.
int dbi_res_create_elem_positions(int count, int coordinateType, const float* coordinates, int* ids) {
  return DBI_RES_CREATE_ELEM_POSITIONS(&count, &coordinateType, coordinates, ids);
}

// As with the global variables, labels is one continuous text for all count positions, measured up
// to its first zero byte.
int dbi_res_create_sect_pos(int count, const char* labels, int coordinateType, const float* coordinates, int* ids) {
  const kernelref::FortCopy l = KERNELREF_FORT_COPY(labels);
  if (!l.text()) return -1;
  return DBI_RES_CREATE_SECT_POS(&count, l.text(), l.length(), &coordinateType, coordinates, ids);
}

// One section position and one layer number are given for the whole call; ids is the caller's
// array for the results.
int dbi_res_create_layers(int count, int sectionPositionId, int layerNumber, int* ids) {
  return DBI_RES_CREATE_LAYERS(&count, &sectionPositionId, &layerNumber, ids);
}

int dbi_res_create_res_types(int count, const char* primary, const char* secondary, int dataType, int numericalForm,
                             const char* createdBy, int unitType, int* ids) {
  const kernelref::FortCopy p = KERNELREF_FORT_COPY(primary);
  const kernelref::FortCopy s = KERNELREF_FORT_COPY(secondary);
  const kernelref::FortCopy by = KERNELREF_FORT_COPY(createdBy);
  if (!p.text() || !s.text() || !by.text()) return -1;
  // The primary and secondary labels each go on with their own length; an empty secondary label
  // arrives as one blank with length 1.
  return DBI_RES_CREATE_RES_TYPES(&count, p.text(), p.length(), s.text(), s.length(), &dataType, &numericalForm,
                                  by.text(), by.length(), &unitType, ids);
}
