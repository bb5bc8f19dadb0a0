// Function table: the compiled script functions held in memory.
#pragma once

struct SmFunction;
struct SmValue;

constexpr int SM_FUNC_SLOTS = 100;

// Copies a freshly compiled record (symbols, their names, bounds, constant
// data, the code from the code buffer) into a free slot and returns the
// slot's record. With replace, a function of the same name is replaced; one
// that is running keeps its slot until it returns and is no longer found.
// A full table makes room (SmFuncMakeRoom); null after 7000039 when it
// cannot, or 7000065.
SmFunction* SmFuncInstall(int replace, SmFunction* record);
// Empties one slot and returns its index, or -1: a free slot, else the
// next function in turn that is not running and holds no STATIC array or
// string data. A function found in no library (or with STATIC variables)
// is first written to the temporary library, from which a call loads it.
int SmFuncMakeRoom();
// A recompiled record takes over the STATIC storage of the held function
// it replaces (which gets the record's fresh storage) when the held one is
// not running and both declare the same statics in the same order, with
// the same type, length and bounds: the values survive the recompilation.
void SmFuncTakeStatics(SmFunction* held, SmFunction* record);
// The function of that name (any letter case), or null.
SmFunction* SmFuncFind(const char* name);
// Changes whenever a function is installed, replaced or freed: a function
// found by name stays the one found while it answers the same number.
extern unsigned SmFuncGenerationNumber;
inline unsigned SmFuncGeneration() { return SmFuncGenerationNumber; }
// 1 when a function other than `except` that has run refers to the global
// of that name (any letter case) through a GLOBAL declaration.
int SmFuncGlobalUsedElsewhere(const char* name, const SmFunction* except);
// 1 when the function declares STATIC variables: it holds their storage.
int SmFuncHasStaticStorage(const SmFunction* record);
// 1 when the function is running.
int SmFuncInUse(const SmFunction* record);
// 1 when the record is one of the table's: its code and symbols change only
// with SmFuncGeneration.
int SmFuncHeld(const SmFunction* record);
// Frees the functions of that name (all when name is null) that are not
// running; returns how many were freed. Freeing all starts the search for a
// slot to evict at the first slot again, as in a new table.
int SmFuncClear(const char* name);
// Number of functions held.
int SmFuncCount();
// Clears the record mark of the symbols of every function held and of
// their static storage.
void SmFuncClearMarks();
