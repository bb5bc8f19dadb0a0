// The executor's state, shared by its files: the call records, the
// evaluation stack and its entries, the temporaries of each call level, the
// debugging options, the call trace and the run of a built-in.
#pragma once

#include <cassert>

#include "sm/execute/smexe.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

#include "sm/execute/smarray.h"
#include "sm/execute/smexepure.h"
#include "sm/interface/smblt.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltentry.h"
#include "sm/misc/smbltmath.h"
#include "sm/misc/smbltrec.h"
#include "sm/misc/smdynstr.h"
#include "sm/misc/smout.h"
#include "sm/misc/smsupport.h"
#include "sm/misc/smuneval.h"
#include "sm/parser/smcode.h"
#include "sm/parser/smcomp.h"
#include "sm/parser/smdirective.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

// Stack entry kinds.
constexpr int SM_ENTRY_INT = 1, SM_ENTRY_REAL = 2, SM_ENTRY_LOGICAL = 3, SM_ENTRY_WIDGET = 5, SM_ENTRY_REF = 101,
              SM_ENTRY_VALUE = 102;
static_assert(SM_ENTRY_INT == SM_TYPE_INTEGER && SM_ENTRY_REAL == SM_TYPE_REAL && SM_ENTRY_LOGICAL == SM_TYPE_LOGICAL &&
              SM_ENTRY_WIDGET == SM_TYPE_WIDGET);
// A slot that refers to a symbol cell of the running frame: the entry a
// reference to it would be, built when it is popped.
constexpr int SM_ENTRY_SYMBOL = 100;
constexpr int SM_STACK_SIZE = 100;
constexpr int SM_FRAME_ARGS = 64;

struct SmTempNode {
  int kind;
  SmTempNode* next;
  void* block;
};

struct SmCallRecord {
  int argc;
  SmValue* cells;
  SmFunction* function;
  char builtin[32];
  SmTempNode* temps;
  int stackBase;
};

// A popped stack entry: its kind and the cell it stands for.
struct SmStackEntry {
  int kind;
  SmValue cell;
};

// A stack slot: scalars and symbol references in the slot itself; entries
// of kinds SM_ENTRY_REF and SM_ENTRY_VALUE keep their cell in the cell
// array at the same position.
struct SmStackSlot {
  int kind;
  union {
    std::int32_t i;
    float r;
    SmValue* symbol;
  } v;
};

struct SmExeState {
  SmCallRecord calls[SM_EXE_MAX_DEPTH + 1];
  int depth = -1;
  SmStackSlot slots[SM_STACK_SIZE];
  SmValue cells[SM_STACK_SIZE];
  int top = 0;   // entries in use
  int base = 0;  // first entry of the current level
  SmTempNode* globalTemps = nullptr;
  int nesting = 0;
};

inline SmExeState smExeState;

inline SmExeState& smExe() { return smExeState; }

// The executor's invariants, checked in debug builds: the call depth lies
// from -1 (nothing runs) to the limit; the entries of the current level
// start at or above the caller's and at or below the top, which lies in
// the stack.
inline void smExeCheckState([[maybe_unused]] const SmExeState& e) {
  assert(e.depth >= -1 && e.depth <= SM_EXE_MAX_DEPTH);
  assert(e.base >= 0 && e.base <= e.top && e.top <= SM_STACK_SIZE);
  assert(e.depth < 0 || e.calls[e.depth].stackBase <= e.base);
}

// The debugging options the executor acts on (IDEBUG directive).
struct SmExeDebug {
  int inspect;  // every instruction runs on the general path: trace or verification
  int trace;    // byte-code trace
  int memVerify;
  int picketCheck;
  int picketGen;
  int memoryTrace;
  // Some option that planned calls do not honour is on: inspect, a memory
  // check or pickets.
  int general;
};
inline SmExeDebug smExeDebug{0, 0, 0, 0, 0, 0, 0};

constexpr int SM_MEMVER_CALL = 1, SM_MEMVER_LINE = 2, SM_MEMVER_OPCODE = 3;
constexpr int SM_MEMVER_MALLOC = 32, SM_MEMVER_PICKET = 64;

inline int smExeVerifyMode() { return smExeDebug.memVerify & 15; }

