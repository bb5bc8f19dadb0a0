// Built-ins and by-reference entries of the results utilities: entity and
// frame lists, results created from values, load cases, result cases,
// result types, layers and global variables of the results tables, and
// arithmetic on result arrays; the pick-list count shim the results targets
// call, and the entries that call the job-file and import script functions
// by name.
#pragma once

struct SmValue;

// Registers the results-utility built-ins in table order through
// SmBltRegister: res_utl_get_result_info, res_utl_clear_result,
// res_utl_list_ids, res_utl_cid_parser, res_utl_rescid_parser,
// res_utl_get_results_cids, res_utl_extract_nodal_results,
// res_utl_extract_nodal_results2, res_utl_extract_nodal_results3,
// res_utl_extract_nodal_history, res_utl_extract_nodal_history2,
// res_utl_extract_nodal_history3 (its names are targets, as for
// res_utl_extract_nodal_results3), res_utl_extract_elem_results,
// res_utl_extract_elem_results2, res_utl_extract_elem_pos_ids,
// res_utl_extract_elem_history, res_utl_extract_elem_history2,
// res_utl_extract_path_results (9 or 10 arguments), res_utl_create_nodal_result, res_utl_create_elem_result,
// res_utl_get_loadcases, res_utl_get_subcases, res_utl_get_result_ids,
// res_utl_get_result_layers, res_utl_get_global_vars,
// res_utl_get_gvs_for_rescases, res_utl_get_gvs_for_loadcase,
// res_utl_gv_minmax_for_rescases, res_utl_gv_minmax_for_loadcase,
// res_utl_get_global_var_for_lc, res_utl_get_subcases_by_gv,
// res_utl_calc_results, res_utl_dot_results, res_utl_cross_results,
// res_utl_transform_results, res_utl_get_result_type,
// res_utl_get_result_entities (the entities' pick-list text into a string
// variable), res_utl_get_elem_pos_loc, res_utl_transform_nodal_results,
// db_count_elem_pos.
void ResUtlBltRegister();

// By-reference entries: every argument by address, a text followed by its
// length; each returns the routine's status. A result selection is the
// five integers load case, result case, primary, secondary and layer id.
int RES_UTL_EXTRACT_ELEM_POS_IDS(const int* ids, const int* count, const int* rowWidth, const int* elemIds,
                                 int* positionsPerElement, int* positionIds);
int RES_UTL_GET_ELEM_POS_LOC(const int* elemId, const int* mode, const int* position, float* location);
int RES_UTL_GET_RESULT_INFO(const int* ids, char* titles, int titlesLength, int* valueSets, int* dataType,
                            int* entityKind, int* locationCode, int* localSystems, int* minPositions,
                            int* maxPositions);
int RES_UTL_CLEAR_RESULT();
int RES_UTL_GET_RESULT_TYPE(const int* ids, int* dataType);
int RES_UTL_GET_RESULTS_CIDS(const int* ids, const int* kind, const int* count, const int* entityIds, int* codes);
int RES_UTL_EXTRACT_NODAL_RESULTS(const int* ids, const int* count, const int* nodeIds, const char* derivation,
                                  int derivationLength, const int* frameId, const int* stride, int* dataType,
                                  int* hasData, float* values, int* minPositions, int* maxPositions);
int RES_UTL_EXTRACT_NODAL_RESULTS2(const int* ids, const int* count, const int* nodeIds, const char* derivation,
                                   int derivationLength, const char* coordinate, int coordinateLength,
                                   const char* avgMethod, int avgMethodLength, const char* avgDomain,
                                   int avgDomainLength, const char* extrapolation, int extrapolationLength,
                                   const char* complexForm, int complexFormLength, const float* angle,
                                   const int* stride, int* dataType, int* hasData, float* values, int* minPositions,
                                   int* maxPositions);
int RES_UTL_EXTRACT_NODAL_HISTORY(const int* steps, const int* loadCaseIds, const int* resultCaseIds, const int* common,
                                  const int* count, const int* nodeIds, const char* derivation, int derivationLength,
                                  const int* frameId, const int* stride, int* dataType, int* hasData, float* values,
                                  int* minimumSteps, int* maximumSteps);
int RES_UTL_EXTRACT_NODAL_HISTORY2(const int* steps, const int* loadCaseIds, const int* resultCaseIds,
                                   const int* common, const int* count, const int* nodeIds, const char* derivation,
                                   int derivationLength, const char* coordinate, int coordinateLength,
                                   const char* avgMethod, int avgMethodLength, const char* avgDomain,
                                   int avgDomainLength, const char* extrapolation, int extrapolationLength,
                                   const char* complexForm, int complexFormLength, const float* angle,
                                   const int* stride, int* dataType, int* hasData, float* values, int* minimumSteps,
                                   int* maximumSteps);
int RES_UTL_CREATE_NODAL_RESULT(int* ids, const char* primary, int primaryLength, const char* secondary,
                                int secondaryLength, const int* count, const int* nodeIds, const int* frameId,
                                const int* dataType, const float* values);
