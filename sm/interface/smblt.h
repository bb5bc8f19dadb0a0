// Built-in registry: host functions registered by name (any letter case)
// and their invocation from running code.
#pragma once

struct SmValue;

// Calling form of a built-in: argument count, argument cells, result cell.
typedef void (*SmBltFunction)(int argc, SmValue* argv, SmValue* result);

// Creates the registry once and registers the core built-ins.
void SmBltInit();
// Names of 32 characters or more report 7000024; a name registered already
// reports 7000138 and the first registration stays.
void SmBltRegisterEx(const char* name, SmBltFunction function, void* data);
void SmBltRegister(const char* name, SmBltFunction function);
SmBltFunction SmBltFind(const char* name);
void* SmBltFindData(const char* name);
// 0 removed, 1 not found (or a name of 32 characters or more).
int SmBltUnregister(const char* name);
void SmBltFreeAll();
// 1 when the name is not a registered built-in (nothing done); otherwise
// runs it with reference cells to the caller's arguments and returns 0.
int SmBltInvoke(const char* name, int argc, SmValue* cells, SmValue* result);
// 1 for a registered built-in, else 0.
int SmFuncExists(const char* name, int mode);

// Registers the interpreter's own built-ins.
void SmBltSysRegister();
