// Built-in registry: host functions registered by name (any letter case)
// and their invocation from running code.
#pragma once

struct SmValue;

// Calling form of a built-in: argument count, argument cells, result cell.
typedef void (*SmBltFunction)(int argc, SmValue* argv, SmValue* result);

// Creates the registry once and registers the core built-ins, then those of
// every registrar added.
void SmBltInit();
// A function of a higher layer that registers its built-ins. Added once (a
// second add of the same function does nothing); it runs at once when the
// registry exists and again each time SmBltInit makes the registry afresh.
typedef void (*SmBltRegistrar)();
void SmBltAddRegistrar(SmBltRegistrar registrar);
// Names of 32 characters or more report 7000024; a name registered already
// reports 7000138 and the first registration stays.
void SmBltRegisterEx(const char* name, SmBltFunction function, void* data);
void SmBltRegister(const char* name, SmBltFunction function);
SmBltFunction SmBltFind(const char* name);
void* SmBltFindData(const char* name);
// 0 removed, 1 not found (or a name of 32 characters or more).
int SmBltUnregister(const char* name);
void SmBltFreeAll();
// Calls visit with each registered name, in the registry's table order.
void SmBltWalk(void (*visit)(const char* name, void* context), void* context);
// sys_list_kvs_functions: writes the built-in names and the functions of
// each library of the search list as trace lines; the result is 0, or 5
// when a library could not be opened.
void SmBltList(int argc, SmValue* argv, SmValue* result);
// 1 when the name is not a registered built-in (nothing done); otherwise
// runs it with reference cells to the caller's arguments and returns 0.
int SmBltInvoke(const char* name, int argc, SmValue* cells, SmValue* result);
// A registered built-in found once and invoked many times: the handle
// stays valid while SmBltGeneration answers the same number.
struct SmBltEntry;
SmBltEntry* SmBltEntryFind(const char* name);
// Changes whenever a built-in is registered or removed.
extern unsigned SmBltGenerationNumber;
inline unsigned SmBltGeneration() { return SmBltGenerationNumber; }
// SmBltInvoke on a found built-in.
void SmBltInvokeEntry(SmBltEntry* entry, int argc, SmValue* cells, SmValue* result);
// 1 for a registered built-in, 2 for a script function held in the
// function table, 3 for one found in the temporary library or a library
// of the search list (by their cached directories; mode 2 also reads the
// directories again and tries a library or object file named after the
// function along the script path), else 0.
int SmFuncExists(const char* name, int mode);
// 2 for a built-in; 1 when no script function of that name is held; 0 with
// the argument count and two new arrays (free with MEM_FREE, application
// MEM_APPL_SM; null without arguments): each argument's data type and 1
// for an array argument. 7000065 when the arrays cannot be allocated.
int SmGetFuncInfo(const char* name, int* count, int** types, int** arrays);

// The geometry processing mode behind sys_poll_option: a routine that sets
// the mode and answers the one before (-1 only asks). The geometry services
// fill it at start-up; without it the built-in keeps the mode itself.
using SmPollOptionHook = int (*)(int mode);
void SmSetPollOptionHook(SmPollOptionHook hook);

// Registers the interpreter's own built-ins; ends with SmBltStringsRegister.
void SmBltSysRegister();
// Registers the built-ins of unevaluated values and back-quote expansion.
void SmBltStringsRegister();
