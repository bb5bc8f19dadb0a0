// By-reference entries of the load-case and job binding file. Each string
// is followed by its length; string arrays are consecutive cells of 80
// (names) or 256 (descriptions and texts) characters.
#pragma once

// The load case id comes back through the last pointer, which leaves the return value free for the
// outcome of the call. Scalars that are only read, such as code and position, are pointers too and
// marked const, so a caller needs an addressable variable even for a constant.
int DB_GET_LC_ID_GIVEN_JOB_SEQ(const int* code, const char* jobName, int jobNameLen, const int* position,
                               int* loadCaseId);
int DB_DELETE_JOB_NAME(const int* jobId);
int DB_GET_LC_ID_GIVEN_JOB_SEQ_NO_CODE(const char* jobName, int jobNameLen, const int* position, int* loadCaseId);
int DB_GET_JOB_INFO(const int* code, const int* jobId, char* name, int nameLen, char* description, int descriptionLen,
                    int* paramSetId, int* status);
// Sizes the arrays of DB_GET_PARAM_SET_ENTRIES, whose argument list has no capacity of its own:
// names, types, reals, texts and integers each need this many cells.
int DB_COUNT_PARAM_SET_ENTRIES(const int* setId, int* count);
// No length follows names or texts, so the fixed cell sizes alone place an entry. Counting from 0,
// entry 2 has its name at names + 160 and its text at texts + 512; a set of 10 entries needs 800
// and 2560 characters.
int DB_GET_PARAM_SET_ENTRIES(const int* setId, int* count, char* names, int* types, float* reals, char* texts,
                             int* integers);
int DB_GET_PARAM_SET_ENTRY(const int* setId, const char* name, int nameLen, int* type, float* real, char* text,
                           int textLen, int* integer);
// Ask for the size before DB_GET_PSET_MATRIX_ENTRY, which takes no room for values: a matrix of 3
// rows and 4 columns needs 12 floats.
int DB_GET_PSET_MATRIX_SIZE(const int* setId, const char* name, int nameLen, int* rows, int* columns);
int DB_GET_PSET_MATRIX_ENTRY(const int* setId, const char* name, int nameLen, float* values);
int DB_CREATE_PARAM_SET_ENTRY(const int* setId, const char* name, int nameLen, const int* type, const float* real,
                              const char* text, int textLen, const int* integer);
int DB_DELETE_PARAM_SET_ENTRY(const int* setId, const char* name, int nameLen);
int DB_COUNT_ANALYSIS_STEPS(const int* code, int* count);
int DB_GET_ANALYSIS_STEP_LIST(const int* code, int* count, int* ids, int* paramSetIds);
int DB_COUNT_STEPS_FOR_A_JOB(const int* code, const int* jobId, int* count);
// Nothing in the argument list reports how many cells were filled, so the step count has to come
// from DB_COUNT_STEPS_FOR_A_JOB with the same code and job id.
int DB_GET_JOB_STEPS(const int* code, const int* jobId, const int* capacity, int* ids, int* paramSetIds);
int DB_GET_STEPS_FOR_A_JOB(const int* code, const int* jobId, const int* capacity, char* names, int* ids,
                           char* descriptions, int* paramSetIds);
int DB_GET_ID_GIVEN_STEP_NAME(const int* code, const char* name, int nameLen, int* id);
int DB_GET_ID_GIVEN_JOB_NAME_CODE(const int* code, const char* name, int nameLen, int* id);
int DB_GET_LOAD_CASES_WITH_LBC(const int* lbcId, int* count, int* loadCaseIds, int* priorities);
// Two scales come back per load case, one of the load case itself and one of the LBC inside it.
// DB_COUNT_LOAD_CASES_WITH_LBC gives the length for the four arrays.
int DB_GET_LOAD_CASES_WITH_LBC2(const int* lbcId, int* count, int* loadCaseIds, float* loadCaseScales, float* lbcScales,
                                int* priorities);
int DB_ADD_LBC_TO_LOAD_CASE(const int* loadCaseId, const int* lbcId, const int* priority);
int DB_ADD_LBC_TO_LOAD_CASE2(const int* loadCaseId, const int* lbcId, const float* scale, const int* priority);
// Starts the walk that DB_GET_NEXT_JOB_NAME continues. No handle is returned, so the position in
// the list is kept behind these two calls and two walks cannot be told apart by their arguments.
int DB_GET_ALL_JOB_NAMES();
int DB_GET_NEXT_JOB_NAME(char* name, int nameLen);
int DB_COUNT_ALL_JOB_NAME_IDS(int* count);
int DB_GET_ALL_JOB_NAME_IDS(const int* capacity, int* count, int* ids);
int DB_CREATE_LOAD_CASE(const char* name, int nameLen, const int* type, const char* description, int descriptionLen,
                        const int* count, const int* lbcIds, const char* dynamicName, int dynamicNameLen,
                        const float* mapVariable, const int* priorities, int* id);
