// Client-data records of the model database: rows of a label, a client
// type and four arrays (logicals, integers, reals, strings). Every function
// returns 0 or a database status; arrays belong to the caller.
#pragma once

constexpr int DB_STS_CLIENT_TYPE_EMPTY = 13000126;
constexpr int DB_STS_CLIENT_LABEL_NOT_FOUND = 13000201;

// Inserts a record with id = largest id + 1; a label of 0 becomes the
// largest label + 1. 13000004 when the label is in use. Strings: one
// terminated string per entry.
int DbCreateClientData(int* uniqueId, int* label, int clientType, int numBools, int numInts, int numFloats,
                       int numStrings, int maxStrLen, const int* logicals, const int* integers, const float* reals,
                       const char* const* strings);
// The record of the label: id, client type, array lengths, string width.
int DbGetClientData(int label, int* uniqueId, int* clientType, int* numBools, int* numInts, int* numFloats,
                    int* numStrings, int* maxStrLen);
// The values of the record with that id; a length of 0 copies the whole
// stored array. Each string buffer holds maxStrLen + 1 characters; a null
// strings argument skips the strings.
int DbGetAllClientData(int uniqueId, int numBools, int numInts, int numFloats, int numStrings, int maxStrLen,
                       int* logicals, int* integers, float* reals, char** strings);
// The same with the strings in one buffer of numStrings fields of exactly
// maxStrLen characters: trailing blanks of each field are not stored.
int DbCreateClientDataPadded(int* uniqueId, int* label, int clientType, int numBools, int numInts, int numFloats,
                             int numStrings, int maxStrLen, const int* logicals, const int* integers,
                             const float* reals, const char* padded);
// The same with the strings into one buffer of numStrings fields of exactly
// maxStrLen characters (each left-justified, cut and blank-padded) and a
// terminating zero: numStrings x maxStrLen + 1 characters.
int DbGetAllClientDataPadded(int uniqueId, int numBools, int numInts, int numFloats, int numStrings, int maxStrLen,
                             int* logicals, int* integers, float* reals, char* padded);
// Number of records of the type; 13000126 when there are none.
int DbCountClientLabelsByType(int clientType, int* count);
// The labels of the type's records in label order; 13000126 when none.
int DbGetClientLabelsByType(int clientType, int* labels);
int DbDeleteClientData(int label);
int DbGetMaxClientLabel(int* label);
int DbGetNextClientLabel(int* label);
int DbGetMaxClientId(int* id);
