// Parameter sets: the typed, named entries (ParamSet rows) that share one
// parameter-set id. Value types: 1 integer, 2 logical (text), 3 real,
// 4 string, 5 matrix, 6 real + integer + text; others keep text only.
// Every function returns 0 or a status.
#pragma once

struct SmValue;

constexpr int DB_STS_PSET_FEWER_ENTRIES = 13000072;
constexpr int DB_STS_PSET_ENTRY_NOT_FOUND = 13000203;
constexpr int DB_STS_PSET_BAD_ID = 13000208;
constexpr int DB_STS_PSET_NOT_VSTRING = 20001;

// Name and text cell widths of DbGetParamSetEntries.
constexpr int DB_PSET_NAME_CELL = 80;
constexpr int DB_PSET_TEXT_CELL = 256;

// Creation; 13000208 for setId <= 0, 13000004 for a name in use in the set.
int DbFCreateParamSetEntry(int setId, const char* name, int type, float real, const char* text, int integer);
int DbCreateParamSetEntryF(int setId, const char* name, int type, double real, const char* text, int integer);
int DbFCreatePsetMatrixEntry(int setId, const char* name, int nrows, int ncols, const float* values);

// One entry; a missing entry gives type -1 and an empty text.
int DbFGetParamSetEntry(int setId, const char* name, int* type, float* real, char* text, int* integer);
// As above, the text sized into a defined scalar virtual string value (20001
// for any other value); type and integer start at 0 and -1, real at 0.0.
int DbGetParamSetEntryVstring(int setId, const char* name, int* type, float* real, SmValue* text, int* integer);

// The interpreter's script string values, which it hands over at start-up.
// Absent, no value is a scalar string, so DbGetParamSetEntryVstring answers
// 20001.
struct DbScriptStringHooks {
  // 1 when the value is a defined scalar string, else 0 (also for null).
  int (*isScalarString)(SmValue* cell);
  // Sizes the value's virtual string storage to the text (length + 1
  // characters, 1 for an empty text) and copies it; 0 or the interpreter's
  // status.
  int (*store)(SmValue* cell, const char* text, unsigned long length);
};
// Replaces the non-null entries.
void DbSetScriptStringHooks(const DbScriptStringHooks& hooks);

// All entries in name order, at most *count. names: 80-character cells,
// texts: 256-character cells, blank padded without terminator.
int DbGetParamSetEntries(int setId, int* count, char* names, int* types, float* reals, char* texts, int* integers);
// As above into arrays of caller buffers (texts blank filled to 256 first).
int DbGetParamSetEntriesKvs(int setId, int* count, char** names, int* types, float* reals, char** texts, int* integers);
int DbGetParamSetEntryList(int setId, int* count, char** names, int* types, float* reals, char** texts, int* integers);

int DbCountParamSetEntries(int setId, int* count);

int DbFGetPsetMatrixSize(int setId, const char* name, int* nrows, int* ncols);
int DbFGetPsetMatrixEntry(int setId, const char* name, float* values);

int DbFDeleteParamSetEntry(int setId, const char* name);
int DbFDeleteParamSetEntries(int setId);