// Besides the scales, the order differs from DB_CREATE_LOAD_CASE: priorities come before
// dynamicName here and after mapVariable there. A caller that moves from one form to the other
// must reorder the arguments, not just add the scales.
int DB_CREATE_LOAD_CASE2(const char* name, int nameLen, const float* scale, const int* type, const char* description,
                         int descriptionLen, const int* count, const int* lbcIds, const float* lbcScales,
                         const int* priorities, const char* dynamicName, int dynamicNameLen, const float* mapVariable,
                         int* id);
int DB_GET_ID_GIVEN_JOB_NAME(const char* name, int nameLen, int* id);
int DB_GET_JOB_NAME_GIVEN_ID(const int* id, char* name, int nameLen);
int DB_GET_ID_GIVEN_LOAD_CASE_NAME(const char* name, int nameLen, int* id);
int DB_GET_NAME_GIVEN_LOAD_CASE_ID(const int* id, char* name, int nameLen);
int DB_CREATE_JOB_NAME(const char* name, int nameLen, int* id);
int DB_CREATE_JOB_NAME_LIST(const int* jobId, const int* count, const int* loadCaseIds);
int DB_COUNT_JOB_NAMES_FOR_A_CODE(const int* code, int* count);
int DB_COUNT_LOAD_CASES_WITH_LBC(const int* lbcId, int* count);
int DB_MODIFY_LOAD_CASE(const int* id, const char* name, int nameLen, const int* type, const char* description,
                        int descriptionLen, const int* count, const int* lbcIds, const char* dynamicName,
                        int dynamicNameLen, const float* mapVariable, const int* priorities);
int DB_MODIFY_LOAD_CASE_DESCRIPTION(const int* id, const char* description, int descriptionLen);
int DB_MODIFY_LOAD_CASE2(const int* id, const char* name, int nameLen, const float* scale, const int* type,
                         const char* description, int descriptionLen, const int* count, const int* lbcIds,
                         const float* lbcScales, const int* priorities, const char* dynamicName, int dynamicNameLen,
                         const float* mapVariable);
int DB_GET_ACTIVE_LOAD_CASE(char* name, int nameLen);
int DB_DELETE_LOAD_CASE(const char* name, int nameLen);
int DB_COUNT_LBC_BY_LOAD_CASE(const char* name, int nameLen, int* count);
// Size lbcIds and priorities with DB_COUNT_LBC_BY_LOAD_CASE, which takes the same name.
int DB_GET_LOAD_CASE(const char* name, int nameLen, int* id, int* type, char* description, int descriptionLen,
                     int* count, int* lbcIds, char* dynamicName, int dynamicNameLen, float* mapVariable,
                     int* priorities);
int DB_GET_LOAD_CASE2(const char* name, int nameLen, int* id, float* scale, int* type, char* description,
                      int descriptionLen, int* count, int* lbcIds, float* lbcScales, int* priorities, char* dynamicName,
                      int dynamicNameLen, float* mapVariable);
int DB_GET_LOAD_CASE_TYPE(const char* name, int nameLen, int* type);
int DB_GET_ALL_LOAD_CASE_NAMES();
int DB_GET_NEXT_LOAD_CASE_NAME(char* name, int nameLen);
int DB_ACTIVATE_LOAD_CASE(const char* name, int nameLen);
int DB_GET_ALL_LOAD_CASES();
// The arrays are filled in the same call that reveals which load case is next, so they must be
// large enough for the load case with the most LBCs.
int DB_GET_NEXT_LOAD_CASE(char* name, int nameLen, int* id, int* type, char* description, int descriptionLen,
                          int* count, int* lbcIds, char* dynamicName, int dynamicNameLen, float* mapVariable,
                          int* priorities);
int DB_COUNT_LOAD_CASES(int* count);
// There is no output pointer, so the answer can only be the return value; do not read it as a
// plain status like that of the neighbouring entries.
int DB_IS_LOAD_CASE_COMBINE(const int* id);
int DB_GET_LOAD_CASE_COMBINE(const char* name, int nameLen, int* id, char* description, int descriptionLen, int* count,
                             int* memberIds, float* memberScales);
int DB_COUNT_LOAD_CASE_COMBINE_LCS(const char* name, int nameLen, int* count);

// Results bulk loading: begin (nothing to do), flush and end (the pending
// bulk buffers written and freed). Each returns 0.
int DB_END_RESULTS_DATA_BULK();
int DB_FLUSH_RESULTS_DATA_BULK();
int DB_BEGIN_RESULTS_DATA_BULK();
