// Jobs of the model database: creation under an analysis code, lookups,
// walks, lists and counts, update, deletion with the job's parameter set,
// the job's load-case and step list, and the last job name. Every function
// returns 0 or a status; names are copied whole into caller buffers.
#pragma once

constexpr int DB_STS_JOB_NOT_FOUND = 13000159;
constexpr int DB_STS_JOB_NAME_IN_USE = 13000158;
constexpr int DB_STS_TOO_MANY_ENTRIES = 13000093;

// Creation. The parameter-set id is the control record's maxParamSetId + 1.
// 13000004 when a job of that name exists under the code (jobId then holds
// its id).
int DbCreateJobNameForACode(int analysisCodeId, const char* name, const char* description, int status, int* jobId,
                            int* paramSetId);
// 13000158 when a job of that name without analysis code exists.
int DbCreateJobName(const char* name, int* jobId);
int DbCreateJobName2(int analysisCodeId, const char* name, const char* description, int* jobId, int* paramSetId);

// Lookups (id may be null); 13000159 when no job matches.
// Code c matches a job of code c; c <= 0 matches jobs without code.
int DbGetIdGivenJobNameCode(int analysisCodeId, const char* name, int* id);
// Jobs of the database's default analysis code only.
int DbGetIdGivenJobName(const char* name, int* id);
int DbGetJobNameGivenId(int id, char* name);

// Job-name walk (name order); Next gives 13000117 at the end, then 13000085.
int DbGetAllJobNames();
int DbGetNextJobName(char* name);

int DbCountAllJobNameIds(int* count);
// 13000093 (count set, no id written) when capacity is below the job count.
int DbGetAllJobNameIds(int capacity, int* count, int* ids);
// count: capacity in, number returned out. names/descriptions: caller buffers.
int DbFGetJobnamesForACode(int analysisCodeId, int* count, char** names, int* ids, char** descriptions,
                           int* paramSetIds, int* statuses);
int DbCountJobNamesForACode(int analysisCodeId, int* count);

// Outputs untouched (status 0) when the job is missing or of another code.
int DbGetJobInfo(int analysisCodeId, int jobId, char* name, char* description, int* paramSetId, int* status);
int DbFUpdateJobnameForACode(int analysisCodeId, const char* name, const char* description, int status, int jobId,
                             int* paramSetId);
// Deletes the job's parameter-set entries, then the job; a missing job gives 0.
int DbDeleteJobName(int jobId);

// The job's load cases and their analysis steps.
int DbCreateJobNameList(int jobId, int n, const int* loadCaseIds);
int DbFCreateJobNameListEntry(int jobId, int loadCaseId, int stepId);
int DbFGetJobnameListEntries(int jobId, int* count, int* loadCaseIds, int* stepIds);
int DbCountJobNameListEntry(int jobId, int* count);
int DbFDeleteJobNameList(int jobId);
int DbFGetLcIdGivenJobSeq(int analysisCodeId, const char* jobName, int seq, int* loadCaseId);
int DbGetLcIdGivenJobSeq(const char* jobName, int seq, int* loadCaseId);

// Last job name of the control record (at most 79 characters).
int DbFAssignLastJobname(const char* name);
int DbFGetLastJobname(char* name);
