// The application region of an LBC, and optionally the FE entities it was
// evaluated onto, as one pick-list text. Memory comes from the tracked
// allocator under application 25; failures are reported through WarnUser
// with the reporting function's name.
#pragma once

struct SmValue;

// Frees *text when set, then builds the text of the regions whose id (as
// decimal text) occurs in regionIdText (a substring test: "12" selects
// regions 1 and 2); addAssFem 1 adds the LBC's FE regions of those regions.
// The text belongs to the caller (empty when nothing is selected; null after
// a failure). 0; -1 for a rejected argument or entity; 2001082 when memory
// runs out; else the failing call's status.
int GetOneLbcAppReg(int lbcId, const char* regionIdText, int addAssFem, char** text);
// The same into a script string value; 0 or the failing status.
int GetOneLbcAppRegKVS(int lbcId, const char* regionIdText, int addAssFem, SmValue* out);
