// The user's resultant failure routine of composite materials, a script
// function reached through the interpreter's host calls.
#pragma once

// Calls the named script function with three real arrays of na, nb and nc
// values (which it may assign) and answers its integer result, 0 when the
// call gave none.
using CmScriptCaller = int (*)(const char* function, float* a, int na, float* b, int nb, float* c, int nc);
// Installs the caller (null removes it); returns the previous one.
CmScriptCaller CmSetScriptCaller(CmScriptCaller caller);

// Calls "kv8cm_create_res_fail_user.user" with a (6 values), b (8) and c
// (3); its integer result, 0 without a result or without a caller.
int CmCreateResFailUser(float a[6], float b[8], float c[3]);
