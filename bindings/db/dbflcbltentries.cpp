// By-reference entries of the load-case and job binding file.
#include "bindings/db/dbflcbltentries.h"

#include "bindings/common/dbblt.h"
#include "bindings/common/dbreffixed.h"
#include "db/fa/lc/dbastep.h"
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dblccombine.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "db/results/resload/dblcdelete.h"
#include "db/results/resaccess/resdatabulk.h"
#include "results/util/resbulk.h"

namespace {
using FlcName = DbRefFixedText<80>;
using FlcText = DbRefFixedText<256>;
using FlcNameOut = DbRefFixedOut<80>;
using FlcTextOut = DbRefFixedOut<256>;
}  // namespace

// Offers the load-case, job, step and parameter-set functions to callers that pass every argument
// by address and single texts as a pointer with a length. Each entry reads its scalar inputs
// through their pointers, wraps the texts, makes one database call and returns its result
// unchanged. Scalar input pointers must therefore not be null. Arrays and numeric outputs go
// straight through without a size check, so the caller provides the room, in several cases after
// asking a matching count entry. The text wrappers are locals, so they outlive the database call
// that uses their buffers.
int DB_GET_LC_ID_GIVEN_JOB_SEQ(const int* code, const char* jobName, int jobNameLen, const int* position,
                               int* loadCaseId) {
  DbRefText j(jobName, jobNameLen);
  return DbFGetLcIdGivenJobSeq(*code, j.c_str(), *position, loadCaseId);
}
int DB_DELETE_JOB_NAME(const int* jobId) { return DbDeleteJobName(*jobId); }
// The same lookup without a code: it goes to DbGetLcIdGivenJobSeq, which takes only the job name
// and the position.
int DB_GET_LC_ID_GIVEN_JOB_SEQ_NO_CODE(const char* jobName, int jobNameLen, const int* position, int* loadCaseId) {
  DbRefText j(jobName, jobNameLen);
  return DbGetLcIdGivenJobSeq(j.c_str(), *position, loadCaseId);
}
int DB_GET_JOB_INFO(const int* code, const int* jobId, char* name, int nameLen, char* description, int descriptionLen,
                    int* paramSetId, int* status) {
  // The widths of 80 and 256 equal those the script wrapper flcBltJobInfo reserves for the same
  // two texts; the two sides should change together.
  FlcNameOut n(name, nameLen);
  FlcTextOut d(description, descriptionLen);
  return DbGetJobInfo(*code, *jobId, n.c_str(), d.c_str(), paramSetId, status);
}
int DB_COUNT_PARAM_SET_ENTRIES(const int* setId, int* count) { return DbCountParamSetEntries(*setId, count); }
// names and texts are whole lists passed as raw character blocks, with no lengths to wrap them by.
// All five lists need room for the entries that DB_COUNT_PARAM_SET_ENTRIES reports. The script
// wrapper calls DbGetParamSetEntriesKvs instead, so a change to one function does not reach the
// other path.
int DB_GET_PARAM_SET_ENTRIES(const int* setId, int* count, char* names, int* types, float* reals, char* texts,
                             int* integers) {
  return DbGetParamSetEntries(*setId, count, names, types, reals, texts, integers);
}
int DB_GET_PARAM_SET_ENTRY(const int* setId, const char* name, int nameLen, int* type, float* real, char* text,
                           int textLen, int* integer) {
  FlcName n(name, nameLen);
  FlcTextOut t(text, textLen);
  return DbFGetParamSetEntry(*setId, n.c_str(), type, real, t.c_str(), integer);
}
// Call this before DB_GET_PSET_MATRIX_ENTRY to size its array: 3 rows and 4 columns need 12
// floats.
int DB_GET_PSET_MATRIX_SIZE(const int* setId, const char* name, int nameLen, int* rows, int* columns) {
  FlcName n(name, nameLen);
  return DbFGetPsetMatrixSize(*setId, n.c_str(), rows, columns);
}
// Writes directly into values. The scratch copy that flcGetMatrix makes for a short script array
// has no counterpart here, so the array must hold the whole matrix.
int DB_GET_PSET_MATRIX_ENTRY(const int* setId, const char* name, int nameLen, float* values) {
  FlcName n(name, nameLen);
  return DbFGetPsetMatrixEntry(*setId, n.c_str(), values);
}
// type, real and integer are all read before the call, so each needs a valid pointer whatever the
// entry's type is.
int DB_CREATE_PARAM_SET_ENTRY(const int* setId, const char* name, int nameLen, const int* type, const float* real,
                              const char* text, int textLen, const int* integer) {
  FlcName n(name, nameLen);
  FlcText t(text, textLen);
  return DbFCreateParamSetEntry(*setId, n.c_str(), *type, *real, t.c_str(), *integer);
}
int DB_DELETE_PARAM_SET_ENTRY(const int* setId, const char* name, int nameLen) {
  FlcName n(name, nameLen);
  return DbFDeleteParamSetEntry(*setId, n.c_str());
}
int DB_COUNT_ANALYSIS_STEPS(const int* code, int* count) { return DbCountAnalysisSteps(*code, count); }
// Both lists take one element for each step; DB_COUNT_ANALYSIS_STEPS gives the number to allocate.
int DB_GET_ANALYSIS_STEP_LIST(const int* code, int* count, int* ids, int* paramSetIds) {
  return DbFGetAnalysisStepList(*code, count, ids, paramSetIds);
}
int DB_COUNT_STEPS_FOR_A_JOB(const int* code, const int* jobId, int* count) {
  return DbCountStepsForAJob(*code, *jobId, count);
}
// Steps are written at their position in the job list, as flcJobSteps notes, so the arrays have to
// be sized by positions and not by the result of DB_COUNT_STEPS_FOR_A_JOB.
int DB_GET_JOB_STEPS(const int* code, const int* jobId, const int* capacity, int* ids, int* paramSetIds) {
  return DbFGetJobSteps(*code, *jobId, *capacity, ids, paramSetIds);
}
// The text lists pass as raw blocks, as in DB_GET_PARAM_SET_ENTRIES. This entry calls
// DbFGetStepsForAJob, whereas the script wrapper uses DbGetStepsForAJob.
int DB_GET_STEPS_FOR_A_JOB(const int* code, const int* jobId, const int* capacity, char* names, int* ids,
                           char* descriptions, int* paramSetIds) {
  return DbFGetStepsForAJob(*code, *jobId, *capacity, names, ids, descriptions, paramSetIds);
}
int DB_GET_ID_GIVEN_STEP_NAME(const int* code, const char* name, int nameLen, int* id) {
  DbRefText n(name, nameLen);
  return DbFGetIdGivenStepName(*code, n.c_str(), id);
}
int DB_GET_ID_GIVEN_JOB_NAME_CODE(const int* code, const char* name, int nameLen, int* id) {
  DbRefText n(name, nameLen);
  return DbGetIdGivenJobNameCode(*code, n.c_str(), id);
}
// *count is neither read nor set here, so whatever it holds on entry reaches the database
// function. DB_COUNT_LOAD_CASES_WITH_LBC gives the number of elements the lists need.
int DB_GET_LOAD_CASES_WITH_LBC(const int* lbcId, int* count, int* loadCaseIds, int* priorities) {
  return DbFGetLoadCasesWithLbc(*lbcId, count, loadCaseIds, priorities);
}
int DB_GET_LOAD_CASES_WITH_LBC2(const int* lbcId, int* count, int* loadCaseIds, float* loadCaseScales, float* lbcScales,
                                int* priorities) {
  return DbGetLoadCasesWithLbc2(*lbcId, count, loadCaseIds, loadCaseScales, lbcScales, priorities);
}
int DB_ADD_LBC_TO_LOAD_CASE(const int* loadCaseId, const int* lbcId, const int* priority) {
  return DbAddLbcToLoadCase(*loadCaseId, *lbcId, *priority);
}
// Adds a scale between the LBC and the priority; DB_ADD_LBC_TO_LOAD_CASE has no place for one.
int DB_ADD_LBC_TO_LOAD_CASE2(const int* loadCaseId, const int* lbcId, const float* scale, const int* priority) {
  return DbAddLbcToLoadCase2(*loadCaseId, *lbcId, *scale, *priority);
}
// Returns only an int and no list. The names come one at a time from DB_GET_NEXT_JOB_NAME, so this
// call goes first.
int DB_GET_ALL_JOB_NAMES() { return DbGetAllJobNames(); }
int DB_GET_NEXT_JOB_NAME(char* name, int nameLen) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetNextJobName(n.c_str());
}
int DB_COUNT_ALL_JOB_NAME_IDS(int* count) { return DbCountAllJobNameIds(count); }
// DB_COUNT_ALL_JOB_NAME_IDS supplies a suitable capacity; ids needs that many elements.
int DB_GET_ALL_JOB_NAME_IDS(const int* capacity, int* count, int* ids) {
  return DbGetAllJobNameIds(*capacity, count, ids);
}
int DB_CREATE_LOAD_CASE(const char* name, int nameLen, const int* type, const char* description, int descriptionLen,
                        const int* count, const int* lbcIds, const char* dynamicName, int dynamicNameLen,
                        const float* mapVariable, const int* priorities, int* id) {
  // Both names share the 80-character width and the description has 256. lbcIds and priorities are
  // parallel and must each hold *count elements.
  FlcName n(name, nameLen), dyn(dynamicName, dynamicNameLen);
  FlcText d(description, descriptionLen);
  return DbCreateLoadCase(n.c_str(), *type, d.c_str(), *count, lbcIds, dyn.c_str(), *mapVariable, priorities, id);
}
int DB_CREATE_LOAD_CASE2(const char* name, int nameLen, const float* scale, const int* type, const char* description,
                         int descriptionLen, const int* count, const int* lbcIds, const float* lbcScales,
                         const int* priorities, const char* dynamicName, int dynamicNameLen, const float* mapVariable,
                         int* id) {
  // The argument order is not that of DB_CREATE_LOAD_CASE: here the priorities follow the LBC
  // scales and precede the second name, while there they come after mapVariable.
  FlcName n(name, nameLen), dyn(dynamicName, dynamicNameLen);
  FlcText d(description, descriptionLen);
  return DbCreateLoadCase2(n.c_str(), *scale, *type, d.c_str(), *count, lbcIds, lbcScales, priorities, dyn.c_str(),
                           *mapVariable, id);
}
int DB_GET_ID_GIVEN_JOB_NAME(const char* name, int nameLen, int* id) {
  DbRefText n(name, nameLen);
  return DbGetIdGivenJobName(n.c_str(), id);
}
int DB_GET_JOB_NAME_GIVEN_ID(const int* id, char* name, int nameLen) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetJobNameGivenId(*id, n.c_str());
}
// Takes the name through DbRefText, without the 80-character width that FlcName sets in the other
// entries that take a load-case name.
int DB_GET_ID_GIVEN_LOAD_CASE_NAME(const char* name, int nameLen, int* id) {
  DbRefText n(name, nameLen);
  return DbGetIdGivenLoadCaseName(n.c_str(), id);
}
int DB_GET_NAME_GIVEN_LOAD_CASE_ID(const int* id, char* name, int nameLen) {
  FlcNameOut n(name, nameLen);
  return DbGetNameGivenLoadCaseId(*id, n.c_str());
}
int DB_CREATE_JOB_NAME(const char* name, int nameLen, int* id) {
  DbRefText n(name, nameLen);
  return DbCreateJobName(n.c_str(), id);
}
// loadCaseIds must hold *count elements, since the count is passed on as given.
int DB_CREATE_JOB_NAME_LIST(const int* jobId, const int* count, const int* loadCaseIds) {
  return DbCreateJobNameList(*jobId, *count, loadCaseIds);
}
int DB_COUNT_JOB_NAMES_FOR_A_CODE(const int* code, int* count) { return DbCountJobNamesForACode(*code, count); }
int DB_COUNT_LOAD_CASES_WITH_LBC(const int* lbcId, int* count) { return DbCountLoadCasesWithLbc(*lbcId, count); }
int DB_MODIFY_LOAD_CASE(const int* id, const char* name, int nameLen, const int* type, const char* description,
                        int descriptionLen, const int* count, const int* lbcIds, const char* dynamicName,
                        int dynamicNameLen, const float* mapVariable, const int* priorities) {
  // Passes the full set of values along with the id, so a caller that wants to change one of them
  // has to supply the others as well.
  FlcName n(name, nameLen), dyn(dynamicName, dynamicNameLen);
  FlcText d(description, descriptionLen);
  return DbFModifyLoadCase(*id, n.c_str(), *type, d.c_str(), *count, lbcIds, dyn.c_str(), *mapVariable, priorities);
}
// Changes the text without needing the LBC lists, type and names that DB_MODIFY_LOAD_CASE
// requires.
int DB_MODIFY_LOAD_CASE_DESCRIPTION(const int* id, const char* description, int descriptionLen) {
  FlcText d(description, descriptionLen);
  return DbFModifyLoadCaseDescription(*id, d.c_str());
}
int DB_MODIFY_LOAD_CASE2(const int* id, const char* name, int nameLen, const float* scale, const int* type,
                         const char* description, int descriptionLen, const int* count, const int* lbcIds,
                         const float* lbcScales, const int* priorities, const char* dynamicName, int dynamicNameLen,
                         const float* mapVariable) {
  // Follows the argument order of DB_CREATE_LOAD_CASE2, with the id as an input in front. lbcIds,
  // lbcScales and priorities each need *count elements.
  FlcName n(name, nameLen), dyn(dynamicName, dynamicNameLen);
  FlcText d(description, descriptionLen);
  return DbModifyLoadCase2(*id, n.c_str(), *scale, *type, d.c_str(), *count, lbcIds, lbcScales, priorities, dyn.c_str(),
                           *mapVariable);
}
int DB_GET_ACTIVE_LOAD_CASE(char* name, int nameLen) {
  FlcNameOut n(name, nameLen);
  return DbFGetActiveLoadCase(n.c_str());
}
int DB_DELETE_LOAD_CASE(const char* name, int nameLen) {
  FlcName n(name, nameLen);
  return DbFDeleteLoadCase(n.c_str());
}
int DB_COUNT_LBC_BY_LOAD_CASE(const char* name, int nameLen, int* count) {
  FlcName n(name, nameLen);
  return DbFCountLBCByLoadCase(n.c_str(), count);
}
// lbcIds and priorities get one element for each LBC of the load case. Ask
// DB_COUNT_LBC_BY_LOAD_CASE for the same name first and allocate both by its count.
int DB_GET_LOAD_CASE(const char* name, int nameLen, int* id, int* type, char* description, int descriptionLen,
                     int* count, int* lbcIds, char* dynamicName, int dynamicNameLen, float* mapVariable,
                     int* priorities) {
  FlcName n(name, nameLen);
  FlcTextOut d(description, descriptionLen);
  FlcNameOut dyn(dynamicName, dynamicNameLen);
  return DbFGetLoadCase(n.c_str(), id, type, d.c_str(), count, lbcIds, dyn.c_str(), mapVariable, priorities);
}
// Has a third parallel list, lbcScales, which needs the same room as lbcIds and priorities.
int DB_GET_LOAD_CASE2(const char* name, int nameLen, int* id, float* scale, int* type, char* description,
                      int descriptionLen, int* count, int* lbcIds, float* lbcScales, int* priorities, char* dynamicName,
                      int dynamicNameLen, float* mapVariable) {
  FlcName n(name, nameLen);
  FlcTextOut d(description, descriptionLen);
  FlcNameOut dyn(dynamicName, dynamicNameLen);
  return DbGetLoadCase2(n.c_str(), id, scale, type, d.c_str(), count, lbcIds, lbcScales, priorities, dyn.c_str(),
                        mapVariable);
}
int DB_GET_LOAD_CASE_TYPE(const char* name, int nameLen, int* type) {
  FlcName n(name, nameLen);
  return DbFGetLoadCaseType(n.c_str(), type);
}
// Starts the walk whose names DB_GET_NEXT_LOAD_CASE_NAME then delivers one by one; no position is
// kept in these entries.
int DB_GET_ALL_LOAD_CASE_NAMES() { return DbGetAllLoadCaseNames(); }
int DB_GET_NEXT_LOAD_CASE_NAME(char* name, int nameLen) {
  FlcNameOut n(name, nameLen);
  return DbGetNextLoadCaseName(n.c_str());
}
int DB_ACTIVATE_LOAD_CASE(const char* name, int nameLen) {
  FlcName n(name, nameLen);
  return DbFActivateLoadCase(n.c_str());
}
int DB_GET_ALL_LOAD_CASES() { return DbGetAllLoadCases(); }
// The name is an output here, so the caller cannot count the LBCs of the coming load case
// beforehand. The lists need room for the largest one; the total number of LBCs is enough, as a
// load case holds each LBC once.
int DB_GET_NEXT_LOAD_CASE(char* name, int nameLen, int* id, int* type, char* description, int descriptionLen,
                          int* count, int* lbcIds, char* dynamicName, int dynamicNameLen, float* mapVariable,
                          int* priorities) {
  FlcNameOut n(name, nameLen);
  FlcTextOut d(description, descriptionLen);
  FlcNameOut dyn(dynamicName, dynamicNameLen);
  return DbGetNextLoadCase(n.c_str(), id, type, d.c_str(), count, lbcIds, dyn.c_str(), mapVariable, priorities);
}
int DB_COUNT_LOAD_CASES(int* count) { return DbCountLoadCases(count); }
int DB_IS_LOAD_CASE_COMBINE(const int* id) { return DbIsLoadCaseCombine(*id); }
// memberIds and memberScales are parallel; DB_COUNT_LOAD_CASE_COMBINE_LCS gives the number of
// members to allocate for.
int DB_GET_LOAD_CASE_COMBINE(const char* name, int nameLen, int* id, char* description, int descriptionLen, int* count,
                             int* memberIds, float* memberScales) {
  FlcName n(name, nameLen);
  FlcTextOut d(description, descriptionLen);
  return DbGetLoadCaseCombine(n.c_str(), id, d.c_str(), count, memberIds, memberScales);
}
int DB_COUNT_LOAD_CASE_COMBINE_LCS(const char* name, int nameLen, int* count) {
  FlcName n(name, nameLen);
  return DbCountLoadCaseCombineLcs(n.c_str(), count);
}

// The three bulk entries only forward. They keep no state and do not check the order of calls, so
// matching each begin with an end is left to the caller.
int DB_END_RESULTS_DATA_BULK() { return DbEndResultsDataBulk(); }
int DB_FLUSH_RESULTS_DATA_BULK() { return DbFlushResultsDataBulk(); }
int DB_BEGIN_RESULTS_DATA_BULK() { return DbBeginResultsDataBulk(); }
