// By-reference entries of the element-property binding file: property sets
// and regions, region contents, selections, option walks, analysis elements
// and beam sections. Each string is followed by its length.
#pragma once

// Declares entries for callers that pass integers and arrays by address, with string lengths as
// the only arguments passed by value. A const pointer marks an input and a plain one an output to
// be filled, and each entry returns the int given by the function it forwards to. Lists are read
// in two steps, a count entry first and then the list entry with an array of that size. Walks need
// their start call first and then one next call per item.
int DB_GET_PHYS_PROP_SET_NAME(const int* setId, const int* size, char* name, int nameLen);
int DB_GET_PHYS_PROP_SET_NUM(const int* setId, int* count);
// count receives a number from the query but does not limit it; the room in propIds has to be
// right beforehand.
int DB_GET_PHYS_PROP_SET_DEFN(const int* setId, char* name, int nameLen, int* count, int* propIds);
// Takes the full set of values with no means of marking one as unchanged. To alter a single code,
// read the others first with DB_GET_PHYS_PROP_REGION and pass them back in this entry's order.
int DB_MODIFY_PHYS_PROP_REGION(const int* id, const char* name, int nameLen, const int* elementTypeId,
                               const int* geometricCode, const int* condenseCode, const int* formulationCode,
                               const int* laminateCode, const int* dofSetId);
// Two string and length pairs, old name first.
int DB_MODIFY_PHYS_PROP_REGION_NAME(const char* oldName, int oldNameLen, const char* newName, int newNameLen);
// The possible-option queries: nine selection integers, the count and the
// codes (room for every row of the option's catalogue).
int DB_BULK_GET_POSSIBLE_MATL_DIRS(const int* s1, const int* s2, const int* s3, const int* s4, const int* s5,
                                   const int* s6, const int* s7, const int* s8, const int* s9, int* count, int* codes);
// The seven possible-option entries are defined by one macro, so a change to this parameter list
// has to be made in all seven declarations and in the macro together.
int DB_BULK_GET_POSSIBLE_MATL_LINS(const int* s1, const int* s2, const int* s3, const int* s4, const int* s5,
                                   const int* s6, const int* s7, const int* s8, const int* s9, int* count, int* codes);
int DB_BULK_GET_POSSIBLE_COND_OPTS(const int* s1, const int* s2, const int* s3, const int* s4, const int* s5,
                                   const int* s6, const int* s7, const int* s8, const int* s9, int* count, int* codes);
int DB_BULK_GET_POSSIBLE_DOF_SETS(const int* s1, const int* s2, const int* s3, const int* s4, const int* s5,
                                  const int* s6, const int* s7, const int* s8, const int* s9, int* count, int* codes);
int DB_BULK_GET_POSSIBLE_FORM_OPTS(const int* s1, const int* s2, const int* s3, const int* s4, const int* s5,
                                   const int* s6, const int* s7, const int* s8, const int* s9, int* count, int* codes);
int DB_BULK_GET_POSSIBLE_GEO_OPTS(const int* s1, const int* s2, const int* s3, const int* s4, const int* s5,
                                  const int* s6, const int* s7, const int* s8, const int* s9, int* count, int* codes);
int DB_BULK_GET_POSSIBLE_LAM_OPTS(const int* s1, const int* s2, const int* s3, const int* s4, const int* s5,
                                  const int* s6, const int* s7, const int* s8, const int* s9, int* count, int* codes);
// The field's new id comes back through id; linearDefn is an integer.
int DB_CREATE_FIELD(int* id, const char* name, int nameLen, const int* fieldObject, const int* fieldType,
                    const int* entityType, const int* entityId, const int* extrapolation, const int* cidType,
                    const int* cid, const int* fieldDefnType, const int* nvar, const int* ivar1, const int* ivar2,
                    const int* ivar3, const int* k1, const int* k2, const int* k3, const char* fn1, int fn1Len,
                    const char* fn2, int fn2Len, const char* fn3, int fn3Len, const int* linearDefn, const int* nx,
                    const int* ny, const int* nz, const float* xvals, const float* yvals, const float* zvals,
                    const float* vals);