// Counts the instructions run on the general path and the built-ins it
// calls: only they change what the guards of compiled statements check.
// A script function called from the plain loop that leaves it the same
// ran entirely on plain loops or registers, which write numbers alone (a
// register run that writes a line counts a step), and the guards that
// passed before it hold after it.
inline std::uint64_t smExeGeneralSteps = 0;

// Numbers of the runs of the plain loop for the guards of compiled
// statements; 64 bits wide, they do not come round again.
inline std::uint64_t smNumRuns = 0;
inline std::uint64_t smNumNewRun() { return ++smNumRuns; }

// A cell a parameter may be bound to that the compiled statements read:
// an INTEGER or REAL scalar holding its value, or an element.
inline bool smNumRefReadable(const SmValue* target) {
  if (target->bounds || (target->dataType != SM_TYPE_INTEGER && target->dataType != SM_TYPE_REAL)) return false;
  const int c = target->storageClass;
  return c == SM_CLASS_LOCAL || c == SM_CLASS_GLOBAL || c == SM_CLASS_TEMPORARY ||
         (c == SM_CLASS_ELEMENT && target->value.p);
}

// A GLOBAL or STATIC declaration (not READONLY) of a writable INTEGER or
// REAL scalar holding its value, which compiled statements read and write
// where it is.
inline bool smNumBoundNumber(const SmValue* cell) {
  if ((cell->storageClass != SM_CLASS_GLOBAL_REF && cell->storageClass != SM_CLASS_STATIC_REF) ||
      (cell->flags & SM_FLAG_READONLY) || cell->bounds)
    return false;
  const SmValue* target = cell->value.ref;
  return target && (target->storageClass == SM_CLASS_GLOBAL || target->storageClass == SM_CLASS_STATIC_CELL) &&
         !target->bounds && (target->dataType == SM_TYPE_INTEGER || target->dataType == SM_TYPE_REAL) &&
         !(target->flags & SM_FLAG_READONLY);
}

void smExeFreeTemps(SmTempNode*& list);

void smExeTraceCall(const char* name, int entering, bool builtin = false);

[[gnu::noinline, gnu::cold]] void smExeBuiltinRunTraced(const SmBltEntry* entry, int argc, SmValue* argv,
                                                        SmValue* result);

const char* smStackNameAt(int at);

bool smEntryNumber(SmStackEntry& entry, int* type, std::int32_t* i, float* r);

int smEntryLogical(SmStackEntry& entry);

void smExeCopyOut(SmValue* source, SmValue* result);

// Pushes a call record with no script function: the new depth, or -1 at
// the limit. The name is cut to 31 characters.
[[gnu::always_inline]] inline int smExeRecordPush(int argc, SmValue* cells, const char* name, int nameLength) {
  SmExeState& e = smExe();
  if (e.depth >= SM_EXE_MAX_DEPTH) return -1;
  SmCallRecord& r = e.calls[++e.depth];
  r.argc = argc;
  r.cells = cells;
  r.function = nullptr;
  r.temps = nullptr;
  r.stackBase = e.base;
  const int n =
      nameLength < static_cast<int>(sizeof r.builtin) - 1 ? nameLength : static_cast<int>(sizeof r.builtin) - 1;
  std::memcpy(r.builtin, name, static_cast<size_t>(n));
  r.builtin[n] = '\0';
  return e.depth;
}

// Pushes the call record of a script function (the depth already checked)
// and starts its stack section above the caller's.
[[gnu::always_inline]] inline SmCallRecord& smExeRecordPushFunction(SmExeState& e, SmFunction* fn, int argc,
                                                                    SmValue* args) {
  // Callers look at the depth limit before they push.
  assert(e.depth < SM_EXE_MAX_DEPTH);
  smExeCheckState(e);
  SmCallRecord& record = e.calls[++e.depth];
  record.argc = argc;
  record.cells = args;
  record.function = fn;
  record.builtin[0] = '\0';
  record.temps = nullptr;
  record.stackBase = e.base;
  e.base = e.top;
  return record;
}

[[gnu::always_inline]] inline void smExeRecordPop() {
  SmExeState& e = smExe();
  if (e.depth < 0) return;
  if (e.calls[e.depth].temps) smExeFreeTemps(e.calls[e.depth].temps);
  --e.depth;
}

