// By-reference entries of the load/BC binding file.
#include "bindings/lbc/dbflbcbltentries.h"

#include "bindings/common/dbblt.h"
#include "bindings/common/dbreffixed.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappdefn.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcdefn.h"
#include "db/fa/lbc/lbcdelete.h"
#include "db/fa/lbc/lbcentities.h"
#include "db/fa/lbc/lbcfemcount.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcfemwalk.h"
#include "db/fa/lbc/lbcfemwrite.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fa/lbc/lbctypeac.h"
#include "db/fa/lbc/lbctypecreate.h"
#include "db/fa/lbc/lbctypeforac.h"
#include "db/fa/lbc/lbcuneval.h"
#include "db/fa/lbc/lbcvardefn.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "db/fa/lbc/marker.h"

namespace {

using LbcRefName = DbRefFixedText<DB_LBC_NAME_MAX>;
using LbcRefNameOut = DbRefFixedOut<DB_LBC_NAME_MAX>;

}  // namespace

// The four inputs are read through their addresses before the call, so each must point at a
// readable int. The ten outputs are handed on as addresses, and nothing is written to them here.
// The entries below split their arguments the same way: a star marks a value read here, a bare
// pointer goes to the routine as it came.
int DB_GET_LBC_VAR_DISPLAY_DEFN(const int* lbcTypeId, const int* category, const int* elementDimensionality,
                                const int* variableId, int* databoxType, int* scalarOrVector, int* nullVectorFlag,
                                int* normalDirFlag, int* graphSymbols, int* connectLabels, int* anchorStyles,
                                int* resolveConflict, int* displayTypes, int* evalFlag) {
  return DbGetLbcVarDisplayDefn(*lbcTypeId, *category, *elementDimensionality, *variableId, databoxType, scalarOrVector,
                                nullVectorFlag, normalDirFlag, graphSymbols, connectLabels, anchorStyles,
                                resolveConflict, displayTypes, evalFlag);
}
int DB_GET_LBC_TYPE_DISPLAY_DEFN(const int* lbcTypeId, int* cidFlag, int* colorboxId) {
  return DbGetLbcTypeDisplayDefn(*lbcTypeId, cidFlag, colorboxId);
}
// The setter hands on the int's value, while the getter below hands on the address so that the
// routine can fill it.
int DB_SET_SYNC_FLAG(const int* value) { return DbSetSyncFlag(*value); }
int DB_GET_SYNC_FLAG(int* value) { return DbGetSyncFlag(value); }
// The analysis code comes before the type id. Both are plain ints, so the compiler accepts them
// swapped.
int DB_ADD_LBC_TYPE_FOR_AC(const int* analysisCodeId, const int* lbcTypeId) {
  return DbAddLbcTypeForAC(*analysisCodeId, *lbcTypeId);
}
// The argument called unused is still dereferenced, so the caller has to give the address of a
// readable int there and not a null pointer.
int UNEVAL_LBC_FEMS(const int* lbcId, const int* appRegionId, const int* unused, int* count, int* entityIds,
                    int* entitySubIds) {
  return unevalLbcFems(*lbcId, *appRegionId, *unused, count, entityIds, entitySubIds);
}
// Here count stands in the middle of the output arrays, after elementIds, while UNEVAL_LBC_FEMS
// has it ahead of its arrays. All are int pointers, so a call written in the other order still
// compiles.
int UNEVAL_LBC_ELEMS(const int* lbcId, const int* appRegionId, const int* unused, int* topologies, int* elementIds,
                     int* count, int* nodeCounts, int* nodeIds, int* nodePositions, int* geometries) {
  return unevalLbcElems(*lbcId, *appRegionId, *unused, topologies, elementIds, count, nodeCounts, nodeIds,
                        nodePositions, geometries);
}
// The third argument is a real input here, the entity kind, where the two entries above have their
// unused one. Only a count comes back.
int UNEVAL_LBC_ELEMS_COUNT(const int* lbcId, const int* appRegionId, const int* entityKind, int* count) {
  return unevalLbcGeoElems(*lbcId, *appRegionId, *entityKind, count);
}
// Kind and id together name the geometry. DB_GET_LBC_FOR_GEOMETRY takes the same pair, so this
// count can be asked for first to size its id array.
int DB_COUNT_LBC_FOR_GEOMETRY(const int* entityKind, const int* entityId, int* count) {
  return DbCountLbcForGeometry(*entityKind, *entityId, count);
}
// The capacity is read by value and is the routine's only word on how large ids is, so it must not
// exceed the array's real length. DB_GET_ELEMS_BY_LBC follows the same pattern.
int DB_GET_NODES_BY_LBC(const int* lbcId, const int* capacity, int* count, int* ids) {
  return DbFGetNodesByLbc(*lbcId, *capacity, count, ids);
}
int DB_GET_ELEMS_BY_LBC(const int* lbcId, const int* capacity, int* count, int* ids) {
  return DbFGetElemsByLbc(*lbcId, *capacity, count, ids);
}
// The label comes as a pointer and a length, and DbRefText supplies the C string the routine
// takes. The local object must outlive the call, and it does: it is destroyed only after the
// return expression has been evaluated. The other entries with text arguments depend on this too.
int DB_GET_LBC_VAR_DEFN(const int* lbcTypeId, const int* category, const int* elementDimensionality, const char* label,
                        int labelLen, int* variableId) {
  DbRefText l(label, labelLen);
  return DbFGetLbcVarDefn(*lbcTypeId, *category, *elementDimensionality, l.c_str(), variableId);
}
// Capacity is the first argument here but the second in DB_GET_NODES_BY_LBC and
// DB_GET_ELEMS_BY_LBC, and the compiler cannot tell the ints apart.
int DB_GET_LBC_FOR_GEOMETRY(const int* capacity, const int* entityKind, const int* entityId, int* count, int* ids) {
  return DbGetLbcForGeometry(*capacity, *entityKind, *entityId, count, ids);
}
// The last argument is an input, not a result: the caller supplies the id of the definition and it
// goes on by value. acCount is likewise read here, while acIds stays an address and has to hold
// the entries that acCount announces.
int DB_CREATE_LBC_TYPE_DEFN(const char* name, int nameLen, const int* lbcClass, const int* lbcForm,
                            const int* globalBcFlag, const int* cidFlag, const int* graphSymbol,
                            const int* scalarOrVector, const int* nullVectorFlag, const int* acCount, const int* acIds,
                            const int* defaultColor, const int* colorboxId, const int* anchorStyle, const int* id) {
  DbRefText n(name, nameLen);
  return DbCreateLbcTypeDefn(n.c_str(), *lbcClass, *lbcForm, *globalBcFlag, *cidFlag, *graphSymbol, *scalarOrVector,
                             *nullVectorFlag, *acCount, acIds, *defaultColor, *colorboxId, *anchorStyle, *id);
}
// This takes the id of a type definition, while DB_DELETE_LBC on the next line takes the id of one
// LBC. Both are plain ints, so a mixed-up id is not caught at compile time.
int DB_DELETE_LBC_DEFN(const int* lbcTypeId) { return DbDeleteLbcDefn(*lbcTypeId); }
int DB_DELETE_LBC(const int* lbcId) { return DbDeleteLbc(*lbcId); }
// Each name has its own length right behind it, and the two are converted separately, so they may
// differ in length. The old name comes first.
int DB_MODIFY_LBC_NAME(const char* oldName, int oldNameLen, const char* newName, int newNameLen) {
  DbRefText o(oldName, oldNameLen), n(newName, newNameLen);
  return DbModifyLbcName(o.c_str(), n.c_str());
}
// No argument carries a new id back; the caller gets only the routine's int result. The two
// variable definition entries below work the same way.
int DB_CREATE_APP_REGION_DEFN(const int* lbcTypeId, const char* label, int labelLen) {
  DbRefText l(label, labelLen);
  return DbCreateAppRegionDefn(*lbcTypeId, l.c_str());
}
int DB_CREATE_NODAL_LBC_VAR_DEFN(const int* lbcTypeId, const char* label, int labelLen) {
  DbRefText l(label, labelLen);
  return DbCreateNodalLbcVarDefn(*lbcTypeId, l.c_str());
}
// Beside the type id an element variable needs a category and an element dimensionality, which the
// nodal entry above does without.
int DB_CREATE_ELEM_LBC_VAR_DEFN(const int* lbcTypeId, const int* category, const int* elementDimensionality,
                                const char* label, int labelLen) {
  DbRefText l(label, labelLen);
  return DbCreateElemLbcVarDefn(*lbcTypeId, *category, *elementDimensionality, l.c_str());
}
// Begins a walk over the type definitions; the rows then come one at a time from
// DB_GET_NEXT_LBC_TYPE_DEFN. The other pairs of an ALL entry and a NEXT entry are used in the same
// order.
int DB_GET_ALL_LBC_TYPE_DEFNS() { return DbGetAllLbcTypeDefns(); }
// The NEXT entry has no argument that selects rows, so it relies on the ALL entry having been
// called before. acIds has no capacity argument, so the caller must provide an array long enough
// for the ids of whichever row comes next.
int DB_GET_NEXT_LBC_TYPE_DEFN(int* lbcTypeId, char* name, int nameLen, int* lbcClass, int* lbcForm, int* globalBcFlag,
                              int* cidFlag, int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* acCount,
                              int* acIds, int* defaultColor, int* colorboxId, int* anchorStyle) {
  // The routine gets only a pointer and is never told nameLen. The wrapper stands between it and
  // the caller's length-counted buffer.
  DbRefTextOut n(name, nameLen, false);
  return DbGetNextLbcTypeDefn(lbcTypeId, n.c_str(), lbcClass, lbcForm, globalBcFlag, cidFlag, graphSymbol,
                              scalarOrVector, nullVectorFlag, acCount, acIds, defaultColor, colorboxId, anchorStyle);
}
// The opening call takes no analysis code; the code is given with each fetch instead.
int DB_GET_ALL_LBC_TYPES_FOR_AC() { return DbGetAllLbcTypesForAC(); }
// Unlike the other NEXT entries this one has an input, the analysis code, which must be supplied
// on each call. The row has the fields of DB_GET_NEXT_LBC_TYPE_DEFN without acCount and acIds.
int DB_GET_NEXT_LBC_TYPE_FOR_AC(const int* analysisCodeId, int* lbcTypeId, char* name, int nameLen, int* lbcClass,
                                int* lbcForm, int* globalBcFlag, int* cidFlag, int* graphSymbol, int* scalarOrVector,
                                int* nullVectorFlag, int* defaultColor, int* colorboxId, int* anchorStyle) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetNextLbcTypeForAC(*analysisCodeId, lbcTypeId, n.c_str(), lbcClass, lbcForm, globalBcFlag, cidFlag,
                               graphSymbol, scalarOrVector, nullVectorFlag, defaultColor, colorboxId, anchorStyle);
}
// Finds one definition directly from analysis code and name, without a walk. The name is an input
// here, hence DbRefText, and the outputs from lbcClass on keep the order of
// DB_GET_NEXT_LBC_TYPE_FOR_AC.
int DB_GET_LBC_TYPE_DEFN_BY_AC(const int* analysisCodeId, const char* name, int nameLen, int* lbcTypeId, int* lbcClass,
                               int* lbcForm, int* globalBcFlag, int* cidFlag, int* graphSymbol, int* scalarOrVector,
                               int* nullVectorFlag, int* defaultColor, int* colorboxId, int* anchorStyle) {
  DbRefText n(name, nameLen);
  return DbFGetLbcTypeDefnByAC(*analysisCodeId, n.c_str(), lbcTypeId, lbcClass, lbcForm, globalBcFlag, cidFlag,
                               graphSymbol, scalarOrVector, nullVectorFlag, defaultColor, colorboxId, anchorStyle);
}
// Type, category and dimensionality are fixed by this call. The fetch below takes none of them, so
// another combination needs a new opening call.
int DB_GET_ALL_ELEM_LBC_VAR_DEFNS(const int* lbcTypeId, const int* category, const int* elementDimensionality) {
  return DbGetAllElemLbcVarDefns(*lbcTypeId, *category, *elementDimensionality);
}
int DB_GET_NEXT_ELEM_LBC_VAR_DEFN(int* variableId, char* label, int labelLen) {
  DbRefTextOut l(label, labelLen, false);
  return DbGetNextElemLbcVarDefn(variableId, l.c_str());
}
// The nodal walk is chosen by type alone, and its fetch returns the same two things as the element
// walk: a variable id and a label.
int DB_GET_ALL_NODE_LBC_VAR_DEFNS(const int* lbcTypeId) { return DbGetAllNodeLbcVarDefns(*lbcTypeId); }
int DB_GET_NEXT_NODE_LBC_VAR_DEFN(int* variableId, char* label, int labelLen) {
  DbRefTextOut l(label, labelLen, false);
  return DbGetNextNodeLbcVarDefn(variableId, l.c_str());
}
// Walks the region definitions of a type, so it wants a type id. DB_GET_ALL_APPL_GEO_REGIONS,
// despite its similar name, wants an LBC id and its fetch returns entities.
int DB_GET_ALL_APPL_REG_DEFNS(const int* lbcTypeId) { return DbFGetAllApplGeoRegionDefns(*lbcTypeId); }
int DB_GET_NEXT_APPL_REG_DEFN(int* regionId, char* label, int labelLen) {
  DbRefTextOut l(label, labelLen, false);
  return DbFGetNextApplGeoRegionDefn(regionId, l.c_str());
}
// Adds a single entity per call, with all five ids by value. DB_CREATE_BULK_LBC_APP_REGION_N takes
// arrays and a count for the same three entity columns.
int DB_CREATE_LBC_APP_REGION(const int* lbcId, const int* appRegionId, const int* entityType, const int* entityId,
                             const int* entitySubId) {
  return DbCreateLbcAppRegion(*lbcId, *appRegionId, *entityType, *entityId, *entitySubId);
}
// The caller passes flat arrays, and the routine wants rows of three components. The scale factor
// goes on as an address although the other leading scalars are read here.
int DB_CREATE_LBC_SV(const int* lbcId, const int* n, const int* variableIds, const float* values, const int* fieldIds,
                     const int* nullFlags, const float* scaleFactor) {
  // The casts only change how the same memory is indexed: counting from 0, component c of row r is
  // element 3 * r + c, so row 2, component 1 is values[7]. Two rows take 6 elements in each of the
  // three arrays.
  return DbCreateLbcSV(*lbcId, *n, variableIds, reinterpret_cast<const float(*)[3]>(values),
                       reinterpret_cast<const int(*)[3]>(fieldIds), reinterpret_cast<const int(*)[3]>(nullFlags),
                       scaleFactor);
}
// The fullest of the four FEM creation entries, with field ids and null flags beside the values.
// The next three leave out one or both, which shifts the later arguments, so a call cannot be
// moved from one to another by changing the name alone.
int DB_CREATE_FEM_DV(const int* lbcId, const int* n, const int* variableIds, const int* entityTypes,
                     const int* entityIds, const int* entitySubIds, const float* values, const int* fieldIds,
                     const int* nullFlags, const float* scaleFactor, const int* nodePositions,
                     const int* appRegionIds) {
  // Only the LBC id and the count are read here. The arrays go on flat, without the rows-of-three
  // cast that DB_CREATE_LBC_SV applies.
  return DbCreateFemDV(*lbcId, *n, variableIds, entityTypes, entityIds, entitySubIds, values, fieldIds, nullFlags,
                       scaleFactor, nodePositions, appRegionIds);
}
// Like DB_CREATE_FEM_DV without field ids: nullFlags follows values directly.
int DB_CREATE_FEM_SV(const int* lbcId, const int* n, const int* variableIds, const int* entityTypes,
                     const int* entityIds, const int* entitySubIds, const float* values, const int* nullFlags,
                     const float* scaleFactor, const int* nodePositions, const int* appRegionIds) {
  return DbCreateFemSV(*lbcId, *n, variableIds, entityTypes, entityIds, entitySubIds, values, nullFlags, scaleFactor,
                       nodePositions, appRegionIds);
}
// Like DB_CREATE_FEM_DV without null flags: fieldIds stays and the scale factors follow it.
int DB_CREATE_FEM_DS(const int* lbcId, const int* n, const int* variableIds, const int* entityTypes,
                     const int* entityIds, const int* entitySubIds, const float* values, const int* fieldIds,
                     const float* scaleFactor, const int* nodePositions, const int* appRegionIds) {
  return DbCreateFemDS(*lbcId, *n, variableIds, entityTypes, entityIds, entitySubIds, values, fieldIds, scaleFactor,
                       nodePositions, appRegionIds);
}
// Neither field ids nor null flags, so the scale factors come directly after the values.
int DB_CREATE_FEM_SS(const int* lbcId, const int* n, const int* variableIds, const int* entityTypes,
                     const int* entityIds, const int* entitySubIds, const float* values, const float* scaleFactor,
                     const int* nodePositions, const int* appRegionIds) {
  return DbCreateFemSS(*lbcId, *n, variableIds, entityTypes, entityIds, entitySubIds, values, scaleFactor,
                       nodePositions, appRegionIds);
}
// The fetch returns pairs of category and element dimensionality, not variable ids or labels. A
// pair can then be given to DB_GET_VALID_LBC_VAR_IDS or DB_GET_ALL_ELEM_LBC_VAR_DEFNS to reach the
// variables themselves.
int DB_GET_ALL_LBC_VAR_DEFNS(const int* lbcTypeId) { return DbGetAllLbcVarDefns(*lbcTypeId); }
int DB_GET_NEXT_LBC_VAR_DEFN(int* category, int* elementDimensionality) {
  return DbGetNextLbcVarDefn(category, elementDimensionality);
}
int DB_GET_ALL_LBC_NAMES() { return DbGetAllLbcNames(); }
// Each row carries the type id after the name, so the caller needs no DB_GET_LBC_TYPE_ID call for
// it.
int DB_GET_NEXT_LBC_NAME(int* id, char* name, int nameLen, int* lbcTypeId) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetNextLbcName(id, n.c_str(), lbcTypeId);
}
// The capacity goes in by value and the count comes back through its address. This form returns
// two sets of field ids, plain and dynamic, and flags; the three bulk entries below return fewer
// columns.
int DB_BULK_GET_LBC_DV(const int* lbcId, const int* capacity, int* count, int* variableIds, float* values,
                       int* fieldIds, int* dynFieldIds, int* flags, float* scaleFactors) {
  return DbBulkGetLbcDV(*lbcId, *capacity, count, variableIds, values, fieldIds, dynFieldIds, flags, scaleFactors);
}
// Keeps the flags but has no dynamic field ids, so flags takes the place where DB_BULK_GET_LBC_DV
// has dynFieldIds. Both are int pointers, and a wrong order would go unnoticed by the compiler.
int DB_BULK_GET_LBC_SV(const int* lbcId, const int* capacity, int* count, int* variableIds, float* values,
                       int* fieldIds, int* flags, float* scaleFactors) {
  return DbBulkGetLbcSV(*lbcId, *capacity, count, variableIds, values, fieldIds, flags, scaleFactors);
}
// Keeps the dynamic field ids and leaves out the flags.
int DB_BULK_GET_LBC_DS(const int* lbcId, const int* capacity, int* count, int* variableIds, float* values,
                       int* fieldIds, int* dynFieldIds, float* scaleFactors) {
  return DbBulkGetLbcDS(*lbcId, *capacity, count, variableIds, values, fieldIds, dynFieldIds, scaleFactors);
}
// The shortest bulk form, with one set of field ids and no flags.
int DB_BULK_GET_LBC_SS(const int* lbcId, const int* capacity, int* count, int* variableIds, float* values,
                       int* fieldIds, float* scaleFactors) {
  return DbBulkGetLbcSS(*lbcId, *capacity, count, variableIds, values, fieldIds, scaleFactors);
}
// Two input texts, each with its own length, are needed to find one type id.
int DB_GET_LBC_DEFN_ID(const char* name, int nameLen, const char* optionName, int optionNameLen, int* lbcTypeId) {
  DbRefText n(name, nameLen), o(optionName, optionNameLen);
  return DbGetLbcDefnId(n.c_str(), o.c_str(), lbcTypeId);
}
// Returns the same columns as DB_GET_NEXT_LBC_TYPE_DEFN, but the type id is an input here. As
// there, nothing tells the routine how many elements acIds can hold.
int DB_GET_LBC_TYPE_DEFN_BY_ID(const int* lbcTypeId, char* name, int nameLen, int* lbcClass, int* lbcForm,
                               int* globalBcFlag, int* cidFlag, int* graphSymbol, int* scalarOrVector,
                               int* nullVectorFlag, int* acCount, int* acIds, int* defaultColor, int* colorboxId,
                               int* anchorStyle) {
  DbRefTextOut n(name, nameLen, false);
  return DbFGetLbcTypeDefnById(*lbcTypeId, n.c_str(), lbcClass, lbcForm, globalBcFlag, cidFlag, graphSymbol,
                               scalarOrVector, nullVectorFlag, acCount, acIds, defaultColor, colorboxId, anchorStyle);
}
// The reverse lookup: the name goes in and the type id comes out, followed by the same columns in
// the same order as in DB_GET_LBC_TYPE_DEFN_BY_ID.
int DB_GET_LBC_TYPE_DEFN(const char* name, int nameLen, int* lbcTypeId, int* lbcClass, int* lbcForm, int* globalBcFlag,
                         int* cidFlag, int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* acCount,
                         int* acIds, int* defaultColor, int* colorboxId, int* anchorStyle) {
  DbRefText n(name, nameLen);
  return DbFGetLbcTypeDefn(n.c_str(), lbcTypeId, lbcClass, lbcForm, globalBcFlag, cidFlag, graphSymbol, scalarOrVector,
                           nullVectorFlag, acCount, acIds, defaultColor, colorboxId, anchorStyle);
}
// Type id comes before category and frame id before dynamic flag. DB_GET_LBC_NEW returns both
// pairs the other way round, and since all four are int pointers a caller changing from one to the
// other gets no compile error.
int DB_GET_LBC(const int* id, char* name, int nameLen, int* lbcTypeId, int* category, int* targetElemDim0,
               int* cFrameId, int* dynamicFlag) {
  DbRefTextOut n(name, nameLen, false);
  return DbFGetLbc(*id, n.c_str(), lbcTypeId, category, targetElemDim0, cFrameId, dynamicFlag);
}
// Beyond the columns of DB_GET_LBC this returns the scale factor, the region coupling and order,
// and further flags. Category stands before type id here, as in DB_CREATE_LBC_NEW.
int DB_GET_LBC_NEW(const int* id, char* name, int nameLen, int* category, int* lbcTypeId, int* targetElemDim,
                   int* dynamicFlag, int* cFrameId, float* scaleFactor, int* allFem, int* appRegionCouple,
                   int* appRegionOrder, int* equivFlag, int* modAcidFlag) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetLbc_New(*id, n.c_str(), category, lbcTypeId, targetElemDim, dynamicFlag, cFrameId, scaleFactor, allFem,
                      appRegionCouple, appRegionOrder, equivFlag, modAcidFlag);
}
// The LBC is chosen here once; each fetch then gives a region id together with one entity of type,
// id and sub id.
int DB_GET_ALL_APPL_GEO_REGIONS(const int* lbcId) { return DbGetAllApplGeoRegions(*lbcId); }
int DB_GET_NEXT_APPL_GEO_REGION(int* appRegionId, int* entityType, int* entityId, int* entitySubId) {
  return DbGetNextApplGeoRegion(appRegionId, entityType, entityId, entitySubId);
}
// The LBC id is given only here and not to the fetch, so to read another LBC the walk has to be
// opened again.
int DB_GET_ALL_FEM_DV_BY_ID(const int* lbcId) { return DbFGetAllFemDVbyId(*lbcId); }
// One row per call: the variable, the entity it applies to, then values, field ids and null flags.
int DB_GET_NEXT_FEM_DV_BY_ID(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                             int* fieldIds, int* nullFlags, float* scaleFactor, int* nodePosition, int* appRegionId) {
  return DbFGetNextFemDVbyId(variableId, entityType, entityId, entitySubId, values, fieldIds, nullFlags, scaleFactor,
                             nodePosition, appRegionId);
}
// The fetch has the same shape as the one above, except that the column between values and
// nullFlags holds dynamic field ids.
int DB_GET_ALL_FEM_DATA_BY_LBC(const int* lbcId) { return DbGetAllFemDataByLbc(*lbcId); }
int DB_GET_NEXT_FEM_DATA_BY_LBC(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                                int* dynFieldIds, int* nullFlags, float* scaleFactor, int* nodePosition,
                                int* appRegionId) {
  return DbGetNextFemDataByLbc(variableId, entityType, entityId, entitySubId, values, dynFieldIds, nullFlags,
                               scaleFactor, nodePosition, appRegionId);
}
// This walk's rows have no field ids, matching the argument list of DB_CREATE_FEM_SV.
int DB_GET_ALL_FEM_SV_BY_ID(const int* lbcId) { return DbFGetAllFemSVbyId(*lbcId); }
int DB_GET_NEXT_FEM_SV_BY_ID(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                             int* nullFlags, float* scaleFactor, int* nodePosition, int* appRegionId) {
  return DbFGetNextFemSVbyId(variableId, entityType, entityId, entitySubId, values, nullFlags, scaleFactor,
                             nodePosition, appRegionId);
}
// The fetch has the same argument list as DB_GET_NEXT_FEM_SV_BY_ID but calls another routine. The
// two walks are separate pairs, and each fetch belongs with its own opening call.
int DB_GET_ALL_STATIC_FEM_DATA_BY_LBC(const int* lbcId) { return DbGetAllStaticFemDataByLbc(*lbcId); }
int DB_GET_NEXT_STATIC_FEM_DATA_BY_LBC(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                                       int* nullFlags, float* scaleFactor, int* nodePosition, int* appRegionId) {
  return DbGetNextStaticFemDataByLbc(variableId, entityType, entityId, entitySubId, values, nullFlags, scaleFactor,
                                     nodePosition, appRegionId);
}
// The last of three narrowing queries. DB_GET_VALID_CAT_BY_TYPE gives the categories of a type,
// DB_GET_VALID_ELDIM_BY_TYPE_CAT the dimensionalities of a type and category, and this one the
// variable ids for all three.
int DB_GET_VALID_LBC_VAR_IDS(const int* lbcTypeId, const int* category, const int* elementDimensionality, int* count,
                             int* variableIds) {
  return DbFGetValidLbcVarIds(*lbcTypeId, *category, *elementDimensionality, count, variableIds);
}
// No count comes back and no capacity goes in, so the array's size has to be agreed with the
// routine beforehand. The same holds for the categories array below.
int DB_GET_VALID_ELDIM_BY_TYPE_CAT(const int* lbcTypeId, const int* category, int* dimensionalities) {
  return DbFGetValidElDimByTypeCat(*lbcTypeId, *category, dimensionalities);
}
int DB_GET_VALID_CAT_BY_TYPE(const int* lbcTypeId, int* categories) {
  return DbFGetValidCatByType(*lbcTypeId, categories);
}
// Rows of this walk carry a value and a field id but no null flags.
int DB_GET_ALL_FEM_DS_BY_ID(const int* lbcId) { return DbFGetAllFemDSbyId(*lbcId); }
int DB_GET_NEXT_FEM_DS_BY_ID(int* variableId, int* entityType, int* entityId, int* entitySubId, float* value,
                             int* fieldId, float* scaleFactor, int* nodePosition, int* appRegionId) {
  return DbFGetNextFemDSbyId(variableId, entityType, entityId, entitySubId, value, fieldId, scaleFactor, nodePosition,
                             appRegionId);
}
// The leanest FEM walk: a row has neither field ids nor null flags, so scaleFactor follows value
// directly.
int DB_GET_ALL_FEM_SS_BY_ID(const int* lbcId) { return DbFGetAllFemSSbyId(*lbcId); }
int DB_GET_NEXT_FEM_SS_BY_ID(int* variableId, int* entityType, int* entityId, int* entitySubId, float* value,
                             float* scaleFactor, int* nodePosition, int* appRegionId) {
  return DbFGetNextFemSSbyId(variableId, entityType, entityId, entitySubId, value, scaleFactor, nodePosition,
                             appRegionId);
}
// Lists type names with their type ids. The similarly named pair below lists the LBCs that belong
// to one type.
int DB_GET_ALL_LBC_TYPE_NAMES() { return DbFGetAllLbcTypeNames(); }
int DB_GET_NEXT_LBC_TYPE_NAME(int* lbcTypeId, char* name, int nameLen) {
  DbRefTextOut n(name, nameLen, false);
  return DbFGetNextLbcTypeName(lbcTypeId, n.c_str());
}
// The type is given only here. The fetch returns the LBC's own id and its name, not the type id.
int DB_GET_ALL_LBC_NAMES_BY_TYPE(const int* lbcTypeId) { return DbFGetAllLbcNamesByType(*lbcTypeId); }
int DB_GET_NEXT_LBC_NAME_BY_TYPE(int* id, char* name, int nameLen) {
  DbRefTextOut n(name, nameLen, false);
  return DbFGetNextLbcNameByType(id, n.c_str());
}
// Uses the wrapper fixed to DB_LBC_NAME_MAX, where the other name outputs use DbRefTextOut. It is
// the counterpart of DB_GET_LBC_ID, which goes from name to id.
int DB_GET_LBC_NAME(const int* id, char* name, int nameLen) {
  LbcRefNameOut n(name, nameLen);
  return DbGetLbcName(*id, n.c_str());
}
// The name goes in through the input wrapper of the same fixed size, so both directions of the
// lookup share one length constant.
int DB_GET_LBC_ID(const char* name, int nameLen, int* id) {
  LbcRefName n(name, nameLen);
  return DbFGetLbcId(n.c_str(), id);
}
// Fills an array of region ids and an array of counts. No capacity is passed, so both must be
// sized by the caller beforehand.
int DB_COUNT_LBC_APPL_REGION_ENTITY(const int* lbcId, int* regionIds, int* counts) {
  return DbFCountLbcApplRegionEntity(*lbcId, regionIds, counts);
}
// Takes the same LBC and region pair as DB_GET_BULK_LBC_APP_REGION, so it can give the size for
// that entry's arrays.
int DB_COUNT_LBC_APP_REGION_ENTRIES(const int* lbcId, const int* appRegionId, int* count) {
  return DbFCountLbcAppRegionEntities(*lbcId, *appRegionId, count);
}
// Takes a type id, unlike its neighbours above and below, which take an LBC id.
int DB_COUNT_APPL_GEO_REGION(const int* lbcTypeId, int* count) { return DbFCountApplGeoRegion(*lbcTypeId, count); }
// The entity is given by its id alone; there is no argument for its type.
int DB_COUNT_LBC_FEM_DATA_FOR_ENTITY(const int* lbcId, const int* entityId, int* count) {
  return DbCountLbcFemDataForEntity(*lbcId, *entityId, count);
}
int DB_GET_LBC_FEM_COUNT(const int* lbcId, int* count) { return DbGetLbcFemCount(*lbcId, count); }
int DB_COUNT_LBC(int* count) { return DbFCountLbc(count); }
int DB_COUNT_LBC_TYPES(int* count) { return DbCountLbcTypes(count); }
// The two arguments called unused are dereferenced all the same and need readable ints behind
// them. The marker id is the only result besides the return value.
int DB_MARKER_CREATE(const char* name, int nameLen, const int* unused1, const int* unused2, const int* count,
                     const int* entityTypes, const int* entityIds, const float* locations, const float* normals,
                     const int* vectorTypes, const int* anchorStyles, const int* faTypes, const int* entitySubIds,
                     int* markerId) {
  DbRefText n(name, nameLen);
  return DbMarkerCreate(n.c_str(), *unused1, *unused2, *count, entityTypes, entityIds, locations, normals, vectorTypes,
                        anchorStyles, faTypes, entitySubIds, markerId);
}
int DB_GET_MARKER_NAME(const int* markerId, char* name, int nameLen) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetMarkerName(*markerId, n.c_str());
}
// Asked before DB_GET_MARKER_ENTITIES, this gives the caller a count for its arrays, since that
// entry accepts no capacity.
int DB_COUNT_MARKER_ENTITIES(const int* markerId, int* count) { return DbCountMarkerVectors(*markerId, count); }
// Returns only part of what DB_MARKER_CREATE takes: types, ids, normals and sub ids, but no
// locations, vector types or anchor styles.
int DB_GET_MARKER_ENTITIES(const int* markerId, int* entityTypes, int* entityIds, float* normals, int* entitySubIds) {
  return DbGetMarkerVectors(*markerId, entityTypes, entityIds, normals, entitySubIds);
}
int DB_GET_LBC_TYPE_ID(const int* id, int* lbcTypeId) { return DbGetLbcTypeId(*id, lbcTypeId); }
// targetElemDim and reserved go on as addresses, while the scalars around them are read here. The
// new id comes back through the last argument.
int DB_CREATE_LBC_NEW(const char* name, int nameLen, const int* category, const int* lbcTypeId,
                      const int* targetElemDim, const int* dynamicFlag, const int* cFrameId, const float* scaleFactor,
                      const int* reserved, const int* appRegionCouple, const int* appRegionOrder, const int* equivFlag,
                      const int* modAcidFlag, int* id) {
  DbRefText n(name, nameLen);
  return DbFCreateLbcNew(n.c_str(), *category, *lbcTypeId, targetElemDim, *dynamicFlag, *cFrameId, *scaleFactor,
                         reserved, *appRegionCouple, *appRegionOrder, *equivFlag, *modAcidFlag, id);
}
// The scale factor is a double here and a float in DB_CREATE_LBC_NEW. It is read through its
// address, so passing a float variable's address would make this read 8 bytes where only 4 belong
// to it.
int DB_LBC_WRITER(const char* name, int nameLen, const int* category, const int* lbcTypeId, const int* targetElemDim,
                  const int* dynamicFlag, const int* cFrameId, const double* scaleFactor, const int* reserved,
                  const int* appRegionCouple, const int* appRegionOrder, const int* equivFlag, const int* modAcidFlag,
                  int* id, const int* noRetry) {
  DbRefText n(name, nameLen);
  // The id is handed on as an address so that the routine can reach the caller's variable, but
  // noRetry after it is read by value.
  return DbLbcWriter(n.c_str(), *category, *lbcTypeId, targetElemDim, *dynamicFlag, *cFrameId, *scaleFactor, reserved,
                     *appRegionCouple, *appRegionOrder, *equivFlag, *modAcidFlag, id, *noRetry);
}
// Integer, text and real forms of the value are separate arguments, and the integer and the text
// are read whatever dataType says, so both need valid storage even when they do not apply.
int DB_CREATE_LBC_INPUT_DATA(const int* lbcId, const int* variableId, const int* dataType, const int* scalarOrVector,
                             const int* dynamicFlag, const int* evalFlag, const int* integerValue,
                             const char* charValue, int charValueLen, const float* realValues, const int* fieldIds,
                             const int* dynFieldIds, const int* appRegionIds, const int* nodeId) {
  DbRefText c(charValue, charValueLen);
  return DbCreateLbcInputData(*lbcId, *variableId, *dataType, *scalarOrVector, *dynamicFlag, *evalFlag, *integerValue,
                              c.c_str(), realValues, fieldIds, dynFieldIds, appRegionIds, *nodeId);
}
// The last argument has no name and is never read, so its pointer may have any value, null
// included. It still has to be passed, because the argument list expects it.
int DB_CREATE_BULK_LBC_APP_REGION_N(const int* lbcId, const int* appRegionId, const int* count, const int* entityTypes,
                                    const int* entityIds, const int* entitySubIds, const int* /*unread*/) {
  return DbCreateBulkLbcAppRegion_new(*lbcId, *appRegionId, *count, entityTypes, entityIds, entitySubIds);
}
// Only the LBC id and n are read here; the rest are arrays. The real values stay a flat pointer,
// unlike in DB_GET_LBC_FEM_DATA, which casts its real values to rows of three.
int DB_CREATE_LBC_FEM_DATA(const int* lbcId, const int* n, const int* entityTypes, const int* entityIds,
                           const int* entitySubIds, const int* nodePositions, const int* appRegionIds,
                           const int* rowCounts, const int* variableIds, const int* dataTypes,
                           const int* scalarOrVectors, const int* dynamicFlags, const int* integerValues,
                           const float* realValues, const int* dynFieldIds) {
  return DbCreateLbcFemData(*lbcId, *n, entityTypes, entityIds, entitySubIds, nodePositions, appRegionIds, rowCounts,
                            variableIds, dataTypes, scalarOrVectors, dynamicFlags, integerValues, realValues,
                            dynFieldIds);
}
// The list of DB_CREATE_LBC_FEM_DATA with three arrays put in between appRegionIds and rowCounts:
// set orders, region sets and FEM sets. The arguments before and after them keep their order.
int DB_CREATE_LBC_FEM_DATA_2REG(const int* lbcId, const int* n, const int* entityTypes, const int* entityIds,
                                const int* entitySubIds, const int* nodePositions, const int* appRegionIds,
                                const int* appRegionSetOrders, const int* appRegionSets, const int* femSets,
                                const int* rowCounts, const int* variableIds, const int* dataTypes,
                                const int* scalarOrVectors, const int* dynamicFlags, const int* integerValues,
                                const float* realValues, const int* dynFieldIds) {
  return DbCreateLbcFemData2Reg(*lbcId, *n, entityTypes, entityIds, entitySubIds, nodePositions, appRegionIds,
                                appRegionSetOrders, appRegionSets, femSets, rowCounts, variableIds, dataTypes,
                                scalarOrVectors, dynamicFlags, integerValues, realValues, dynFieldIds);
}
// The columns come back in the order in which DB_CREATE_LBC_INPUT_DATA takes them. The node id, a
// value there, is an address here so that it can be filled.
int DB_GET_LBC_INPUT_DATA(const int* lbcId, const int* variableId, int* dataType, int* scalarOrVector, int* dynamicFlag,
                          int* evalFlag, int* integerValue, char* charValue, int charValueLen, float* realValues,
                          int* fieldIds, int* dynFieldIds, int* appRegionIds, int* nodeId) {
  DbRefTextOut c(charValue, charValueLen, false);
  return DbGetLbcInputData(*lbcId, *variableId, dataType, scalarOrVector, dynamicFlag, evalFlag, integerValue,
                           c.c_str(), realValues, fieldIds, dynFieldIds, appRegionIds, nodeId);
}
// Begins the walk over all input rows of one LBC, where the entry above reads the row of one known
// variable.
int DB_GET_ALL_LBC_INPUT_DATA(const int* lbcId) { return DbGetAllLbcInputData(*lbcId); }
// The variable id is an output here, since the caller does not know which row comes next. The
// remaining columns match DB_GET_LBC_INPUT_DATA.
int DB_GET_NEXT_LBC_INPUT_DATA(int* variableId, int* dataType, int* scalarOrVector, int* dynamicFlag, int* evalFlag,
                               int* integerValue, char* charValue, int charValueLen, float* realValues, int* fieldIds,
                               int* dynFieldIds, int* appRegionIds, int* nodeId) {
  DbRefTextOut c(charValue, charValueLen, false);
  return DbGetNextLbcInputData(variableId, dataType, scalarOrVector, dynamicFlag, evalFlag, integerValue, c.c_str(),
                               realValues, fieldIds, dynFieldIds, appRegionIds, nodeId);
}
// Sets come before orders here, but DB_CREATE_LBC_FEM_DATA_2REG takes the orders before the sets.
// All of them are int arrays, so the compiler does not notice an exchange.
int DB_GET_BULK_LBC_APP_REGION(const int* lbcId, const int* appRegionId, int* count, int* entityTypes, int* entityIds,
                               int* entitySubIds, int* sets, int* orders) {
  return DbGetBulkLbcAppRegion(*lbcId, *appRegionId, count, entityTypes, entityIds, entitySubIds, sets, orders);
}
// Two separate counts, one of FEM regions and one of input rows. They can be fetched before
// DB_GET_LBC_FEM_DATA, which has no capacity argument for its arrays.
int DB_COUNT_LBC_FEM_DATA(const int* lbcId, int* femRegionCount, int* inputRowCount) {
  return DbCountLbcFemData(*lbcId, femRegionCount, inputRowCount);
}
int DB_GET_ALL_LBCS_NEW() { return DbGetAllLbcsNew(); }
// The column order differs from DB_GET_LBC_NEW in three places: type id before category, frame id
// before dynamic flag, and modAcidFlag before equivFlag. Two readers that share variables must
// each follow their own order.
int DB_GET_NEXT_LBCS_NEW(int* id, char* name, int nameLen, int* lbcTypeId, int* category, int* targetElemDim,
                         int* cFrameId, int* dynamicFlag, float* scaleFactor, int* allFem, int* appRegionCouple,
                         int* appRegionOrder, int* modAcidFlag, int* equivFlag) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetNextLbcsNew(id, n.c_str(), lbcTypeId, category, targetElemDim, cFrameId, dynamicFlag, scaleFactor, allFem,
                          appRegionCouple, appRegionOrder, modAcidFlag, equivFlag);
}
// The caller owns all the arrays and must size them before the call, because regionCount only
// comes back as a result.
int DB_GET_LBC_FEM_DATA(const int* lbcId, int* regionCount, int* entityTypes, int* entityIds, int* entitySubIds,
                        int* nodePositions, int* appRegionIds, int* dataCounts, int* variableIds, int* dataTypes,
                        int* scalarOrVectors, int* dynamicFlags, int* integerValues, float* realValues, int* fieldIds,
                        int* nodeIds, int* dynFieldIds) {
  // Real values, field ids and dynamic field ids are flat for the caller and rows of three for the
  // routine, so 4 rows need 12 elements in each of these arrays.
  return DbGetLbcFemData(*lbcId, regionCount, entityTypes, entityIds, entitySubIds, nodePositions, appRegionIds,
                         dataCounts, variableIds, dataTypes, scalarOrVectors, dynamicFlags, integerValues,
                         reinterpret_cast<float(*)[3]>(realValues), reinterpret_cast<int(*)[3]>(fieldIds), nodeIds,
                         reinterpret_cast<int(*)[3]>(dynFieldIds));
}
// Reads just the coupling and the order of one LBC, two of the columns that DB_GET_LBC_NEW also
// returns.
int DB_GET_APP_REG_COUPLE(const int* id, int* appRegionCouple, int* appRegionOrder) {
  return DbGetAppRegCouple(*id, appRegionCouple, appRegionOrder);
}
// Four of the results are texts, and each buffer has its own length directly after it, so the
// lengths are spread through the argument list.
int DB_GET_LBC_DEFN(const int* lbcTypeId, char* name, int nameLen, char* optionName, int optionNameLen, int* lbcClass,
                    int* lbcForm, int* globalBcFlag, int* cidFlag, int* scalarOrVector, int* nullVectorFlag,
                    int* defaultColor, int* colorboxId, int* numAppRegions, int* noDataFlag, char* inputDataForm,
                    int inputDataFormLen, char* appRegionForm, int appRegionFormLen, int* targetElemDisplay,
                    int* dynamicDataStdForm, int* acidMod, int* equivFlag) {
  // All four wrappers live until the routine has returned, so the pointers it gets stay valid for
  // the whole call.
  DbRefTextOut n(name, nameLen, false), o(optionName, optionNameLen, false);
  DbRefTextOut i(inputDataForm, inputDataFormLen, false), a(appRegionForm, appRegionFormLen, false);
  return DbGetLbcDefn(*lbcTypeId, n.c_str(), o.c_str(), lbcClass, lbcForm, globalBcFlag, cidFlag, scalarOrVector,
                      nullVectorFlag, defaultColor, colorboxId, numAppRegions, noDataFlag, i.c_str(), a.c_str(),
                      targetElemDisplay, dynamicDataStdForm, acidMod, equivFlag);
}
// The four ids are inputs read by value, and the two texts are the only results besides the return
// value: the geometry datatype first, then the FEM one.
int DB_GET_LBC_SELECT_DATATYPE(const int* lbcTypeId, const int* category, const int* elementDimensionality,
                               const int* appRegionId, char* geoSelectDatatype, int geoSelectDatatypeLen,
                               char* femSelectDatatype, int femSelectDatatypeLen) {
  DbRefTextOut g(geoSelectDatatype, geoSelectDatatypeLen, false), f(femSelectDatatype, femSelectDatatypeLen, false);
  return DbGetLbcSelectDatatype(*lbcTypeId, *category, *elementDimensionality, *appRegionId, g.c_str(), f.c_str());
}
int DB_NO_OP_BY_ID(const int* id) { return DbNoOpById(*id); }
