// Analysis codes, analysis types and degrees of freedom of the model
// database: lookups, defaults, file suffixes and walks. Every function
// returns 0 or a status; names are copied whole into caller buffers.
#pragma once

constexpr int DB_STS_WALK_NOT_STARTED = 13000085;
constexpr int DB_STS_NO_DEFAULT = 13000089;
constexpr int DB_STS_ANAL_CODE_NOT_FOUND = 13000090;
constexpr int DB_STS_ANAL_TYPE_NOT_FOUND = 13000091;
constexpr int DB_STS_END_OF_WALK = 13000117;
constexpr int DB_STS_DOF_NAME_NOT_FOUND = 13000140;
constexpr int DB_STS_DOF_ID_NOT_FOUND = 13000141;

int DbFGetAnalysisTypeId(const char* name, int* id);
int DbFGetAnalysisTypeName(int id, char* name);
int DbFGetAnalysisCodeId(const char* name, int* id);
int DbFGetAnalysisCodeName(int id, char* name);

// Defaults of the control record.
int DbFGetDefaultAnalysisType(char* name);
// Default type of code `codeId`, or of the control record for 0.
int DbFGetDefaultAnalysisTypeId(int codeId, int* id);
int DbFGetDefaultAnalysisCode(char* name);
int DbFGetDefaultAnalysisCodeId(int* id);
// Normalises `name` in place (buffer of at least 24 characters) and makes
// that code the default; the advanced code cannot become the default.
int DbFSetAnalysisCode(char* name);
int DbFSetAnalysisType(const char* name);

int DbFGetModelFileSuffix(const char* codeName, char* suffix);
int DbFGetResultsFileSuffix(const char* codeName, char* suffix);
int DbFSetModelFileSuffix(const char* codeName, const char* suffix);
int DbFSetResultsFileSuffix(const char* codeName, const char* suffix);

int DbFSetAnalysisTypeForCode(const char* codeName, const char* typeName);
int DbFGetAnalysisTypeForCode(const char* codeName, char* typeName);

// Walks: one of each kind at a time; Next returns 13000117 at the end and
// 13000085 when no walk holds rows.
// The code's supported types, or all types for a null or empty name.
int DbFGetAnalysisTypesStart(const char* codeName);
int DbFGetAnalysisTypesNext(char* name);
// All codes in their configured order.
int DbFGetAnalysisCodesStart();
int DbFGetAnalysisCodesNext(char* name);
int DbFGetAllDofsStart();
int DbFGetAllDofsNext(int* code, char* name);

int DbFCountAnalysisCodes(int* count);
int DbFCountAnalysisTypes(const char* codeName, int* count);

int DbFGetDofId(const char* name, int* code);
int DbFGetDofName(int code, char* name);

// Replaces a legacy spelling of an analysis code name by its canonical name
// (the buffer must hold 24 characters). -1 for a name over 32 characters or
// when the result is the advanced code, else 0.
int AnalysisCodeNameNormalise(char* name);
