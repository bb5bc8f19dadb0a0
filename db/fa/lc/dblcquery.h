// Load-case queries: one load case by name with its LBC entries, single
// attributes, the walks over all load cases, the active load case, and the
// LBC entries of load cases (additions, counts, the load cases holding an
// LBC, the effective scale of an LBC). Every function returns 0 or a status.
#pragma once

#include "db/dbinit/dbanalysis.h"

constexpr int DB_STS_DYNAMIC_LOAD_CASE_MISSING = 13000077;
constexpr int DB_STS_NO_WALK_STARTED = 13000085;

// Reads the load case `name`. Outputs may be null. lbcIds, lbcScales and
// priorities must hold DbFCountLBCByLoadCase entries. A combined load case
// (no entries of its own) gives the distinct LBCs of its members, their
// scales multiplied by the member factors. description holds 256 bytes and
// dynamicName 32; longer texts are cut.
int DbGetLoadCase2(const char* name, int* id, float* scale, int* type, char* description, int* nLbcs, int* lbcIds,
                   float* lbcScales, int* priorities, char* dynamicName, float* mapVariable);

// As DbGetLoadCase2 without the load case's scale and the LBC scales; a
// combined load case gives its members' LBCs unscaled.
int DbFGetLoadCase(const char* name, int* id, int* type, char* description, int* nLbcs, int* lbcIds, char* dynamicName,
                   float* mapVariable, int* priorities);
// As DbGetLoadCase2; the LBC scales of a combined load case are multiplied by
// the member factors only when expand is not 0.
int DbGetLoadCase(const char* name, int expand, int* id, float* scale, int* type, char* description, int* nLbcs,
                  int* lbcIds, float* lbcScales, int* priorities, char* dynamicName, float* mapVariable);

// The LBC entries of the load case `name`, or, when it has none, the sum over
// its members. 13000052 when no load case has the name.
int DbFCountLBCByLoadCase(const char* name, int* count);
int DbCountLbcByLoadCase2(const char* name, int* count);

int DbCountLoadCases(int* count);
// 13000052 when no load case has the name or id. name holds 32 bytes.
int DbGetIdGivenLoadCaseName(const char* name, int* id);
int DbGetNameGivenLoadCaseId(int id, char* name);
int DbFGetLoadCaseType(const char* name, int* type);
int DbGetLoadCaseScale(const char* name, float* scale);

// Walk over every load case: start, then next until 13000117 (which closes
// the walk; next without an open walk gives 13000085). Outputs as in
// DbFGetLoadCase; a combined load case is not expanded.
int DbGetAllLoadCases();
int DbGetNextLoadCase(char* name, int* id, int* type, char* description, int* nLbcs, int* lbcIds, char* dynamicName,
                      float* mapVariable, int* priorities);
// Walk over the load-case names in name order, until 13000117.
int DbGetAllLoadCaseNames();
int DbGetNextLoadCaseName(char* name);

// Makes the load case `name` the active one; 13000052 (nothing changed) when
// no load case has the name.
int DbFActivateLoadCase(const char* name);

// The name of the active load case (32 bytes, longer names cut); 13000052
// when none is active.
int DbFGetActiveLoadCase(char* name);

// The id of the load case `name` (id may be null); 13000052 when none.
int DbGetLoadCaseId(const char* name, int* id);

// Adds the LBC to the load case with LBC scale 1.0 (or scale). 3001308 for a
// combined load case; 13000004 when the load case holds the LBC already; an
// unknown load case is reported as an alert and nothing is written.
int DbAddLbcToLoadCase(int loadCaseId, int lbcId, int priority);
int DbAddLbcToLoadCase2(int loadCaseId, int lbcId, float scale, int priority);

// The number of load cases that hold the LBC directly.
int DbCountLoadCasesWithLbc(int lbcId, int* count);
// The load cases holding the LBC, at most *count of them; *count becomes the
// number returned. The second form adds each load case's scale and the LBC's
// scale in it.
int DbFGetLoadCasesWithLbc(int lbcId, int* count, int* loadCaseIds, int* priorities);
int DbGetLoadCasesWithLbc2(int lbcId, int* count, int* loadCaseIds, float* loadCaseScales, float* lbcScales,
                           int* priorities);

// The LBC's scale and priority in the load case `name`: the entry's own LBC
// scale, or for a combined load case the sum over the members holding it of
// LBC scale x member factor x member scale, with the priority of the last
// such member. 100 (the SQL code) when the LBC is not in the load case.
int DbGetLbcInfoInLoadCase(const char* name, int lbcId, float* scale, int* priority);
