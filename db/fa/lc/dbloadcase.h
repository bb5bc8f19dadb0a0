// Load-case records: creation and modification of load cases with their
// LBC entries (lbc id, priority, scale). Every function returns 0 or a
// status; arrays are the caller's, indexed 0 to nLbcs - 1.
#pragma once

constexpr int DB_STS_LOAD_CASE_NOT_FOUND = 13000052;
constexpr int DB_STS_LOAD_CASE_NAME_IN_USE = 13000075;
constexpr int DB_STS_LBCS_OF_COMBINED_CASE = 3001308;

// Creates a load case; a dynamic load case is linked only for type 0 and a
// non-empty dynamicName (13000052 when it does not exist). 13000075 when the
// name is in use.
int DbCreateLoadCase2(const char* name, float scale, int type, const char* description, int nLbcs, const int* lbcIds,
                      const float* lbcScales, const int* priorities, const char* dynamicName, float mapVariable,
                      int* id);
// Load-case scale and every LBC scale 1.0.
int DbCreateLoadCase(const char* name, int type, const char* description, int nLbcs, const int* lbcIds,
                     const char* dynamicName, float mapVariable, const int* priorities, int* id);
int DbFCreateLoadCase(const char* name, int type, const char* description, int nLbcs, const int* lbcIds,
                      const char* dynamicName, double mapVariable, const int* priorities, int* id);

// Changes every attribute but the id and the combination and replaces the
// LBC entries. 13000075 for a name held by another load case, 13000052 for a
// missing load case, 3001308 for LBCs given to a combined load case.
int DbModifyLoadCase2(int id, const char* name, float scale, int type, const char* description, int nLbcs,
                      const int* lbcIds, const float* lbcScales, const int* priorities, const char* dynamicName,
                      float mapVariable);
// Load-case scale and every new LBC scale 1.0.
int DbFModifyLoadCase(int id, const char* name, int type, const char* description, int nLbcs, const int* lbcIds,
                      const char* dynamicName, float mapVariable, const int* priorities);
// A missing load case changes nothing (0).
int DbFModifyLoadCaseDescription(int id, const char* description);

// The largest load-case id, 0 when there is none.
int DbGetMaxLoadCaseId(int* id);