constexpr int SM_TRACE_CALLS = 1;
constexpr int SM_TRACE_BUILTIN_CALLS = 2;
constexpr int SM_TRACE_LINES = 4;
constexpr int SM_TRACE_EXITS = 8;
constexpr int SM_TRACE_BUILTIN_EXITS = 16;
constexpr int SM_TRACE_TIMESTAMP = 64;
// The flags under which a built-in call writes a trace line.
constexpr int SM_TRACE_BUILTINS = SM_TRACE_BUILTIN_CALLS | SM_TRACE_BUILTIN_EXITS | SM_TRACE_TIMESTAMP;
// Where trace lines go (standard output, standard error): no trace.
constexpr int SM_TRACE_OUTPUTS = 32 | 128;

// Trace indentation: one blank per traced call running, 0 to 99.
inline int smExeTraceDepth = 0;

// Adds n blanks (removes -n), wrapping to 0 at 100.
inline void smExeTraceIndent(int n) {
  int depth = smExeTraceDepth + n;
  if (depth < 0) depth = 0;
  smExeTraceDepth = depth >= 100 ? 0 : depth;
}

// The argument cell a built-in receives: a reference to the data of the
// argument (its evaluation when it is unevaluated, except where the
// built-in takes it unevaluated).
[[gnu::always_inline]] inline void smExeBuiltinArgument(const SmBltEntry* entry, int position, SmValue* data,
                                                        SmValue* cell) {
  if ((data->dataType & SM_TYPE_UNEVALUATED) && position != SmBltUnevaluatedArgument(entry->name)) {
    if (SmValue* value = SmUnevalValue(data)) data = value;
  }
  cell->index = -1;
  cell->storageClass = SM_CLASS_CALLER_REF;
  cell->dataType = data->dataType;
  cell->name = data->name;
  cell->flags = data->flags;
  cell->maxLen = data->maxLen;
  cell->bounds = data->bounds;
  cell->value.ref = data;
}

// The length of the text of the virtual string the last `v = v // text`
// appended to, while no other instruction that may write a variable's text
// has run since: the next append to the same string at the same address
// starts there instead of measuring the text.
struct SmAppendLength {
  const SmValue* cell;
  const void* data;
  size_t length;
};
inline SmAppendLength smAppendLength{nullptr, nullptr, 0};

inline void smExeForgetAppendLength() { smAppendLength.cell = nullptr; }

// Opcodes that write no variable's text (pushes, operators, branches,
// statement numbers, references to elements): the length above stays.
struct SmTextSafeOpcodes {
  bool safe[256] = {};
  SmTextSafeOpcodes() {
    const int opcodes[] = {SM_OPR_PUSH_ID,
                           SM_OPR_PUSH_INT,
                           SM_OPR_PUSH_REAL,
                           SM_OPR_PUSH_LOG,
                           SM_OPR_PUSH_WID,
                           SM_OPR_PUSH_STRING,
                           SM_OPR_PUSH_ID_BYTE,
                           SM_OPR_PUSH_INT_BYTE,
                           SM_OPR_PUSH_TRUE,
                           SM_OPR_PUSH_FALSE,
                           SM_OPR_PUSH_LONG_STRING,
                           SM_OPR_EQUALITY,
                           SM_OPR_INEQUALITY,
                           SM_OPR_LESS_THAN,
                           SM_OPR_LESS_EQUAL,
                           SM_OPR_GREATER_THAN,
                           SM_OPR_GREATER_EQUAL,
                           SM_OPR_PLUS,
                           SM_OPR_MINUS,
                           SM_OPR_TIMES,
                           SM_OPR_DIVIDE,
                           SM_OPR_POWER,
                           SM_OPR_CONCATONATE,
                           SM_OPR_LOGICAL_AND,
                           SM_OPR_LOGICAL_OR,
                           SM_OPR_UMINUS,
                           SM_OPR_UPLUS,
                           SM_OPR_NOT,
                           SM_OPR_BREAK,
                           SM_OPR_CONTINUE,
                           SM_OPR_IF_THEN,
                           SM_OPR_ELSE,
                           SM_OPR_ELSE_IF_THEN,
                           SM_OPR_END_THEN,
                           SM_OPR_END_IF,
                           SM_OPR_FOR,
                           SM_OPR_FOR_INIT,
                           SM_OPR_FOR_BY,
                           SM_OPR_FOR_TO,
                           SM_OPR_END_FOR,
                           SM_OPR_REPEAT,
                           SM_OPR_UNTIL,
                           SM_OPR_END_REPEAT,
                           SM_OPR_WHILE,
                           SM_OPR_END_WHILE,
                           SM_OPR_STMT_NUMBER,
                           SM_OPR_ARRAY,
                           SM_OPR_ARRAY_RANGE,
                           SM_OPR_ARY_OFF,
                           SM_OPR_ARY_LONG_OFF,
                           SM_OPR_DEBUG_LINE};
    for (int opcode : opcodes) safe[opcode] = true;
  }
};
inline const SmTextSafeOpcodes smTextSafe;

