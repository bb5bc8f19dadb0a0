// Recording of built-in calls: calls compiled as recordable (a statement
// beginning with ">") are written as script lines before they run, with a
// declaration for each output variable the record does not yet declare.
#pragma once

struct SmValue;

constexpr int SM_REC_NO_LEVEL = 9999999;
constexpr int SM_REC_ARGS = 64;

// Performs a call by name (the executor's call of a named function).
typedef void (*SmRecPerform)(const char* name, int argc, SmValue* args, SmValue* result);

// Writes the call's record lines when due, then performs it.
void SmRecCall(const char* name, int argc, SmValue* args, SmValue* result, SmRecPerform perform);
// Mode: bit 1 and bit 2 suppress recording; bit 2 only for the next call.
// Returns the previous mode; 2 is not taken while bit 1 is set.
int SmRecSetCallOpt(int mode);
// Option byte of argument position 1 to 64; the previous value, or -1.
int SmRecSetArgOpt(int position, int value);
// Sets the byte to 7 (recorded by name, declared, class prefix).
int SmRecResetArgOpt(int position);
// Writes one record line unless the mode suppresses it.
void SmRecWrite(const char* text);
void SmRecUndo();
void SmRecCommit();
void SmRecReset();
// Declares STRING ids[VIRTUAL] in the record and in the interpreter, once.
void SmRecDeclareIds();
// The recorded name of an argument's variable: "?noarg?" without a name;
// with option bit 4 the class part of the called name as a prefix.
void SmRecWorkName(char* buffer, int size, const SmValue* variable, int option, const char* called);
// After leading blanks and tabs and one optional carriage return: whether
// any character below the blank other than a tab occurs.
bool SmTextHasControl(const char* text);

void SmBltSysSfCallopt(int argc, SmValue* argv, SmValue* result);
void SmBltSysSfArgopt(int argc, SmValue* argv, SmValue* result);
void SmBltSysSfWrite(int argc, SmValue* argv, SmValue* result);
void SmBltSysSfVwclear(int argc, SmValue* argv, SmValue* result);
void SmBltSysSfUndo(int argc, SmValue* argv, SmValue* result);
void SmBltSysSfCommit(int argc, SmValue* argv, SmValue* result);
