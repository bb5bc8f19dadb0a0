// By-reference entries of the element-property binding file.
#include "bindings/db/dbfepbltentries.h"

#include "bindings/common/dbblt.h"
#include "bindings/common/dbreffixed.h"
#include "db/fa/beamsect/dbbeamsect.h"
#include "db/fa/ep/analysiselems.h"
#include "db/fa/ep/etypecache.h"
#include "db/fa/ep/etypelists.h"
#include "db/fa/ep/selectedetype.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/pp/physprop.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/selpropset.h"
#include "elementprops/beams/BLDbBeamSect.h"

// Unwraps by-reference arguments and forwards each call to one database or beam-section function,
// whose result it returns unchanged. Integer inputs arrive as pointers and are dereferenced
// without a check, so the caller must give a valid address for each of them, while outputs and
// arrays are passed on as the same pointers. A string's length comes by value right behind the
// string, and a local wrapper built from the two lends the forwarded call a C string. The entries
// keep no state: the start and next calls of a walk take no handle, so its position lives behind
// the functions they call.
int DB_GET_PHYS_PROP_SET_NAME(const int* setId, const int* size, char* name, int nameLen) {
  // The wrapper is a local, so it stays alive during the query and is destroyed only after the
  // return value has been worked out.
  DbRefTextOut n(name, nameLen, false);
  // size goes to the query as given and is not compared with nameLen here. The script row for the
  // same query passes the declared length of its string in this place.
  return DbFGetPhysPropSetName(*setId, *size, n.c_str());
}
// Gives the number that sizes propIds for DB_GET_PHYS_PROP_SET_DEFN, so it is called first.
int DB_GET_PHYS_PROP_SET_NUM(const int* setId, int* count) { return DbFGetPhysPropSetNum(*setId, count); }
// propIds comes without a capacity, so the caller must already have room for as many ids as
// DB_GET_PHYS_PROP_SET_NUM reports for the same set: a count of 7 needs 7 integers.
int DB_GET_PHYS_PROP_SET_DEFN(const int* setId, char* name, int nameLen, int* count, int* propIds) {
  DbRefTextOut n(name, nameLen, false);
  return DbFGetPhysPropSetDefn(*setId, n.c_str(), count, propIds);
}
// After the element type the order is geometric, condense, formulation, laminate, dof set.
// DB_GET_PHYS_PROP_REGION returns the same values as dof set, condense, geometric, formulation,
// laminate. All are plain integers, so a swapped pair still compiles.
int DB_MODIFY_PHYS_PROP_REGION(const int* id, const char* name, int nameLen, const int* elementTypeId,
                               const int* geometricCode, const int* condenseCode, const int* formulationCode,
                               const int* laminateCode, const int* dofSetId) {
  DbRefText n(name, nameLen);
  return DbModifyPhysPropRegion(*id, n.c_str(), *elementTypeId, *geometricCode, *condenseCode, *formulationCode,
                                *laminateCode, *dofSetId);
}
// Finds the region by its old name, not by an id. Both wrappers must be alive at once because the
// forwarded call takes both C strings.
int DB_MODIFY_PHYS_PROP_REGION_NAME(const char* oldName, int oldNameLen, const char* newName, int newNameLen) {
  DbRefText o(oldName, oldNameLen), n(newName, newNameLen);
  return DbModifyPhysPropRegionName(o.c_str(), n.c_str());
}

// Stamps out one entry per option query, so the nine selection integers keep the same order in all
// of them. Unlike fepRegBulk on the script side, an entry makes a single call and does not ask for
// the count first; codes must have its full room before the call.
#define FEP_ENTRY_BULK(entry, query)                                                                                 \
  int entry(const int* s1, const int* s2, const int* s3, const int* s4, const int* s5, const int* s6, const int* s7, \
            const int* s8, const int* s9, int* count, int* codes) {                                                  \
    return query(*s1, *s2, *s3, *s4, *s5, *s6, *s7, *s8, *s9, count, codes);                                         \
  }