// Runs a built-in on its argument cells under a call record of its own.
[[gnu::always_inline]] inline void smExeBuiltinCall(const SmBltEntry* entry, int argc, SmValue* argv, SmValue* result) {
  // Registered names are shorter than the entry's name field.
  if (smExeRecordPush(argc, argv, entry->name, SM_BLT_NAME - 1) < 0) {
    SmMsgCode(103, 7000026);
    return;
  }
  entry->function(argc, argv, result);
  if (smExeDebug.picketCheck) [[unlikely]]
    for (int i = 0; i < argc; ++i) SmFuncDynCheck(&argv[i]);
  smExeRecordPop();
}

[[gnu::always_inline]] inline void smExeBuiltinRun(const SmBltEntry* entry, int argc, SmValue* argv, SmValue* result) {
  // A built-in may write the text of any variable.
  smExeForgetAppendLength();
  if (SmTraceMask() & SM_TRACE_BUILTINS) [[unlikely]]
    smExeBuiltinRunTraced(entry, argc, argv, result);
  else
    smExeBuiltinCall(entry, argc, argv, result);
}

// Pushes a temporary copy of a text constant of the code (length bytes, the
// last read as its end), as the general path pushes it; 7000065 when no
// memory is left, with nothing pushed.
void smExePushString(const unsigned char* text, int length);

inline bool smStackPush(int kind, const SmValue& cell) {
  SmExeState& e = smExe();
  if (e.top >= SM_STACK_SIZE) {
    SmMsgCode(104, 7000114);
    return false;
  }
  e.slots[e.top].kind = kind;
  e.cells[e.top] = cell;
  ++e.top;
  return true;
}

[[gnu::always_inline]] inline void smStackPushScalar(int kind, std::int32_t i, float r) {
  SmExeState& e = smExe();
  if (e.top >= SM_STACK_SIZE) {
    SmMsgCode(104, 7000114);
    return;
  }
  SmStackSlot& slot = e.slots[e.top++];
  slot.kind = kind;
  if (kind == SM_ENTRY_REAL)
    slot.v.r = r;
  else
    slot.v.i = i;
}

inline void smStackPushInt(std::int32_t v) { smStackPushScalar(SM_ENTRY_INT, v, 0.0f); }
inline void smStackPushReal(float v) { smStackPushScalar(SM_ENTRY_REAL, 0, v); }
inline void smStackPushLogical(int v) { smStackPushScalar(SM_ENTRY_LOGICAL, v, 0.0f); }

// The cell the slot at position `at` stands for (a temporary for a scalar,
// a reference for a symbol) and the kind of entry it is.
[[gnu::always_inline]] inline int smStackCellAt(int at, SmValue* cell) {
  SmExeState& e = smExe();
  const SmStackSlot& slot = e.slots[at];
  switch (slot.kind) {
    case SM_ENTRY_SYMBOL:
      *cell = *slot.v.symbol;
      cell->storageClass = SM_CLASS_CALLER_REF;
      cell->value.ref = slot.v.symbol;
      return SM_ENTRY_REF;
    case SM_ENTRY_REF:
    case SM_ENTRY_VALUE:
      *cell = e.cells[at];
      return slot.kind;
    default:
      // The scalar kinds are their data types.
      SmValueSetTempNumber(cell, slot.kind, slot.v.i);
      return slot.kind;
  }
}

inline bool smStackPop(SmStackEntry* out) {
  SmExeState& e = smExe();
  if (e.top <= e.base) {
    SmMsgCode(104, 7000115);
    out->kind = 0;
    SmSymbInit(&out->cell);
    return false;
  }
  --e.top;
  out->kind = smStackCellAt(e.top, &out->cell);
  return true;
}

// The cell that holds an entry's data.
inline SmValue* smEntryData(SmStackEntry& entry) {
  return entry.kind == SM_ENTRY_REF ? SmSymbResolve(&entry.cell) : &entry.cell;
}
