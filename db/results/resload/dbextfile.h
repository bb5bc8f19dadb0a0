// Results files registered with the model database: each SourceFile row
// names a solver results file, and the result cases read from it refer to
// it. Every function returns 0 or a status unless it says otherwise.
#pragma once

constexpr int DB_STS_RESULTS_FILE_MISSING = 4001049;
constexpr int DB_STS_RESULTS_FILE_CHANGED = 4012001;
constexpr int DB_STS_RESULTS_FILE_UNKNOWN = 4012004;
constexpr int DB_STS_RESULTS_FILE_REREGISTER = 4012007;

// The registered file of an id: its analysis code (the file type it was
// registered with), parameter-set id and name (at most nameSize - 1
// characters), and its host name, service name and data texts (each buffer
// may be null with size 0). 0; 4012004 when no row has the id; 4012001
// when the file was modified after it was registered (the outputs are
// written); 4001049 when the file no longer exists (outputs written);
// 4012007 when the row carries no registration time stamp (outputs
// written): the file must be registered again. The second argument is not
// read.
int DbGetExternalResultsFileById(int fileId, int flag, int* analysisCode, int* paramSetId, char* fileName,
                                 int fileNameSize, char* hostName, int hostNameSize, char* serviceName,
                                 int serviceNameSize, char* data, int dataSize);

// Registers the file (a new row every time) with a new parameter-set id.
// Rows of the same name and type whose file has changed since they were
// registered are refreshed when `refresh` is non-zero, else the registration
// fails with 4012001. 4001049 when the file does not exist. Null host,
// service or data are stored empty.
int DbSetExternalResultsFile(const char* fileName, int fileType, int refresh, const char* hostName,
                             const char* serviceName, const char* data, int* id, int* paramSetId);
// Stores the parameter-set id of a registered file; the raw SQL code when it
// is neither 0 nor 100, else 0.
int DbSetExtResultsFileParamSet(int fileId, int paramSetId);
// Deletes the entries of the parameter set (when positive), the result
// cases read from the file with their results, and the registration; then
// revalidates display tools and data registers.
int DbDeleteExternalResultsFile(int fileId, int paramSetId);
int DbCountExtResultsFiles(int* count);

struct DbExtFileIds {
  int count;
  int* ids;
};
// Ids of the registered files in table order; without files the holder is
// left as it is and the count is 0.
int DbGetExtResultsFileIds(int* count, DbExtFileIds* ids);
int DbFreeExtResultsFileIds(DbExtFileIds* ids);

// The revalidation of the results display tools after results were deleted,
// registered by the layer that holds the tools (0: valid).
using DbResultsToolValidator = int (*)();
void DbSetResultsToolValidator(DbResultsToolValidator validator);
// After results were deleted: revalidates the display tools, then the data
// registers. 0; a failure is reported ("Problem in RDMToolValidate during
// unposting of tools related to deleted result(s)", or the same with
// DataRegisterValidate) with the last SQL code, the abort flag is set and
// 13000007 is returned.
int DbValidateAfterResultsDeleted();