int RES_UTL_EXTRACT_ELEM_RESULTS(const int* ids, const int* count, const int* elemIds, const char* derivation,
                                 int derivationLength, const char* location, int locationLength, const int* frameId,
                                 const int* maxPoints, const int* stride, int* dataType, int* locationCode,
                                 int* pointsPerElement, float* values, int* minPositions, int* maxPositions);
int RES_UTL_EXTRACT_ELEM_RESULTS2(const int* ids, const int* count, const int* elemIds, const char* derivation,
                                  int derivationLength, const char* location, int locationLength,
                                  const char* coordinate, int coordinateLength, const char* avgMethod,
                                  int avgMethodLength, const char* avgDomain, int avgDomainLength,
                                  const char* extrapolation, int extrapolationLength, const char* complexForm,
                                  int complexFormLength, const float* angle, const int* maxPoints, const int* stride,
                                  int* dataType, int* locationCode, int* pointsPerElement, float* values,
                                  int* minPositions, int* maxPositions);
int RES_UTL_EXTRACT_ELEM_HISTORY(const int* steps, const int* loadCaseIds, const int* resultCaseIds, const int* common,
                                 const int* count, const int* elemIds, const char* derivation, int derivationLength,
                                 const char* location, int locationLength, const int* frameId, const int* maxPoints,
                                 const int* stride, int* dataType, int* locationCode, int* pointsPerElement,
                                 float* values, int* minimum, int* maximum);
int RES_UTL_EXTRACT_ELEM_HISTORY2(const int* steps, const int* loadCaseIds, const int* resultCaseIds, const int* common,
                                  const int* count, const int* elemIds, const char* derivation, int derivationLength,
                                  const char* location, int locationLength, const char* coordinate,
                                  int coordinateLength, const char* avgMethod, int avgMethodLength,
                                  const char* avgDomain, int avgDomainLength, const char* extrapolation,
                                  int extrapolationLength, const char* complexForm, int complexFormLength,
                                  const float* angle, const int* maxPoints, const int* stride, int* dataType,
                                  int* locationCode, int* pointsPerElement, float* values, int* minimum, int* maximum);
int RES_UTL_CREATE_ELEM_RESULT(int* ids, const char* primary, int primaryLength, const char* secondary,
                               int secondaryLength, const int* count, const int* elemIds, const int* frameId,
                               const int* valuesPerSet, const int* dataType, const char* location, int locationLength,
                               const int* setsPerElement, const float* values);
int RES_UTL_EXTRACT_PATH_RESULTS(const int* ids, const int* count, const float* points, const char* derivation,
                                 int derivationLength, const int* frameId, const int* stride, const int* unused,
                                 float* values, int* minimum, int* maximum, int* elemPerPoint);
int RES_UTL_GET_LOADCASES(int* count, int* loadCaseIds, int* resultCaseCounts);
int RES_UTL_GET_SUBCASES(const int* loadCaseId, int* count, int* resultCaseIds);
int RES_UTL_GET_RESULT_IDS(const int* count, const int* loadCaseIds, const int* resultCaseIds, int* number,
                           int* primaryIds, int* secondaryIds);
// labels: 80-character slots, one per layer.
int RES_UTL_GET_RESULT_LAYERS(const int* ids, int* count, int* layerIds, char* labels, int labelsLength);
// names: 80-character slots, one per name.
int RES_UTL_GET_GLOBAL_VARS(int* count, char* names, int namesLength);
int RES_UTL_GET_GLOBAL_VAR_FOR_LC(const int* loadCaseId, const int* resultCaseId, const char* name, int nameLength,
                                  int* count, float* values);
int RES_UTL_GET_SUBCASES_BY_GV(const int* loadCaseId, const char* name, int nameLength, const int* component,
                               const float* first, const float* second, const char* letter, int* count,
                               int* resultCaseIds);
// capacity: room of result (the routine writes nothing beyond it).
int RES_UTL_CALC_RESULTS(const int* countA, const float* a, const char* op, int opLength, const int* countB,
                         const float* b, const int* capacity, float* result);
int RES_UTL_DOT_RESULTS(const int* count, const float* a, const float* b, float* result);
int RES_UTL_CROSS_RESULTS(const int* count, const float* a, const float* b, float* result);
int RES_UTL_TRANSFORM_RESULTS(const int* count, const int* components, const float* values, const int* from,
                              const int* to, float* result);
int RES_UTL_GET_NUM_LAYERS(const int* ids, int* count);

// The number of entities of kind `kind` in the pick-list text through
// APP_COUNT_LIST (the text passed blank-padded with its own length), or -1
// with *status set.
int app_count_list(int kind, const char* list, int show, int* status);

// Script functions called by name ("jobfile.open", "jobfile.close",
// "jobfile.writeC", "analysis_import"). CallJobfileOpen answers the
// function's integer result, 0 when it gives none or the call is refused.
int CallJobfileOpen(const char* first, const char* second);
void CallJobfileClose();
void CallJobfileWriteC(const char* first, const char* second);
void CallAnalysisImport(const char* first, const char* second, const char* third, const char* fourth, int flag);
