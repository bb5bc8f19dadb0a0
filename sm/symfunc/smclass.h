// Classes: the CLASSWIDE variables shared by the functions of one class,
// kept in one storage block per class name until the class is cleared.
#pragma once

struct SmFunction;
struct SmValue;

// Name of the class being compiled; "" outside a CLASS definition.
void SmClassSetCompiling(const char* name);
const char* SmClassCompiling();
// The variable of that class (names without regard to case), or null.
SmValue* SmClassGetVar(const char* className, const char* varName);
// Gives the class a new variable shaped like the symbol, with zeroed data;
// null after 7000065 (severity 6).
SmValue* SmClassAddVar(const char* className, const SmValue* symbol);
// In a function of the class being compiled: the function's CLASSWIDE
// reference to the class variable of that name, created on first use; null
// when the class has no such variable.
SmValue* SmClassFindSymbol(const char* name);
// Points the CLASSWIDE references of a function read from a library at the
// variables of its class (the part of its name before the first "."), giving
// the class a zeroed variable of the declared shape where it has none.
// Returns how many references stay unbound because the class variable of
// that name has another type, length or bounds.
int SmClassBindFunction(SmFunction* record);
// Frees the storage of that class (every class when name is null), writing
// "Freeing class storage for %s" unless quiet; returns how many were freed.
int SmClearClass(const char* name, int quiet);
// Writes the class's variables as declarations with values to the file, or
// to standard output when it has no name or cannot be opened.
void SmClassDump(const char* className, const char* fileName);
// Clears the record mark of every class variable.
void SmClassClearMarks();