// kind and subId pick the item within the geometry id, and regionId comes last.
int DB_REMOVE_GEO_FROM_REGION(const int* id, const int* kind, const int* subId, const int* regionId);
int DB_UNASSOCIATE_ELEMENT_FROM_REGION(const int* elementId, const int* regionId);
// The six outputs come in the order that DB_MODIFY_PHYS_PROP_REGION takes them after the name,
// from element type to dof set, so they can be passed on without reordering.
int DB_GET_SELECTED_ETYPE_WC(const int* analysisTypeId, const int* analysisCodeId, const int* config,
                             const int* elementTopology, int* elementTypeId, int* geometricCode, int* condenseCode,
                             int* formulationCode, int* laminateCode, int* dofSetId);
// Eight inputs and one output. Use the argument order of DB_CREATE_SELECTED_PROP_SET, with the
// topology between laminate code and dof set.
int DB_GET_SELECTED_PROP_SET(const int* analysisTypeId, const int* analysisCodeId, const int* geometricCode,
                             const int* condenseCode, const int* formulationCode, const int* laminateCode,
                             const int* topologyId, const int* dofSetId, int* propSetId);
int DB_ASSOCIATE_GEO_TO_REGION(const int* id, const int* kind, const int* subId, const int* regionId);
int DB_ASSOCIATE_ELEMENT_TO_REGION(const int* elementId, const int* regionId);
// The count is passed by address as well, so a literal number cannot be used for it.
int DB_ASSOCIATE_ELEMENTS_TO_REGION(const int* regionId, const int* elementIds, const int* count);
// Call DB_COUNT_REGION_IDS first, make ids that large and pass the same number as n.
int DB_GET_ALL_REGION_IDS(const int* n, int* ids);
int DB_COUNT_ELEMENTS_IN_REGION_EXP(const int* regionId, int* count);
// n is the number of ids there is room for; take it from DB_COUNT_ELEMENTS_IN_REGION_EXP for the
// same region.
int DB_GET_ELEMENTS_IN_REGION_EXP(const int* n, const int* regionId, int* ids);
// The dof set comes straight after the element type and the condense code before the geometric
// one. Each output is handed to the query as it is, so supply an address for reserved too.
int DB_GET_REGION_DEFINITION(const int* id, char* name, int nameLen, int* elementTypeId, int* dofSetId,
                             int* condenseCode, int* geometricCode, int* formulationCode, int* laminateCode,
                             int* reserved, int* materialId, int* materialLinearityCode,
                             int* materialDirectionalityCode);
// Same output order as the longer entry above, ending at the laminate code.
int DB_GET_PHYS_PROP_REGION(const int* id, char* name, int nameLen, int* elementTypeId, int* dofSetId,
                            int* condenseCode, int* geometricCode, int* formulationCode, int* laminateCode);
int DB_GET_REG_NAME_FROM_ID(const int* id, char* name, int nameLen);
int DB_COUNT_REGION_IDS(int* count);
// All eleven arguments are inputs, the element type id included.
int DB_CREATE_SELECTED_ETYPE(const int* analysisTypeId, const int* analysisCodeId, const int* geometricOption,
                             const int* condenseOption, const int* formulationOption, const int* laminateOption,
                             const int* elementTopology, const int* dofSet, const int* materialLinearity,
                             const int* materialDirectionality, const int* elementTypeId);
int DB_CREATE_SELECTED_PROP_SET(const int* analysisTypeId, const int* analysisCodeId, const int* geometricCode,
                                const int* condenseCode, const int* formulationCode, const int* laminateCode,
                                const int* topologyId, const int* dofSetId, const int* propSetId);
