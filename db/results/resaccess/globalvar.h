// Global variables of result cases: named values that belong to a result
// case as a whole (a time, a frequency, a load factor). They are created,
// paired, read per result case, listed by distinct name and searched for
// their extremes. Every function returns 0 or a status unless it says
// otherwise.
#pragma once

constexpr int DB_STS_GLOBAL_VARS_NOT_FOUND = 13000055;
constexpr int DB_STS_GLOBAL_VAR_NAME_NOT_FOUND = 4500012;

// One variable as the bulk read hands it out.
struct GlobalVarRecord {
  int loadCaseId;
  int resultCaseId;
  int id;
  int dataType;  // 0: scalar
  char label[80];
  float values[6];
  float spare;
  int numericalForm;
  int coordSysType;
  int cid;
  char createdByCode[80];
  int associatedId;  // 0 without a partner
};

// A count and that many records, released with DbFreeGlobalVars.
struct GlobalVarHolder {
  int count;
  GlobalVarRecord* records;
};

// Creates count variables of the result case. labels holds count fields of
// 80 blank-padded characters, values count groups of 6 reals; ids[i]
// receives the new id, or the id of the existing variable of that label and
// numerical form in the result case. A frame id that does not exist ends the
// creation there (status 0); 13000054 when the result case does not exist.
int DbFCreateGlobalVariables(int count, int resultCaseId, const char* labels, const int* numericalForms,
                             const int* coordSysTypes, const int* cids, const char* createdByCode, const float* values,
                             int* ids);
// Makes firstIds[i] and secondIds[i] each other's partner.
int DbFAssocGlobalVariables(int count, int resultCaseId, const int* firstIds, const int* secondIds);
// Every variable of the result case in key order; 13000055 with an empty
// holder when there is none.
int DbBulkGetAllGlobalVariables(int resultCaseId, GlobalVarHolder* holder);
int DbFreeGlobalVars(GlobalVarHolder* holder);

// Distinct variable names: of the database, of the result cases of one load
// case, or of a list of result cases. *count receives every distinct name;
// with a buffer, the first maxNames of them (all when maxNames is 0) go into
// successive fields of nameLength characters, zero-filled.
int DbGetAllGVNames(int maxNames, int nameLength, int* count, char* names);
int DbGetGVNamesForLoadCase(int loadCaseId, int maxNames, int nameLength, int* count, char* names);
int DbGetGVNamesForResCases(int nResultCases, const int* resultCaseIds, int maxNames, int nameLength, int* count,
                            char* names);
int DbCountGVNames(int* count);
// The number of distinct names of the database, 0 when the query fails.
int DbGetGVNameCount();

// The values of the variables named `name` (trailing blanks ignored, case
// significant) with the smallest and the largest first value, over the
// listed result cases or the result cases of a load case. *nComponents is 1;
// without a match minimum and maximum stay as they were.
int DbGetGVMinMaxForResCases(int nResultCases, const int* resultCaseIds, const char* name, int* nComponents,
                             float minimum[6], float maximum[6]);
int DbGetGVMinMaxForLoadCase(int loadCaseId, const char* name, int* nComponents, float minimum[6], float maximum[6]);

// The first variable named `name` of a result case of the load case: its
// component count and that many values; 4500012 when there is none.
int ResGetGlobalVarByName(int loadCaseId, int resultCaseId, const char* name, int* count, float values[6]);

// 3 for data type 2 (vector), 6 for 3 (tensor), else 1.
int DbResDataTypeComponentCount(int dataType);