// The first macro argument becomes the function's name and must match the header exactly. A
// misspelt one would still compile as a new function and leave the declared one undefined at link
// time.
FEP_ENTRY_BULK(DB_BULK_GET_POSSIBLE_MATL_DIRS, DbBulkGetPossibleMatlDirs)
FEP_ENTRY_BULK(DB_BULK_GET_POSSIBLE_MATL_LINS, DbBulkGetPossibleMatlLins)
FEP_ENTRY_BULK(DB_BULK_GET_POSSIBLE_COND_OPTS, DbBulkGetPossibleCondOpts)
FEP_ENTRY_BULK(DB_BULK_GET_POSSIBLE_DOF_SETS, DbBulkGetPossibleDofSets)
FEP_ENTRY_BULK(DB_BULK_GET_POSSIBLE_FORM_OPTS, DbBulkGetPossibleFormOpts)
FEP_ENTRY_BULK(DB_BULK_GET_POSSIBLE_GEO_OPTS, DbBulkGetPossibleGeoOpts)
FEP_ENTRY_BULK(DB_BULK_GET_POSSIBLE_LAM_OPTS, DbBulkGetPossibleLamOpts)
#undef FEP_ENTRY_BULK

int DB_CREATE_FIELD(int* id, const char* name, int nameLen, const int* fieldObject, const int* fieldType,
                    const int* entityType, const int* entityId, const int* extrapolation, const int* cidType,
                    const int* cid, const int* fieldDefnType, const int* nvar, const int* ivar1, const int* ivar2,
                    const int* ivar3, const int* k1, const int* k2, const int* k3, const char* fn1, int fn1Len,
                    const char* fn2, int fn2Len, const char* fn3, int fn3Len, const int* linearDefn, const int* nx,
                    const int* ny, const int* nz, const float* xvals, const float* yvals, const float* zvals,
                    const float* vals) {
  // Four texts are needed together, each wrapped with its own length. The lengths are all plain
  // integers, so pairing fn1 with fn2Len would compile.
  DbRefText n(name, nameLen), f1(fn1, fn1Len), f2(fn2, fn2Len), f3(fn3, fn3Len);
  // Each scalar is dereferenced whatever kind of field is asked for, so even ivar3, k3 and nz need
  // a valid address. xvals, yvals, zvals and vals are handed on untouched, and nothing here checks
  // them against nx, ny and nz.
  return DbFCreateField(id, n.c_str(), *fieldObject, *fieldType, *entityType, *entityId, *extrapolation, *cidType, *cid,
                        *fieldDefnType, *nvar, *ivar1, *ivar2, *ivar3, *k1, *k2, *k3, f1.c_str(), f2.c_str(),
                        f3.c_str(), *linearDefn, *nx, *ny, *nz, xvals, yvals, zvals, vals);
}
// Takes the same four arguments in the same order as DB_ASSOCIATE_GEO_TO_REGION, so an association
// can be undone by repeating its arguments.
int DB_REMOVE_GEO_FROM_REGION(const int* id, const int* kind, const int* subId, const int* regionId) {
  return DbRemoveGeoFromRegion(*id, *kind, *subId, *regionId);
}
// The forwarded function says remove where this entry says unassociate. It handles one element per
// call; the list form exists only for associating.
int DB_UNASSOCIATE_ELEMENT_FROM_REGION(const int* elementId, const int* regionId) {
  return DbRemoveElementFromRegion(*elementId, *regionId);
}
// The four const arguments are the key and the six after them are filled by the query.
int DB_GET_SELECTED_ETYPE_WC(const int* analysisTypeId, const int* analysisCodeId, const int* config,
                             const int* elementTopology, int* elementTypeId, int* geometricCode, int* condenseCode,
                             int* formulationCode, int* laminateCode, int* dofSetId) {
  return DbFGetSelectedEtypeWc(*analysisTypeId, *analysisCodeId, *config, *elementTopology, elementTypeId,
                               geometricCode, condenseCode, formulationCode, laminateCode, dofSetId);
}
// The eight inputs stand in the same order as in DB_CREATE_SELECTED_PROP_SET, so a selection
// stored there is looked up with the same argument list.
int DB_GET_SELECTED_PROP_SET(const int* analysisTypeId, const int* analysisCodeId, const int* geometricCode,
                             const int* condenseCode, const int* formulationCode, const int* laminateCode,
                             const int* topologyId, const int* dofSetId, int* propSetId) {
  return DbFGetSelectedPropSet(*analysisTypeId, *analysisCodeId, *geometricCode, *condenseCode, *formulationCode,
                               *laminateCode, *topologyId, *dofSetId, propSetId);
}
int DB_ASSOCIATE_GEO_TO_REGION(const int* id, const int* kind, const int* subId, const int* regionId) {
  return DbAssociateGeoToRegion(*id, *kind, *subId, *regionId);
}
// Element first, region second. The list form below turns this round.
int DB_ASSOCIATE_ELEMENT_TO_REGION(const int* elementId, const int* regionId) {
  return DbAssociateElementToRegion(*elementId, *regionId);
}
// The region comes first here and the number of ids last. The ids are read in place from the
// caller's array.
int DB_ASSOCIATE_ELEMENTS_TO_REGION(const int* regionId, const int* elementIds, const int* count) {
  return DbAssociateElementsToRegion(*regionId, elementIds, *count);
}
// n stands before the array it belongs to; DB_COUNT_REGION_IDS is the matching count.
int DB_GET_ALL_REGION_IDS(const int* n, int* ids) { return DbFGetAllRegionIds(*n, ids); }
int DB_COUNT_ELEMENTS_IN_REGION_EXP(const int* regionId, int* count) {
  return DbCountElementsInRegionExp(*regionId, count);
}
// n comes ahead of the region id, although DB_COUNT_ELEMENTS_IN_REGION_EXP starts with the region.
// Both are integers, so the compiler will not notice an exchange.
int DB_GET_ELEMENTS_IN_REGION_EXP(const int* n, const int* regionId, int* ids) {
  return DbGetElementsInRegionExp(*n, *regionId, ids);
}
// The outputs follow the order of DB_GET_PHYS_PROP_REGION up to the laminate code; then come
// reserved and the three material values. reserved is forwarded like the rest and keeps the later
// positions in step.
int DB_GET_REGION_DEFINITION(const int* id, char* name, int nameLen, int* elementTypeId, int* dofSetId,
                             int* condenseCode, int* geometricCode, int* formulationCode, int* laminateCode,
                             int* reserved, int* materialId, int* materialLinearityCode,
                             int* materialDirectionalityCode) {
  // The name size is fixed at 32 when compiling, the same figure the script row for
  // DbFGetPhysPropRegion uses. Set and beam-section names go through DbRefTextOut instead.
  DbRefFixedOut<32> n(name, nameLen);
  return DbFGetRegionDefinition(*id, n.c_str(), elementTypeId, dofSetId, condenseCode, geometricCode, formulationCode,
                                laminateCode, reserved, materialId, materialLinearityCode, materialDirectionalityCode);
}
// The shorter form of DB_GET_REGION_DEFINITION, for callers that need no material values.
int DB_GET_PHYS_PROP_REGION(const int* id, char* name, int nameLen, int* elementTypeId, int* dofSetId,
                            int* condenseCode, int* geometricCode, int* formulationCode, int* laminateCode) {
  DbRefFixedOut<32> n(name, nameLen);
  return DbFGetPhysPropRegion(*id, n.c_str(), elementTypeId, dofSetId, condenseCode, geometricCode, formulationCode,
                              laminateCode);
}
int DB_GET_REG_NAME_FROM_ID(const int* id, char* name, int nameLen) {
  DbRefFixedOut<32> n(name, nameLen);
  return DbFGetRegNameFromId(*id, n.c_str());
}
int DB_COUNT_REGION_IDS(int* count) { return DbFCountRegionIds(count); }
// The first ten arguments are those of DB_GET_ELEM_CONFIG_NTL in the same order. The last one, the
// element type id, is an input here, while the other entry returns a config in that place.
int DB_CREATE_SELECTED_ETYPE(const int* analysisTypeId, const int* analysisCodeId, const int* geometricOption,
                             const int* condenseOption, const int* formulationOption, const int* laminateOption,
                             const int* elementTopology, const int* dofSet, const int* materialLinearity,
                             const int* materialDirectionality, const int* elementTypeId) {
  return DbCreateSelectedEtype(*analysisTypeId, *analysisCodeId, *geometricOption, *condenseOption, *formulationOption,
                               *laminateOption, *elementTopology, *dofSet, *materialLinearity, *materialDirectionality,
                               *elementTypeId);
}
// propSetId is read here but written by DB_GET_SELECTED_PROP_SET; the constness of the pointer is
// the only difference between the two parameter lists.
int DB_CREATE_SELECTED_PROP_SET(const int* analysisTypeId, const int* analysisCodeId, const int* geometricCode,
                                const int* condenseCode, const int* formulationCode, const int* laminateCode,
                                const int* topologyId, const int* dofSetId, const int* propSetId) {
  return DbFCreateSelectedPropSet(*analysisTypeId, *analysisCodeId, *geometricCode, *condenseCode, *formulationCode,
                                  *laminateCode, *topologyId, *dofSetId, *propSetId);
}
// Must run before the first DB_GET_NEXT_GEO_OPT_CODE_NAMES, which has no argument that could say
// where the walk stands.
int DB_GET_ALL_GEO_OPT_CODE_NAMES() { return DbGetAllGeoOptCodeNames(); }
// Hands out one name and its code per call. No total is given, so the caller has to look at the
// returned status before using either.
int DB_GET_NEXT_GEO_OPT_CODE_NAMES(char* name, int nameLen, int* code) {
  DbRefFixedOut<32> n(name, nameLen);
  return DbGetNextGeoOptCodeNames(n.c_str(), code);
}
// The condense, formulation, laminate and dof-set walks below follow the same pattern, each with
// its own start function.
int DB_GET_ALL_COND_OPT_CODE_NAMES() { return DbGetAllCondOptCodeNames(); }
int DB_GET_NEXT_COND_OPT_CODE_NAMES(char* name, int nameLen, int* code) {
  DbRefFixedOut<32> n(name, nameLen);
  return DbGetNextCondOptCodeNames(n.c_str(), code);
}
int DB_GET_ALL_FORM_OPT_CODE_NAMES() { return DbGetAllFormOptCodeNames(); }
int DB_GET_NEXT_FORM_OPT_CODE_NAMES(char* name, int nameLen, int* code) {
  DbRefFixedOut<32> n(name, nameLen);
  return DbGetNextFormOptCodeNames(n.c_str(), code);
}
int DB_GET_ALL_LAM_OPT_CODE_NAMES() { return DbGetAllLamOptCodeNames(); }
int DB_GET_NEXT_LAM_OPT_CODE_NAMES(char* name, int nameLen, int* code) {
  DbRefFixedOut<32> n(name, nameLen);
  return DbGetNextLamOptCodeNames(n.c_str(), code);
}
int DB_GET_ALL_DOF_SET_NAMES() { return DbGetAllDofSetNames(); }
// Returns an id with each name, where the option walks return a code.
int DB_GET_NEXT_DOF_SET_NAMES(char* name, int nameLen, int* id) {
  DbRefFixedOut<32> n(name, nameLen);
  return DbGetNextDofSetNames(n.c_str(), id);
}
// The analysis code comes before the analysis type here and in the entries below that take only
// this pair. The selection entries put the type first.
int DB_COUNT_ELEM_TYPE(const int* analysisCodeId, const int* analysisTypeId, int* counts) {
  return DbFCountEtype(*analysisCodeId, *analysisTypeId, counts);
}
// The script row for this query makes room for exactly expected ids, so ids needs that many here
// too. DB_COUNT_ETOP_FOR_A_CODE with the same pair gives the number.
int DB_GET_ETOP_FOR_A_CODE(const int* analysisCodeId, const int* analysisTypeId, const int* expected, int* ids) {
  return DbGetEtopForACode(*analysisCodeId, *analysisTypeId, *expected, ids);
}
int DB_COUNT_ETOP_FOR_A_CODE(const int* analysisCodeId, const int* analysisTypeId, int* count) {
  return DbCountEtopForACode(*analysisCodeId, *analysisTypeId, count);
}
// The filter is given once, at the start of the walk; the next call has no way to repeat or change
// it.
int DB_GET_ALL_ELEM_DEFN(const int* analysisCodeId, const int* analysisTypeId, const int* dimensionality) {
  return DbGetAllElemDefn(*analysisCodeId, *analysisTypeId, *dimensionality);
}
// The id comes before the name, the reverse of the option walks.
int DB_GET_NEXT_ELEM_DEFN(int* elementTypeId, char* name, int nameLen) {
  DbRefFixedOut<32> n(name, nameLen);
  return DbGetNextElemDefn(elementTypeId, n.c_str());
}
// Back to analysis type before analysis code, as in DB_CREATE_SELECTED_ETYPE.
int DB_GET_ELEM_CONFIG_NTL(const int* analysisTypeId, const int* analysisCodeId, const int* geometricOption,
                           const int* condenseOption, const int* formulationOption, const int* laminateOption,
                           const int* elementTopology, const int* dofSet, const int* materialLinearity,
                           const int* materialDirectionality, int* config) {
  return DbGetElemConfigNtl(*analysisTypeId, *analysisCodeId, *geometricOption, *condenseOption, *formulationOption,
                            *laminateOption, *elementTopology, *dofSet, *materialLinearity, *materialDirectionality,
                            config);
}
// counts carries no length. The script row for the same function declares it as four integers.
int DB_CREATE_ANL_ELM_SUMMARY(const int* analysisCodeId, const int* analysisTypeId, const int* counts) {
  return DbFCreateAnlElmSummary(*analysisCodeId, *analysisTypeId, counts);
}
int DB_DELETE_ANALYSIS_ELEMENTS(const int* analysisCodeId, const int* analysisTypeId, const int* n,
                                const int* elementTypeIds) {
  return DbFDeleteAnalysisElements(*analysisCodeId, *analysisTypeId, *n, elementTypeIds);
}
int DB_DELETE_ANL_ELM_SUMMARY(const int* analysisCodeId, const int* analysisTypeId) {
  return DbFDeleteAnlElmSummary(*analysisCodeId, *analysisTypeId);
}
// Returns ids only. The script built-in of the same name uses DbGetAnalysisElements, which
// delivers the type names as well.
int DB_GET_ANALYSIS_ELEMENTS(const int* analysisCodeId, const int* analysisTypeId, const int* capacity, int* count,
                             int* elementTypeIds) {
  return DbFGetAnalysisElements(*analysisCodeId, *analysisTypeId, *capacity, count, elementTypeIds);
}
int DB_GET_ANL_ELM_SUMMARY(const int* analysisCodeId, const int* analysisTypeId, int* counts) {
  return DbFGetAnlElmSummary(*analysisCodeId, *analysisTypeId, counts);
}
int DB_GET_LAM_OPT_FOR_REGION(const int* regionId, int* laminateCode) {
  return DbGetLamOptForRegion(*regionId, laminateCode);
}
// Name lookups and the walk go to the BL functions, while reading a whole section, deleting and
// dumping go to the Db ones.
int DB_GET_BEAM_SECTION_ID(const char* name, int nameLen, int* id) {
  DbRefText n(name, nameLen);
  return BLGetBeamSectionIdByName(n.c_str(), id);
}
int DB_GET_BEAM_SECTION_NAME(const int* id, char* name, int nameLen) {
  DbRefTextOut n(name, nameLen, false);
  return BLGetBeamSectionNameById(*id, n.c_str());
}
int DB_GET_BEAM_SECTION(const int* id, char* typeName, int typeNameLen, char* name, int nameLen, int* valueCount,
                        int* valueSize) {
  // Type name and section name are separate outputs, each limited by its own length.
  DbRefTextOut t(typeName, typeNameLen, false), n(name, nameLen, false);
  return DbGetBeamSection(*id, t.c_str(), n.c_str(), valueCount, valueSize);
}
// Starts the walk that DB_GET_NEXT_BEAM_SECTION_ID continues, one id per call.
int DB_GET_ALL_BEAM_SECTION_IDS() { return BLBeamSectionIterStart(); }
int DB_GET_NEXT_BEAM_SECTION_ID(int* id) { return BLBeamSectionIterNext(id); }
int DB_DELETE_BEAM_SECTION(const int* id) { return DbDeleteBeamSection(*id); }
int DB_DUMP_BEAM_SECTIONS() { return DbDumpBeamSections(); }
