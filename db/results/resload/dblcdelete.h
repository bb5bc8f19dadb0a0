// Deletion of a load case with its dependants: the load cases that name it
// as their dynamic load case, its places in combinations and jobs, its LBC
// entries and its result cases.
#pragma once

constexpr int DB_STS_ACTIVE_LOAD_CASE = 13000076;

// 13000052 when no load case has the name; 13000076 (nothing deleted) when
// it, or a load case naming it as dynamic load case, is the active one.
int DbFDeleteLoadCase(const char* name);
