// Built-ins that size virtual arrays and virtual strings at run time.
#pragma once

struct SmValue;

void SmBltSysAllocateArray(int argc, SmValue* argv, SmValue* result);
void SmBltSysReallocateArray(int argc, SmValue* argv, SmValue* result);
void SmBltSysFreeArray(int argc, SmValue* argv, SmValue* result);
void SmBltSysAllocateString(int argc, SmValue* argv, SmValue* result);
void SmBltSysReallocateString(int argc, SmValue* argv, SmValue* result);
