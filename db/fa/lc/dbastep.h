// Analysis steps: named pieces of an analysis request, each of an analysis
// code (or none) with a description and a parameter set of its own. A step
// is selected by code as jobs are: for a code other than 0 its analysis code
// must be that code's stored row; a step without code matches only code 0.
// Every function returns 0 or a status.
#pragma once

constexpr int DB_STS_ANALYSIS_STEP_NOT_FOUND = 13000204;
constexpr int DB_STS_ANALYSIS_STEP_LISTED = 13000005;

// Creates the step with the next id and the next parameter-set id; 13000004
// (with the existing id) when the name exists under the code.
int DbFCreateAnalysisStep(const char* name, const char* description, int codeId, int* stepId, int* paramSetId);
int DbFGetIdGivenStepName(int codeId, const char* name, int* id);
// Renames the step and replaces its description; 13000159 when it does not
// exist under the code.
int DbFUpdateAnalysisStep(int codeId, int stepId, const char* name, const char* description, int* paramSetId);
// The step's values; status 0 and nothing written when it does not exist
// under the code.
int DbFGetStepInfo(int codeId, int stepId, char* name, char* description, int* paramSetId);
// The steps of the code in storage order, at most *count (the capacity);
// *count becomes the number returned.
int DbFGetAnalysisSteps(int codeId, int* count, char** names, int* ids, char** descriptions, int* paramSetIds);
int DbFGetAnalysisStepList(int codeId, int* count, int* ids, int* paramSetIds);
int DbCountAnalysisSteps(int codeId, int* count);
// Deletes a step that no job lists (13000005 otherwise) with its parameter
// set.
int DbFDeleteAnalysisStepId(int codeId, int stepId);

// The job's steps, null slots skipped, written to positions 0, 1, ... (at
// most max).
int DbGetStepsForAJob(int codeId, int jobId, int max, char** names, int* ids, char** descriptions, int* paramSetIds);
// Slot-wise: slot j (below max and the number of the job's load cases)
// holding a step fills position j (names in 80-character cells of one area,
// descriptions in 256-character cells); other positions stay as they were.
int DbFGetStepsForAJob(int codeId, int jobId, int max, char* names, int* ids, char* descriptions, int* paramSetIds);
int DbFGetJobSteps(int codeId, int jobId, int max, int* ids, int* paramSetIds);
// The number of the job's slots that hold a step.
int DbCountStepsForAJob(int codeId, int jobId, int* count);
