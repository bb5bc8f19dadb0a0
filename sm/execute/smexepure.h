// Calls of numeric script functions run on registers: functions whose
// locals are INTEGER, REAL or LOGICAL scalars or INTEGER and REAL arrays
// of fixed bounds (zero at each call) and whose parameters are such
// scalars, INTEGER or REAL arrays (elements read and written with INTEGER
// subscripts, or the whole array passed on) or STRING scalars (read as
// texts, or passed on), whose only control records are FOR loops of
// their locals, WHILE and REPEAT loops and SWITCHes of numbers, which
// write their own locals, elements of their array parameters and GLOBAL
// and STATIC INTEGER and REAL scalars, call nothing but such functions and
// built-ins whose form for plain numbers computes from its arguments alone
// (and the lengths, parts and places of texts), and write lines (write, write_line of
// numbers and texts) only as their last steps, in the outermost call on
// registers. What a run may change is known when it starts (the arrays
// its outermost call is given, its frames' own arrays, GLOBAL and STATIC
// scalars) and kept so that it can be put back, by a log of old values or
// at most one copy of those arrays: a run that meets anything but the
// plain case puts them back and the call runs again from its start on the
// general path. A line is written at once; nothing after it in the run can
// abandon it.
#pragma once

#include <cstdint>

struct SmFunction;
struct SmValue;

// What ends a run besides its code, as the executor reads it.
struct SmExePureStops {
  const int* abort;
  const int* interrupts;
  const int* secondInterrupts;
  int runLimit;
  int secondLimit;
};

constexpr int SM_EXE_PURE_DONE = 1;
constexpr int SM_EXE_PURE_REFUSED = 0;
constexpr int SM_EXE_PURE_ABANDONED = -1;

// Runs one call of fn on registers. level is the executor's call depth
// before the call, stackRoom the entries its evaluation stack has left;
// stops null reads them anew. SM_EXE_PURE_DONE with the answer in out (if
// any) as a temporary INTEGER or REAL; SM_EXE_PURE_REFUSED when the
// function or its arguments do not qualify or a stop is due (nothing run);
// SM_EXE_PURE_ABANDONED when the run met a case it leaves to the general
// path (what it changed put back), or when host code that a line written
// ran set the abort flag (what it changed up to that line stays; the
// general path stops at once).
int SmExePureCall(SmFunction* fn, int argc, SmValue* args, SmValue* out, int level, int stackRoom,
                  const SmExePureStops* stops);

// The last function SmExePureCall found not to qualify, with the function
// table's and the registry's generations it was found under: while they
// stay, its calls are refused at once.
struct SmExePureRefusal {
  const SmFunction* function;
  unsigned functions;
  unsigned builtins;
};
inline SmExePureRefusal smExePureRefusal{nullptr, 0, 0};

// 1 when fn runs on registers under the current function table and
// registry (its plan is made when needed).
int SmExePureQualifies(SmFunction* fn);
