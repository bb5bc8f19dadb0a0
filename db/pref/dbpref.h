// Preferences stored in the model database: typed values under an integer
// id, read through a one-entry cache. Every function returns 0 or a status;
// null value pointers are skipped.
#pragma once

constexpr int DB_STS_PREF_NOT_FOUND = 13000088;

// Data types of a preference record.
constexpr int DB_PREF_INT = 1;
constexpr int DB_PREF_LOGICAL = 2;
constexpr int DB_PREF_REAL = 3;
constexpr int DB_PREF_CHAR = 4;

// Event posted after a preference change: type 136, action 4, the id.
constexpr int DB_EVENT_PREFERENCE = 136;
constexpr int DB_EVENT_ACTION_PREF_SET = 4;

// Delivers the four values of preference `id` (dataType is not used). Id 0
// only empties the cache. The string is copied whole into `stringValue`.
int DbFGetPref(int id, int dataType, int* intValue, int* logicalValue, float* realValue, char* stringValue);
int DbFGetIntPref(int id, int* value);
int DbFGetLogicalPref(int id, int* value);
int DbFGetRealPref(int id, float* value);
int DbFGetCharPref(int id, char* value);

// Inserts a new preference storing the value chosen by dataType (13000004
// when the id exists). The read cache is not emptied.
int DbFAddPref(int id, int dataType, int intValue, int logicalValue, float realValue, const char* stringValue);

// Empties the read cache and overwrites the value chosen by dataType (the
// stored data type is kept); posts the preference event on success.
int DbFSetPref(int id, int dataType, int intValue, int logicalValue, float realValue, const char* stringValue);
int DbFSetIntPref(int id, int value);
int DbFSetLogicalPref(int id, int value);
int DbFSetRealPref(int id, float value);
int DbFSetCharPref(int id, const char* value);
// Sets the string preference and, only when that succeeds, the integer one.
int DbFSetStringAndIntPref(int stringId, const char* stringValue, int intId, int intValue);
