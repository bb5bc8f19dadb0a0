// The application regions of an LBC, and optionally the FE entities it was
// evaluated onto, as one pick-list string. Memory comes from the tracked
// allocator under application 25; failures are reported through WarnUser
// with the reporting function's name.
#pragma once

struct SmValue;

// *text (freed first when set) receives the string of the regions whose id
// text occurs in regionIdText ("12": regions 1 and 2), with the FE regions of
// those regions when addAssFem is 1, duplicates removed; an empty string when
// there is nothing to list. The string belongs to the caller (MemFree,
// application 25). 0; -1 for a rejected argument or entity kind; 2001082
// when memory runs out; else the failing callee's status, with *text null.
int GetOneLbcAppReg(int lbcId, const char* regionIdText, int addAssFem, char** text);
// The same into the script string variable `out` (a virtual string).
int GetOneLbcAppRegKVS(int lbcId, const char* regionIdText, int addAssFem, SmValue* out);
