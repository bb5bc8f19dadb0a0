// Evaluation pick-list reader: reads pick-list text straight into the
// current evaluation store as a list of sublists, one per picked entity,
// with immediates and nested groups.
#pragma once

struct LpNode;

constexpr int LP_STS_READ_TOO_DEEP = 14000309;
constexpr int LP_STS_READ_UNKNOWN_WORD = 14000310;
constexpr int LP_STS_READ_SYNTAX = 14000311;

// 0 with the list (ended by a nil atom), 14000309, 14000310, 14000311 or
// 14000001.
int LpEvalPicklistRead(const char* text, LpNode** list);
