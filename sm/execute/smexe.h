// Executor of compiled command-language code: call records, the evaluation
// stack, temporaries and the instruction loops.
//
// A call runs on the first of these tiers that takes it; each hands over to
// the next without anything visible done twice:
// - Registers (smexepure.h; the form's operations and plans in
//   smexepureplan.h, their compiler in smexepurecompile.cpp, the runtime
//   in smexepure.cpp): a function of number locals and small local arrays
//   (FOR loops of them, array and STRING arguments read, elements of its
//   arrays and GLOBAL and STATIC numbers written, lines written as its last
//   steps) runs whole on registers while no call is traced and no debugging
//   option is on. A run that meets anything else is abandoned (what it
//   changed is put back) and the call runs again from its start on the
//   tiers below.
// - The call paths (smexecall.cpp): a call made from a running plain loop
//   enters its frame from the function's plan, made once per function (its
//   GLOBAL declarations bound to the variables found while no global has
//   been created or removed since); every other call takes the general
//   steps (arguments checked, symbols copied, statics and globals bound).
//   Both then run the frame's code.
// - The plain loop (smexeplain.cpp) runs the code first, decoded once per
//   offset, with one jump per instruction; statements of plain numbers run
//   as compiled register operations (smexenum.cpp) behind guards that send
//   a statement whose variables or built-ins have changed to the general
//   path from its first instruction. It answers the offset of the first
//   instruction it leaves.
// - The general loop (smexeloop.cpp) runs that instruction, and every
//   instruction while a trace or check is on, then gives the plain loop the
//   next one. Its operators work on stack entries of any kind (smexeops.h);
//   the stack, temporaries and call records are in smexestate.h and
//   smexestack.cpp, the frames in smexeframe.h.
#pragma once

struct SmValue;
struct SmFunction;

constexpr int SM_EXE_MAX_DEPTH = 200;

// Runs the function to completion and copies its result into the result
// cell (which then owns its data; free it with SmSymbFree).
void SmFuncExecute(SmFunction* function, int argc, SmValue* cells, SmValue* result);
// The call part of a function call: a built-in runs at once; *enter
// receives the script function to enter, or null.
void SmExeFunction(const char* name, int argc, SmValue* cells, SmValue* result, SmFunction** enter);

// Calls a built-in or script function by name from host code; the
// result cell then owns its data.
void SmCallScriptFunction(const char* name, int argc, SmValue* cells, SmValue* result);
// SmCallScriptFunction for an integer answer: the function's result when
// it is an integer scalar, 0 for any other result (whose data is never
// read as an integer) or none.
int SmCallScriptFunctionInt(const char* name, int argc, SmValue* cells);

// Call records. Depth -1 when nothing runs.
int SmExeCallDepth();
// Pushes a record for a built-in call: the new depth, or -1 at the limit.
int SmExeCallPush(int argc, SmValue* cells, const char* builtinName);
void SmExeCallPop();
SmValue* SmExeCallCells(int depth);
const char* SmExeCallName(int depth);
int SmExeCallStatement(int depth);
// The class part (before the first ".") of the name of the function one
// call level below the current one, lower-cased, at most size - 1
// characters; empty at depth 0, for a level without a function and for a
// name without a class part.
void SmCurrentClassName(int size, char* buffer);

// Temporaries: level 0 the current call level, 1 the caller's, negative
// the global list. Blocks of kinds 1, 3, 5 and 6 are freed with the list.
void SmExeTempAdd(int level, int kind, void* block);
void SmExeTempFreeLevel();
// Replaces the block address in every temporary node of every call level
// and of the global list (after the block was reallocated).
void SmExeTempFix(void* oldBlock, void* newBlock);
// Adds n blanks to the trace indentation of calls (removes -n when
// negative, not below 0), wrapping to 0 when it would reach 100.
void SmTraceIndent(int n);
void SmExeTempFreeGlobal();

// Drops the decoded code kept for a function that is being released.
void SmExePlainForget(const SmFunction* function);

// Reads the debugging options again (the IDEBUG directive calls it):
// byte-code trace, memory verification, picket checks, temporary trace.
void SmExeDebugOptionsChanged();
// Checks the pickets around the data of a picketed local, static, class or
// global variable while picket generation is on: 7000011 names a variable
// whose pickets are damaged. 1 when they are intact or not checked.
int SmFuncDynCheck(SmValue* value);
// Memory verification of the current mode: 1 when it passed; a failure is
// reported and turns the verification off.
int SmExeVerifyMemory();

// The local areas of the running calls and the data of their virtual
// locals (SmVirtualUncharge), counted in bytes against a total
// (SM_EXE_MEMORY_TOTAL unless set): Take answers false, counting nothing,
// when bytes more would pass it; Give counts them out again.
constexpr long long SM_EXE_MEMORY_TOTAL = 2LL << 30;
bool SmExeMemoryTake(long long bytes);
void SmExeMemoryGive(long long bytes);
long long SmExeMemoryHeld();
// Sets the total (0: SM_EXE_MEMORY_TOTAL) and answers the one it replaces.
long long SmExeMemorySetTotal(long long bytes);

// Evaluation stack.
int SmStackDepth();
// Drops the entries of the current level.
void SmStackRestoreBase();
void SmStackReset();
