// Combined load cases: load cases whose content is a weighted list of other
// load cases (their members) instead of LBC entries. Every function returns
// 0 or a status unless it says otherwise.
#pragma once

// Creates a combination (type 1, scale 1.0, no LBC entries) of the members
// with their factors. A member id that names no load case ends the storing
// of members there (alerted, status 0). 13000075 when the name is in use.
int DbCreateLoadCaseCombine(const char* name, const char* description, int nMembers, const int* memberIds,
                            const float* memberScales, int* id);
int DbCreateLoadCaseCombineD(const char* name, const char* description, int nMembers, const int* memberIds,
                             const double* memberScales, int* id);
// Renames the combination and replaces its description and members;
// 13000075 for an ordinary load case or a name held by another.
int DbModifyLoadCaseCombine(int id, const char* name, const char* description, int nMembers, const int* memberIds,
                            const float* memberScales);
// The combination of that name: id, description (a buffer of 256), members
// and factors (narrowed to single precision with saturation). 13000052 when
// no load case has the name; an ordinary load case has 0 members.
int DbGetLoadCaseCombine(const char* name, int* id, char* description, int* nMembers, int* memberIds,
                         float* memberScales);
int DbCountLoadCaseCombineLcs(const char* name, int* nMembers);
// 1 when the load case exists and has members, else 0.
int DbIsLoadCaseCombine(int id);

// Walk over the combinations that contain one load case (one walk at a
// time): Init answers 0, or the engine's result when the load case does not
// exist; Next gives the id of each such combination once, 0 at the end.
int DbInitLoadCaseCombineByLc(int id);
int DbNextLoadCaseCombineByLc();
void DbDoneLoadCaseCombineByLc();

// A stored factor as single precision: magnitudes below the smallest normal
// value give 0, beyond the largest finite value that value with the sign
// (NaN: positive).
float DbLcCombineNarrow(double factor);
