// Preference and analysis-code bindings: the built-ins registered by
// DbPrfBltRegister and their by-reference entries. Names travel through
// buffers of 32 characters, file suffixes through buffers of 6.
#pragma once

// Registers the 38 preference and analysis-code built-ins by script name.
void DbPrfBltRegister();

// Takes an integer, a logical, a real and a text value side by side, with dataType to tell them
// apart; every scalar pointer must be valid.
int DB_ADD_PREF(const int* id, const int* dataType, const int* intValue, const int* logicalValue,
                const float* realValue, const char* stringValue, int stringLen);
int DB_SET_PREF(const int* id, const int* dataType, const int* intValue, const int* logicalValue,
                const float* realValue, const char* stringValue, int stringLen);
// Keeps the argument order of DB_SET_PREF, with the values as outputs, so one set of variables
// serves both calls.
int DB_GET_PREF(const int* id, const int* dataType, int* intValue, int* logicalValue, float* realValue,
                char* stringValue, int stringLen);
// nameLen is the size of the caller's buffer; allow 32 characters to take a full name.
int DB_GET_ANAL_TYPE_NAME(const int* id, char* name, int nameLen);
int DB_GET_ANAL_TYPE_ID(const char* name, int nameLen, int* id);
int DB_GET_ANAL_CODE_NAME(const int* id, char* name, int nameLen);
int DB_GET_ANAL_CODE_ID(const char* name, int nameLen, int* id);
int DB_GET_DEFAULT_ANAL_CODE(char* name, int nameLen);
int DB_GET_DEFAULT_ANAL_CODE_ID(int* id);
// The name is const and comes back unchanged even though it is normalised internally; read the
// default code again to see the stored form.
int DB_SET_DEFAULT_ANAL_CODE(const char* name, int nameLen);
int DB_GET_DEFAULT_ANAL_TYPE(char* name, int nameLen);
// codeId is an input and id the result, both int pointers but only the first const.
int DB_GET_DEFAULT_ANAL_TYPE_ID(const int* codeId, int* id);
int DB_SET_DEFAULT_ANAL_TYPE(const char* name, int nameLen);
// Six characters are enough for suffix, the width used internally.
int DB_GET_MODEL_FILE_SUFFIX(const char* codeName, int codeNameLen, char* suffix, int suffixLen);
int DB_SET_MODEL_FILE_SUFFIX(const char* codeName, int codeNameLen, const char* suffix, int suffixLen);
int DB_GET_RESULTS_FILE_SUFFIX(const char* codeName, int codeNameLen, char* suffix, int suffixLen);
int DB_SET_RESULTS_FILE_SUFFIX(const char* codeName, int codeNameLen, const char* suffix, int suffixLen);
// Call this before DB_GET_NEXT_ANAL_TYPE, which relies on the code chosen here.
int DB_GET_ALL_ANAL_TYPES(const char* codeName, int codeNameLen);
int DB_GET_NEXT_ANAL_TYPE(char* name, int nameLen);
// Likewise has to precede DB_GET_NEXT_ANAL_CODE.
int DB_GET_ALL_ANAL_CODES();
int DB_GET_NEXT_ANAL_CODE(char* name, int nameLen);
int DB_COUNT_ANAL_CODES(int* count);
int DB_COUNT_ANAL_TYPES(const char* codeName, int codeNameLen, int* count);
int DB_GET_DOF_NAME(const int* code, char* name, int nameLen);
int DB_GET_DOF_ID(const char* name, int nameLen, int* code);
int DB_GET_ALL_DEGREES_OF_FREEDOM();
// Call DB_GET_ALL_DEGREES_OF_FREEDOM first, then this once per entry, checking the status each
// time.
int DB_GET_NEXT_DEGREES_OF_FREEDOM(int* code, char* name, int nameLen);
int DB_SET_AT_FOR_AC(const char* codeName, int codeNameLen, const char* typeName, int typeNameLen);
// Only typeName is written; codeName selects the entry.
int DB_GET_AT_FOR_AC(const char* codeName, int codeNameLen, char* typeName, int typeNameLen);