// Start call of the first of five option walks declared here. Each has its own pair of entries,
// and the start must come before the next calls.
int DB_GET_ALL_GEO_OPT_CODE_NAMES();
int DB_GET_NEXT_GEO_OPT_CODE_NAMES(char* name, int nameLen, int* code);
int DB_GET_ALL_COND_OPT_CODE_NAMES();
int DB_GET_NEXT_COND_OPT_CODE_NAMES(char* name, int nameLen, int* code);
int DB_GET_ALL_FORM_OPT_CODE_NAMES();
int DB_GET_NEXT_FORM_OPT_CODE_NAMES(char* name, int nameLen, int* code);
int DB_GET_ALL_LAM_OPT_CODE_NAMES();
int DB_GET_NEXT_LAM_OPT_CODE_NAMES(char* name, int nameLen, int* code);
// The dof-set walk works like the option walks but yields ids.
int DB_GET_ALL_DOF_SET_NAMES();
int DB_GET_NEXT_DOF_SET_NAMES(char* name, int nameLen, int* id);
// Analysis code first, then type; the selection entries above have them the other way round.
int DB_COUNT_ELEM_TYPE(const int* analysisCodeId, const int* analysisTypeId, int* counts);
// expected is the size of ids and should come from the count entry that follows, called with the
// same code and type.
int DB_GET_ETOP_FOR_A_CODE(const int* analysisCodeId, const int* analysisTypeId, const int* expected, int* ids);
int DB_COUNT_ETOP_FOR_A_CODE(const int* analysisCodeId, const int* analysisTypeId, int* count);
// Sets the filter for the walk; the next entry takes outputs only.
int DB_GET_ALL_ELEM_DEFN(const int* analysisCodeId, const int* analysisTypeId, const int* dimensionality);
int DB_GET_NEXT_ELEM_DEFN(int* elementTypeId, char* name, int nameLen);
// Ten inputs shared with DB_CREATE_SELECTED_ETYPE, then the config as the one output.
int DB_GET_ELEM_CONFIG_NTL(const int* analysisTypeId, const int* analysisCodeId, const int* geometricOption,
                           const int* condenseOption, const int* formulationOption, const int* laminateOption,
                           const int* elementTopology, const int* dofSet, const int* materialLinearity,
                           const int* materialDirectionality, int* config);
// Supply four integers in counts; the call has no argument for their number.
int DB_CREATE_ANL_ELM_SUMMARY(const int* analysisCodeId, const int* analysisTypeId, const int* counts);
// n tells how many ids are in elementTypeIds.
int DB_DELETE_ANALYSIS_ELEMENTS(const int* analysisCodeId, const int* analysisTypeId, const int* n,
                                const int* elementTypeIds);
int DB_DELETE_ANL_ELM_SUMMARY(const int* analysisCodeId, const int* analysisTypeId);
// capacity is the room in elementTypeIds and count is filled by the query, so the two must not
// share a variable if the capacity is needed again.
int DB_GET_ANALYSIS_ELEMENTS(const int* analysisCodeId, const int* analysisTypeId, const int* capacity, int* count,
                             int* elementTypeIds);
// Provide room for four integers, the same shape DB_CREATE_ANL_ELM_SUMMARY takes.
int DB_GET_ANL_ELM_SUMMARY(const int* analysisCodeId, const int* analysisTypeId, int* counts);
int DB_GET_LAM_OPT_FOR_REGION(const int* regionId, int* laminateCode);
// The name is the input and the id the output; the next entry goes the other way.
int DB_GET_BEAM_SECTION_ID(const char* name, int nameLen, int* id);
int DB_GET_BEAM_SECTION_NAME(const int* id, char* name, int nameLen);
// Each of the two names has its own length directly behind it.
int DB_GET_BEAM_SECTION(const int* id, char* typeName, int typeNameLen, char* name, int nameLen, int* valueCount,
                        int* valueSize);
int DB_GET_ALL_BEAM_SECTION_IDS();
// Valid only after DB_GET_ALL_BEAM_SECTION_IDS has started the walk.
int DB_GET_NEXT_BEAM_SECTION_ID(int* id);
int DB_DELETE_BEAM_SECTION(const int* id);
int DB_DUMP_BEAM_SECTIONS();
