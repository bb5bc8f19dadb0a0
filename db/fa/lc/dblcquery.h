// Load-case queries: one load case by name with its LBC entries, the LBC
// count of a load case, the active load case, load-case ids by name and the
// addition of an LBC to a load case. Every function returns 0 or a status.
#pragma once

// Reads the load case `name`. Outputs may be null. lbcIds, lbcScales and
// priorities must hold DbFCountLBCByLoadCase entries. A combined load case
// (no entries of its own) gives the distinct LBCs of its members, their
// scales multiplied by the member factors. description holds 256 bytes and
// dynamicName 32; longer texts are cut.
int DbGetLoadCase2(const char* name, int* id, float* scale, int* type, char* description, int* nLbcs, int* lbcIds,
                   float* lbcScales, int* priorities, char* dynamicName, float* mapVariable);

// The LBC entries of the load case `name`, or, when it has none, the sum over
// its members. 13000052 when no load case has the name.
int DbFCountLBCByLoadCase(const char* name, int* count);

// The name of the active load case (32 bytes, longer names cut); 13000052
// when none is active.
int DbFGetActiveLoadCase(char* name);

// The id of the load case `name` (id may be null); 13000052 when none.
int DbGetLoadCaseId(const char* name, int* id);

// Adds the LBC to the load case with LBC scale 1.0. 3001308 for a combined
// load case; 13000004 when the load case holds the LBC already.
int DbAddLbcToLoadCase(int loadCaseId, int lbcId, int priority);
