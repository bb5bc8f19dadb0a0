// Executor: call records, evaluation stack, temporaries and the
// instruction loop of compiled code.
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

namespace {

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

SmExeState smExeState;

inline SmExeState& smExe() { return smExeState; }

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
SmExeDebug smExeDebug{0, 0, 0, 0, 0, 0, 0};

constexpr int SM_MEMVER_CALL = 1, SM_MEMVER_LINE = 2, SM_MEMVER_OPCODE = 3;
constexpr int SM_MEMVER_MALLOC = 32, SM_MEMVER_PICKET = 64;

inline int smExeVerifyMode() { return smExeDebug.memVerify & 15; }

// Counts the instructions run on the general path and the built-ins it
// calls: only they change what the guards of compiled statements check.
// A script function called from the plain loop that leaves it the same
// ran entirely on plain loops, which write numbers alone, and the guards
// that passed before it hold after it.
std::uint64_t smExeGeneralSteps = 0;

// Numbers of the runs of the plain loop for the guards of compiled
// statements; 64 bits wide, they do not come round again.
std::uint64_t smNumRuns = 0;
inline std::uint64_t smNumNewRun() { return ++smNumRuns; }

// A cell a parameter may be bound to that the compiled statements read:
// an INTEGER or REAL scalar holding its value, or an element.
inline bool smNumRefReadable(const SmValue* target) {
  if (target->bounds || (target->dataType != SM_TYPE_INTEGER && target->dataType != SM_TYPE_REAL)) return false;
  const int c = target->storageClass;
  return c == SM_CLASS_LOCAL || c == SM_CLASS_GLOBAL || c == SM_CLASS_TEMPORARY ||
         (c == SM_CLASS_ELEMENT && target->value.p);
}

void smExeFreeTemps(SmTempNode*& list) {
  while (list) {
    SmTempNode* next = list->next;
    if (smExeDebug.memoryTrace) {
      char line[64];
      std::snprintf(line, sizeof line, "TempFree %d 0x%lx", list->kind,
                    static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(list->block)));
      SmTraceWrite(line);
    }
    if (list->block && (list->kind == 1 || list->kind == 3 || list->kind == 5 || list->kind == 6))
      MEM_FREE(MEM_APPL_SM, list->block);
    MEM_FREE(MEM_APPL_SM, list);
    list = next;
  }
}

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
int smExeTraceDepth = 0;

// Adds n blanks (removes -n), wrapping to 0 at 100.
inline void smExeTraceIndent(int n) {
  int depth = smExeTraceDepth + n;
  if (depth < 0) depth = 0;
  smExeTraceDepth = depth >= 100 ? 0 : depth;
}

// Milliseconds since local midnight.
long smExeTraceClock() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const long ms =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 1000L + ms;
}

// The call (entering) or exit trace line of a script function (or, with builtin set, of a
// built-in), at the indentation of the calls running.
void smExeTraceCall(const char* name, int entering, bool builtin = false) {
  const int mask = SmTraceMask();
  const std::string indent(static_cast<size_t>(smExeTraceDepth), ' ');
  const int shown = builtin ? (entering ? SM_TRACE_BUILTIN_CALLS : SM_TRACE_BUILTIN_EXITS)
                            : (entering ? SM_TRACE_CALLS : SM_TRACE_EXITS);
  const char* form = entering ? "%s[Call to   %s]" : "%s[Exit from %s]";
  char line[200];
  line[0] = '\0';
  if ((mask & shown) && (mask & SM_TRACE_TIMESTAMP)) {
    const int n = std::snprintf(line, sizeof line, form, indent.c_str(), name);
    if (n > 0 && n < static_cast<int>(sizeof line))
      std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "; Timestamp: %ld", smExeTraceClock());
  } else if (mask & shown) {
    std::snprintf(line, sizeof line, form, indent.c_str(), name);
  } else {
    std::snprintf(line, sizeof line, "%s Timestamp: %ld", entering ? "Call" : "Exit", smExeTraceClock());
  }
  SmTraceWrite(line);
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
SmAppendLength smAppendLength{nullptr, nullptr, 0};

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
const SmTextSafeOpcodes smTextSafe;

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

// A built-in call under the trace: its call line, one blank more while it runs, its exit line.
[[gnu::noinline, gnu::cold]] void smExeBuiltinRunTraced(const SmBltEntry* entry, int argc, SmValue* argv,
                                                        SmValue* result) {
  if (SmTraceMask() & (SM_TRACE_BUILTIN_CALLS | SM_TRACE_TIMESTAMP)) smExeTraceCall(entry->name, 1, true);
  smExeTraceIndent(1);
  smExeBuiltinCall(entry, argc, argv, result);
  smExeTraceIndent(-1);
  if (SmTraceMask() & (SM_TRACE_BUILTIN_EXITS | SM_TRACE_TIMESTAMP)) smExeTraceCall(entry->name, 0, true);
}

[[gnu::always_inline]] inline void smExeBuiltinRun(const SmBltEntry* entry, int argc, SmValue* argv, SmValue* result) {
  // A built-in may write the text of any variable.
  smExeForgetAppendLength();
  if (SmTraceMask() & SM_TRACE_BUILTINS) [[unlikely]]
    smExeBuiltinRunTraced(entry, argc, argv, result);
  else
    smExeBuiltinCall(entry, argc, argv, result);
}

// ---- stack ----------------------------------------------------------------

bool smStackPush(int kind, const SmValue& cell) {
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

// The name of the cell a slot stands for; null for a scalar.
const char* smStackNameAt(int at) {
  const SmExeState& e = smExe();
  const SmStackSlot& slot = e.slots[at];
  if (slot.kind == SM_ENTRY_SYMBOL) return slot.v.symbol->name;
  if (slot.kind == SM_ENTRY_REF || slot.kind == SM_ENTRY_VALUE) return e.cells[at].name;
  return nullptr;
}

bool smStackPop(SmStackEntry* out) {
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
SmValue* smEntryData(SmStackEntry& entry) {
  return entry.kind == SM_ENTRY_REF ? SmSymbResolve(&entry.cell) : &entry.cell;
}

// Numeric operand: true with its type (INTEGER or REAL) and value.
bool smEntryNumber(SmStackEntry& entry, int* type, std::int32_t* i, float* r) {
  SmValue* data = smEntryData(entry);
  const int t = data ? (data->dataType & SM_TYPE_MASK) : SM_TYPE_NONE;
  if (!data || data->bounds || (t != SM_TYPE_INTEGER && t != SM_TYPE_REAL)) {
    SmMsgCodeName(104, 7000113, entry.cell.name);
    *type = SM_TYPE_INTEGER;
    *i = 0;
    *r = 0.0f;
    return false;
  }
  const void* p = SmSymbDataPtr(data);
  *type = t;
  if (t == SM_TYPE_INTEGER)
    std::memcpy(i, p, sizeof *i);
  else
    std::memcpy(r, p, sizeof *r);
  return true;
}

int smEntryLogical(SmStackEntry& entry) {
  SmValue* data = smEntryData(entry);
  const int t = data ? (data->dataType & SM_TYPE_MASK) : SM_TYPE_NONE;
  if (data && !data->bounds && (t == SM_TYPE_LOGICAL || t == SM_TYPE_INTEGER)) {
    std::int32_t v;
    std::memcpy(&v, SmSymbDataPtr(data), sizeof v);
    if (t == SM_TYPE_INTEGER) SmMsgCodeName(101, 7000131, entry.cell.name);
    return v != 0;
  }
  SmMsgCodeName(104, 7000113, entry.cell.name);
  return 0;
}

// ---- arithmetic -----------------------------------------------------------

inline std::int32_t smExeTruncInt(double v) { return SmRealToInteger(v); }

inline float smExeBitsReal(std::int32_t bits) {
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

inline void smExeSetReal(SmStackSlot* slot, float v) {
  slot->kind = SM_ENTRY_REAL;
  slot->v.r = v;
}

inline void smExeSetInt(SmStackSlot* slot, std::int32_t v) {
  slot->kind = SM_ENTRY_INT;
  slot->v.i = v;
}

// The result of a binary arithmetic operator on two numbers (types and
// bits): an INTEGER when both are, else a REAL.
[[gnu::always_inline]] inline void smExeArithmeticOf(int opcode, int lt, std::int32_t l, int rt, std::int32_t r,
                                                     SmStackSlot* out) {
  if (lt == SM_TYPE_INTEGER && rt == SM_TYPE_INTEGER) {
    const std::int64_t a = l, b = r;
    switch (opcode) {
      case SM_OPR_PLUS:
        smExeSetInt(out, SmIntegerWrap(a + b));
        return;
      case SM_OPR_MINUS:
        smExeSetInt(out, SmIntegerWrap(a - b));
        return;
      case SM_OPR_TIMES:
        smExeSetInt(out, SmIntegerWrap(a * b));
        return;
      case SM_OPR_DIVIDE:
        if (b == 0) {
          SmMsgCode(103, 7000033);
          smExeSetInt(out, 0);
        } else {
          smExeSetInt(out, SmIntegerWrap(a / b));
        }
        return;
      default:
        smExeSetInt(out, smExeTruncInt(std::pow(static_cast<double>(a), static_cast<double>(b))));
        return;
    }
  }
  const float a = lt == SM_TYPE_INTEGER ? static_cast<float>(l) : smExeBitsReal(l);
  const float b = rt == SM_TYPE_INTEGER ? static_cast<float>(r) : smExeBitsReal(r);
  switch (opcode) {
    case SM_OPR_PLUS:
      smExeSetReal(out, a + b);
      return;
    case SM_OPR_MINUS:
      smExeSetReal(out, a - b);
      return;
    case SM_OPR_TIMES:
      smExeSetReal(out, a * b);
      return;
    case SM_OPR_DIVIDE:
      if (b == 0.0f) {
        SmMsgCode(103, 7000033);
        smExeSetReal(out, 0.0f);
      } else {
        smExeSetReal(out, a / b);
      }
      return;
    default:
      if (a < 0.0f && std::trunc(b) != b) {
        SmMsgCode(103, 7000071);
        smExeSetReal(out, 0.0f);
      } else {
        smExeSetReal(out, static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b))));
      }
      return;
  }
}

// Pushes the result of a binary arithmetic operator on two numbers.
void smExeArithmeticPush(int opcode, int lt, std::int32_t l, int rt, std::int32_t r) {
  SmStackSlot result;
  smExeArithmeticOf(opcode, lt, l, rt, r, &result);
  smStackPushScalar(result.kind, result.v.i, result.v.r);
}

void smExeArithmetic(int opcode) {
  SmStackEntry right, left;
  smStackPop(&right);
  smStackPop(&left);
  int lt, rt;
  std::int32_t li, ri;
  float lr, rr;
  const bool ok = smEntryNumber(left, &lt, &li, &lr) && smEntryNumber(right, &rt, &ri, &rr);
  if (!ok) {
    smStackPushInt(0);
    return;
  }
  std::int32_t lbits = li, rbits = ri;
  if (lt == SM_TYPE_REAL) std::memcpy(&lbits, &lr, 4);
  if (rt == SM_TYPE_REAL) std::memcpy(&rbits, &rr, 4);
  smExeArithmeticPush(opcode, lt, lbits, rt, rbits);
}

// The INTEGER or REAL scalar of a stack slot, read in place: true with its
// type and its bits; false when the entry needs the general path (arrays,
// elements, strings, unevaluated values, other types).
[[gnu::always_inline]] inline bool smExeSlotNumber(SmExeState& e, const SmStackSlot* slot, int* type,
                                                   std::int32_t* bits) {
  const int kind = slot->kind;
  if (static_cast<unsigned>(kind - SM_ENTRY_INT) <= SM_ENTRY_REAL - SM_ENTRY_INT) {
    *type = kind;
    *bits = slot->v.i;
    return true;
  }
  const SmValue* data;
  if (kind == SM_ENTRY_SYMBOL) {
    const SmValue* symbol = slot->v.symbol;
    if (symbol->storageClass == SM_CLASS_LOCAL) {
      // A local scalar holds its own value.
      const int t = symbol->dataType;
      if (static_cast<unsigned>(t - SM_TYPE_INTEGER) > SM_TYPE_REAL - SM_TYPE_INTEGER || symbol->bounds) return false;
      *type = t;
      *bits = symbol->value.i;
      return true;
    }
    data = SmSymbResolve(slot->v.symbol);
  } else if (kind == SM_ENTRY_REF) {
    data = SmSymbResolve(&e.cells[slot - e.slots]);
  } else if (kind == SM_ENTRY_VALUE) {
    data = &e.cells[slot - e.slots];
  } else {
    return false;
  }
  const int t = data->dataType;
  if ((t != SM_TYPE_INTEGER && t != SM_TYPE_REAL) || data->bounds) return false;
  *type = t;
  // An array element refers to its data.
  if (data->storageClass == SM_CLASS_ELEMENT)
    std::memcpy(bits, data->value.p, sizeof *bits);
  else
    *bits = data->value.i;
  return true;
}

// Binary arithmetic on the two top entries when both are plain numbers:
// they are read in place, with no copy of either. False when the general
// path must run.
[[gnu::always_inline]] inline bool smExeArithmeticDirect(int opcode) {
  SmExeState& e = smExe();
  if (e.top - e.base < 2) return false;
  int lt, rt;
  std::int32_t l, r;
  if (!smExeSlotNumber(e, &e.slots[e.top - 1], &rt, &r) || !smExeSlotNumber(e, &e.slots[e.top - 2], &lt, &l))
    return false;
  e.top -= 2;
  smExeArithmeticPush(opcode, lt, l, rt, r);
  return true;
}

// The comparison operator applied to two integers.
[[gnu::always_inline]] inline bool smExeCompareInts(int opcode, std::int32_t l, std::int32_t r) {
  switch (opcode) {
    case SM_OPR_EQUALITY:
      return l == r;
    case SM_OPR_INEQUALITY:
      return l != r;
    case SM_OPR_LESS_THAN:
      return l < r;
    case SM_OPR_LESS_EQUAL:
      return l <= r;
    case SM_OPR_GREATER_THAN:
      return l > r;
    default:
      return l >= r;
  }
}

// Comparison of two INTEGER entries read in place; false when the general
// path must run.
[[gnu::always_inline]] inline bool smExeCompareDirect(int opcode) {
  SmExeState& e = smExe();
  if (e.top - e.base < 2) return false;
  int lt, rt;
  std::int32_t l, r;
  if (!smExeSlotNumber(e, &e.slots[e.top - 1], &rt, &r) || rt != SM_TYPE_INTEGER ||
      !smExeSlotNumber(e, &e.slots[e.top - 2], &lt, &l) || lt != SM_TYPE_INTEGER)
    return false;
  const bool v = smExeCompareInts(opcode, l, r);
  e.top -= 2;
  smStackPushLogical(v ? 1 : 0);
  return true;
}

// The INTEGER or REAL scalar a target slot lets an assignment change: a
// local or global variable, or an array element; null when the general
// path must run.
[[gnu::always_inline]] inline SmValue* smExeNumberTarget(SmExeState& e, const SmStackSlot* target) {
  SmValue* to;
  if (target->kind == SM_ENTRY_SYMBOL) {
    to = target->v.symbol;
    if (to->flags & SM_FLAG_READONLY) return nullptr;
  } else if (target->kind == SM_ENTRY_REF) {
    SmValue& cell = e.cells[target - e.slots];
    if (cell.storageClass == SM_CLASS_ELEMENT) {
      if (cell.flags & SM_FLAG_READONLY) return nullptr;
      to = &cell;
    } else {
      if (cell.storageClass != SM_CLASS_CALLER_REF || (cell.flags & SM_FLAG_READONLY)) return nullptr;
      to = cell.value.ref;
    }
  } else {
    return nullptr;
  }
  if (!to ||
      (to->storageClass != SM_CLASS_LOCAL && to->storageClass != SM_CLASS_GLOBAL &&
       to->storageClass != SM_CLASS_ELEMENT) ||
      to->bounds || (to->dataType != SM_TYPE_INTEGER && to->dataType != SM_TYPE_REAL))
    return nullptr;
  return to;
}

// Stores the bits of an INTEGER or REAL of the target's type.
[[gnu::always_inline]] inline void smExeStoreNumber(SmValue* to, std::int32_t bits) {
  if (to->storageClass == SM_CLASS_ELEMENT)
    std::memcpy(to->value.p, &bits, sizeof bits);
  else
    to->value.i = bits;
}

// Assignment of a plain number to an INTEGER or REAL scalar variable or
// element, with the conversions of SmValueCopy: the target slot refers to
// it, the value slot above it holds the number. False when the general
// path must run.
[[gnu::always_inline]] inline bool smExeAssignSlots(SmExeState& e, const SmStackSlot* target) {
  SmValue* to = smExeNumberTarget(e, target);
  int type;
  std::int32_t bits;
  if (!to || !smExeSlotNumber(e, target + 1, &type, &bits)) return false;
  if (to->dataType == type) {
    smExeStoreNumber(to, bits);
  } else if (to->dataType == SM_TYPE_INTEGER) {
    smExeStoreNumber(to, SmRealToInteger(smExeBitsReal(bits)));
  } else {
    const float v = static_cast<float>(bits);
    std::int32_t word;
    std::memcpy(&word, &v, sizeof word);
    smExeStoreNumber(to, word);
  }
  return true;
}

// += (sign 1) and -= (sign -1) of a plain number on an INTEGER or REAL
// scalar variable or element, as the general path computes them: the
// target slot stays as the value. False when the general path must run.
[[gnu::always_inline]] inline bool smExeCompoundSlots(SmExeState& e, const SmStackSlot* target, int sign) {
  SmValue* to = smExeNumberTarget(e, target);
  int vt, tt;
  std::int32_t vi, ti;
  if (!to || !smExeSlotNumber(e, target, &tt, &ti) || !smExeSlotNumber(e, target + 1, &vt, &vi)) return false;
  if (tt == SM_TYPE_INTEGER && vt == SM_TYPE_INTEGER) {
    smExeStoreNumber(to, SmIntegerWrap(static_cast<std::int64_t>(ti) + sign * static_cast<std::int64_t>(vi)));
    return true;
  }
  const float a = tt == SM_TYPE_INTEGER ? static_cast<float>(ti) : smExeBitsReal(ti);
  const float c = vt == SM_TYPE_INTEGER ? static_cast<float>(vi) : smExeBitsReal(vi);
  const float sum = a + sign * c;
  if (tt == SM_TYPE_INTEGER) {
    smExeStoreNumber(to, smExeTruncInt(sum));
  } else {
    std::int32_t word;
    std::memcpy(&word, &sum, sizeof word);
    smExeStoreNumber(to, word);
  }
  return true;
}

// The commonest assignment, checked first: a plain number to a writable
// local scalar of its own type, which takes its bits. False when it is
// another case.
[[gnu::always_inline]] inline bool smExeAssignSameLocal(const SmStackSlot* target) {
  const int kind = target[1].kind;
  if (target->kind != SM_ENTRY_SYMBOL || static_cast<unsigned>(kind - SM_ENTRY_INT) > SM_ENTRY_REAL - SM_ENTRY_INT)
    return false;
  SmValue* to = target->v.symbol;
  if (to->storageClass != SM_CLASS_LOCAL || to->dataType != kind || to->bounds || (to->flags & SM_FLAG_READONLY))
    return false;
  to->value.i = target[1].v.i;
  return true;
}

inline bool smExeAssignDirect() {
  SmExeState& e = smExe();
  if (e.top - e.base < 2 || !smExeAssignSlots(e, &e.slots[e.top - 2])) return false;
  e.top -= 2;
  return true;
}

// The data cell of a stack slot that refers to a variable; null for any
// other entry.
SmValue* smExeSlotVariable(SmExeState& e, int at) {
  const SmStackSlot& slot = e.slots[at];
  if (slot.kind == SM_ENTRY_SYMBOL) return SmSymbResolve(slot.v.symbol);
  if (slot.kind == SM_ENTRY_REF) return SmSymbResolve(&e.cells[at]);
  return nullptr;
}

// `v = v // text` on a single virtual string v: the text is appended in
// place, with the result of the concatenation and assignment. The target,
// the left operand and the right one are the top three slots. False, with
// the stack untouched, when the general path must run. With keepTarget
// the target's reference stays on the stack as the value.
bool smExeAppendAssign(bool keepTarget) {
  SmExeState& e = smExe();
  const int at = e.top - 3;
  if (at < e.base || (e.slots[at].kind != SM_ENTRY_SYMBOL && e.slots[at].kind != SM_ENTRY_REF)) return false;
  SmValue* left = smExeSlotVariable(e, at + 1);
  if (!left || left->dataType != SM_TYPE_STRING || left->bounds || !(left->flags & SM_FLAG_VIRTUAL_STRING) ||
      !left->value.p)
    return false;
  SmValue target;
  smStackCellAt(at, &target);
  if (SmSymbFindTarget(&target) != left) return false;
  SmValue rightCell;
  const int kind = smStackCellAt(at + 2, &rightCell);
  SmValue* right = kind == SM_ENTRY_REF ? SmSymbResolve(&rightCell) : &rightCell;
  if (!right || right == left || right->dataType != SM_TYPE_STRING || right->bounds) return false;
  const char* tail = static_cast<const char*>(SmSymbDataPtr(right));
  if (!tail) tail = "";
  const char* text = static_cast<const char*>(left->value.p);
  const SmAppendLength& known = smAppendLength;
  const size_t la = known.cell == left && known.data == text && known.length <= static_cast<size_t>(left->maxLen) &&
                            text[known.length] == '\0'
                        ? known.length
                        : std::strlen(text);
  const size_t lb = std::strlen(tail);
  const size_t n = la + lb;
  if (n > static_cast<size_t>(left->maxLen)) {
    if (n > static_cast<size_t>(SM_VSTR_MAX_LENGTH) || SmVirtStrResize(left, static_cast<int>(n), 1) != 0) return false;
  }
  std::memcpy(static_cast<char*>(left->value.p) + la, tail, lb + 1);
  smAppendLength = SmAppendLength{left, left->value.p, n};
  e.top = keepTarget ? at + 1 : at;
  return true;
}

void smExeUnary(int opcode) {
  SmStackEntry entry;
  smStackPop(&entry);
  int t;
  std::int32_t i;
  float r;
  if (!smEntryNumber(entry, &t, &i, &r)) {
    smStackPushInt(0);
    return;
  }
  const bool minus = opcode == SM_OPR_UMINUS;
  if (t == SM_TYPE_INTEGER)
    smStackPushInt(minus ? SmIntegerWrap(-static_cast<std::int64_t>(i)) : i);
  else
    smStackPushReal(minus ? -r : r);
}

void smExeCompare(int opcode) {
  SmStackEntry right, left;
  smStackPop(&right);
  smStackPop(&left);
  const int c = SmValueCompare(smEntryData(left), smEntryData(right));
  int v = 0;
  switch (opcode) {
    case SM_OPR_EQUALITY:
      v = c == 0;
      break;
    case SM_OPR_INEQUALITY:
      v = c != 0;
      break;
    case SM_OPR_LESS_THAN:
      v = c < 0;
      break;
    case SM_OPR_LESS_EQUAL:
      v = c <= 0;
      break;
    case SM_OPR_GREATER_THAN:
      v = c > 0;
      break;
    default:
      v = c >= 0;
      break;
  }
  smStackPushLogical(v);
}

void smExePushString(const unsigned char* text, int length) {
  SmValue cell;
  SmSymbInit(&cell);
  cell.storageClass = SM_CLASS_TEMPORARY;
  cell.dataType = SM_TYPE_STRING;
  const int bytes = length > 0 ? length : 1;
  char* data = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(bytes)));
  if (!data) {
    SmMsgCode(204, 7000065);
    return;
  }
  if (length > 0) std::memcpy(data, text, static_cast<size_t>(length));
  data[bytes - 1] = '\0';
  SmExeTempAdd(0, 5, data);
  cell.value.p = data;
  cell.maxLen = static_cast<std::int32_t>(std::strlen(data));
  cell.flags = SM_FLAG_TEMP_COPY;
  smStackPush(SM_ENTRY_VALUE, cell);
}

// Pops any entry into a cell: a reference stays a reference.
void smStackPopAny(SmValue* cell) {
  SmExeState& e = smExe();
  if (e.top <= e.base) {
    SmMsgCode(104, 7000115);
    SmSymbInit(cell);
    return;
  }
  --e.top;
  (void)smStackCellAt(e.top, cell);
}

// Copies a value into the host's cell, which owns the copy afterwards.
void smExeCopyOut(SmValue* source, SmValue* result) {
  SmValue* data = SmSymbResolve(source);
  SmSymbInit(result);
  if (!data) return;
  const int type = data->dataType & SM_TYPE_MASK;
  if (type == SM_TYPE_NONE) return;
  // A scalar array element travels by value: the host's cell holds no block for it.
  const bool byPointer = data->bounds || type == SM_TYPE_STRING;
  result->storageClass = SM_CLASS_TEMPORARY;
  result->maxLen = data->maxLen;
  if (!byPointer) {
    result->dataType = static_cast<std::uint8_t>(type);
    if (data->storageClass == SM_CLASS_ELEMENT) {
      if (const void* from = SmSymbDataPtr(data)) std::memcpy(&result->value, from, 4);
    } else {
      result->value = data->value;
    }
    return;
  }
  long long count = SmBltArrayCount(data);
  if (count < 1) count = 1;
  const long long element = type == SM_TYPE_STRING ? data->maxLen + 1LL : 4;
  const long long size = count * element;
  void* block = size > 0 && size < 0x7fffffff ? MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(size)) : nullptr;
  std::int32_t* bounds = nullptr;
  if (block && data->bounds) {
    int dims = data->bounds[0];
    if (dims >= SM_VIRTUAL_DIMS) dims -= SM_VIRTUAL_DIMS;
    if (dims < 0) dims = 0;
    const unsigned bytes = static_cast<unsigned>(dims * 8 + 4);
    bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, bytes));
    if (bounds) {
      std::memcpy(bounds, data->bounds, bytes);
      bounds[0] = dims;
    }
  }
  if (!block || (data->bounds && !bounds)) {
    if (block) MEM_FREE(MEM_APPL_SM, block);
    SmMsgCode(204, 7000065);
    result->storageClass = SM_CLASS_EMPTY;
    return;
  }
  const void* from = SmSymbDataPtr(data);
  if (from)
    std::memcpy(block, from, static_cast<size_t>(size));
  else
    std::memset(block, 0, static_cast<size_t>(size));
  if (type == SM_TYPE_STRING) static_cast<char*>(block)[size - 1] = '\0';
  result->dataType = static_cast<std::uint8_t>(type);
  result->bounds = bounds;
  result->value.p = block;
}

// Control record of a FOR, LIST or SWITCH construct in a running frame.
struct SmControl {
  int kind;  // 0 free, 1 FOR, 2 LIST, 3 SWITCH
  int start;
  int end;
  int id;
  int counter;
  int matched;
  int type;
  std::int32_t limit, step;  // FOR: integer or real bits as the loop variable
  std::int32_t word;         // SWITCH value
  char* text;                // SWITCH string value
};

// A call site of the running code and the built-in its name found, while
// the registry stays as it was.
struct SmCallSite {
  int at;
  const char* name;
  unsigned generation;
  SmBltEntry* builtin;
  // The script function the name found, while the registry and the
  // function table stay as they were.
  const char* functionName;
  unsigned builtins;
  unsigned functions;
  SmFunction* function;
};
constexpr int SM_FRAME_SITES = 16;
constexpr int SM_FRAME_INLINE_CELLS = 8;
constexpr int SM_FRAME_INLINE_LOCAL = 64;
constexpr int SM_FRAME_INLINE_CONTROLS = 4;

// An instruction of the running code decoded for the plain loop: the
// handler that runs it (the decoder until it is decoded, the exit when the
// general path runs it) and its operand.
struct SmPlainInsn {
  const void* handler;
  union {
    std::int32_t i;  // symbol ids, constants, statement numbers, argument counts, jump targets
    float r;
  } v;
  // A push joined to the arithmetic operator after it: the operator, the
  // constant's type and the bytes of both instructions.
  std::uint8_t op;
  std::uint8_t type;
  std::uint8_t length;
  // 1 when the instruction always runs on the general path.
  std::uint8_t general;
};

struct SmEnterPlan;

// What every call sets comes first, the cells after it and the larger
// records a call seldom reaches last.
struct SmFrame {
  SmFunction* function;
  // The source line a DebugLine instruction gave for the statement trace;
  // null when none is pending.
  const unsigned char* debugText;
  int debugLength;
  SmValue* cells;  // the running copy of the symbols; null for the global record
  char* local;
  SmControl* controls;
  int controlCount;
  int rangeCount;
  int siteCount;
  SmPlainInsn* plain;              // the code decoded for the plain loop, one entry per offset
  const unsigned char* plainCode;  // the code it was decoded from
  int plainLength;
  int plainShared;  // its entry in the cache of decoded code; -1 when the frame owns it
  // The cell the run's value goes to, and whether a RETURN run by the plain
  // loop has ended the run.
  SmValue* result;
  bool returned;
  // Some local holds a virtual string or a virtual array, freed on leaving.
  bool virtualLocals;
  // The run number the first run of the plain loop takes while the general
  // path has run nothing since the frame was entered (0: a new one).
  std::uint64_t planRun;
  std::uint64_t planSteps;
  // The plan the frame was entered from (a function of the table whose
  // cells, local area and loop records all lie in the frame), or null.
  SmEnterPlan* plan;
  SmDynStr command;  // user-interface command being built
  char member[32];
  // Room of the frame itself for the cells and the local storage of a small
  // function, used when no memory check or picket is on.
  SmValue inlineCells[SM_FRAME_INLINE_CELLS];
  alignas(8) char inlineLocal[SM_FRAME_INLINE_LOCAL];
  SmControl inlineControls[SM_FRAME_INLINE_CONTROLS];
  int rangeForms[64];
  SmCallSite sites[SM_FRAME_SITES];
};

// Decoded code kept from one run of a function to the next: found by the
// function record and used only while the code is the same, byte for byte.
struct SmPlainCacheEntry {
  const SmFunction* function;
  unsigned char* code;  // a copy of the code decoded
  int length;
  int symbolCount;
  SmPlainInsn* insns;
  int users;  // frames running on it
  // The code of a function of the table found the same while the table's
  // generation stays the one noted: it is the same without a comparison.
  const unsigned char* source;
  unsigned generation;
};
constexpr int SM_PLAIN_CACHE_SIZE = 64;
SmPlainCacheEntry smPlainCache[SM_PLAIN_CACHE_SIZE];

// The cache entry for a function's code: a match (*found), or the entry
// emptied for it; -1 when that entry is in use by another function's
// frames.
int smPlainCacheFind(const SmFunction* function, const unsigned char* code, int length, int symbolCount, bool* found) {
  const int at = static_cast<int>((reinterpret_cast<std::uintptr_t>(function) >> 4) % SM_PLAIN_CACHE_SIZE);
  SmPlainCacheEntry& entry = smPlainCache[at];
  *found = entry.insns && entry.function == function && entry.length == length && entry.symbolCount == symbolCount;
  if (*found && entry.source == code && entry.generation == SmFuncGeneration() && entry.generation) return at;
  *found = *found && std::memcmp(entry.code, code, static_cast<size_t>(length)) == 0;
  if (*found) {
    entry.source = code;
    entry.generation = SmFuncHeld(function) ? SmFuncGeneration() : 0;
    return at;
  }
  if (entry.users > 0) return -1;
  if (entry.insns) MEM_FREE(MEM_APPL_SM, entry.insns);
  if (entry.code) MEM_FREE(MEM_APPL_SM, entry.code);
  entry = SmPlainCacheEntry{};
  return at;
}

constexpr int SM_CTL_FOR = 1, SM_CTL_LIST = 2, SM_CTL_SWITCH = 3;

inline SmControl* smCtlFind(SmFrame& f, int kind, int offset) {
  SmControl* best = nullptr;
  for (int i = 0; i < f.controlCount; ++i) {
    SmControl& c = f.controls[i];
    if (c.kind == kind && c.start <= offset && c.end > offset && (!best || c.start > best->start)) best = &c;
  }
  return best;
}

SmControl* smCtlCreate(SmFrame& f, int kind, int start) {
  SmControl* free = nullptr;
  for (int i = 0; i < f.controlCount; ++i) {
    SmControl& c = f.controls[i];
    if (c.kind == kind && c.start == start) return &c;
    if (!c.kind && !free) free = &c;
  }
  if (!free) {
    SmMsgCode(104, 7000025);
    return nullptr;
  }
  std::memset(free, 0, sizeof *free);
  free->kind = kind;
  free->start = start;
  free->end = 999999999;
  return free;
}

SmValue* smFrameSymbol(SmFrame& f, int id) {
  if (f.cells) return (id >= 0 && id < f.function->symbolCount) ? &f.cells[id] : nullptr;
  return SmSymbGetOf(f.function, id);
}

void smExePushRef(SmValue* symbol) {
  SmExeState& e = smExe();
  if (e.top >= SM_STACK_SIZE) {
    SmMsgCode(104, 7000114);
    return;
  }
  SmStackSlot& slot = e.slots[e.top++];
  slot.kind = SM_ENTRY_SYMBOL;
  slot.v.symbol = symbol;
}

// A copy of the value whose storage is listed as a temporary of the call
// level `level` above the current one (the global list when there is none).
void smExeCopyTemp(SmValue* source, SmValue* out, int level) {
  smExeCopyOut(source, out);
  const bool byPointer = out->bounds || (out->dataType & SM_TYPE_MASK) == SM_TYPE_STRING;
  if (!byPointer) return;
  const int at = smExe().depth - level < 0 ? -1 : level;
  if (out->value.p) SmExeTempAdd(at, 5, out->value.p);
  if (out->bounds) SmExeTempAdd(at, 3, out->bounds);
  out->flags = static_cast<std::uint16_t>(out->flags | SM_FLAG_TEMP_COPY);
}

// Integer or real bits of a popped number, converted to the given type.
std::int32_t smExePopNumberAs(int type) {
  SmStackEntry entry;
  smStackPop(&entry);
  int t;
  std::int32_t i;
  float r;
  if (!smEntryNumber(entry, &t, &i, &r)) return 0;
  if (type == SM_TYPE_REAL) {
    const float v = t == SM_TYPE_REAL ? r : static_cast<float>(i);
    std::int32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
  }
  return t == SM_TYPE_INTEGER ? i : smExeTruncInt(r);
}

// True when the FOR loop variable's value (integer or real bits) has
// passed the limit in the direction of the step.
bool smExeForDone(const SmControl& c, std::int32_t word) {
  if (c.type == SM_TYPE_REAL) {
    float d = smExeBitsReal(word) - smExeBitsReal(c.limit);
    if (smExeBitsReal(c.step) < 0) d = -d;
    return d > 0;
  }
  std::int64_t d = static_cast<std::int64_t>(word) - c.limit;
  if (c.step < 0) d = -d;
  return d > 0;
}

// The loop variable's data cell of a FOR or LIST record.
SmValue* smCtlVariable(SmFrame& f, const SmControl* c) {
  SmValue* symbol = c ? smFrameSymbol(f, c->id) : nullptr;
  // A local variable is its own target.
  if (symbol && symbol->storageClass == SM_CLASS_LOCAL) return symbol;
  return symbol ? SmSymbFindTarget(symbol) : nullptr;
}

void smExeAssignTo(SmFrame& f, const SmControl* c, SmStackEntry& value) {
  SmValue* symbol = c ? smFrameSymbol(f, c->id) : nullptr;
  if (!symbol) return;
  SmValueCopy(symbol, smEntryData(value));
}

void smExeSwitchFree(SmControl& c) {
  if (c.text) MEM_FREE(MEM_APPL_SM, c.text);
  c.text = nullptr;
}

bool smExeLogicalPop() {
  SmStackEntry entry;
  smStackPop(&entry);
  return smEntryLogical(entry) != 0;
}

void smExeDump(SmStackEntry& entry) {
  SmValue* data = smEntryData(entry);
  SmDynStr text;
  SmDynStrClear(&text);
  SmValueDeclText(data, entry.cell.name, &text);
  SmDynStrAppend(&text, " = ");
  SmValueToText(data, 0, &text);
  if (text.data) SmFoldLine(text.data, 80, "   ", 2, SmOutWrite);
  SmDynStrRelease(&text);
}

// What ends a run besides its code: the abort flag and the interrupt
// counts with their limits.
using SmExeStops = SmExePureStops;

// Runs a frame's code; its value goes to b. The stops of a running plain
// loop are the new run's (null: read anew).
void smExeRun(SmFrame& f, SmValue* b, const SmExeStops* stops, SmValue* args, int pc);
int smExePlainRun(SmFrame& f, int pc, SmValue* args, const SmExeStops& stops);

// Parameters of a script function checked against the arguments; false
// after 7000001, 7000002 or 7000003.
bool smExeCheckArguments(SmFunction* function, int argc, SmValue* args) {
  int params = 0;
  for (int i = 0; i < function->symbolCount; ++i) {
    const SmValue* p = function->symbols[i];
    if (p->storageClass != SM_CLASS_ARGUMENT && p->storageClass != SM_CLASS_READONLY_ARG) continue;
    const int position = p->value.i;
    if (position + 1 > params) params = position + 1;
    if (position >= argc) continue;
    SmValue* a = SmSymbResolve(&args[position]);
    const int pt = p->dataType & SM_TYPE_MASK, at = a ? a->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
    const bool readonlyNumber = p->storageClass == SM_CLASS_READONLY_ARG &&
                                (pt == SM_TYPE_INTEGER || pt == SM_TYPE_REAL) &&
                                (at == SM_TYPE_INTEGER || at == SM_TYPE_REAL);
    if (!a || (p->bounds != nullptr) != (a->bounds != nullptr) || (pt != at && !readonlyNumber)) {
      SmMsgCodeName(103, 7000001, p->name);
      return false;
    }
  }
  if (params > argc) {
    SmMsgCode(103, 7000002);
    return false;
  }
  if (params < argc) {
    SmMsgCode(103, 7000003);
    return false;
  }
  return true;
}

// Builds the running copy of a function's symbols: local storage, global
// references bound, arguments referring to the caller's values. False
// after a reported failure.
// A global of the type, length and bounds a GLOBAL declaration gives.
bool smExeGlobalMatches(const SmValue* global, const SmValue* symbol) {
  const int type = symbol->dataType & SM_TYPE_MASK;
  if ((global->dataType & SM_TYPE_MASK) != type) return false;
  if (type == SM_TYPE_STRING && !(symbol->flags & SM_FLAG_VIRTUAL_STRING) && global->maxLen != symbol->maxLen)
    return false;
  if (!global->bounds || !symbol->bounds) return !global->bounds && !symbol->bounds;
  if (global->bounds[0] >= SM_VIRTUAL_DIMS && symbol->bounds[0] >= SM_VIRTUAL_DIMS) return true;
  if (global->bounds[0] != symbol->bounds[0] || symbol->bounds[0] < 0 || symbol->bounds[0] > 20) return false;
  for (int k = 1; k <= 2 * symbol->bounds[0]; ++k)
    if (global->bounds[k] != symbol->bounds[k]) return false;
  return true;
}

// A local whose data lies in the frame's local area: a STRING or an array
// that is not virtual.
bool smExeLocalArea(const SmValue* symbol) {
  if (symbol->storageClass != SM_CLASS_LOCAL) return false;
  if (symbol->bounds && symbol->bounds[0] >= SM_VIRTUAL_DIMS) return false;
  if (symbol->flags & SM_FLAG_VIRTUAL_STRING) return false;
  return symbol->bounds || (symbol->dataType & SM_TYPE_MASK) == SM_TYPE_STRING;
}

bool smExeFrameEnter(SmFrame& f, int argc, SmValue* args) {
  SmFunction* fn = f.function;
  const int n = fn->symbolCount;
  bool resolved = true;
  // Memory checks and pickets see every block of a frame in the allocator.
  const bool inlineRoom = !smExeDebug.picketGen && !smExeDebug.picketCheck && smExeVerifyMode() == 0;
  if (n > 0 && inlineRoom && n <= SM_FRAME_INLINE_CELLS) {
    f.cells = f.inlineCells;
  } else if (n > 0) {
    f.cells = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(n * sizeof(SmValue))));
    if (!f.cells) {
      SmMsgCode(204, 7000065);
      return false;
    }
  }
  // With picket generation each local area lies between 16 bytes of 0xAB
  // and 16 of 0xCD, laid out in symbol order.
  const bool pickets = smExeDebug.picketGen && fn->localSize > 0;
  long long localBytes = (fn->localSize + 3) / 4 * 4, picketedBytes = 0;
  for (int i = 0; pickets && i < n; ++i) {
    if (!smExeLocalArea(fn->symbols[i])) continue;
    bool needs = false;
    long long bytes = 0;
    SmStorageSize(fn->symbols[i], &needs, &bytes);
    picketedBytes += (bytes + 3) / 4 * 4 + 2 * SM_GUARD_BYTES;
  }
  if (picketedBytes > localBytes) localBytes = picketedBytes;
  if (fn->localSize > 0) {
    if (localBytes > 0x7fffffff) {
      SmMsgCode(204, 7000065);
      return false;
    }
    const unsigned size = static_cast<unsigned>(localBytes);
    f.local = inlineRoom && !pickets && size <= SM_FRAME_INLINE_LOCAL
                  ? f.inlineLocal
                  : static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, size));
    if (!f.local) {
      SmMsgCode(204, 7000065);
      return false;
    }
    std::memset(f.local, 0, size);
  }
  long long picketAt = 0;
  for (int i = 0; i < n; ++i) {
    SmValue& c = f.cells[i];
    c = *fn->symbols[i];
    c.flags &= static_cast<std::uint16_t>(~SM_FLAG_VSTR_ROOM);
    switch (c.storageClass) {
      case SM_CLASS_LOCAL: {
        const bool isVirtualArray = c.bounds && c.bounds[0] >= SM_VIRTUAL_DIMS;
        const bool isVirtualString = (c.flags & SM_FLAG_VIRTUAL_STRING) != 0;
        if (isVirtualArray || isVirtualString) f.virtualLocals = true;
        if (isVirtualArray) {
          std::int32_t* bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, 36));
          if (!bounds) {
            SmMsgCode(204, 7000065);
            c.bounds = nullptr;
            return false;
          }
          std::memset(bounds, 0, 36);
          bounds[0] = SM_VIRTUAL_DIMS;
          c.bounds = bounds;
          c.value.p = nullptr;
        } else if (isVirtualString) {
          c.value.p = MEM_ALLOC(MEM_APPL_SM, 4);
          if (!c.value.p) {
            SmMsgCode(204, 7000065);
            return false;
          }
          std::memset(c.value.p, 0, 4);
          c.maxLen = 1;
        } else if (c.bounds || (c.dataType & SM_TYPE_MASK) == SM_TYPE_STRING) {
          if (pickets) {
            bool needs = false;
            long long bytes = 0;
            SmStorageSize(&c, &needs, &bytes);
            char* area = f.local + picketAt + SM_GUARD_BYTES;
            const long long rounded = (bytes + 3) / 4 * 4;
            std::memset(area - SM_GUARD_BYTES, SM_PICKET_BEFORE, SM_GUARD_BYTES);
            std::memset(area + rounded, SM_PICKET_AFTER, SM_GUARD_BYTES);
            picketAt += rounded + 2 * SM_GUARD_BYTES;
            c.value.p = area;
            c.flags = static_cast<std::uint16_t>(c.flags | SM_FLAG_GUARDED);
          } else {
            c.value.p = f.local + c.value.i;
          }
        }
        break;
      }
      case SM_CLASS_GLOBAL_REF: {
        SmValue* global = SmSymbFindGlobal(c.name);
        if (global && !smExeGlobalMatches(global, &c)) {
          // Another declaration of the global: redefined unless a function
          // that has run uses the one there is.
          if (SmFuncGlobalUsedElsewhere(c.name, fn)) {
            SmMsgCodeName(104, 7000106, c.name);
            c.value.ref = nullptr;
            c.storageClass = SM_CLASS_DEAD;
            resolved = false;
            break;
          }
          std::string line = "Overwriting global variable ";
          for (const char* p = c.name; *p; ++p) line += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
          SmOutInfo(line.c_str());
          SmSymbReplaceGlobal(c.name);
          global = nullptr;
        }
        if (!global) {
          // Created when missing, with the declared type, length and bounds.
          int lower[20], upper[20];
          int dims = 0;
          if (c.bounds) {
            dims = c.bounds[0] >= SM_VIRTUAL_DIMS ? SM_VIRTUAL_DIMS : c.bounds[0];
            for (int d = 0; d < dims && d < 20; ++d) {
              lower[d] = c.bounds[2 * d + 1];
              upper[d] = c.bounds[2 * d + 2];
            }
          }
          const int inFunction = SmSymbInFunction();
          if (!inFunction) {
            const int id = SmDeclare(c.name, SM_CLASS_GLOBAL, c.dataType & SM_TYPE_MASK, c.maxLen,
                                     c.flags & SM_FLAG_VIRTUAL_STRING, dims, lower, upper);
            global = id >= 0 ? SmSymbFindGlobal(c.name) : nullptr;
          }
        }
        if (!global) {
          SmMsgCodeName(104, 7000106, c.name);
          c.value.ref = nullptr;
          c.storageClass = SM_CLASS_DEAD;
          resolved = false;
        } else {
          c.value.ref = global;
        }
        break;
      }
      case SM_CLASS_ARGUMENT:
      case SM_CLASS_READONLY_ARG: {
        const int position = c.value.i;
        SmValue* target = position < argc ? SmSymbResolve(&args[position]) : nullptr;
        c.bounds = target ? target->bounds : nullptr;
        c.maxLen = target ? target->maxLen : 0;
        if (c.storageClass == SM_CLASS_READONLY_ARG) c.flags = static_cast<std::uint16_t>(c.flags | SM_FLAG_READONLY);
        c.storageClass = SM_CLASS_CALLER_REF;
        c.value.ref = target;
        break;
      }
      default:
        break;
    }
  }
  if (resolved) fn->stateFlags |= SM_FUNC_RESOLVED;
  return true;
}

// What entering a function of the table needs that stays the same from
// call to call, for a function whose symbols are all locals that are not
// virtual, parameters and cells copied as they are, and that fit the room
// of the frame: the running copy of its symbols with every parameter made
// a reference still to be bound, and its parameters in symbol order.
struct SmEnterParam {
  std::int8_t symbol;
  std::int8_t position;
  std::uint8_t type;
  bool array;
  bool eitherNumber;  // a READONLY INTEGER or REAL takes either type
  const char* name;
};
struct SmEnterPlan {
  const SmFunction* function;
  SmValue** symbols;
  const unsigned char* code;
  int symbolCount;
  int localSize;
  unsigned generation;
  bool simple;
  int params;  // the highest position + 1
  int paramCount;
  int areaCount;
  SmEnterParam param[SM_FRAME_INLINE_CELLS];
  // The run number of the compiled statements' guards shared by the
  // frames of the function entered while nothing they check changed: no
  // general step, the same registry and function table, and arguments of
  // the same kinds (the frames' cells are then the same but for the
  // targets of their parameters, which are as readable).
  std::uint64_t run;
  std::uint64_t steps;
  unsigned builtins;
  unsigned functions;
  std::uint32_t signature;
  // The entry of the cache of decoded code last found for the function
  // (-1: none); it holds while the entry is still the function's code.
  int plainShared;
  std::int8_t areaAt[SM_FRAME_INLINE_CELLS];
  std::int32_t areaOffset[SM_FRAME_INLINE_CELLS];
  // The function has a name, so its calls are traced and indent the trace.
  bool traced;
  SmValue cells[SM_FRAME_INLINE_CELLS];
};
constexpr int SM_ENTER_PLANS = 64;
SmEnterPlan smEnterPlans[SM_ENTER_PLANS];

// The plan of a function, made when the function's code, symbols or the
// table have changed; null when the function is not held in the table.
SmEnterPlan* smExeEnterPlan(const SmFunction* fn) {
  SmEnterPlan& plan = smEnterPlans[(reinterpret_cast<std::uintptr_t>(fn) >> 4) % SM_ENTER_PLANS];
  const unsigned generation = SmFuncGeneration();
  if (plan.function == fn && plan.generation == generation && plan.symbols == fn->symbols && plan.code == fn->code &&
      plan.symbolCount == fn->symbolCount && plan.localSize == fn->localSize)
    return &plan;
  if (!SmFuncHeld(fn)) return nullptr;
  plan = SmEnterPlan{};
  plan.plainShared = -1;
  plan.function = fn;
  plan.generation = generation;
  plan.symbols = fn->symbols;
  plan.code = fn->code;
  plan.symbolCount = fn->symbolCount;
  plan.localSize = fn->localSize;
  plan.traced = fn->name[0] != '*' && fn->name[0] != '\0';
  const int n = fn->symbolCount;
  plan.simple = n >= 0 && n <= SM_FRAME_INLINE_CELLS && fn->localSize >= 0 &&
                (fn->localSize + 3) / 4 * 4 <= SM_FRAME_INLINE_LOCAL;
  for (int i = 0; plan.simple && i < n; ++i) {
    SmValue& c = plan.cells[i];
    c = *fn->symbols[i];
    c.flags &= static_cast<std::uint16_t>(~SM_FLAG_VSTR_ROOM);
    switch (c.storageClass) {
      case SM_CLASS_LOCAL:
        if ((c.bounds && c.bounds[0] >= SM_VIRTUAL_DIMS) || (c.flags & SM_FLAG_VIRTUAL_STRING)) {
          plan.simple = false;
        } else if (c.bounds || (c.dataType & SM_TYPE_MASK) == SM_TYPE_STRING) {
          plan.areaAt[plan.areaCount] = static_cast<std::int8_t>(i);
          plan.areaOffset[plan.areaCount++] = c.value.i;
        }
        break;
      case SM_CLASS_GLOBAL_REF:
        plan.simple = false;
        break;
      case SM_CLASS_ARGUMENT:
      case SM_CLASS_READONLY_ARG: {
        const int position = c.value.i;
        if (position < 0 || position >= SM_FRAME_ARGS) {
          plan.simple = false;
          break;
        }
        if (position + 1 > plan.params) plan.params = position + 1;
        const int type = c.dataType & SM_TYPE_MASK;
        const bool readonly = c.storageClass == SM_CLASS_READONLY_ARG;
        plan.param[plan.paramCount++] = SmEnterParam{static_cast<std::int8_t>(i),
                                                     static_cast<std::int8_t>(position),
                                                     static_cast<std::uint8_t>(type),
                                                     c.bounds != nullptr,
                                                     readonly && (type == SM_TYPE_INTEGER || type == SM_TYPE_REAL),
                                                     c.name};
        if (readonly) c.flags = static_cast<std::uint16_t>(c.flags | SM_FLAG_READONLY);
        c.storageClass = SM_CLASS_CALLER_REF;
        c.bounds = nullptr;
        c.maxLen = 0;
        c.value.ref = nullptr;
        break;
      }
      default:
        break;
    }
  }
  return &plan;
}

// Checks the arguments and builds the running copy of a simple function's
// symbols in the frame's own room, as smExeCheckArguments and
// smExeFrameEnter do; false after 7000001, 7000002 or 7000003.
bool smExeFrameEnterPlanned(SmFrame& f, SmEnterPlan& plan, int argc, SmValue* args) {
  SmValue* cells = f.inlineCells;
  std::uint32_t signature = 0;
  for (int i = 0; i < plan.symbolCount; ++i) cells[i] = plan.cells[i];
  for (int k = 0; k < plan.paramCount; ++k) {
    const SmEnterParam& p = plan.param[k];
    if (p.position >= argc) continue;
    SmValue* a = SmSymbResolve(&args[p.position]);
    const int at = a->dataType & SM_TYPE_MASK;
    if ((a->bounds != nullptr) != p.array ||
        (at != p.type && !(p.eitherNumber && (at == SM_TYPE_INTEGER || at == SM_TYPE_REAL)))) {
      SmMsgCodeName(103, 7000001, p.name);
      return false;
    }
    SmValue& c = cells[p.symbol];
    c.bounds = a->bounds;
    c.maxLen = a->maxLen;
    c.value.ref = a;
    signature |= static_cast<std::uint32_t>(smNumRefReadable(a) ? a->dataType : 0) << (2 * k);
  }
  if (plan.params > argc) {
    SmMsgCode(103, 7000002);
    return false;
  }
  if (plan.params < argc) {
    SmMsgCode(103, 7000003);
    return false;
  }
  f.cells = plan.symbolCount > 0 ? cells : nullptr;
  if (plan.localSize > 0) {
    f.local = f.inlineLocal;
    std::memset(f.local, 0, static_cast<size_t>((plan.localSize + 3) / 4 * 4));
    for (int k = 0; k < plan.areaCount; ++k) cells[plan.areaAt[k]].value.p = f.local + plan.areaOffset[k];
  }
  f.function->stateFlags |= SM_FUNC_RESOLVED;
  // A frame at the depth limit reports the calls its expanded functions
  // make: it takes a run of its own.
  const unsigned builtins = SmBltGeneration(), functions = SmFuncGeneration();
  if (smExe().depth + 1 >= SM_EXE_MAX_DEPTH) {
    f.planRun = 0;
    return true;
  }
  if (!plan.run || plan.steps != smExeGeneralSteps || plan.signature != signature || plan.builtins != builtins ||
      plan.functions != functions) {
    plan.run = smNumNewRun();
    plan.steps = smExeGeneralSteps;
    plan.signature = signature;
    plan.builtins = builtins;
    plan.functions = functions;
  }
  f.planRun = plan.run;
  f.planSteps = smExeGeneralSteps;
  return true;
}

void smExeFrameLeave(SmFrame& f) {
  if (f.plan && !f.command.data) {
    // Everything but the decoded code and the SWITCH strings lies in the frame.
    for (int i = 0; i < f.controlCount; ++i) smExeSwitchFree(f.controls[i]);
    if (f.controls && f.controls != f.inlineControls) MEM_FREE(MEM_APPL_SM, f.controls);
    if (f.plain && f.plainShared >= 0)
      --smPlainCache[f.plainShared].users;
    else if (f.plain)
      MEM_FREE(MEM_APPL_SM, f.plain);
    f.plain = nullptr;
    f.controls = nullptr;
    f.cells = nullptr;
    f.local = nullptr;
    return;
  }
  SmFunction* fn = f.function;
  for (int i = 0; f.virtualLocals && f.cells && i < fn->symbolCount; ++i) {
    SmValue& c = f.cells[i];
    if (c.storageClass != SM_CLASS_LOCAL) continue;
    if (c.bounds && c.bounds[0] >= SM_VIRTUAL_DIMS - 0 && c.bounds != fn->symbols[i]->bounds) {
      if (c.value.p) MEM_FREE(MEM_APPL_SM, c.value.p);
      MEM_FREE(MEM_APPL_SM, c.bounds);
    } else if ((c.flags & SM_FLAG_VIRTUAL_STRING) && c.value.p) {
      MEM_FREE(MEM_APPL_SM, c.value.p);
    }
  }
  for (int i = 0; i < f.controlCount; ++i) smExeSwitchFree(f.controls[i]);
  if (f.command.data) SmDynStrRelease(&f.command);
  if (f.controls && f.controls != f.inlineControls) MEM_FREE(MEM_APPL_SM, f.controls);
  if (f.cells && f.cells != f.inlineCells) MEM_FREE(MEM_APPL_SM, f.cells);
  if (f.local && f.local != f.inlineLocal) MEM_FREE(MEM_APPL_SM, f.local);
  if (f.plain && f.plainShared >= 0)
    --smPlainCache[f.plainShared].users;
  else if (f.plain)
    MEM_FREE(MEM_APPL_SM, f.plain);
  f.plain = nullptr;
  f.controls = nullptr;
  f.cells = nullptr;
  f.local = nullptr;
}

// SmSymbInit field by field.
[[gnu::always_inline]] inline void smExeInitCell(SmValue* cell) {
  cell->index = -1;
  cell->storageClass = 0;
  cell->dataType = 0;
  cell->name = nullptr;
  cell->flags = 0;
  cell->maxLen = 0;
  cell->bounds = nullptr;
  cell->value.p = nullptr;
}

// SmSymbResolve, always inlined.
[[gnu::always_inline]] inline SmValue* smExeResolve(SmValue* cell) {
  while (SmValueIsReference(cell) && cell->value.ref) cell = cell->value.ref;
  return cell;
}

// The value of a call's run (b) to its cell out (initialised; null: none).
[[gnu::always_inline]] inline void smExeCallResult(SmValue* b, SmValue* out, int hostOwned) {
  const SmValue* resultData = smExeResolve(b);
  const int resultType = resultData ? resultData->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
  if (out && resultData && resultData->storageClass != SM_CLASS_ELEMENT && !resultData->bounds &&
      resultType != SM_TYPE_NONE && resultType != SM_TYPE_STRING) {
    // A scalar that is no string: its copy holds no storage.
    out->storageClass = SM_CLASS_TEMPORARY;
    out->dataType = static_cast<std::uint8_t>(resultType);
    out->maxLen = resultData->maxLen;
    out->value = resultData->value;
  } else if (out && (b->dataType & SM_TYPE_MASK) != SM_TYPE_NONE) {
    if (hostOwned)
      smExeCopyOut(b, out);
    else
      smExeCopyTemp(b, out, 1);
  }
}

// What ends every run of a script function's frame: the appended string's
// length forgotten, the arguments' pickets checked when asked, and the
// function no longer running once its last frame ends.
[[gnu::always_inline]] inline void smExeRunEnded(SmFunction* fn, int argc, SmValue* args) {
  smExeForgetAppendLength();
  if (smExeDebug.picketCheck)
    for (int i = 0; i < argc; ++i) SmFuncDynCheck(&args[i]);
  if (--fn->spare1 <= 0) {
    fn->spare1 = 0;
    fn->stateFlags &= ~SM_FUNC_RUNNING;
  }
}

// A call from a running plain loop of a function whose entry plan holds
// (smExeEnterPlan) and whose code the plain loop has decoded, while no
// call is traced, no memory check, picket or instruction trace is on and
// no stop is due: smExeCall's steps for that case alone, with the frame
// entered from the plan. False, with nothing done, when the general call
// must run; it reports what refuses the call.
[[gnu::hot, gnu::noinline]] bool smExeCallPlanned(SmFunction* fn, int argc, SmValue* args, SmValue* out,
                                                  const SmExeStops& stops) {
  SmEnterPlan& plan = smEnterPlans[(reinterpret_cast<std::uintptr_t>(fn) >> 4) % SM_ENTER_PLANS];
  if (plan.function != fn || plan.generation != SmFuncGeneration() || !plan.simple || plan.plainShared < 0 ||
      plan.params != argc || plan.code != fn->code || plan.symbols != fn->symbols ||
      plan.symbolCount != fn->symbolCount || plan.localSize != fn->localSize || smExeDebug.general)
    return false;
  SmExeState& e = smExe();
  // A frame at the depth limit takes the general path, which gives it a
  // run of its own for the calls its expanded functions make.
  if (e.depth + 1 >= SM_EXE_MAX_DEPTH || *stops.abort || *stops.interrupts >= stops.runLimit ||
      *stops.secondInterrupts >= stops.secondLimit)
    return false;
  const int controls = fn->controlRecords;
  if (controls > SM_FRAME_INLINE_CONTROLS || (fn->stateFlags & SM_FUNC_GLOBAL)) return false;
  SmPlainCacheEntry& entry = smPlainCache[plan.plainShared];
  SmPlainInsn* const insns = entry.insns;
  if (!insns || entry.function != fn || entry.source != plan.code || entry.generation != plan.generation ||
      entry.length != fn->codeLength || entry.length <= 0 || insns[0].general)
    return false;
  if (plan.traced && (SmTraceMask() & (SM_TRACE_CALLS | SM_TRACE_TIMESTAMP))) return false;
  const unsigned builtins = SmBltGeneration();
  // The running copy of the symbols, its parameters bound as
  // smExeFrameEnterPlanned binds them.
  SmFrame f;
  SmValue* const cells = f.inlineCells;
  for (int i = 0; i < plan.symbolCount; ++i) cells[i] = plan.cells[i];
  std::uint32_t signature = 0;
  for (int k = 0; k < plan.paramCount; ++k) {
    const SmEnterParam& p = plan.param[k];
    SmValue* a = smExeResolve(&args[p.position]);
    const int at = a->dataType & SM_TYPE_MASK;
    if ((a->bounds != nullptr) != p.array ||
        (at != p.type && !(p.eitherNumber && (at == SM_TYPE_INTEGER || at == SM_TYPE_REAL))))
      return false;
    SmValue& c = cells[p.symbol];
    c.bounds = a->bounds;
    c.maxLen = a->maxLen;
    c.value.ref = a;
    if (smNumRefReadable(a)) signature |= static_cast<std::uint32_t>(a->dataType) << (2 * k);
  }
  if (out) smExeInitCell(out);
  f.function = fn;
  f.debugText = nullptr;
  f.debugLength = 0;
  f.cells = plan.symbolCount > 0 ? cells : nullptr;
  f.local = nullptr;
  if (plan.localSize > 0) {
    f.local = f.inlineLocal;
    std::memset(f.inlineLocal, 0, sizeof f.inlineLocal);
    for (int k = 0; k < plan.areaCount; ++k) cells[plan.areaAt[k]].value.p = f.local + plan.areaOffset[k];
  }
  f.controls = nullptr;
  f.controlCount = 0;
  if (controls > 0) {
    f.controls = f.inlineControls;
    std::memset(f.inlineControls, 0, sizeof f.inlineControls);
    f.controlCount = controls;
  }
  f.rangeCount = 0;
  f.member[0] = '\0';
  f.command = SmDynStr{};
  f.siteCount = 0;
  f.plain = insns;
  f.plainCode = plan.code;
  f.plainLength = entry.length;
  f.plainShared = plan.plainShared;
  ++entry.users;
  f.virtualLocals = false;
  f.plan = &plan;
  fn->stateFlags |= SM_FUNC_RESOLVED | SM_FUNC_RUNNING;
  ++fn->spare1;
  if (!plan.run || plan.steps != smExeGeneralSteps || plan.signature != signature || plan.builtins != builtins ||
      plan.functions != plan.generation) {
    plan.run = smNumNewRun();
    plan.steps = smExeGeneralSteps;
    plan.signature = signature;
    plan.builtins = builtins;
    plan.functions = plan.generation;
  }
  f.planRun = plan.run;
  f.planSteps = smExeGeneralSteps;
  SmCallRecord& record = smExeRecordPushFunction(e, fn, argc, args);
  // One blank more per call running, traced or not.
  if (plan.traced) smExeTraceIndent(1);
  smExeForgetAppendLength();
  SmValue b;
  smExeInitCell(&b);
  f.result = &b;
  f.returned = false;
  {
    // The cells of the arguments of the calls the function makes.
    SmValue callArgs[SM_FRAME_ARGS];
    const int pc = smExePlainRun(f, 0, callArgs, stops);
    if (!f.returned) smExeRun(f, &b, &stops, callArgs, pc);
  }
  smExeRunEnded(fn, argc, args);
  // One blank less at every return, whether exits are traced or not.
  if (plan.traced) {
    smExeTraceIndent(-1);
    if (SmTraceMask() & (SM_TRACE_EXITS | SM_TRACE_TIMESTAMP)) smExeTraceCall(fn->name, 0);
  }
  smExeCallResult(&b, out, 0);
  // Everything but the decoded code and loop records lies in the frame.
  if (f.command.data || f.controlCount)
    smExeFrameLeave(f);
  else
    --entry.users;
  if (record.temps) smExeFreeTemps(record.temps);
  e.top = e.base;
  e.base = record.stackBase;
  --e.depth;
  return true;
}

// smExeCall's steps for every call.
[[gnu::noinline]] void smExeCallGeneral(SmFunction* fn, int argc, SmValue* args, SmValue* out, int hostOwned,
                                        const SmExeStops* stops) {
  SmExeState& e = smExe();
  if (out) SmSymbInit(out);
  const bool script = !(fn->stateFlags & SM_FUNC_GLOBAL);
  if (e.depth >= SM_EXE_MAX_DEPTH) {
    SmMsgCode(103, 7000026);
    return;
  }
  // The range forms and call sites are read only below their counts.
  SmFrame f;
  f.function = fn;
  f.debugText = nullptr;
  f.debugLength = 0;
  f.cells = nullptr;
  f.local = nullptr;
  f.controls = nullptr;
  f.controlCount = 0;
  f.rangeCount = 0;
  f.member[0] = '\0';
  f.command = SmDynStr{};
  f.siteCount = 0;
  f.plain = nullptr;
  f.plainCode = nullptr;
  f.plainLength = 0;
  f.plainShared = -1;
  f.virtualLocals = false;
  f.planRun = 0;
  f.planSteps = 0;
  f.plan = nullptr;
  // Memory checks and pickets see every block of a frame in the allocator.
  const bool inlineRoom = !smExeDebug.picketGen && !smExeDebug.picketCheck && smExeVerifyMode() == 0;
  SmEnterPlan* plan = script && inlineRoom ? smExeEnterPlan(fn) : nullptr;
  if (plan && !plan->simple) plan = nullptr;
  if (plan) {
    if (!smExeFrameEnterPlanned(f, *plan, argc, args)) return;
    f.plan = plan;
    // The decoded code found for the last call, while it is the function's.
    if (plan->plainShared >= 0) {
      SmPlainCacheEntry& entry = smPlainCache[plan->plainShared];
      if (entry.insns && entry.function == fn && entry.source == fn->code && entry.length == fn->codeLength &&
          entry.generation == plan->generation && entry.symbolCount == fn->symbolCount) {
        f.plain = entry.insns;
        f.plainShared = plan->plainShared;
        f.plainCode = fn->code;
        f.plainLength = fn->codeLength;
        ++entry.users;
      }
    }
  } else if (script && !smExeCheckArguments(fn, argc, args)) {
    return;
  }
  SmCallRecord& record = smExeRecordPushFunction(e, fn, argc, args);
  bool ready = !script || plan || smExeFrameEnter(f, argc, args);
  if (ready && fn->controlRecords > 0) {
    f.controls = inlineRoom && fn->controlRecords <= SM_FRAME_INLINE_CONTROLS
                     ? f.inlineControls
                     : static_cast<SmControl*>(
                           MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(fn->controlRecords * sizeof(SmControl))));
    if (f.controls) {
      std::memset(f.controls, 0, static_cast<size_t>(fn->controlRecords) * sizeof(SmControl));
      f.controlCount = fn->controlRecords;
    } else {
      SmMsgCode(204, 7000065);
      ready = false;
    }
  }
  SmValue b;
  SmSymbInit(&b);
  if (ready) {
    const bool traced = fn->name[0] != '*' && fn->name[0] != '\0';
    const int traceMask = traced ? SmTraceMask() : 0;
    if (traceMask & (SM_TRACE_CALLS | SM_TRACE_TIMESTAMP)) smExeTraceCall(fn->name, 1);
    // One blank more per call running, traced or not.
    if (traced) smExeTraceIndent(1);
    ++fn->spare1;
    fn->stateFlags |= SM_FUNC_RUNNING;
    smExeForgetAppendLength();
    // The cells of the arguments of the calls the function makes.
    SmValue callArgs[SM_FRAME_ARGS];
    if (f.plan && stops && fn->codeLength > 0 && !smExeDebug.inspect && !*stops->abort &&
        *stops->interrupts < stops->runLimit && *stops->secondInterrupts < stops->secondLimit &&
        !(f.plain && f.plain[0].general)) {
      // The run starts on the plain loop, as smExeRun would start it.
      f.result = &b;
      f.returned = false;
      const int pc = smExePlainRun(f, 0, callArgs, *stops);
      if (!f.returned) smExeRun(f, &b, stops, callArgs, pc);
    } else {
      smExeRun(f, &b, stops, callArgs, 0);
    }
    smExeRunEnded(fn, argc, args);
    // One blank less at every return, whether exits are traced or not.
    if (traced) smExeTraceIndent(-1);
    if (traced && (SmTraceMask() & (SM_TRACE_EXITS | SM_TRACE_TIMESTAMP))) smExeTraceCall(fn->name, 0);
  }
  smExeCallResult(&b, out, hostOwned);
  smExeFrameLeave(f);
  SmExeTempFreeLevel();
  e.top = e.base;
  e.base = record.stackBase;
  --e.depth;
}

// Calls below one whose run on registers was abandoned take the general
// path, which runs the abandoned call from its start.
int smExePureBlocked = 0;

// A call whose run on registers was abandoned runs as it would have run,
// with the calls below it on the general path.
[[gnu::noinline, gnu::cold]] void smExeCallAbandoned(SmFunction* fn, int argc, SmValue* args, SmValue* out,
                                                     int hostOwned, const SmExeStops* stops) {
  ++smExePureBlocked;
  if (!stops || hostOwned || !smExeCallPlanned(fn, argc, args, out, *stops))
    smExeCallGeneral(fn, argc, args, out, hostOwned, stops);
  --smExePureBlocked;
}

// SmExePureCall while no call is traced and no debugging option is on.
[[gnu::noinline]] int smExeCallPure(SmFunction* fn, int argc, SmValue* args, SmValue* out, const SmExeStops* stops) {
  if (smExePureBlocked || smExeDebug.general || (SmTraceMask() & ~SM_TRACE_OUTPUTS)) return SM_EXE_PURE_REFUSED;
  const SmExeState& e = smExe();
  return SmExePureCall(fn, argc, args, out, e.depth, SM_STACK_SIZE - e.top, stops);
}

// Runs one call of a function at a new call level. The result goes to out:
// as a temporary of the caller's level (hostOwned 0) or owned by the host.
// A pure numeric function runs on registers (smexepure.h) while no call is
// traced and no debugging option is on; a call from a running plain loop
// (stops given) of a planned function takes smExeCallPlanned.
inline void smExeCall(SmFunction* fn, int argc, SmValue* args, SmValue* out, int hostOwned,
                      const SmExeStops* stops = nullptr) {
  const int pure = smExeCallPure(fn, argc, args, out, stops);
  if (pure != SM_EXE_PURE_REFUSED) {
    if (pure == SM_EXE_PURE_ABANDONED) smExeCallAbandoned(fn, argc, args, out, hostOwned, stops);
    return;
  }
  if (stops && !hostOwned && smExeCallPlanned(fn, argc, args, out, *stops)) return;
  smExeCallGeneral(fn, argc, args, out, hostOwned, stops);
}

// Calls a built-in or a script function by name from running code.
void smExeCallByName(const char* name, int argc, SmValue* args, SmValue* out) {
  SmFunction* enter = nullptr;
  SmExeFunction(name, argc, args, out, &enter);
  if (enter) smExeCall(enter, argc, args, out, 0);
}

// A name's built-in for the general call path; sys_call takes that path.
SmBltEntry* smExeFindBuiltin(const char* name) {
  return StrCmpNoCase(name, "sys_call") == 0 ? nullptr : SmBltEntryFind(name);
}

// The built-in a call site's name finds, searched once per site and frame.
SmBltEntry* smExeSiteBuiltin(SmFrame& f, int at, const char* name) {
  if (!name) return nullptr;
  const unsigned generation = SmBltGeneration();
  for (int i = 0; i < f.siteCount; ++i) {
    SmCallSite& site = f.sites[i];
    if (site.at != at) continue;
    if (site.name != name || site.generation != generation) {
      site.name = name;
      site.generation = generation;
      site.builtin = smExeFindBuiltin(name);
    }
    return site.builtin;
  }
  SmBltEntry* builtin = smExeFindBuiltin(name);
  if (f.siteCount < SM_FRAME_SITES) f.sites[f.siteCount++] = SmCallSite{at, name, generation, builtin, {}, 0, 0, {}};
  return builtin;
}

// The script function a call site's name finds when no built-in of that
// name exists, searched once per site and frame; null where the general
// call must run (a built-in, sys_call, a function not held).
SmFunction* smExeSiteFunction(SmFrame& f, int at, const char* name) {
  if (!name) return nullptr;
  const unsigned builtins = SmBltGeneration(), functions = SmFuncGeneration();
  SmCallSite* site = nullptr;
  for (int i = 0; i < f.siteCount && !site; ++i)
    if (f.sites[i].at == at) site = &f.sites[i];
  if (site && site->functionName == name && site->builtins == builtins && site->functions == functions)
    return site->function;
  SmFunction* function = nullptr;
  if (std::strlen(name) < 64 && StrCmpNoCase(name, "sys_call") != 0 && !SmBltEntryFind(name))
    function = SmFuncFind(name);
  if (!site && f.siteCount < SM_FRAME_SITES) {
    site = &f.sites[f.siteCount++];
    *site = SmCallSite{at, nullptr, 0, nullptr, {}, 0, 0, {}};
  }
  if (site) {
    site->functionName = name;
    site->builtins = builtins;
    site->functions = functions;
    site->function = function;
  }
  return function;
}

// Arguments of a built-in's form for plain numbers, at most.
constexpr int SM_EXE_NUMBER_ARGS = 4;

// A call of a built-in: the arguments go from the stack to the built-in
// with no search by name. False when the general path must run.
bool smExeCallBuiltinDirect(SmFrame& f, int at, int n, SmValue* args) {
  constexpr int holderCount = 8;
  SmExeState& e = smExe();
  if (f.member[0] || n < 0 || n > holderCount || e.top - e.base < n + 1) return false;
  SmBltEntry* builtin = smExeSiteBuiltin(f, at, smStackNameAt(e.top - n - 1));
  if (!builtin) return false;
  ++smExeGeneralSteps;
  // Scalars and cells of the stack are copied out of it: the built-in may
  // run script code that reuses its slots.
  SmValue holders[holderCount];
  const int first = e.top - n;
  for (int i = 0; i < n; ++i) {
    const SmStackSlot& slot = e.slots[first + i];
    SmValue* data;
    if (slot.kind == SM_ENTRY_SYMBOL) {
      SmValue* symbol = slot.v.symbol;
      data = symbol->storageClass == SM_CLASS_LOCAL ? symbol : SmSymbResolve(symbol);
    } else {
      smStackCellAt(first + i, &holders[i]);
      data = SmSymbResolve(&holders[i]);
    }
    smExeBuiltinArgument(builtin, i, data, &args[i]);
  }
  e.top -= n + 1;
  SmValue result;
  SmSymbInit(&result);
  smExeBuiltinRun(builtin, n, n > 0 ? args : nullptr, &result);
  // A built-in may answer with a reference to a variable.
  smStackPush(result.storageClass == SM_CLASS_CALLER_REF ? SM_ENTRY_REF : SM_ENTRY_VALUE, result);
  return true;
}

// Binary arithmetic on the two top slots of the plain loop when both are
// plain numbers and no message is due; false when the general path must
// run.
[[gnu::always_inline]] inline bool smExePlainArithmetic(SmExeState& e, const SmStackSlot* base, SmStackSlot*& sp,
                                                        int opcode) {
  int lt, rt;
  std::int32_t l, r;
  if (sp - base < 2 || !smExeSlotNumber(e, sp - 1, &rt, &r) || !smExeSlotNumber(e, sp - 2, &lt, &l)) return false;
  // Division by zero reports its message on the general path.
  if (opcode == SM_OPR_DIVIDE && (rt == SM_TYPE_INTEGER ? r == 0 : smExeBitsReal(r) == 0.0f)) return false;
  --sp;
  smExeArithmeticOf(opcode, lt, l, rt, r, sp - 1);
  return true;
}

// The cell at a byte offset of the frame's cells.
[[gnu::always_inline]] inline SmValue* smExePlainSymbol(SmValue* cells, std::int32_t offset) {
  return reinterpret_cast<SmValue*>(reinterpret_cast<char*>(cells) + offset);
}

// Built-ins found by the call sites of one run of the plain loop. The
// registry changes only in host code, so an entry holds until a built-in
// runs on the general path (forms for plain numbers compute from their
// arguments alone).
struct SmPlainSite {
  int pc;
  const char* name;
  const SmBltEntry* builtin;
  // The script function the name finds when no built-in does; null until
  // the first call looks it up.
  SmFunction* script;
};
constexpr int SM_PLAIN_SITES = 4;

// What a name called from the code of a function of the table finds, kept
// from one call of the function to the next while the registry and the
// function table stay as they were: the name is one of the function's own
// symbol names, which live as long as its record in the table.
struct SmNameAnswer {
  const char* name;
  unsigned builtins;
  unsigned functions;
  const SmBltEntry* builtin;
  SmFunction* script;
};
constexpr int SM_NAME_ANSWERS = 256;
SmNameAnswer smNameAnswers[SM_NAME_ANSWERS];

// The built-in a name finds or, when none does, the script function (null
// for sys_call and for a name too long for a function).
[[gnu::always_inline]] inline const SmNameAnswer& smExeNameAnswer(const char* name) {
  SmNameAnswer& a = smNameAnswers[(reinterpret_cast<std::uintptr_t>(name) >> 3) % SM_NAME_ANSWERS];
  const unsigned builtins = SmBltGeneration(), functions = SmFuncGeneration();
  if (a.name == name && a.builtins == builtins && a.functions == functions) return a;
  a.name = name;
  a.builtins = builtins;
  a.functions = functions;
  a.builtin = smExeFindBuiltin(name);
  a.script = !a.builtin && std::strlen(name) < 64 && StrCmpNoCase(name, "sys_call") != 0 ? SmFuncFind(name) : nullptr;
  return a;
}
// Subscripts of an element the plain loop references, at most.
constexpr int SM_EXE_PLAIN_SUBSCRIPTS = 20;

// The FOR record of a FOR or END FOR, by its decoded entry at an offset,
// and its loop variable when that is a local INTEGER or REAL scalar, which
// holds its value in its cell (null for the general path).
struct SmPlainFor {
  const SmPlainInsn* at;
  SmControl* control;
  SmValue* variable;
};

void smExePlainForFind(SmFrame& f, const SmPlainInsn* at, int pc, SmPlainFor* out) {
  SmControl* c = smCtlFind(f, SM_CTL_FOR, pc);
  SmValue* variable = c && f.cells && c->id >= 0 && c->id < f.function->symbolCount ? f.cells + c->id : nullptr;
  if (variable && (variable->storageClass != SM_CLASS_LOCAL || variable->bounds ||
                   (variable->dataType != SM_TYPE_INTEGER && variable->dataType != SM_TYPE_REAL)))
    variable = nullptr;
  *out = SmPlainFor{at, c, variable};
}
constexpr int SM_PLAIN_STOP_PERIOD = 4096;

// A statement of plain numbers compiled for registers: `v = e`, `a(s) = e`
// or `RETURN e` on local INTEGER or REAL scalars and one-dimensional local
// arrays, where e is made of such variables and elements, constants, + - * /,
// calls of built-ins with a form for plain numbers and calls of script
// functions. The statement's instructions become these operations, held in
// the decoded entries of the statement's own offsets; guards first, so that
// a statement whose variables or built-ins are no longer what they were runs
// on the general path. A script function, once called, has run: after it,
// whatever the compiled operations do not take goes on on the general path
// from the stack the call leaves.
enum SmNumKind : std::uint8_t {
  SM_NUM_GUARD_STATE,                              // v: the registry generation
  SM_NUM_GUARD_VAR,                                // v: cell offset; type: its data type (two bits); a and b:
                                                   // two more variables (symbol + 1), their types in the next bits
  SM_NUM_GUARD_ARRAY,                              // v: cell offset; type: its element type
  SM_NUM_LOAD_VAR,                                 // a := cell v
  SM_NUM_LOAD_CONST,                               // a := constant (type, v)
  SM_NUM_LOAD_ELEMENT,                             // a := element (register b) of array v
  SM_NUM_OP_REG,                                   // a := a op b, four in a row: + - * /
  SM_NUM_OP_CONST = SM_NUM_OP_REG + 4,             // a := a op constant (type, v)
  SM_NUM_OP_VAR = SM_NUM_OP_CONST + 4,             // a := a op cell v
  SM_NUM_CALL = SM_NUM_OP_VAR + 4,                 // a := built-in(b registers, listed in the bytes of v; type 1
                                                   // when they are in a row); the next entry holds the built-in
  SM_NUM_STORE_ELEMENT,                            // element (register b) of array v := a
  SM_NUM_GUARD_FUNCTIONS,                          // v: the function table's generation
  SM_NUM_GUARD_TYPE,                               // register a holds a number of type `type`
  SM_NUM_MOVE,                                     // a := b
  SM_NUM_CHECKED,                                  // the run of the plain loop whose guards passed, and v: the
                                                   // offset after the statement (data only)
  SM_NUM_MARK,                                     // the guards passed: note it in the SM_NUM_CHECKED entry
  SM_NUM_END,                                      // continue at offset v
  SM_NUM_OP_VAR_CONST,                             // a := cell (next entry's v) op constant (type, v), four in a row
  SM_NUM_OP_CONST_VAR = SM_NUM_OP_VAR_CONST + 4,   // a := constant (type, v) op cell (next entry's v)
  SM_NUM_STORE_VAR_END = SM_NUM_OP_CONST_VAR + 4,  // cell v := a, then continue at the next entry's v
  SM_NUM_DATA,                                     // an operand of the entry before (never run)
  SM_NUM_GUARD_REF,                                // v: cell offset of a bound parameter; type: its target's type
  SM_NUM_LOAD_REF,                                 // a := the target of the parameter in cell v
  SM_NUM_MOD_CONST,                                // a := mod(register b, INTEGER constant v), v neither 0 nor -1
  SM_NUM_GUARD_TABLE,                              // v: the function table's generation (calls of script functions)
  SM_NUM_CHECK_ELEMENT,                            // element (register b) of array v, not virtual, lies in its bounds
  SM_NUM_SCRIPT,                                   // a := script function (next entry) called at offset v with b
                                                   // arguments; then one entry per operand of the stack: type
                                                   // below the call, b arguments
  SM_NUM_RETURN,                                   // the run's value := a, from the RETURN at offset v
  SM_NUM_CONVERT,                                  // a := register b as a variable of type `type` takes it
  SM_NUM_STORE_SAME_END,                           // cell v := a, of the cell's type; then continue at the next
                                                   // entry's v
  SM_NUM_MOD_MAGIC,                                // a := mod(INTEGER register b, constant) by multiplying: the
                                                   // next entry holds the factor, the constant (v) and the shift
                                                   // (type)
  SM_NUM_MOD_MAGIC_VAR,                            // a := mod(INTEGER cell v, constant), as SM_NUM_MOD_MAGIC
  SM_NUM_STORE_KEEP_END,                           // cell v := a, its reference stays on the stack as the value;
                                                   // then continue at the next entry's v
  SM_NUM_KINDS
};
struct SmNumOp {
  std::uint8_t kind, a, b, type;
  std::int32_t v;
  const void* data;  // the built-in or script function of a call
  // An operator whose operands' types the statement fixes: 1 + 2 * (left
  // REAL) + (right REAL); 0 when only the run knows them.
  std::uint8_t types = 0;
};
// The operator forms that have a handler for each pair of operand types.
enum SmNumForm { SM_NUM_FORM_REG, SM_NUM_FORM_CONST, SM_NUM_FORM_VAR, SM_NUM_FORM_VAR_CONST, SM_NUM_FORM_CONST_VAR };
constexpr int SM_NUM_REGS = 16;
constexpr int SM_NUM_DEPTH = 16;
// Bytes of code and symbols of a function expanded in a statement, at most.
constexpr int SM_NUM_BODY = 256;
constexpr int SM_NUM_LOCALS = 32;

// The run noted in an SM_NUM_CHECKED entry: it is held in the entry's
// handler, which never runs (the entry's general byte stays set).
static_assert(sizeof(std::uintptr_t) >= sizeof(std::uint64_t));
inline std::uint64_t smNumCheckedIn(const SmPlainInsn* entry) {
  return reinterpret_cast<std::uintptr_t>(entry->handler);
}
inline void smNumNoteChecked(SmPlainInsn* entry, std::uint64_t run) {
  entry->handler = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(run));
}

// The element of a one-dimensional local array (checked by its guard) at
// a subscript; null when the subscript lies outside the bounds.
[[gnu::always_inline]] inline const std::int32_t* smNumElement(const SmValue* array, const SmBltNumber& subscript) {
  const std::int32_t s = subscript.type == SM_TYPE_REAL ? smExeTruncInt(subscript.r) : subscript.i;
  const std::int32_t lo = array->bounds[1], hi = array->bounds[2];
  if (s < lo || s > hi) return nullptr;
  return static_cast<const std::int32_t*>(array->value.p) + (static_cast<std::int64_t>(s) - lo);
}

// A register of a compiled statement := register op (type, bits), as the
// binary operators compute it.
[[gnu::always_inline]] inline void smNumArithmetic(int opcode, int type, std::int32_t bits, SmBltNumber* l) {
  SmStackSlot out;
  smExeArithmeticOf(opcode, l->type, l->i, type, bits, &out);
  l->type = out.kind;
  l->i = out.v.i;
}

// The remainder of an INTEGER n by a constant divisor d whose quotient
// floor(n * factor / 2^shift), moved up by one below zero, truncates.
[[gnu::always_inline]] inline std::int32_t smNumModMagicOf(std::int32_t n, std::int32_t d, std::int64_t factor,
                                                           int shift) {
  std::int32_t q = static_cast<std::int32_t>((factor * n) >> shift);
  q += static_cast<std::int32_t>(static_cast<std::uint32_t>(q) >> 31);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) -
                                   static_cast<std::uint32_t>(q) * static_cast<std::uint32_t>(d));
}

// The factor and shift that give the quotient of an INTEGER by a constant
// divisor d (2 <= |d| < 2^31) rounded down, floor(n * factor / 2^shift),
// for every INTEGER n; false when a check of the quotients at the ends of
// the range and around d fails.
bool smNumMagic(std::int32_t d, std::int64_t* factor, int* shift) {
  if (d == INT32_MIN || d == 0 || d == 1 || d == -1) return false;
  const std::uint32_t two31 = 0x80000000u;
  const std::uint32_t ad = d < 0 ? 0u - static_cast<std::uint32_t>(d) : static_cast<std::uint32_t>(d);
  const std::uint32_t t = two31 + (static_cast<std::uint32_t>(d) >> 31);
  const std::uint32_t anc = t - 1 - t % ad;
  int p = 31;
  std::uint32_t q1 = two31 / anc, r1 = two31 - q1 * anc;
  std::uint32_t q2 = two31 / ad, r2 = two31 - q2 * ad;
  std::uint32_t delta;
  do {
    ++p;
    q1 *= 2;
    r1 *= 2;
    if (r1 >= anc) {
      ++q1;
      r1 -= anc;
    }
    q2 *= 2;
    r2 *= 2;
    if (r2 >= ad) {
      ++q2;
      r2 -= ad;
    }
    delta = ad - r2;
  } while (q1 < delta || (q1 == delta && r1 == 0));
  std::uint32_t m = q2 + 1;
  if (d < 0) m = 0u - m;
  const std::int32_t sm = static_cast<std::int32_t>(m);
  // The factor as a number: the multiplier's high bit counts positive for
  // a positive divisor, negative for a negative one.
  std::int64_t f = sm;
  if (d > 0 && sm < 0) f += std::int64_t{1} << 32;
  if (d < 0 && sm > 0) f -= std::int64_t{1} << 32;
  *factor = f;
  *shift = p;
  const std::int64_t dd = d;
  for (const std::int64_t n :
       {std::int64_t{INT32_MIN}, std::int64_t{INT32_MIN} + 1, std::int64_t{INT32_MAX}, std::int64_t{INT32_MAX} - 1,
        std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, dd - 1, dd, dd + 1, -dd - 1, -dd, -dd + 1}) {
    if (n < INT32_MIN || n > INT32_MAX) continue;
    if (smNumModMagicOf(static_cast<std::int32_t>(n), d, f, p) != static_cast<std::int32_t>(n % dd)) return false;
  }
  return true;
}

// A register of a compiled statement := l op r for operands whose types
// the statement fixes (INTEGER or REAL), as the binary operators compute
// them; false for a division by zero, which the general path reports.
template <int Opcode, int LeftType, int RightType>
[[gnu::always_inline]] inline bool smNumTyped(std::int32_t l, std::int32_t r, SmBltNumber* out) {
  if constexpr (LeftType == SM_TYPE_INTEGER && RightType == SM_TYPE_INTEGER) {
    const std::int64_t a = l, b = r;
    out->type = SM_TYPE_INTEGER;
    if constexpr (Opcode == SM_OPR_PLUS) out->i = SmIntegerWrap(a + b);
    if constexpr (Opcode == SM_OPR_MINUS) out->i = SmIntegerWrap(a - b);
    if constexpr (Opcode == SM_OPR_TIMES) out->i = SmIntegerWrap(a * b);
    if constexpr (Opcode == SM_OPR_DIVIDE) {
      if (b == 0) return false;
      out->i = SmIntegerWrap(a / b);
    }
  } else {
    const float a = LeftType == SM_TYPE_INTEGER ? static_cast<float>(l) : smExeBitsReal(l);
    const float b = RightType == SM_TYPE_INTEGER ? static_cast<float>(r) : smExeBitsReal(r);
    out->type = SM_TYPE_REAL;
    if constexpr (Opcode == SM_OPR_PLUS) out->r = a + b;
    if constexpr (Opcode == SM_OPR_MINUS) out->r = a - b;
    if constexpr (Opcode == SM_OPR_TIMES) out->r = a * b;
    if constexpr (Opcode == SM_OPR_DIVIDE) {
      if (b == 0.0f) return false;
      out->r = a / b;
    }
  }
  return true;
}

// The bits a number takes in a variable of the type, converted as an
// assignment converts it.
[[gnu::always_inline]] inline std::int32_t smNumConvert(int type, const SmBltNumber& value) {
  if (type == value.type) return value.i;
  if (type == SM_TYPE_INTEGER) return SmRealToInteger(value.r);
  const float v = static_cast<float>(value.i);
  std::int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Compiles statements of plain numbers into operations.
class SmNumCompiler {
 public:
  // An operand on the stack being compiled: a register, a constant, a
  // variable, an array, an element of an array, a name (of a built-in or
  // a function), a parameter of an expanded function (its register,
  // read and never written), a parameter of the running function, bound
  // to a number of its caller (read and never written), or the target of an
  // assignment in an expanded function.
  enum Kind { REG, CONST, VAR, ARRAY, ELEMENT, NAME, PARAM, REF, TARGET };

  SmNumCompiler(const SmValue* cells, int symbolCount, SmNumOp* ops, int room)
      : cells_(cells), symbolCount_(symbolCount), ops_(ops), room_(room) {}

  // The statement whose first instruction is at `start`: true with the
  // operations (*count), the offset after the statement (*end) and the
  // operations up to the first after the guards (*guards).
  bool statement(const unsigned char* code, int length, int start, int* count, int* end, int* guards) {
    Context caller{code, length, nullptr, nullptr, nullptr, nullptr};
    int pc = start;
    if (!expression(caller, &pc, -1)) return false;
    const int opcode = code[pc];
    if (opcode == SM_OPR_RETURN_EXPR) {
      // RETURN of a computed number: the value the plain loop's RETURN
      // would pop. A variable alone is popped as a reference.
      if (depth_ != 1 || stack_[0].kind != REG || !emit(SM_NUM_RETURN, stack_[0].reg, 0, 0, pc)) return false;
      *end = pc + 1;
      return finish(count, guards, *end);
    }
    if ((opcode != SM_OPR_EQUAL && opcode != SM_OPR_ASSIGN) || depth_ != 2) return false;
    Operand& t = stack_[base_];
    Operand& v = stack_[base_ + 1];
    if ((t.kind != VAR && t.kind != ELEMENT) || !toReg(v)) return false;
    pc += 1 + SmCodeOperandSizes()[opcode];
    // The value = leaves, the target's reference, is dropped by the next
    // statement number; before anything else it stays.
    const bool keep = opcode == SM_OPR_EQUAL && (pc >= length || code[pc] != SM_OPR_STMT_NUMBER);
    if (t.kind == VAR) {
      // A number of the variable's own type is stored as it is.
      const int kind = keep                  ? SM_NUM_STORE_KEEP_END
                       : typeOf(v) == t.type ? SM_NUM_STORE_SAME_END
                                             : SM_NUM_STORE_VAR_END;
      if (!emit(kind, v.reg, 0, 0, t.v) || !emit(SM_NUM_DATA, 0, 0, 0, pc)) return false;
    } else if (keep || !emit(SM_NUM_STORE_ELEMENT, v.reg, t.reg, 0, t.v) || !emit(SM_NUM_END, 0, 0, 0, pc)) {
      // An element's reference is not kept as the value.
      return false;
    }
    *end = pc;
    return finish(count, guards, *end);
  }
  // Functions of several statements are called, not expanded.
  void expandOneExpressionOnly() { oneExpression_ = true; }

 private:
  // Puts the guards in front, between SM_NUM_CHECKED (which notes the
  // offset after the statement) and SM_NUM_MARK.
  bool finish(int* count, int* guards, int end) {
    // Variables are guarded three to an entry: the first by its offset in
    // v, the others by symbol in a and b (the symbol + 1), their types two
    // bits each in `type`.
    SmNumOp packed[SM_NUM_GUARDS];
    int p = 0;
    for (int i = 0; i < guards_; ++i) {
      const SmNumOp& op = guardOps_[i];
      const int id = op.v / static_cast<std::int32_t>(sizeof(SmValue));
      if (op.kind == SM_NUM_GUARD_VAR && p > 0 && packed[p - 1].kind == SM_NUM_GUARD_VAR && id < 255) {
        SmNumOp& last = packed[p - 1];
        if (!last.a) {
          last.a = static_cast<std::uint8_t>(id + 1);
          last.type = static_cast<std::uint8_t>(last.type | op.type << 2);
          continue;
        }
        if (!last.b) {
          last.b = static_cast<std::uint8_t>(id + 1);
          last.type = static_cast<std::uint8_t>(last.type | op.type << 4);
          continue;
        }
      }
      packed[p++] = op;
    }
    // The function table's generation is guarded once.
    const bool table = table_ && !functions_;
    const int total = p + (state_ ? 1 : 0) + (functions_ ? 1 : 0) + (table ? 1 : 0) + 2;
    if (n_ + total > room_ || total > 255) return false;
    std::memmove(ops_ + total, ops_, static_cast<size_t>(n_) * sizeof *ops_);
    int g = 0;
    ops_[g++] = SmNumOp{SM_NUM_CHECKED, 0, 0, 0, end, nullptr, 0};
    if (state_)
      ops_[g++] = SmNumOp{SM_NUM_GUARD_STATE, 0, 0, 0, static_cast<std::int32_t>(SmBltGeneration()), nullptr, 0};
    if (functions_)
      ops_[g++] = SmNumOp{SM_NUM_GUARD_FUNCTIONS, 0, 0, 0, static_cast<std::int32_t>(SmFuncGeneration()), nullptr, 0};
    if (table)
      ops_[g++] = SmNumOp{SM_NUM_GUARD_TABLE, 0, 0, 0, static_cast<std::int32_t>(SmFuncGeneration()), nullptr, 0};
    for (int i = 0; i < p; ++i) ops_[g++] = packed[i];
    ops_[g++] = SmNumOp{SM_NUM_MARK, 0, 0, 0, 0, nullptr, 0};
    *guards = total;
    *count = n_ + total;
    return true;
  }

  struct Operand {
    int kind;
    int reg;         // REG, PARAM, ELEMENT (its subscript)
    std::int32_t v;  // cell offset, constant bits
    int type;
    const char* name;
  };
  // The code compiled: the caller's statement, or the body of a function
  // expanded in it, whose parameters are operands of the caller and whose
  // locals are the operands last assigned to them (kind -1 before that).
  struct Context {
    const unsigned char* code;
    int length;
    const SmFunction* function;  // null for the caller
    const Operand* params;
    const Operand* locals;
    // Bit k: the push at offset k of the function's code reads the value
    // its local holds for the last time.
    const std::uint64_t* lastRead;
  };

  bool emit(int kind, int a, int b, int type, std::int32_t v) {
    if (n_ >= room_) return false;
    ops_[n_++] = SmNumOp{static_cast<std::uint8_t>(kind),
                         static_cast<std::uint8_t>(a),
                         static_cast<std::uint8_t>(b),
                         static_cast<std::uint8_t>(type),
                         v,
                         nullptr,
                         0};
    return true;
  }
  // Guards go first: they are gathered apart and put in front at the end.
  bool guard(int kind, std::int32_t offset, int type) {
    for (int g = 0; g < guards_; ++g)
      if (guardOps_[g].v == offset) return true;
    if (guards_ >= SM_NUM_GUARDS) return false;
    guardOps_[guards_++] =
        SmNumOp{static_cast<std::uint8_t>(kind), 0, 0, static_cast<std::uint8_t>(type), offset, nullptr, 0};
    return true;
  }
  static bool isValue(const Operand& o) {
    return o.kind == REG || o.kind == CONST || o.kind == VAR || o.kind == ELEMENT || o.kind == PARAM || o.kind == REF;
  }
  int newReg() { return regs_ < SM_NUM_REGS ? regs_++ : -1; }
  // The type a value operand has whenever the statement runs, 0 when only
  // the run knows it. Variables, elements and bound parameters have the
  // type their guards check.
  static int typeOf(const Operand& o) { return o.kind == NAME || o.kind == ARRAY ? 0 : o.type; }
  // Puts a value operand in a register of its own.
  bool toReg(Operand& o) {
    if (o.kind == REG) return true;
    const int r = newReg();
    if (r < 0) return false;
    bool ok;
    if (o.kind == CONST)
      ok = emit(SM_NUM_LOAD_CONST, r, 0, o.type, o.v);
    else if (o.kind == VAR)
      ok = emit(SM_NUM_LOAD_VAR, r, 0, 0, o.v);
    else if (o.kind == ELEMENT)
      ok = emit(SM_NUM_LOAD_ELEMENT, r, o.reg, 0, o.v);
    else if (o.kind == PARAM)
      ok = emit(SM_NUM_MOVE, r, o.reg, 0, 0);
    else if (o.kind == REF)
      ok = emit(SM_NUM_LOAD_REF, r, 0, 0, o.v);
    else
      return false;
    o = Operand{REG, r, 0, typeOf(o), nullptr};
    return ok;
  }
  // The operand a symbol of the code, pushed at offset `at`, stands for.
  bool symbol(const Context& c, int id, int at, Operand* o) {
    if (c.function) {
      // Parameters, locals assigned before and names.
      if (id >= c.function->symbolCount) return false;
      const SmValue* p = c.function->symbols[id];
      if (p->storageClass == SM_CLASS_ARGUMENT || p->storageClass == SM_CLASS_READONLY_ARG) {
        *o = c.params[p->value.i];
        return true;
      }
      if (p->storageClass == SM_CLASS_LOCAL) {
        if (!c.locals || c.locals[id].kind < 0) return false;
        *o = c.locals[id];
        // Read for the last time, the local's register is the expression's,
        // unless an earlier read of it waits on the stack.
        if (o->kind == PARAM && ((c.lastRead[at / 64] >> (at % 64)) & 1u)) {
          bool waiting = false;
          for (int k = 0; k < depth_; ++k) waiting = waiting || (stack_[k].kind == PARAM && stack_[k].reg == o->reg);
          if (!waiting) o->kind = REG;
        }
        return true;
      }
      *o = Operand{NAME, 0, 0, 0, p->name};
      return p->storageClass == SM_CLASS_UNDECLARED && p->name;
    }
    if (id >= symbolCount_) return false;
    const SmValue& cell = cells_[id];
    const std::int32_t offset = id * static_cast<std::int32_t>(sizeof(SmValue));
    const bool number = cell.dataType == SM_TYPE_INTEGER || cell.dataType == SM_TYPE_REAL;
    const bool local = cell.storageClass == SM_CLASS_LOCAL && !(cell.flags & SM_FLAG_READONLY);
    *o = Operand{NAME, 0, offset, cell.dataType, cell.name};
    if (local && number && !cell.bounds) {
      o->kind = VAR;
      return guard(SM_NUM_GUARD_VAR, offset, cell.dataType);
    }
    // A parameter bound to a number of the caller is read where it is.
    const SmValue* target = cell.storageClass == SM_CLASS_CALLER_REF ? cell.value.ref : nullptr;
    if (target && !cell.bounds && smNumRefReadable(target)) {
      o->kind = REF;
      o->type = target->dataType;
      return guard(SM_NUM_GUARD_REF, offset, target->dataType);
    }
    if (local && number && cell.bounds && cell.value.p &&
        (cell.bounds[0] >= SM_VIRTUAL_DIMS ? cell.bounds[0] - SM_VIRTUAL_DIMS : cell.bounds[0]) == 1) {
      o->kind = ARRAY;
      return guard(SM_NUM_GUARD_ARRAY, offset, cell.dataType);
    }
    return cell.name != nullptr;
  }
  // A function whose symbols are numeric scalar parameters (argc of them),
  // INTEGER and REAL scalar locals and names, with no control records, whose
  // code ends in RETURN: its statements are checked as it is expanded.
  static const SmFunction* expandable(const char* name, int argc) {
    if (std::strlen(name) >= 64 || StrCmpNoCase(name, "sys_call") == 0) return nullptr;
    const SmFunction* fn = SmFuncFind(name);
    if (!fn || (fn->stateFlags & SM_FUNC_GLOBAL) || fn->controlRecords > 0 || !fn->code || fn->codeLength < 2 ||
        fn->codeLength > SM_NUM_BODY || fn->symbolCount > SM_NUM_LOCALS ||
        fn->code[fn->codeLength - 1] != SM_OPR_RETURN_EXPR)
      return nullptr;
    unsigned seen = 0;
    int params = 0;
    for (int i = 0; i < fn->symbolCount; ++i) {
      const SmValue* p = fn->symbols[i];
      if (p->storageClass == SM_CLASS_UNDECLARED) continue;
      const bool number = !p->bounds && (p->dataType == SM_TYPE_INTEGER || p->dataType == SM_TYPE_REAL);
      if (p->storageClass == SM_CLASS_LOCAL) {
        if (!number || (p->flags & (SM_FLAG_VIRTUAL_STRING | SM_FLAG_READONLY))) return nullptr;
        continue;
      }
      if (p->storageClass != SM_CLASS_ARGUMENT && p->storageClass != SM_CLASS_READONLY_ARG) return nullptr;
      const int position = p->value.i;
      if (!number || position < 0 || position >= argc || (seen & (1u << position))) return nullptr;
      seen |= 1u << position;
      ++params;
    }
    return params == argc ? fn : nullptr;
  }
  // The offset of the instruction that ends the statement starting at `at`
  // of a function's code: the first that is no push, operator, element or
  // call; -1 when the code runs out first.
  static int statementEnd(const unsigned char* code, int length, int at) {
    const signed char* const sizes = SmCodeOperandSizes();
    while (at < length) {
      const int opcode = code[at];
      const int size = sizes[opcode];
      if (size < 0 || size >= length - at) return -1;
      switch (opcode) {
        case SM_OPR_PUSH_ID:
        case SM_OPR_PUSH_ID_BYTE:
        case SM_OPR_PUSH_INT_BYTE:
        case SM_OPR_PUSH_INT:
        case SM_OPR_PUSH_REAL:
        case SM_OPR_PLUS:
        case SM_OPR_MINUS:
        case SM_OPR_TIMES:
        case SM_OPR_DIVIDE:
        case SM_OPR_ARRAY:
        case SM_OPR_FUNC_CALL:
          at += 1 + size;
          break;
        default:
          return at;
      }
    }
    return -1;
  }
  // The symbol a push at `at` names, -1 for any other instruction.
  static int pushedId(const unsigned char* code, int at) {
    if (code[at] == SM_OPR_PUSH_ID_BYTE) return code[at + 1];
    if (code[at] == SM_OPR_PUSH_ID) return SmCodeReadInt16(code + at + 1);
    return -1;
  }
  // Compiles from *pc until the stack holds `leave` operands above its
  // base at an instruction it does not take (an assignment, a RETURN).
  bool expression(const Context& c, int* pc, int leave) {
    const signed char* const sizes = SmCodeOperandSizes();
    const unsigned char* const code = c.code;
    const int length = c.length;
    for (;;) {
      if (*pc < 0 || *pc >= length) return false;
      const int opcode = code[*pc];
      const int size = sizes[opcode];
      if (size < 0 || size >= length - *pc) return false;
      const unsigned char* operand = code + *pc + 1;
      switch (opcode) {
        case SM_OPR_PUSH_ID:
        case SM_OPR_PUSH_ID_BYTE: {
          const int id = opcode == SM_OPR_PUSH_ID_BYTE ? operand[0] : SmCodeReadInt16(operand);
          if (id < 0 || depth_ >= SM_NUM_DEPTH || !symbol(c, id, *pc, &stack_[depth_])) return false;
          ++depth_;
          break;
        }
        case SM_OPR_PUSH_INT_BYTE:
        case SM_OPR_PUSH_INT:
        case SM_OPR_PUSH_REAL:
          if (depth_ >= SM_NUM_DEPTH) return false;
          stack_[depth_++] = Operand{CONST, 0, opcode == SM_OPR_PUSH_INT_BYTE ? operand[0] : SmCodeReadInt32(operand),
                                     opcode == SM_OPR_PUSH_REAL ? SM_TYPE_REAL : SM_TYPE_INTEGER, nullptr};
          break;
        case SM_OPR_PLUS:
        case SM_OPR_MINUS:
        case SM_OPR_TIMES:
        case SM_OPR_DIVIDE: {
          if (depth_ - base_ < 2) return false;
          Operand& l = stack_[depth_ - 2];
          Operand r = stack_[depth_ - 1];
          if (!isValue(l) || !isValue(r)) return false;
          // + and * take their operands either way round: a register on
          // the left saves a load.
          if ((opcode == SM_OPR_PLUS || opcode == SM_OPR_TIMES) && l.kind != REG && r.kind == REG) std::swap(l, r);
          const int k = opcode - SM_OPR_PLUS;
          // After a script function has run, nothing may send the statement
          // back to its start, and the statements of an expanded function
          // do not fail: only constant divisors, which are not 0.
          if ((called_ || several_) && opcode == SM_OPR_DIVIDE && r.kind != CONST) return false;
          // Two INTEGERs give an INTEGER, a REAL and any number a REAL.
          const int lt = typeOf(l), rt = typeOf(r);
          const int type = lt == SM_TYPE_REAL || rt == SM_TYPE_REAL ? SM_TYPE_REAL
                           : lt && rt                               ? SM_TYPE_INTEGER
                                                                    : SM_TYPE_NONE;
          // Operand types the statement fixes select an operation for them;
          // an INTEGER constant of a REAL operation is converted here, as
          // the operation would convert it.
          if (type == SM_TYPE_REAL) {
            for (Operand* o : {&l, &r}) {
              if (o->kind == CONST && o->type == SM_TYPE_INTEGER) {
                const float f = static_cast<float>(o->v);
                std::memcpy(&o->v, &f, sizeof f);
                o->type = SM_TYPE_REAL;
              }
            }
          }
          const std::uint8_t types = typeOf(l) && typeOf(r)
                                         ? static_cast<std::uint8_t>(1 + (typeOf(l) == SM_TYPE_REAL ? 2 : 0) +
                                                                     (typeOf(r) == SM_TYPE_REAL ? 1 : 0))
                                         : 0;
          // A variable and a constant, either way round, in one operation.
          if ((l.kind == VAR && r.kind == CONST) || (l.kind == CONST && r.kind == VAR)) {
            const Operand& constant = l.kind == CONST ? l : r;
            const Operand& variable = l.kind == VAR ? l : r;
            if (opcode == SM_OPR_DIVIDE && r.kind == CONST &&
                (r.type == SM_TYPE_INTEGER ? r.v == 0 : smExeBitsReal(r.v) == 0.0f))
              return false;
            const int reg = newReg();
            if (reg < 0 ||
                !emit((l.kind == VAR ? SM_NUM_OP_VAR_CONST : SM_NUM_OP_CONST_VAR) + k, reg, 0, constant.type,
                      constant.v) ||
                !emit(SM_NUM_DATA, 0, 0, 0, variable.v))
              return false;
            ops_[n_ - 2].types = types;
            l = Operand{REG, reg, 0, type, nullptr};
            --depth_;
            break;
          }
          if (!toReg(l)) return false;
          bool ok;
          if (r.kind == CONST) {
            // A constant divisor of zero leaves the statement to the general path.
            if (opcode == SM_OPR_DIVIDE && (r.type == SM_TYPE_INTEGER ? r.v == 0 : smExeBitsReal(r.v) == 0.0f))
              return false;
            ok = emit(SM_NUM_OP_CONST + k, l.reg, 0, r.type, r.v);
          } else if (r.kind == VAR) {
            ok = emit(SM_NUM_OP_VAR + k, l.reg, 0, 0, r.v);
          } else {
            if (r.kind != PARAM && !toReg(r)) return false;
            ok = emit(SM_NUM_OP_REG + k, l.reg, r.reg, 0, 0);
          }
          if (!ok) return false;
          ops_[n_ - 1].types = types;
          l.type = type;
          --depth_;
          break;
        }
        case SM_OPR_ARRAY: {
          // An element after a script call would check its subscript after it.
          if (called_ || SmCodeReadInt16(operand) != 1 || depth_ - base_ < 2) return false;
          Operand& a = stack_[depth_ - 2];
          Operand& s = stack_[depth_ - 1];
          if (a.kind != ARRAY || !isValue(s) || !toReg(s)) return false;
          a = Operand{ELEMENT, s.reg, a.v, a.type, a.name};
          --depth_;
          break;
        }
        case SM_OPR_FUNC_CALL: {
          const int argc = SmCodeReadInt16(operand);
          if (argc < 1 || argc > 4 || depth_ - base_ < argc + 1) return false;
          const Operand& named = stack_[depth_ - argc - 1];
          if (named.kind != NAME) return false;
          const SmBltEntry* builtin = smExeFindBuiltin(named.name);
          Operand* args = stack_ + depth_ - argc;
          if (builtin) {
            if (!builtin->number) return false;
            // mod of a number by an INTEGER constant other than 0 and -1,
            // the remainder of the loop counters, runs in one operation.
            if (builtin->number == SmBltMthModNumbers && argc == 2 && args[1].kind == CONST &&
                args[1].type == SM_TYPE_INTEGER && args[1].v != 0 && args[1].v != -1) {
              if (!isValue(args[0])) return false;
              // An INTEGER dividend is divided by multiplying, a variable
              // read where it is.
              std::int64_t factor;
              int shift;
              const bool magic = typeOf(args[0]) == SM_TYPE_INTEGER && smNumMagic(args[1].v, &factor, &shift);
              const bool variable = magic && args[0].kind == VAR;
              if (!variable && args[0].kind != PARAM && !toReg(args[0])) return false;
              const int r = newReg();
              if (r < 0) return false;
              if (magic) {
                if (!emit(variable ? SM_NUM_MOD_MAGIC_VAR : SM_NUM_MOD_MAGIC, r, variable ? 0 : args[0].reg, 0,
                          variable ? args[0].v : 0) ||
                    !emit(SM_NUM_KINDS, 0, 0, shift, args[1].v))
                  return false;
                ops_[n_ - 1].data = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(factor));
              } else if (!emit(SM_NUM_MOD_CONST, r, args[0].reg, 0, args[1].v)) {
                return false;
              }
              state_ = true;
              // The remainder has the dividend's type.
              const int type = typeOf(args[0]);
              depth_ -= argc;
              stack_[depth_ - 1] = Operand{REG, r, 0, type, nullptr};
              break;
            }
            // Other forms may decline and send the statement back to its start.
            if (called_) return false;
            std::uint32_t list = 0;
            bool row = true;
            for (int i = 0; i < argc; ++i) {
              if (!isValue(args[i]) || (args[i].kind != PARAM && !toReg(args[i]))) return false;
              list |= static_cast<std::uint32_t>(args[i].reg) << (8 * i);
              row = row && args[i].reg == args[0].reg + i;
            }
            const int r = newReg();
            // The entry after the call holds the built-in; type 1: the
            // argument registers are in a row.
            if (r < 0 || !emit(SM_NUM_CALL, r, argc, row ? 1 : 0, static_cast<std::int32_t>(list)) ||
                !emit(SM_NUM_KINDS, 0, 0, 0, 0))
              return false;
            ops_[n_ - 1].data = builtin;
            state_ = true;
            depth_ -= argc;
            stack_[depth_ - 1] = Operand{REG, r, 0, 0, nullptr};
            break;
          }
          // A function of plain numbers runs in the statement (see expand).
          const SmFunction* fn = c.function || called_ ? nullptr : expandable(named.name, argc);
          if (fn) {
            // What the expansion changes, put back when the function's code
            // is not what expand takes after all.
            const int n = n_, regs = regs_, depth = depth_, base = base_, guards = guards_;
            const bool state = state_, functions = functions_;
            Operand stack[SM_NUM_DEPTH];
            std::copy(stack_, stack_ + SM_NUM_DEPTH, stack);
            const bool expanded = expand(fn, argc);
            several_ = false;
            if (expanded) break;
            n_ = n, regs_ = regs, depth_ = depth, base_ = base, guards_ = guards;
            state_ = state, functions_ = functions;
            std::copy(stack, stack + SM_NUM_DEPTH, stack_);
          }
          // Any other script function is called from the statement.
          if (c.function || !call(named.name, argc, *pc)) return false;
          break;
        }
        default:
          return leave < 0 || depth_ - base_ == leave;
      }
      *pc += 1 + size;
    }
  }

  // A function whose code is a straight line of assignments of plain
  // numbers to its locals, then `RETURN e`, runs in the statement: its
  // arguments are evaluated here and checked against its parameters, each
  // assignment puts its number, converted as the assignment converts it, in
  // a register that stands for the local from there on, and the RETURN's
  // expression works on them. Nothing of it is written anywhere: whatever
  // fails sends the statement to its start, and the general path calls the
  // function. A statement that reads a local before its first assignment
  // (its value on entry), writes a parameter or may fail (a division by
  // anything but a constant) is not taken.
  bool expand(const SmFunction* fn, int argc) {
    Operand* args = stack_ + depth_ - argc;
    // Variables and constants stand for their parameters where the
    // expression reads them (nothing between writes them); computed
    // arguments and elements, whose subscripts are checked at the call, are
    // read from their registers.
    Operand params[4];
    for (int i = 0; i < argc; ++i) {
      if (!isValue(args[i]) || (args[i].kind == ELEMENT && !toReg(args[i]))) return false;
      params[i] = args[i].kind == REG ? Operand{PARAM, args[i].reg, 0, args[i].type, nullptr} : args[i];
    }
    for (int i = 0; i < fn->symbolCount; ++i) {
      const SmValue* p = fn->symbols[i];
      if (p->storageClass != SM_CLASS_ARGUMENT) continue;
      // An argument of another type than its parameter's is refused on the
      // general path (a READONLY number takes either type).
      Operand& a = params[p->value.i];
      if (a.kind != PARAM || !a.type) {
        if (a.kind == PARAM ? !emit(SM_NUM_GUARD_TYPE, a.reg, 0, p->dataType, 0) : a.type != p->dataType) return false;
        a.type = p->dataType;
      } else if (a.type != p->dataType) {
        return false;
      }
    }
    const unsigned char* const code = fn->code;
    const int length = fn->codeLength;
    const signed char* const sizes = SmCodeOperandSizes();
    // The statements, each checked for its shape; and the last read of
    // each value a local takes: the last push of the local before the
    // statement that assigns it again, or before the end.
    std::uint64_t lastRead[SM_NUM_BODY / 64] = {};
    int readAt[SM_NUM_LOCALS];
    std::fill(readAt, readAt + SM_NUM_LOCALS, -1);
    const auto markLast = [&](int id) {
      if (readAt[id] >= 0) lastRead[readAt[id] / 64] |= std::uint64_t{1} << (readAt[id] % 64);
      readAt[id] = -1;
    };
    bool returns = false;
    for (int at = 0; at < length;) {
      if (code[at] == SM_OPR_STMT_NUMBER) {
        if (sizes[SM_OPR_STMT_NUMBER] >= length - at) return false;
        at += 1 + sizes[SM_OPR_STMT_NUMBER];
        continue;
      }
      const int end = statementEnd(code, length, at);
      if (end < 0) return false;
      const int opcode = code[end];
      const bool assignment = opcode == SM_OPR_ASSIGN || opcode == SM_OPR_EQUAL;
      if (!assignment && (opcode != SM_OPR_RETURN_EXPR || end != length - 1)) return false;
      returns = !assignment;
      // The value = leaves is dropped by the next statement number.
      if (opcode == SM_OPR_EQUAL && (end + 1 >= length || code[end + 1] != SM_OPR_STMT_NUMBER)) return false;
      const int target = assignment ? pushedId(code, at) : -1;
      if (assignment && (oneExpression_ || target < 0 || target >= fn->symbolCount ||
                         fn->symbols[target]->storageClass != SM_CLASS_LOCAL))
        return false;
      for (int k = assignment ? at + 1 + sizes[code[at]] : at; k < end; k += 1 + sizes[code[k]]) {
        const int id = pushedId(code, k);
        if (id >= 0 && id < fn->symbolCount && fn->symbols[id]->storageClass == SM_CLASS_LOCAL) readAt[id] = k;
      }
      if (assignment) markLast(target);
      at = end + 1;
    }
    if (!returns) return false;
    for (int id = 0; id < fn->symbolCount; ++id) markLast(id);
    Operand locals[SM_NUM_LOCALS];
    for (Operand& l : locals) l.kind = -1;
    const int saved = base_;
    base_ = depth_;
    Context callee{code, length, fn, params, locals, lastRead};
    int at = 0;
    for (;;) {
      if (code[at] == SM_OPR_STMT_NUMBER) {
        at += 1 + sizes[SM_OPR_STMT_NUMBER];
        continue;
      }
      const int end = statementEnd(code, length, at);
      if (code[end] == SM_OPR_RETURN_EXPR) break;
      // `local = e`: the target's entry, then the value.
      several_ = true;
      const int target = pushedId(code, at);
      if (depth_ >= SM_NUM_DEPTH) return false;
      stack_[depth_++] = Operand{TARGET, 0, 0, 0, nullptr};
      at += 1 + sizes[code[at]];
      if (!expression(callee, &at, 2) || at != end) return false;
      Operand& value = stack_[depth_ - 1];
      if (!isValue(value) || !assign(value, fn->symbols[target]->dataType)) return false;
      locals[target] = value;
      depth_ = base_;
      at = end + 1;
    }
    // A local read for the last time is the RETURN's register.
    if (!expression(callee, &at, 1) || at != length - 1 || !isValue(stack_[base_]) || !toReg(stack_[base_]))
      return false;
    const Operand result = stack_[base_];
    depth_ = base_;
    base_ = saved;
    state_ = functions_ = true;
    depth_ -= argc;
    stack_[depth_ - 1] = result;
    return true;
  }
  // The operand a local of the type stands for after `local = value`,
  // converted as an assignment converts it: a constant, a variable of the
  // caller of that type (nothing writes it while the function runs), or a
  // register of the local's own, read and never written.
  bool assign(Operand& value, int type) {
    if (value.kind == CONST) {
      if (value.type != type) {
        SmBltNumber n;
        n.type = value.type;
        n.i = value.v;
        value = Operand{CONST, 0, smNumConvert(type, n), type, nullptr};
      }
      return true;
    }
    if ((value.kind == VAR || value.kind == REF) && value.type == type) return true;
    if (value.kind == PARAM) {
      const int r = newReg();
      if (r < 0 || !emit(value.type == type ? SM_NUM_MOVE : SM_NUM_CONVERT, r, value.reg, type, 0)) return false;
      value = Operand{REG, r, 0, type, nullptr};
    }
    if (!toReg(value) || (value.type != type && !emit(SM_NUM_CONVERT, value.reg, value.reg, type, 0))) return false;
    value = Operand{PARAM, value.reg, 0, type, nullptr};
    return true;
  }

  // A call of the script function a name finds, at offset `at` of the
  // statement's code. Its arguments are the cells the general path passes:
  // references to variables and elements, numbers by value. The room the
  // statement takes on the stack and the subscripts of its elements are
  // checked before the first call; after it, nothing sends the statement
  // back to its start, and whatever the general path must do after a call
  // it does from the stack the call would leave, rebuilt from the operands
  // listed with the call.
  bool call(const char* name, int argc, int at) {
    if (base_ != 0 || !name || std::strlen(name) >= 64 || StrCmpNoCase(name, "sys_call") == 0) return false;
    const SmFunction* script = SmFuncFind(name);
    if (!script) return false;
    const int below = depth_ - argc - 1;
    for (int k = 0; k < depth_; ++k)
      if (k != below && (stack_[k].kind == PARAM || (k > below && !isValue(stack_[k])))) return false;
    if (!called_) {
      for (int k = 0; k < depth_; ++k)
        if (stack_[k].kind == ELEMENT && !emit(SM_NUM_CHECK_ELEMENT, 0, stack_[k].reg, 0, stack_[k].v)) return false;
    }
    const int r = newReg();
    if (r < 0 || !emit(SM_NUM_SCRIPT, r, argc, below, at) || !emit(SM_NUM_KINDS, 0, 0, 0, 0)) return false;
    ops_[n_ - 1].data = script;
    for (int k = 0; k < depth_; ++k) {
      const Operand& o = stack_[k];
      if (k != below && !emit(SM_NUM_DATA, o.kind, o.reg, o.type, o.v)) return false;
    }
    state_ = table_ = called_ = true;
    depth_ -= argc;
    stack_[depth_ - 1] = Operand{REG, r, 0, 0, nullptr};
    return true;
  }

  static constexpr int SM_NUM_GUARDS = 32;
  const SmValue* cells_;
  int symbolCount_;
  SmNumOp* ops_;
  int room_;
  int n_ = 0;
  int regs_ = 0;
  Operand stack_[SM_NUM_DEPTH];
  int depth_ = 0, base_ = 0;
  SmNumOp guardOps_[SM_NUM_GUARDS];
  int guards_ = 0;
  bool state_ = false, functions_ = false;
  // A script function is called (the function table is guarded).
  bool table_ = false, called_ = false;
  // The body of a function of several statements is being expanded: only
  // constant divisors, which are not 0.
  bool several_ = false;
  bool oneExpression_ = false;
};

// Writes at stack position `at` the entry the general path holds for an
// operand of a compiled statement (an SM_NUM_DATA entry of a call): a
// number, a reference to an element (its subscript checked before the
// call), or a reference to a variable, array, name or parameter.
void smNumStackEntry(SmExeState& e, SmValue* cells, const SmBltNumber* regs, const SmPlainInsn& d, int at) {
  SmStackSlot& slot = e.slots[at];
  switch (d.op) {
    case SmNumCompiler::REG:
      slot.kind = regs[d.length].type;
      slot.v.i = regs[d.length].i;
      break;
    case SmNumCompiler::CONST:
      slot.kind = d.type;
      slot.v.i = d.v.i;
      break;
    case SmNumCompiler::ELEMENT: {
      const SmValue* array = smExePlainSymbol(cells, d.v.i);
      SmValue& cell = e.cells[at];
      cell.index = -1;
      cell.storageClass = SM_CLASS_ELEMENT;
      cell.dataType = static_cast<std::uint8_t>(array->dataType & SM_TYPE_MASK);
      cell.name = array->name;
      cell.flags = 0;
      cell.maxLen = array->maxLen;
      cell.bounds = nullptr;
      cell.value.p = const_cast<std::int32_t*>(smNumElement(array, regs[d.length]));
      slot.kind = SM_ENTRY_REF;
      break;
    }
    default:
      slot.kind = SM_ENTRY_SYMBOL;
      slot.v.symbol = smExePlainSymbol(cells, d.v.i);
      break;
  }
}

// Runs plain instructions from pc on in a loop of its own, on the frame's
// code decoded once per offset, with the stack top held locally and one
// jump per instruction: pushes of constants and variables, arithmetic,
// comparison and assignment of plain numbers, statement numbers, calls of
// built-ins and the steps of FOR loops on local numeric variables. Answers
// the offset of the first instruction it leaves to smExeRun: one that
// needs the general path (or reports a message), one whose operands run
// past the end of the code, or, once the abort flag is set or an interrupt count
// has reached its limit, the next one. Those change only in host code:
// they are read after each built-in run on the general path, and at every
// SM_PLAIN_STOP_PERIOD-th jump back to a loop's head besides.
[[gnu::noinline]] int smExePlainRun(SmFrame& f, int pc, SmValue* args, const SmExeStops& stops) {
  SmFunction* function = f.function;
  const unsigned char* code = function->code;
  const int length = function->codeLength;
  SmExeState& e = smExe();
  SmStackSlot* const slots = e.slots;
  SmStackSlot* sp = slots + e.top;
  SmPlainInsn* ip = nullptr;
  if (!f.plain) {
    const int symbols = f.cells ? function->symbolCount : 0;
    bool found = false;
    int shared = length > 0 ? smPlainCacheFind(function, code, length, symbols, &found) : -1;
    if (found && shared >= 0) {
      f.plain = smPlainCache[shared].insns;
    } else {
      // One entry per offset and one past the end, all at the decoder.
      f.plain = static_cast<SmPlainInsn*>(
          MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>((static_cast<size_t>(length) + 1) * sizeof(SmPlainInsn))));
      if (!f.plain) return pc;
      for (int i = 0; i <= length; ++i) {
        f.plain[i].handler = &&decode;
        f.plain[i].general = 0;
      }
      unsigned char* copy =
          shared >= 0 ? static_cast<unsigned char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(length))) : nullptr;
      if (copy) {
        std::memcpy(copy, code, static_cast<size_t>(length));
        smPlainCache[shared] = SmPlainCacheEntry{function, copy, length, symbols,
                                                 f.plain,  0,    code,   SmFuncHeld(function) ? SmFuncGeneration() : 0};
      } else {
        shared = -1;
      }
    }
    f.plainShared = shared;
    if (f.plan) f.plan->plainShared = shared;
    if (shared >= 0) ++smPlainCache[shared].users;
    f.plainCode = code;
    f.plainLength = length;
  } else if (f.plainCode != code || f.plainLength != length) {
    // Code replaced under the running frame runs on the general path.
    return pc;
  }
  {
    SmPlainInsn* const insns = f.plain;
    SmValue* const cells = f.cells;
    const int symbolCount = cells ? function->symbolCount : 0;
    SmStackSlot* const base = slots + e.base;
    SmStackSlot* const full = slots + SM_STACK_SIZE;
    const int* const abort = stops.abort;
    const int* const interrupts = stops.interrupts;
    const int* const secondInterrupts = stops.secondInterrupts;
    const int runLimit = stops.runLimit, secondLimit = stops.secondLimit;
    int stopCountdown = SM_PLAIN_STOP_PERIOD;
    // Temporaries of the running level, left by built-ins, are freed by the
    // general path at the next statement number.
    bool tempsPending = e.depth >= 0 && e.calls[e.depth].temps;
    SmPlainSite sites[SM_PLAIN_SITES];
    int siteCount = 0;
    // The registry and function table the sites were found in.
    unsigned builtinGeneration = SmBltGeneration(), functionGeneration = SmFuncGeneration();
    // The FOR records of the last FOR and END FOR run, by offset: records
    // are made on the general path, and their ends change only at FOR.
    SmPlainFor forTest{nullptr, nullptr, nullptr}, endFor{nullptr, nullptr, nullptr};
    // The registers of compiled statements, and the statement number
    // instruction of the one running.
    SmBltNumber nregs[SM_NUM_REGS];
    SmPlainInsn* numAt = nullptr;
    // The run's number for the guards of compiled statements: what they
    // check changes only when the plain loop leaves or runs a call on the
    // general path or a script function, and each of those takes a new one.
    std::uint64_t checkRun = f.planRun && f.planSteps == smExeGeneralSteps ? f.planRun : smNumNewRun();
    f.planRun = 0;
#define SM_EXE_PLAIN_STOPPED() (*abort || *interrupts >= runLimit || *secondInterrupts >= secondLimit)
#define SM_EXE_PLAIN_NEXT(bytes) \
  do {                           \
    ip += (bytes);               \
    goto * ip->handler;          \
  } while (0)
    // The instruction running: the entry of its offset.
    ip = insns + pc;
    SM_EXE_PLAIN_NEXT(0);
  decode : {
    pc = static_cast<int>(ip - insns);
    SmPlainInsn& d = *ip;
    d.handler = &&leave;
    // An instruction handled here has fixed operands that lie in the code.
    const int operandBytes = pc >= 0 && pc < length ? SmCodeOperandSizes()[code[pc]] : -1;
    if (operandBytes < 0 || operandBytes >= length - pc) {
      d.general = 1;
      goto leave;
    }
    const unsigned char* operand = code + pc + 1;
    // A jump handled here stays in the code.
    const auto inCode = [length](std::int32_t target) { return target >= 0 && target < length - 5; };
    // A push followed by an arithmetic operator runs as one instruction;
    // a constant divisor of zero leaves the division to the general path.
    static const void* const constantJoins[] = {&&plusConstant, &&minusConstant, &&timesConstant, &&divideConstant};
    static const void* const variableJoins[] = {&&plusVariable, &&minusVariable, &&timesVariable, &&divideVariable};
    const auto joined = [&](int bytes, bool zero) {
      const int next = pc + bytes;
      if (next >= length) return false;
      const int op = code[next];
      if (op < SM_OPR_PLUS || op > SM_OPR_DIVIDE || (op == SM_OPR_DIVIDE && zero)) return false;
      d.op = static_cast<std::uint8_t>(op);
      d.length = static_cast<std::uint8_t>(bytes + 1);
      return true;
    };
    switch (code[pc]) {
      case SM_OPR_PUSH_ID_BYTE:
      case SM_OPR_PUSH_ID: {
        const bool byte = code[pc] == SM_OPR_PUSH_ID_BYTE;
        const int id = byte ? operand[0] : SmCodeReadInt16(operand);
        if (id < 0 || id >= symbolCount) break;
        d.handler = joined(byte ? 2 : 3, false) ? variableJoins[d.op - SM_OPR_PLUS] : byte ? &&pushIdByte : &&pushId;
        // The symbol's byte offset in the frame's cells.
        d.v.i = id * static_cast<std::int32_t>(sizeof(SmValue));
        break;
      }
      case SM_OPR_PUSH_INT_BYTE:
        d.v.i = operand[0];
        d.type = SM_TYPE_INTEGER;
        d.handler = joined(2, d.v.i == 0) ? constantJoins[d.op - SM_OPR_PLUS] : &&pushIntByte;
        break;
      case SM_OPR_PUSH_INT:
        d.v.i = SmCodeReadInt32(operand);
        d.type = SM_TYPE_INTEGER;
        d.handler = joined(5, d.v.i == 0) ? constantJoins[d.op - SM_OPR_PLUS] : &&pushInt;
        break;
      case SM_OPR_PUSH_REAL:
        d.v.r = SmCodeReadReal32(operand);
        d.type = SM_TYPE_REAL;
        d.handler = joined(5, d.v.r == 0.0f) ? constantJoins[d.op - SM_OPR_PLUS] : &&pushReal;
        break;
      case SM_OPR_PLUS:
        d.handler = &&plus;
        break;
      case SM_OPR_MINUS:
        d.handler = &&minus;
        break;
      case SM_OPR_TIMES:
        d.handler = &&times;
        break;
      case SM_OPR_DIVIDE:
        d.handler = &&divide;
        break;
      case SM_OPR_EQUALITY:
      case SM_OPR_INEQUALITY:
      case SM_OPR_LESS_THAN:
      case SM_OPR_LESS_EQUAL:
      case SM_OPR_GREATER_THAN:
      case SM_OPR_GREATER_EQUAL:
        d.handler = &&compare;
        d.v.i = code[pc];
        break;
      case SM_OPR_ASSIGN:
        d.handler = &&assign;
        break;
      case SM_OPR_EQUAL:
        d.handler = &&equal;
        break;
      case SM_OPR_PLUS_EQUAL:
      case SM_OPR_MINUS_EQUAL:
        d.handler = &&compound;
        d.v.i = code[pc] == SM_OPR_PLUS_EQUAL ? 1 : -1;
        break;
      case SM_OPR_ARRAY:
        d.v.i = SmCodeReadInt16(operand);
        if (d.v.i >= 1 && d.v.i <= SM_EXE_PLAIN_SUBSCRIPTS) d.handler = &&element;
        break;
      case SM_OPR_STMT_NUMBER: {
        d.handler = &&stmt;
        d.v.i = SmCodeReadInt32(operand);
        // A statement of plain numbers runs compiled, unless another frame
        // runs on this decoded code: it may be inside the statement.
        if (!cells || (f.plainShared >= 0 && smPlainCache[f.plainShared].users != 1)) break;
        static const void* const numLabels[] = {&&numGuardState,     &&numGuardVar,      &&numGuardArray,
                                                &&numLoadVar,        &&numLoadConst,     &&numLoadElement,
                                                &&numPlusReg,        &&numMinusReg,      &&numTimesReg,
                                                &&numDivideReg,      &&numPlusConst,     &&numMinusConst,
                                                &&numTimesConst,     &&numDivideConst,   &&numPlusVar,
                                                &&numMinusVar,       &&numTimesVar,      &&numDivideVar,
                                                &&numCall,           &&numStoreElement,  &&numGuardFunctions,
                                                &&numGuardType,      &&numMove,          &&numChecked,
                                                &&numMark,           &&numEnd,           &&numPlusVarConst,
                                                &&numMinusVarConst,  &&numTimesVarConst, &&numDivideVarConst,
                                                &&numPlusConstVar,   &&numMinusConstVar, &&numTimesConstVar,
                                                &&numDivideConstVar, &&numStoreVarEnd,   &&numChecked,
                                                &&numGuardRef,       &&numLoadRef,       &&numModConst,
                                                &&numGuardTable,     &&numCheckElement,  &&numScript,
                                                &&numReturn,         &&numConvert,       &&numStoreSameEnd,
                                                &&numModMagic,       &&numModMagicVar,   &&numStoreKeepEnd};
        static_assert(std::size(numLabels) == SM_NUM_KINDS);
        SmNumOp ops[64];
        int count = 0, end = 0, guards = 0;
        const int room = length - pc - 1 < 64 ? length - pc - 1 : 64;
        // The operations live in the entries of the statement's own offsets:
        // when those of functions of several statements expanded in it do
        // not fit, the functions are called.
        bool compiled = false;
        for (int attempt = 0; attempt < 2 && !compiled; ++attempt) {
          SmNumCompiler compiler(cells, symbolCount, ops, room);
          if (attempt) compiler.expandOneExpressionOnly();
          compiled = compiler.statement(code, length, pc + 5, &count, &end, &guards) && count <= end - pc - 1;
        }
        if (!compiled) break;
        // The statement's other offsets are no entry points of the plain loop.
        for (int i = pc + 1; i < end; ++i) {
          insns[i].handler = &&leave;
          insns[i].general = 1;
        }
#define SM_EXE_NUM_TYPED_FORMS(label, pair) \
  { &&label##pair##Reg, &&label##pair##Const, &&label##pair##Var, &&label##pair##VarConst, &&label##pair##ConstVar }
#define SM_EXE_NUM_TYPED_OP(label)                                                                           \
  {                                                                                                          \
    SM_EXE_NUM_TYPED_FORMS(label, II), SM_EXE_NUM_TYPED_FORMS(label, IR), SM_EXE_NUM_TYPED_FORMS(label, RI), \
        SM_EXE_NUM_TYPED_FORMS(label, RR)                                                                    \
  }
        // By operator, pair of types and form.
        static const void* const typedLabels[4][4][5] = {SM_EXE_NUM_TYPED_OP(numTPlus), SM_EXE_NUM_TYPED_OP(numTMinus),
                                                         SM_EXE_NUM_TYPED_OP(numTTimes),
                                                         SM_EXE_NUM_TYPED_OP(numTDivide)};
#undef SM_EXE_NUM_TYPED_OP
#undef SM_EXE_NUM_TYPED_FORMS
        const auto label = [&](const SmNumOp& o) -> const void* {
          if (o.kind == SM_NUM_KINDS) return o.data;
          if (o.types) {
            int form = -1, k = 0;
            if (o.kind >= SM_NUM_OP_REG && o.kind < SM_NUM_OP_REG + 4) {
              form = SM_NUM_FORM_REG, k = o.kind - SM_NUM_OP_REG;
            } else if (o.kind >= SM_NUM_OP_CONST && o.kind < SM_NUM_OP_CONST + 4) {
              form = SM_NUM_FORM_CONST, k = o.kind - SM_NUM_OP_CONST;
            } else if (o.kind >= SM_NUM_OP_VAR && o.kind < SM_NUM_OP_VAR + 4) {
              form = SM_NUM_FORM_VAR, k = o.kind - SM_NUM_OP_VAR;
            } else if (o.kind >= SM_NUM_OP_VAR_CONST && o.kind < SM_NUM_OP_VAR_CONST + 4) {
              form = SM_NUM_FORM_VAR_CONST, k = o.kind - SM_NUM_OP_VAR_CONST;
            } else if (o.kind >= SM_NUM_OP_CONST_VAR && o.kind < SM_NUM_OP_CONST_VAR + 4) {
              form = SM_NUM_FORM_CONST_VAR, k = o.kind - SM_NUM_OP_CONST_VAR;
            }
            if (form >= 0) return typedLabels[k][o.types - 1][form];
          }
          return numLabels[o.kind];
        };
        for (int i = 0; i < count; ++i) {
          SmPlainInsn& m = insns[pc + 1 + i];
          m.handler = label(ops[i]);
          m.op = ops[i].a;
          m.length = ops[i].b;
          m.type = ops[i].type;
          m.v.i = ops[i].v;
        }
        // No run has passed the guards yet.
        smNumNoteChecked(&insns[pc + 1], 0);
        d.length = static_cast<std::uint8_t>(guards);
        d.handler = &&numStmt;
        break;
      }
      case SM_OPR_RETURN_EXPR:
      case SM_OPR_RETURN_VOID:
        d.handler = &&returnValue;
        d.v.i = code[pc];
        break;
      case SM_OPR_FUNC_CALL:
        d.handler = &&funcCall;
        d.v.i = SmCodeReadInt16(operand);
        break;
      case SM_OPR_FOR:
        d.v.i = SmCodeReadInt32(operand);
        if (inCode(d.v.i)) d.handler = &&forTest;
        break;
      case SM_OPR_END_FOR:
        d.v.i = SmCodeReadInt32(operand);
        if (inCode(d.v.i)) d.handler = &&endFor;
        break;
      case SM_OPR_IF_THEN:
      case SM_OPR_ELSE_IF_THEN:
      case SM_OPR_WHILE:
        // The target when the condition is false.
        d.v.i = SmCodeReadInt32(operand) + (code[pc] == SM_OPR_WHILE ? 5 : 0);
        if (d.v.i >= 0 && d.v.i <= length) d.handler = &&branchFalse;
        break;
      case SM_OPR_END_THEN:
        d.v.i = SmCodeReadInt32(operand);
        if (d.v.i >= 0 && d.v.i <= length) d.handler = &&jump;
        break;
      case SM_OPR_CONTINUE:
      case SM_OPR_END_WHILE:
        d.v.i = SmCodeReadInt32(operand);
        if (d.v.i >= 0 && d.v.i <= length) d.handler = &&loopJump;
        break;
      case SM_OPR_ELSE:
      case SM_OPR_END_IF: {
        const int size = SmCodeOperandSizes()[code[pc]];
        if (size >= 0 && size <= 4) {
          d.length = static_cast<std::uint8_t>(size + 1);
          d.handler = &&nothing;
        }
        break;
      }
      default:
        break;
    }
    if (d.handler == &&leave) d.general = 1;
    goto* d.handler;
  }
  pushIdByte:
    if (sp == full) goto leave;
    sp->kind = SM_ENTRY_SYMBOL;
    sp->v.symbol = smExePlainSymbol(cells, ip->v.i);
    ++sp;
    SM_EXE_PLAIN_NEXT(2);
  pushId:
    if (sp == full) goto leave;
    sp->kind = SM_ENTRY_SYMBOL;
    sp->v.symbol = smExePlainSymbol(cells, ip->v.i);
    ++sp;
    SM_EXE_PLAIN_NEXT(3);
  pushIntByte:
    if (sp == full) goto leave;
    smExeSetInt(sp++, ip->v.i);
    SM_EXE_PLAIN_NEXT(2);
  pushInt:
    if (sp == full) goto leave;
    smExeSetInt(sp++, ip->v.i);
    SM_EXE_PLAIN_NEXT(5);
  pushReal:
    if (sp == full) goto leave;
    smExeSetReal(sp++, ip->v.r);
    SM_EXE_PLAIN_NEXT(5);
#define SM_EXE_PLAIN_JOINED(constantLabel, variableLabel, opcode)                                               \
  constantLabel : {                                                                                             \
    /* The push and the operator: the constant is the right operand. */                                         \
    const SmPlainInsn& d = *ip;                                                                                 \
    int lt;                                                                                                     \
    std::int32_t l;                                                                                             \
    if (sp == base || !smExeSlotNumber(e, sp - 1, &lt, &l)) goto leave;                                         \
    smExeArithmeticOf(opcode, lt, l, d.type, d.v.i, sp - 1);                                                    \
    SM_EXE_PLAIN_NEXT(d.length);                                                                                \
  }                                                                                                             \
  variableLabel : {                                                                                             \
    /* The push and the operator: the variable's value is the right operand. */                                 \
    const SmPlainInsn& d = *ip;                                                                                 \
    const SmStackSlot right{SM_ENTRY_SYMBOL, {.symbol = smExePlainSymbol(cells, d.v.i)}};                       \
    int lt, rt;                                                                                                 \
    std::int32_t l, r;                                                                                          \
    if (sp == base || !smExeSlotNumber(e, &right, &rt, &r) || !smExeSlotNumber(e, sp - 1, &lt, &l)) goto leave; \
    if (opcode == SM_OPR_DIVIDE && (rt == SM_TYPE_INTEGER ? r == 0 : smExeBitsReal(r) == 0.0f)) goto leave;     \
    smExeArithmeticOf(opcode, lt, l, rt, r, sp - 1);                                                            \
    SM_EXE_PLAIN_NEXT(d.length);                                                                                \
  }
    SM_EXE_PLAIN_JOINED(plusConstant, plusVariable, SM_OPR_PLUS)
    SM_EXE_PLAIN_JOINED(minusConstant, minusVariable, SM_OPR_MINUS)
    SM_EXE_PLAIN_JOINED(timesConstant, timesVariable, SM_OPR_TIMES)
    SM_EXE_PLAIN_JOINED(divideConstant, divideVariable, SM_OPR_DIVIDE)
#undef SM_EXE_PLAIN_JOINED
  plus:
    if (!smExePlainArithmetic(e, base, sp, SM_OPR_PLUS)) goto leave;
    SM_EXE_PLAIN_NEXT(1);
  minus:
    if (!smExePlainArithmetic(e, base, sp, SM_OPR_MINUS)) goto leave;
    SM_EXE_PLAIN_NEXT(1);
  times:
    if (!smExePlainArithmetic(e, base, sp, SM_OPR_TIMES)) goto leave;
    SM_EXE_PLAIN_NEXT(1);
  divide:
    if (!smExePlainArithmetic(e, base, sp, SM_OPR_DIVIDE)) goto leave;
    SM_EXE_PLAIN_NEXT(1);
  compare : {
    int lt, rt;
    std::int32_t l, r;
    if (sp - base < 2 || !smExeSlotNumber(e, sp - 1, &rt, &r) || rt != SM_TYPE_INTEGER ||
        !smExeSlotNumber(e, sp - 2, &lt, &l) || lt != SM_TYPE_INTEGER)
      goto leave;
    const bool v = smExeCompareInts(ip->v.i, l, r);
    --sp;
    sp[-1].kind = SM_ENTRY_LOGICAL;
    sp[-1].v.i = v ? 1 : 0;
    SM_EXE_PLAIN_NEXT(1);
  }
  assign:
    if (sp - base < 2 || !(smExeAssignSameLocal(sp - 2) || smExeAssignSlots(e, sp - 2))) goto leave;
    sp -= 2;
    SM_EXE_PLAIN_NEXT(1);
  equal:
    // EQUAL leaves the target's reference, in its slot, as its value.
    if (sp - base < 2 || !(smExeAssignSameLocal(sp - 2) || smExeAssignSlots(e, sp - 2))) goto leave;
    --sp;
    SM_EXE_PLAIN_NEXT(1);
  compound:
    // The target's reference stays, in its slot, as the value.
    if (sp - base < 2 || !smExeCompoundSlots(e, sp - 2, ip->v.i)) goto leave;
    --sp;
    SM_EXE_PLAIN_NEXT(1);
  element : {
    // An element of an array named by a variable, with every subscript a
    // plain number in its bounds; slices and out-of-range subscripts take
    // the general path, which reports them.
    const int n = ip->v.i;
    if (f.rangeCount || sp - base < n + 1 || sp[-n - 1].kind != SM_ENTRY_SYMBOL) goto leave;
    SmValue* array = sp[-n - 1].v.symbol;
    // Elements of a READONLY argument take the general path, which refuses
    // their assignment.
    if ((array->flags & SM_FLAG_READONLY) || (array->storageClass != SM_CLASS_LOCAL && SmSymbIsReadOnly(array)))
      goto leave;
    if (array->storageClass != SM_CLASS_LOCAL) array = SmSymbResolve(array);
    const std::int32_t* bounds = array->bounds;
    const int type = array->dataType & SM_TYPE_MASK;
    if (!bounds || !array->value.p || type == SM_TYPE_NONE ||
        (bounds[0] >= SM_VIRTUAL_DIMS ? bounds[0] - SM_VIRTUAL_DIMS : bounds[0]) != n)
      goto leave;
    long long offset = 0;
    for (int d = 0; d < n; ++d) {
      int st;
      std::int32_t sv;
      if (!smExeSlotNumber(e, sp - n + d, &st, &sv)) goto leave;
      if (st == SM_TYPE_REAL) sv = smExeTruncInt(smExeBitsReal(sv));
      const std::int32_t lo = bounds[2 * d + 1], hi = bounds[2 * d + 2];
      if (sv < lo || sv > hi) goto leave;
      offset = offset * (static_cast<long long>(hi) - lo + 1) + (sv - lo);
    }
    sp -= n + 1;
    SmValue& cell = e.cells[sp - slots];
    cell.index = -1;
    cell.storageClass = SM_CLASS_ELEMENT;
    cell.dataType = static_cast<std::uint8_t>(type);
    cell.name = array->name;
    cell.flags = 0;
    cell.maxLen = array->maxLen;
    cell.bounds = nullptr;
    cell.value.p = static_cast<char*>(array->value.p) + offset * (type == SM_TYPE_STRING ? array->maxLen + 1LL : 4);
    sp->kind = SM_ENTRY_REF;
    ++sp;
    SM_EXE_PLAIN_NEXT(3);
  }
  stmt:
    if (tempsPending) {
      // The temporaries of the last statement go, as on the general path.
      if (smExeVerifyMode() == SM_MEMVER_LINE) goto leave;
      smExeFreeTemps(e.calls[e.depth].temps);
      tempsPending = false;
    }
    function->statement = ip->v.i;
    sp = base;
    SM_EXE_PLAIN_NEXT(5);
  numStmt:
    if (tempsPending) {
      if (smExeVerifyMode() == SM_MEMVER_LINE) goto leave;
      smExeFreeTemps(e.calls[e.depth].temps);
      tempsPending = false;
    }
    function->statement = ip->v.i;
    sp = base;
    numAt = ip;
    // Room for the entries any compiled statement takes on the general path
    // (at most SM_NUM_DEPTH), and the value it may leave: the general path
    // reports a full stack.
    if (sp > full - (SM_NUM_DEPTH + 1)) goto numBail;
    // The guards, between the SM_NUM_CHECKED entry and the first operation
    // after them, run once in a run of the plain loop.
    if (smNumCheckedIn(ip + 1) == checkRun) SM_EXE_PLAIN_NEXT(1 + ip->length);
    SM_EXE_PLAIN_NEXT(2);
  numBail:
    // The statement runs on the general path from its first instruction:
    // nothing it does has been done.
    ip = numAt + 5;
    goto leave;
  numGuardState:
    if (f.member[0] || f.rangeCount) goto numBail;
    if (SmBltGeneration() != static_cast<unsigned>(ip->v.i)) goto numStale;
    SM_EXE_PLAIN_NEXT(1);
  numGuardVar : {
    // Up to three variables: v, then the symbols a - 1 and b - 1.
    const std::int32_t offsets[3] = {ip->v.i, (ip->op - 1) * static_cast<std::int32_t>(sizeof(SmValue)),
                                     (ip->length - 1) * static_cast<std::int32_t>(sizeof(SmValue))};
    const int count = !ip->op ? 1 : !ip->length ? 2 : 3;
    for (int k = 0; k < count; ++k) {
      const SmValue* c = smExePlainSymbol(cells, offsets[k]);
      if (c->storageClass != SM_CLASS_LOCAL || c->dataType != ((ip->type >> (2 * k)) & 3) || c->bounds ||
          (c->flags & SM_FLAG_READONLY))
        goto numBail;
    }
    SM_EXE_PLAIN_NEXT(1);
  }
  numGuardArray : {
    const SmValue* c = smExePlainSymbol(cells, ip->v.i);
    const std::int32_t* bounds = c->bounds;
    // Subscripts of a range form take the general path.
    if (c->storageClass != SM_CLASS_LOCAL || c->dataType != ip->type || !bounds || !c->value.p ||
        (c->flags & SM_FLAG_READONLY) || (bounds[0] != 1 && bounds[0] != SM_VIRTUAL_DIMS + 1) || f.rangeCount)
      goto numBail;
    SM_EXE_PLAIN_NEXT(1);
  }
  numLoadVar : {
    const SmValue* c = smExePlainSymbol(cells, ip->v.i);
    SmBltNumber& r = nregs[ip->op];
    r.type = c->dataType;
    r.i = c->value.i;
    SM_EXE_PLAIN_NEXT(1);
  }
  numGuardRef : {
    const SmValue* c = smExePlainSymbol(cells, ip->v.i);
    const SmValue* target = c->value.ref;
    if (c->storageClass != SM_CLASS_CALLER_REF || c->bounds || !target || target->dataType != ip->type ||
        !smNumRefReadable(target))
      goto numBail;
    SM_EXE_PLAIN_NEXT(1);
  }
  numLoadRef : {
    const SmValue* target = smExePlainSymbol(cells, ip->v.i)->value.ref;
    SmBltNumber& r = nregs[ip->op];
    r.type = target->dataType;
    if (target->storageClass == SM_CLASS_ELEMENT)
      std::memcpy(&r.i, target->value.p, sizeof r.i);
    else
      r.i = target->value.i;
    SM_EXE_PLAIN_NEXT(1);
  }
  numLoadConst : {
    SmBltNumber& r = nregs[ip->op];
    r.type = ip->type;
    r.i = ip->v.i;
    SM_EXE_PLAIN_NEXT(1);
  }
  numLoadElement : {
    const SmValue* c = smExePlainSymbol(cells, ip->v.i);
    const std::int32_t* p = smNumElement(c, nregs[ip->length]);
    if (!p) goto numBail;
    SmBltNumber& r = nregs[ip->op];
    r.type = c->dataType;
    r.i = *p;
    SM_EXE_PLAIN_NEXT(1);
  }
#define SM_EXE_NUM_OPS(regLabel, constLabel, varLabel, opcode)                                              \
  regLabel : {                                                                                              \
    SmBltNumber& l = nregs[ip->op];                                                                         \
    const SmBltNumber& r = nregs[ip->length];                                                               \
    if (opcode == SM_OPR_DIVIDE && (r.type == SM_TYPE_INTEGER ? r.i == 0 : r.r == 0.0f)) goto numBail;      \
    smNumArithmetic(opcode, r.type, r.i, &l);                                                               \
    SM_EXE_PLAIN_NEXT(1);                                                                                   \
  }                                                                                                         \
  constLabel : {                                                                                            \
    SmBltNumber& l = nregs[ip->op];                                                                         \
    smNumArithmetic(opcode, ip->type, ip->v.i, &l);                                                         \
    SM_EXE_PLAIN_NEXT(1);                                                                                   \
  }                                                                                                         \
  varLabel : {                                                                                              \
    SmBltNumber& l = nregs[ip->op];                                                                         \
    const SmValue* c = smExePlainSymbol(cells, ip->v.i);                                                    \
    if (opcode == SM_OPR_DIVIDE && (c->dataType == SM_TYPE_INTEGER ? c->value.i == 0 : c->value.r == 0.0f)) \
      goto numBail;                                                                                         \
    smNumArithmetic(opcode, c->dataType, c->value.i, &l);                                                   \
    SM_EXE_PLAIN_NEXT(1);                                                                                   \
  }
    SM_EXE_NUM_OPS(numPlusReg, numPlusConst, numPlusVar, SM_OPR_PLUS)
    SM_EXE_NUM_OPS(numMinusReg, numMinusConst, numMinusVar, SM_OPR_MINUS)
    SM_EXE_NUM_OPS(numTimesReg, numTimesConst, numTimesVar, SM_OPR_TIMES)
    SM_EXE_NUM_OPS(numDivideReg, numDivideConst, numDivideVar, SM_OPR_DIVIDE)
#undef SM_EXE_NUM_OPS
  numCall : {
    // A traced built-in call takes the general path, which writes its lines.
    if (SmTraceMask() & SM_TRACE_BUILTINS) goto numBail;
    const SmBltNumberFunction number = static_cast<const SmBltEntry*>(ip[1].handler)->number;
    const int n = ip->length;
    const std::uint32_t list = static_cast<std::uint32_t>(ip->v.i);
    SmBltNumber& r = nregs[ip->op];
    if (ip->type) {
      // Arguments in registers in a row are the built-in's argument list.
      if (!number || !number(n, &nregs[list & 0xffu], &r)) goto numBail;
    } else {
      SmBltNumber numbers[4];
      for (int i = 0; i < n; ++i) numbers[i] = nregs[(list >> (8 * i)) & 0xffu];
      if (!number || !number(n, numbers, &r)) goto numBail;
    }
    if (r.type != SM_TYPE_INTEGER) r.type = SM_TYPE_REAL;
    SM_EXE_PLAIN_NEXT(2);
  }
  numModConst : {
    const SmBltNumber x = nregs[ip->length];
    SmBltNumber& r = nregs[ip->op];
    if (x.type == SM_TYPE_INTEGER) {
      r.type = SM_TYPE_INTEGER;
      r.i = x.i % ip->v.i;
    } else {
      // A REAL dividend: the REAL remainder of the truncated quotient,
      // worked in double as the built-in works it; the divisor is not 0, so
      // nothing sends the statement back to its start.
      const double dividend = x.r, divisor = ip->v.i;
      r.type = SM_TYPE_REAL;
      r.r = static_cast<float>(dividend - divisor * std::trunc(dividend / divisor));
    }
    SM_EXE_PLAIN_NEXT(1);
  }
  numStoreElement : {
    const SmValue* c = smExePlainSymbol(cells, ip->v.i);
    std::int32_t* p = const_cast<std::int32_t*>(smNumElement(c, nregs[ip->length]));
    if (!p) goto numBail;
    *p = smNumConvert(c->dataType, nregs[ip->op]);
    SM_EXE_PLAIN_NEXT(1);
  }
#define SM_EXE_NUM_MIXED(varConstLabel, constVarLabel, opcode)                                              \
  varConstLabel : {                                                                                         \
    const SmValue* c = smExePlainSymbol(cells, ip[1].v.i);                                                  \
    SmBltNumber& l = nregs[ip->op];                                                                         \
    l.type = c->dataType;                                                                                   \
    l.i = c->value.i;                                                                                       \
    smNumArithmetic(opcode, ip->type, ip->v.i, &l);                                                         \
    SM_EXE_PLAIN_NEXT(2);                                                                                   \
  }                                                                                                         \
  constVarLabel : {                                                                                         \
    const SmValue* c = smExePlainSymbol(cells, ip[1].v.i);                                                  \
    if (opcode == SM_OPR_DIVIDE && (c->dataType == SM_TYPE_INTEGER ? c->value.i == 0 : c->value.r == 0.0f)) \
      goto numBail;                                                                                         \
    SmBltNumber& l = nregs[ip->op];                                                                         \
    l.type = ip->type;                                                                                      \
    l.i = ip->v.i;                                                                                          \
    smNumArithmetic(opcode, c->dataType, c->value.i, &l);                                                   \
    SM_EXE_PLAIN_NEXT(2);                                                                                   \
  }
    SM_EXE_NUM_MIXED(numPlusVarConst, numPlusConstVar, SM_OPR_PLUS)
    SM_EXE_NUM_MIXED(numMinusVarConst, numMinusConstVar, SM_OPR_MINUS)
    SM_EXE_NUM_MIXED(numTimesVarConst, numTimesConstVar, SM_OPR_TIMES)
    SM_EXE_NUM_MIXED(numDivideVarConst, numDivideConstVar, SM_OPR_DIVIDE)
#undef SM_EXE_NUM_MIXED
    // Operators whose operands' types the statement fixes: one handler per
    // form, operator and pair of types.
#define SM_EXE_NUM_TYPED(label, opcode, lt, rt)                                                        \
  label##Reg : {                                                                                       \
    SmBltNumber& l = nregs[ip->op];                                                                    \
    if (!smNumTyped<opcode, lt, rt>(l.i, nregs[ip->length].i, &l)) goto numBail;                       \
    SM_EXE_PLAIN_NEXT(1);                                                                              \
  }                                                                                                    \
  label##Const : {                                                                                     \
    SmBltNumber& l = nregs[ip->op];                                                                    \
    if (!smNumTyped<opcode, lt, rt>(l.i, ip->v.i, &l)) goto numBail;                                   \
    SM_EXE_PLAIN_NEXT(1);                                                                              \
  }                                                                                                    \
  label##Var : {                                                                                       \
    SmBltNumber& l = nregs[ip->op];                                                                    \
    if (!smNumTyped<opcode, lt, rt>(l.i, smExePlainSymbol(cells, ip->v.i)->value.i, &l)) goto numBail; \
    SM_EXE_PLAIN_NEXT(1);                                                                              \
  }                                                                                                    \
  label##VarConst : {                                                                                  \
    const std::int32_t x = smExePlainSymbol(cells, ip[1].v.i)->value.i;                                \
    if (!smNumTyped<opcode, lt, rt>(x, ip->v.i, &nregs[ip->op])) goto numBail;                         \
    SM_EXE_PLAIN_NEXT(2);                                                                              \
  }                                                                                                    \
  label##ConstVar : {                                                                                  \
    const std::int32_t y = smExePlainSymbol(cells, ip[1].v.i)->value.i;                                \
    if (!smNumTyped<opcode, lt, rt>(ip->v.i, y, &nregs[ip->op])) goto numBail;                         \
    SM_EXE_PLAIN_NEXT(2);                                                                              \
  }
#define SM_EXE_NUM_TYPED_PAIRS(label, opcode)                           \
  SM_EXE_NUM_TYPED(label##II, opcode, SM_TYPE_INTEGER, SM_TYPE_INTEGER) \
  SM_EXE_NUM_TYPED(label##IR, opcode, SM_TYPE_INTEGER, SM_TYPE_REAL)    \
  SM_EXE_NUM_TYPED(label##RI, opcode, SM_TYPE_REAL, SM_TYPE_INTEGER)    \
  SM_EXE_NUM_TYPED(label##RR, opcode, SM_TYPE_REAL, SM_TYPE_REAL)
    SM_EXE_NUM_TYPED_PAIRS(numTPlus, SM_OPR_PLUS)
    SM_EXE_NUM_TYPED_PAIRS(numTMinus, SM_OPR_MINUS)
    SM_EXE_NUM_TYPED_PAIRS(numTTimes, SM_OPR_TIMES)
    SM_EXE_NUM_TYPED_PAIRS(numTDivide, SM_OPR_DIVIDE)
#undef SM_EXE_NUM_TYPED_PAIRS
#undef SM_EXE_NUM_TYPED
  numStoreVarEnd : {
    SmValue* c = smExePlainSymbol(cells, ip->v.i);
    c->value.i = smNumConvert(c->dataType, nregs[ip->op]);
    ip = insns + ip[1].v.i;
    SM_EXE_PLAIN_NEXT(0);
  }
  numModMagic : {
    const std::int64_t factor = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(ip[1].handler));
    SmBltNumber& r = nregs[ip->op];
    r.type = SM_TYPE_INTEGER;
    r.i = smNumModMagicOf(nregs[ip->length].i, ip[1].v.i, factor, ip[1].type);
    SM_EXE_PLAIN_NEXT(2);
  }
  numModMagicVar : {
    const std::int64_t factor = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(ip[1].handler));
    SmBltNumber& r = nregs[ip->op];
    r.type = SM_TYPE_INTEGER;
    r.i = smNumModMagicOf(smExePlainSymbol(cells, ip->v.i)->value.i, ip[1].v.i, factor, ip[1].type);
    SM_EXE_PLAIN_NEXT(2);
  }
  numStoreSameEnd:
    smExePlainSymbol(cells, ip->v.i)->value.i = nregs[ip->op].i;
    ip = insns + ip[1].v.i;
    SM_EXE_PLAIN_NEXT(0);
  numStoreKeepEnd : {
    SmValue* c = smExePlainSymbol(cells, ip->v.i);
    c->value.i = smNumConvert(c->dataType, nregs[ip->op]);
    sp->kind = SM_ENTRY_SYMBOL;
    sp->v.symbol = c;
    ++sp;
    ip = insns + ip[1].v.i;
    SM_EXE_PLAIN_NEXT(0);
  }
  numGuardFunctions:
    // A function expanded in the statement runs as a call would: the
    // general path reports a call too deep and traces calls and lines.
    if (e.depth >= SM_EXE_MAX_DEPTH || smExeDebug.picketCheck ||
        (SmTraceMask() & (SM_TRACE_CALLS | SM_TRACE_LINES | SM_TRACE_EXITS | SM_TRACE_TIMESTAMP)))
      goto numBail;
    if (SmFuncGeneration() != static_cast<unsigned>(ip->v.i)) goto numStale;
    SM_EXE_PLAIN_NEXT(1);
  numGuardType:
    if (nregs[ip->op].type != ip->type) goto numBail;
    SM_EXE_PLAIN_NEXT(1);
  numMove:
    nregs[ip->op] = nregs[ip->length];
    SM_EXE_PLAIN_NEXT(1);
  numChecked:
    // Data read by other entries, never run.
    goto numBail;
  numMark:
    smNumNoteChecked(numAt + 1, checkRun);
    SM_EXE_PLAIN_NEXT(1);
  numEnd:
    ip = insns + ip->v.i;
    SM_EXE_PLAIN_NEXT(0);
  numGuardTable:
    if (SmFuncGeneration() != static_cast<unsigned>(ip->v.i)) goto numStale;
    SM_EXE_PLAIN_NEXT(1);
  numStale:
    // The registry or the function table has changed since the statement
    // was compiled: it is compiled again for them, unless another frame
    // runs on this decoded code and may be inside it.
    if (f.plainShared >= 0 && smPlainCache[f.plainShared].users != 1) goto numBail;
    for (SmPlainInsn* q = numAt; q < insns + numAt[1].v.i; ++q) {
      q->handler = &&decode;
      q->general = 0;
    }
    ip = numAt;
    SM_EXE_PLAIN_NEXT(0);
  numCheckElement : {
    // An element the statement reads or writes after a call, of an array
    // whose storage no call can move (not virtual).
    const SmValue* c = smExePlainSymbol(cells, ip->v.i);
    if (c->bounds[0] != 1 || !smNumElement(c, nregs[ip->length])) goto numBail;
    SM_EXE_PLAIN_NEXT(1);
  }
  numScript : {
    // A script function called as the general path calls it: its arguments
    // are the cells it would pop from the entries it would push, above the
    // entries below the call, where the callee's stack starts.
    SmFunction* const callee = static_cast<SmFunction*>(const_cast<void*>(ip[1].handler));
    const int argc = ip->length, below = ip->type, callAt = ip->v.i;
    const SmPlainInsn* const operands = ip + 2;
    const int at = static_cast<int>(sp - slots);
    for (int k = 0; k < argc; ++k) {
      const SmPlainInsn& d = operands[below + k];
      SmValue& cell = args[k];
      if (d.op == SmNumCompiler::VAR || d.op == SmNumCompiler::REF) {
        // A reference to the variable, as a popped symbol entry gives it.
        SmValue* symbol = smExePlainSymbol(cells, d.v.i);
        cell = *symbol;
        cell.storageClass = SM_CLASS_CALLER_REF;
        cell.value.ref = symbol;
      } else if (d.op == SmNumCompiler::REG || d.op == SmNumCompiler::CONST) {
        // A number, as a popped scalar entry gives it.
        const bool reg = d.op == SmNumCompiler::REG;
        cell.index = -1;
        cell.storageClass = SM_CLASS_TEMPORARY;
        cell.dataType = static_cast<std::uint8_t>(reg ? nregs[d.length].type : d.type);
        cell.name = nullptr;
        cell.flags = 0;
        cell.maxLen = 0;
        cell.bounds = nullptr;
        cell.value.p = nullptr;
        cell.value.i = reg ? nregs[d.length].i : d.v.i;
      } else {
        smNumStackEntry(e, cells, nregs, d, at + below + 1 + k);
        smStackCellAt(at + below + 1 + k, &cell);
      }
    }
    e.top = at + below;
    function->codeOffset = callAt;
    SmValue answer;
    const std::uint64_t steps = smExeGeneralSteps;
    smExeCall(callee, argc, args, &answer, 0, &stops);
    const int type = answer.dataType;
    const bool number = answer.storageClass == SM_CLASS_TEMPORARY && !answer.bounds &&
                        (type == SM_TYPE_INTEGER || type == SM_TYPE_REAL);
    // A callee that ran only plain code left the guards as they were.
    if (number && steps == smExeGeneralSteps && !SM_EXE_PLAIN_STOPPED()) {
      SmBltNumber& r = nregs[ip->op];
      r.type = type;
      r.i = answer.value.i;
      SM_EXE_PLAIN_NEXT(2 + below + argc);
    }
    // Anything else: the general path goes on after the call, from the
    // stack the call leaves there, the answer on top.
    for (int k = 0; k < below; ++k) smNumStackEntry(e, cells, nregs, operands[k], at + k);
    e.top = at + below;
    sp = slots + e.top;
    if (number && sp != full) {
      sp->kind = type;
      sp->v.i = answer.value.i;
      ++sp;
    } else {
      smStackPush(answer.storageClass == SM_CLASS_CALLER_REF ? SM_ENTRY_REF : SM_ENTRY_VALUE, answer);
      sp = slots + e.top;
    }
    ip = insns + callAt + 3;
    goto leave;
  }
  numConvert : {
    SmBltNumber& r = nregs[ip->op];
    r.i = smNumConvert(ip->type, nregs[ip->length]);
    r.type = ip->type;
    SM_EXE_PLAIN_NEXT(1);
  }
  numReturn : {
    // The run's value, as RETURN pops a number.
    const SmBltNumber& r = nregs[ip->op];
    SmValue* out = f.result;
    SmValueSetTempNumber(out, r.type, r.i);
    f.returned = true;
    ip = insns + ip->v.i;
    goto leave;
  }
  funcCall : {
    // A built-in with a form for plain numbers, called with plain numbers:
    // its result goes straight to the stack.
    pc = static_cast<int>(ip - insns);
    const int n = ip->v.i;
    if (n >= 0 && n <= SM_EXE_NUMBER_ARGS && sp - base >= n + 1 && !f.member[0]) {
      const SmStackSlot& nameSlot = sp[-n - 1];
      const char* name = nameSlot.kind == SM_ENTRY_SYMBOL ? nameSlot.v.symbol->name
                                                          : smStackNameAt(static_cast<int>(sp - slots) - n - 1);
      const SmBltEntry* builtin;
      SmFunction* script = nullptr;
      SmPlainSite* site = nullptr;
      if (f.plan && nameSlot.kind == SM_ENTRY_SYMBOL && name) {
        // A function of the table names what it calls with its own symbols.
        const SmNameAnswer& answer = smExeNameAnswer(name);
        builtin = answer.builtin;
        script = answer.script;
      } else {
        int s = 0;
        while (s < siteCount && (sites[s].pc != pc || sites[s].name != name)) ++s;
        if (s == siteCount) {
          if (siteCount < SM_PLAIN_SITES)
            ++siteCount;
          else
            s = pc % SM_PLAIN_SITES;
          if (nameSlot.kind == SM_ENTRY_SYMBOL && name && SmFuncHeld(function)) {
            const SmNameAnswer& answer = smExeNameAnswer(name);
            sites[s] = SmPlainSite{pc, name, answer.builtin, answer.script};
          } else {
            sites[s] = SmPlainSite{pc, name, smExeSiteBuiltin(f, pc, name), nullptr};
          }
        }
        site = &sites[s];
        builtin = site->builtin;
      }
      // A script function: its arguments come off the stack as the cells
      // the general path pops, and its value goes on it.
      if (!builtin) {
        if (site) {
          if (!site->script && n <= SM_FRAME_ARGS) site->script = smExeSiteFunction(f, pc, name);
          script = site->script;
        }
        if (!script || smExeVerifyMode() == SM_MEMVER_CALL) goto leave;
        const int first = static_cast<int>(sp - slots) - n;
        for (int i = 0; i < n; ++i) smStackCellAt(first + i, &args[i]);
        e.top = first - 1;
        function->codeOffset = pc;
        SmValue answer;
        const std::uint64_t steps = smExeGeneralSteps;
        smExeCall(script, n, args, &answer, 0, &stops);
        sp = slots + e.top;
        // An INTEGER or REAL answer goes on the stack as a plain number.
        const int type = answer.dataType;
        if (answer.storageClass == SM_CLASS_TEMPORARY && !answer.bounds &&
            (type == SM_TYPE_INTEGER || type == SM_TYPE_REAL) && sp != full) {
          sp->kind = type;
          sp->v.i = answer.value.i;
          ++sp;
          e.top = static_cast<int>(sp - slots);
        } else {
          smStackPush(answer.storageClass == SM_CLASS_CALLER_REF ? SM_ENTRY_REF : SM_ENTRY_VALUE, answer);
          sp = slots + e.top;
        }
        ip = insns + pc + 3;
        // The call may have changed the registry or the function table and
        // left temporaries; the frame's loop records are its own.
        if (SmBltGeneration() != builtinGeneration || SmFuncGeneration() != functionGeneration) {
          siteCount = 0;
          builtinGeneration = SmBltGeneration();
          functionGeneration = SmFuncGeneration();
        }
        tempsPending = e.depth >= 0 && e.calls[e.depth].temps;
        if (steps != smExeGeneralSteps) checkRun = smNumNewRun();
        if (SM_EXE_PLAIN_STOPPED()) goto leave;
        SM_EXE_PLAIN_NEXT(0);
      }
      // A traced built-in call takes the general call, which writes its lines.
      if (const auto number = builtin->number; number && !(SmTraceMask() & SM_TRACE_BUILTINS)) {
        SmBltNumber numbers[SM_EXE_NUMBER_ARGS];
        SmBltNumber answer;
        const SmStackSlot* const first = sp - n;
        // One or two arguments, the common calls, are read without a loop.
        bool all;
        if (n == 1) {
          all = smExeSlotNumber(e, first, &numbers[0].type, &numbers[0].i);
        } else if (n == 2) {
          all = smExeSlotNumber(e, first, &numbers[0].type, &numbers[0].i) &&
                smExeSlotNumber(e, first + 1, &numbers[1].type, &numbers[1].i);
        } else {
          int i = 0;
          while (i < n && smExeSlotNumber(e, first + i, &numbers[i].type, &numbers[i].i)) ++i;
          all = i == n;
        }
        if (all && number(n, numbers, &answer)) {
          sp -= n + 1;
          // The answer's bits are its INTEGER or REAL value.
          sp->kind = answer.type == SM_TYPE_INTEGER ? SM_ENTRY_INT : SM_ENTRY_REAL;
          sp->v.i = answer.i;
          ++sp;
          SM_EXE_PLAIN_NEXT(3);
        }
      }
    }
  }
    e.top = static_cast<int>(sp - slots);
    function->codeOffset = pc;
    if (!smExeCallBuiltinDirect(f, pc, ip->v.i, args)) goto leave;
    sp = slots + e.top;
    ip = insns + pc + 3;
    // The built-in may have changed the registry, a loop variable's type
    // and left temporaries.
    siteCount = 0;
    builtinGeneration = SmBltGeneration();
    functionGeneration = SmFuncGeneration();
    forTest.at = endFor.at = nullptr;
    tempsPending = e.depth >= 0 && e.calls[e.depth].temps;
    checkRun = smNumNewRun();
    if (SM_EXE_PLAIN_STOPPED()) goto leave;
    SM_EXE_PLAIN_NEXT(0);
  forTest : {
    if (forTest.at != ip) smExePlainForFind(f, ip, static_cast<int>(ip - insns), &forTest);
    SmControl* c = forTest.control;
    SmValue* variable = forTest.variable;
    if (!variable) goto leave;
    const int target = ip->v.i;
    if (c->end != target + 5) {
      c->end = target + 5;
      // A record found before may no longer be the innermost.
      forTest.at = endFor.at = nullptr;
    }
    if (smExeForDone(*c, variable->value.i)) {
      ip = insns + target + 5;
      SM_EXE_PLAIN_NEXT(0);
    }
    SM_EXE_PLAIN_NEXT(5);
  }
  endFor : {
    if (endFor.at != ip) smExePlainForFind(f, ip, static_cast<int>(ip - insns), &endFor);
    SmControl* c = endFor.control;
    SmValue* variable = endFor.variable;
    if (!variable) goto leave;
    if (--stopCountdown == 0) {
      stopCountdown = SM_PLAIN_STOP_PERIOD;
      if (SM_EXE_PLAIN_STOPPED()) goto leave;
    }
    // The step, and the test of the FOR at the head.
    bool done;
    if (c->type == SM_TYPE_REAL) {
      variable->value.r = variable->value.r + smExeBitsReal(c->step);
      done = smExeForDone(*c, variable->value.i);
    } else {
      const std::int32_t word = SmIntegerWrap(static_cast<std::int64_t>(variable->value.i) + c->step);
      variable->value.i = word;
      const std::int64_t past = static_cast<std::int64_t>(word) - c->limit;
      done = c->step < 0 ? past < 0 : past > 0;
    }
    const int head = ip->v.i;
    if (forTest.at == insns + head && forTest.control == c) {
      // The FOR at the head ran last on this record and set its end: its
      // test runs here.
      ip = insns + (done ? c->end : head + 5);
      SM_EXE_PLAIN_NEXT(0);
    }
    ip = insns + head;
    SM_EXE_PLAIN_NEXT(0);
  }
  branchFalse:
    // A logical of a comparison; other conditions take the general path.
    if (sp == base || sp[-1].kind != SM_ENTRY_LOGICAL) goto leave;
    --sp;
    if (!sp->v.i) {
      ip = insns + ip->v.i;
      SM_EXE_PLAIN_NEXT(0);
    }
    SM_EXE_PLAIN_NEXT(5);
  jump:
    ip = insns + ip->v.i;
    SM_EXE_PLAIN_NEXT(0);
  loopJump:
    // A jump back to a loop's head: the run may stop here.
    if (--stopCountdown == 0) {
      stopCountdown = SM_PLAIN_STOP_PERIOD;
      if (SM_EXE_PLAIN_STOPPED()) goto leave;
    }
    ip = insns + ip->v.i;
    SM_EXE_PLAIN_NEXT(0);
  nothing:
    SM_EXE_PLAIN_NEXT(ip->length);
  returnValue:
    // The entry on top, if any, is the run's value, popped as the general
    // path pops it.
    // RETURN with an expression and an empty stack takes the general path,
    // which reports it.
    if (sp == base && ip->v.i == SM_OPR_RETURN_EXPR) goto leave;
    if (sp != base) {
      --sp;
      smStackCellAt(static_cast<int>(sp - slots), f.result);
    }
    f.returned = true;
    goto leave;
#undef SM_EXE_PLAIN_NEXT
#undef SM_EXE_PLAIN_STOPPED
  }
leave:
  pc = static_cast<int>(ip - f.plain);
  e.top = static_cast<int>(sp - slots);
  function->codeOffset = pc;
  return pc;
}

void smExeRun(SmFrame& f, SmValue* b, const SmExeStops* given, SmValue* args, int pc) {
  SmFunction* function = f.function;
  const unsigned char* code = function->code;
  const int length = function->codeLength;
  SmExeStops stops;
  if (given) {
    stops = *given;
  } else {
    const int runThreshold = SmInterruptRunThreshold(), secondThreshold = SmInterruptSecondThreshold();
    // A threshold of 0 or less never stops the run.
    stops = SmExeStops{SmMsgExecAbortFlag(), SmInterruptCounter(), SmInterruptSecondCounter(),
                       runThreshold > 0 ? runThreshold : INT32_MAX, secondThreshold > 0 ? secondThreshold : INT32_MAX};
  }
  int* const interrupts = const_cast<int*>(stops.interrupts);
  int* const secondInterrupts = const_cast<int*>(stops.secondInterrupts);
  const int* const abort = stops.abort;
  const int runLimit = stops.runLimit, secondLimit = stops.secondLimit;
  f.result = b;
  f.returned = false;
  const signed char* operandSizes = SmCodeOperandSizes();
  for (;;) {
    function->codeOffset = pc;
    if (*interrupts >= runLimit || *secondInterrupts >= secondLimit) {
      if (*interrupts >= runLimit) {
        SmMsgSetExecAbort(1);
        *interrupts = 0;
      }
      if (*secondInterrupts >= secondLimit) {
        SmMsgSetExecAbort(1);
        *secondInterrupts = 0;
      }
    }
    if (*abort || pc >= length) {
      if (SmStackDepth() > 0) smStackPopAny(b);
      return;
    }
    // An instruction decoded for the general path goes there at once.
    // A statement after a source line of the statement trace runs here.
    const bool general = f.debugText || smExeDebug.inspect ||
                         (f.plain && f.plainCode == code && pc <= f.plainLength && f.plain[pc].general);
    const int plainEnd = general ? pc : smExePlainRun(f, pc, args, stops);
    if (f.returned) return;
    if (plainEnd != pc) {
      pc = plainEnd;
      continue;
    }
    const int at = pc;
    const int opcode = code[pc++];
    ++smExeGeneralSteps;
    if (smAppendLength.cell && !smTextSafe.safe[opcode]) smExeForgetAppendLength();
    if (smExeDebug.inspect) [[unlikely]] {
      if (smExeDebug.trace) SmTraceWrite(SmDumpInstruction(at, code + at).c_str());
      if (smExeVerifyMode() == SM_MEMVER_OPCODE) SmExeVerifyMemory();
    }
    const unsigned char* operand = code + pc;
    int size = operandSizes[opcode];
    // One test passes every fixed operand that fits; text operands, unknown
    // opcodes and cut code are sorted out after it.
    if (static_cast<unsigned>(size) > static_cast<unsigned>(length - pc)) {
      if (size < -1) size = SmCodeOperandBytes(code + at);
      if (size < 0) {
        SmMsgCodeInt(103, 7000122, opcode);
        continue;
      }
      if (size > length - pc) {
        pc = length;
        continue;
      }
    }
    pc += size;
    switch (opcode) {
      case SM_OPR_PUSH_ID:
      case SM_OPR_PUSH_ID_BYTE: {
        const int id = opcode == SM_OPR_PUSH_ID ? SmCodeReadInt16(operand) : operand[0];
        SmValue* symbol = smFrameSymbol(f, id);
        if (!symbol) {
          SmMsgCodeInt(104, 7000067, id);
          break;
        }
        smExePushRef(symbol);
        break;
      }
      case SM_OPR_PUSH_INT:
        smStackPushInt(SmCodeReadInt32(operand));
        break;
      case SM_OPR_PUSH_INT_BYTE:
        smStackPushInt(operand[0]);
        break;
      case SM_OPR_PUSH_REAL:
        smStackPushReal(SmCodeReadReal32(operand));
        break;
      case SM_OPR_PUSH_LOG:
        smStackPushLogical(SmCodeReadInt32(operand) != 0);
        break;
      case SM_OPR_PUSH_WID:
        smStackPushScalar(SM_ENTRY_WIDGET, SmCodeReadInt32(operand), 0.0f);
        break;
      case SM_OPR_PUSH_TRUE:
        smStackPushLogical(1);
        break;
      case SM_OPR_PUSH_FALSE:
        smStackPushLogical(0);
        break;
      case SM_OPR_PUSH_STRING:
        smExePushString(operand + 2, SmCodeReadInt16(operand));
        break;
      case SM_OPR_PUSH_LONG_STRING:
        smExePushString(operand + 4, SmCodeReadInt32(operand));
        break;
      case SM_OPR_EQUALITY:
      case SM_OPR_INEQUALITY:
      case SM_OPR_LESS_THAN:
      case SM_OPR_LESS_EQUAL:
      case SM_OPR_GREATER_THAN:
      case SM_OPR_GREATER_EQUAL:
        if (!smExeCompareDirect(opcode)) smExeCompare(opcode);
        break;
      case SM_OPR_PLUS:
      case SM_OPR_MINUS:
      case SM_OPR_TIMES:
      case SM_OPR_DIVIDE:
      case SM_OPR_POWER:
        if (!smExeArithmeticDirect(opcode)) smExeArithmetic(opcode);
        break;
      case SM_OPR_UMINUS:
      case SM_OPR_UPLUS:
        smExeUnary(opcode);
        break;
      case SM_OPR_NOT:
        smStackPushLogical(!smExeLogicalPop());
        break;
      case SM_OPR_LOGICAL_AND:
      case SM_OPR_LOGICAL_OR: {
        const bool r = smExeLogicalPop();
        const bool l = smExeLogicalPop();
        smStackPushLogical(opcode == SM_OPR_LOGICAL_AND ? (l && r) : (l || r));
        break;
      }
      case SM_OPR_CONCATONATE: {
        // EQUAL, as a statement compiles, leaves the target's reference as
        // its value; ASSIGN leaves nothing.
        if (pc < length && (code[pc] == SM_OPR_ASSIGN || code[pc] == SM_OPR_EQUAL) && operandSizes[code[pc]] == 0 &&
            smExeAppendAssign(code[pc] == SM_OPR_EQUAL)) {
          ++pc;
          break;
        }
        SmStackEntry right, leftEntry;
        smStackPop(&right);
        smStackPop(&leftEntry);
        SmValue joined;
        SmValueConcat(smEntryData(leftEntry), smEntryData(right), &joined);
        smStackPush(SM_ENTRY_VALUE, joined);
        break;
      }
      case SM_OPR_EQUAL:
      case SM_OPR_ASSIGN: {
        if (smExeAssignDirect()) {
          // EQUAL leaves the target's reference, in its slot, as its value.
          smExe().top += opcode == SM_OPR_EQUAL ? 1 : 0;
          break;
        }
        SmStackEntry value, target;
        smStackPop(&value);
        smStackPop(&target);
        if (target.kind != SM_ENTRY_REF) {
          SmMsgCodeName(104, 7000113, target.cell.name);
          break;
        }
        SmValueCopy(&target.cell, smEntryData(value));
        if (opcode == SM_OPR_EQUAL) smStackPush(SM_ENTRY_REF, target.cell);
        break;
      }
      case SM_OPR_PLUS_EQUAL:
      case SM_OPR_MINUS_EQUAL: {
        SmExeState& e = smExe();
        if (e.top - e.base >= 2 && smExeCompoundSlots(e, &e.slots[e.top - 2], opcode == SM_OPR_PLUS_EQUAL ? 1 : -1)) {
          // The target's reference stays, in its slot, as the value.
          --e.top;
          break;
        }
        SmStackEntry value, target;
        smStackPop(&value);
        smStackPop(&target);
        SmValue* to = target.kind == SM_ENTRY_REF ? SmSymbFindTarget(&target.cell) : nullptr;
        int vt, tt;
        std::int32_t vi, ti;
        float vr, tr;
        if (!to) {
          SmMsgCodeName(104, 7000113, target.cell.name);
          break;
        }
        if (!smEntryNumber(target, &tt, &ti, &tr) || !smEntryNumber(value, &vt, &vi, &vr)) break;
        const int sign = opcode == SM_OPR_PLUS_EQUAL ? 1 : -1;
        void* dest = SmSymbDataPtr(to);
        if (tt == SM_TYPE_INTEGER && vt == SM_TYPE_INTEGER) {
          const std::int32_t v = SmIntegerWrap(static_cast<std::int64_t>(ti) + sign * static_cast<std::int64_t>(vi));
          std::memcpy(dest, &v, 4);
        } else {
          const float a = tt == SM_TYPE_INTEGER ? static_cast<float>(ti) : tr;
          const float c = vt == SM_TYPE_INTEGER ? static_cast<float>(vi) : vr;
          const float sum = a + sign * c;
          if (tt == SM_TYPE_INTEGER) {
            const std::int32_t v = smExeTruncInt(sum);
            std::memcpy(dest, &v, 4);
          } else {
            std::memcpy(dest, &sum, 4);
          }
        }
        smStackPush(SM_ENTRY_REF, target.cell);
        break;
      }
      case SM_OPR_BREAK: {
        const int target = SmCodeReadInt32(operand);
        if (target < 0 || target >= length) break;
        const int endOpcode = code[target];
        if (endOpcode == SM_OPR_END_REPEAT)
          pc = SmCodeReadInt32(code + target + 1);
        else if (endOpcode == SM_OPR_END_SWITCH)
          pc = target + 1;
        else
          pc = target + 5;
        break;
      }
      case SM_OPR_CONTINUE:
      case SM_OPR_END_THEN:
      case SM_OPR_END_WHILE:
        pc = SmCodeReadInt32(operand);
        break;
      case SM_OPR_SWITCH: {
        SmControl* c = smCtlCreate(f, SM_CTL_SWITCH, pc);
        SmStackEntry entry;
        smStackPop(&entry);
        if (!c) break;
        smExeSwitchFree(*c);
        c->matched = 0;
        SmValue* data = smEntryData(entry);
        const int type = data ? data->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
        if (data && !data->bounds && type == SM_TYPE_STRING) {
          const char* text = static_cast<const char*>(SmSymbDataPtr(data));
          size_t n = text ? std::strlen(text) : 0;
          while (n > 0 && text[n - 1] == ' ') --n;
          c->text = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(n + 1)));
          if (!c->text) {
            SmMsgCode(104, 7000065);
            break;
          }
          if (n > 0) std::memcpy(c->text, text, n);
          c->text[n] = '\0';
          c->type = type;
        } else if (data && !data->bounds && type != SM_TYPE_NONE && type <= SM_TYPE_WIDGET) {
          std::memcpy(&c->word, SmSymbDataPtr(data), 4);
          c->type = type;
        } else {
          SmMsgCodeName(104, 7000113, entry.cell.name);
        }
        break;
      }
      case SM_OPR_CASE_EXPR: {
        SmStackEntry entry;
        smStackPop(&entry);
        SmControl* c = smCtlFind(f, SM_CTL_SWITCH, at);
        if (!c) break;
        SmValue* data = smEntryData(entry);
        const int type = data ? data->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
        bool equal = false;
        if (c->type == SM_TYPE_STRING) {
          if (type == SM_TYPE_STRING && !data->bounds) {
            const char* text = static_cast<const char*>(SmSymbDataPtr(data));
            size_t n = text ? std::strlen(text) : 0;
            while (n > 0 && text[n - 1] == ' ') --n;
            equal = std::strlen(c->text) == n && StrNCmpNoCase(c->text, text, static_cast<int>(n)) == 0;
          }
        } else if (data && !data->bounds && type != SM_TYPE_STRING && type != SM_TYPE_NONE) {
          std::int32_t word;
          std::memcpy(&word, SmSymbDataPtr(data), 4);
          if (c->type == SM_TYPE_REAL)
            equal = smExeBitsReal(c->word) == (type == SM_TYPE_REAL ? smExeBitsReal(word) : static_cast<float>(word));
          else if (c->type == SM_TYPE_LOGICAL)
            equal = (c->word != 0) == (word != 0);
          else
            equal = type == SM_TYPE_REAL ? static_cast<float>(c->word) == smExeBitsReal(word) : c->word == word;
        }
        if (equal) c->matched = 1;
        break;
      }
      case SM_OPR_CASE: {
        SmControl* c = smCtlFind(f, SM_CTL_SWITCH, at);
        if (c && !c->matched) pc = SmCodeReadInt32(operand);
        break;
      }
      case SM_OPR_END_CASE: {
        const int target = SmCodeReadInt32(operand);
        SmControl* c = smCtlFind(f, SM_CTL_SWITCH, at);
        if (c) c->end = target + 1;
        pc = target;
        break;
      }
      case SM_OPR_END_SWITCH: {
        SmControl* c = smCtlFind(f, SM_CTL_SWITCH, at);
        if (c) {
          c->end = at + 1;
          smExeSwitchFree(*c);
        }
        break;
      }
      case SM_OPR_IF_THEN:
      case SM_OPR_ELSE_IF_THEN:
        if (!smExeLogicalPop()) pc = SmCodeReadInt32(operand);
        break;
      case SM_OPR_WHILE:
        if (!smExeLogicalPop()) pc = SmCodeReadInt32(operand) + 5;
        break;
      case SM_OPR_UNTIL:
        if (!smExeLogicalPop()) pc = SmCodeReadInt32(operand);
        break;
      case SM_OPR_ELSE:
      case SM_OPR_END_IF:
      case SM_OPR_DEFAULT:
      case SM_OPR_REPEAT:
      case SM_OPR_END_REPEAT:
      case SM_OPR_END_FUNCTION:
        break;
      case SM_OPR_DEBUG_LINE:
        f.debugText = operand + 2;
        f.debugLength = SmCodeReadInt16(operand);
        break;
      case SM_OPR_FUNC_SF_ARG:
        SmRecResetArgOpt(SmCodeReadInt16(operand));
        break;
      case SM_OPR_FOR_EQUAL: {
        SmControl* c = smCtlCreate(f, SM_CTL_FOR, pc);
        if (c) c->id = SmCodeReadInt16(operand);
        break;
      }
      case SM_OPR_FOR_INIT: {
        SmControl* c = smCtlFind(f, SM_CTL_FOR, at);
        SmStackEntry value;
        smStackPop(&value);
        SmValue* variable = smCtlVariable(f, c);
        if (!variable) break;
        smExeAssignTo(f, c, value);
        const int type = variable->dataType & SM_TYPE_MASK;
        const float one = 1.0f;
        if (type == SM_TYPE_REAL)
          std::memcpy(&c->step, &one, 4);
        else
          c->step = 1;
        c->type = type;
        break;
      }
      case SM_OPR_FOR_TO:
      case SM_OPR_FOR_BY: {
        SmControl* c = smCtlFind(f, SM_CTL_FOR, at);
        const std::int32_t v = smExePopNumberAs(c ? c->type : SM_TYPE_INTEGER);
        if (!c) break;
        if (opcode == SM_OPR_FOR_TO)
          c->limit = v;
        else
          c->step = v;
        break;
      }
      case SM_OPR_FOR: {
        const int target = SmCodeReadInt32(operand);
        SmControl* c = smCtlFind(f, SM_CTL_FOR, at);
        SmValue* variable = smCtlVariable(f, c);
        if (!c || !variable) {
          pc = target + 5;
          break;
        }
        c->end = target + 5;
        std::int32_t word;
        std::memcpy(&word, SmSymbDataPtr(variable), 4);
        if (smExeForDone(*c, word)) pc = target + 5;
        break;
      }
      case SM_OPR_END_FOR: {
        SmControl* c = smCtlFind(f, SM_CTL_FOR, at);
        SmValue* variable = smCtlVariable(f, c);
        if (variable) {
          void* data = SmSymbDataPtr(variable);
          std::int32_t word;
          std::memcpy(&word, data, 4);
          if (c->type == SM_TYPE_REAL) {
            const float v = smExeBitsReal(word) + smExeBitsReal(c->step);
            std::memcpy(data, &v, 4);
          } else {
            word = SmIntegerWrap(static_cast<std::int64_t>(word) + c->step);
            std::memcpy(data, &word, 4);
          }
        }
        pc = SmCodeReadInt32(operand);
        break;
      }
      case SM_OPR_LIST_INIT: {
        SmControl* c = smCtlCreate(f, SM_CTL_LIST, pc);
        if (c) {
          c->id = SmCodeReadInt16(operand);
          c->counter = 0;
        }
        break;
      }
      case SM_OPR_LIST_EQUAL: {
        SmControl* c = smCtlFind(f, SM_CTL_LIST, at);
        const int wanted = c ? c->counter : 0;
        for (int i = 0, guard = 0; pc + 5 <= length && guard < length; ++guard) {
          const int op = code[pc];
          const int target = SmCodeReadInt32(code + pc + 1);
          if (op == SM_OPR_LIST) {
            if (c) c->end = target + 5;
            pc = target + 5;
            break;
          }
          if (i == wanted || op != SM_OPR_LIST_NEXT) {
            pc += 5;
            break;
          }
          ++i;
          pc = target;
        }
        break;
      }
      case SM_OPR_LIST_EXPR: {
        SmControl* c = smCtlFind(f, SM_CTL_LIST, at);
        SmStackEntry value;
        smStackPop(&value);
        smExeAssignTo(f, c, value);
        break;
      }
      case SM_OPR_LIST_NEXT:
        pc = SmCodeReadInt32(operand);
        break;
      case SM_OPR_LIST: {
        SmControl* c = smCtlFind(f, SM_CTL_LIST, at);
        if (c) c->end = SmCodeReadInt32(operand) + 5;
        break;
      }
      case SM_OPR_END_LIST: {
        SmControl* c = smCtlFind(f, SM_CTL_LIST, at);
        if (c) ++c->counter;
        pc = SmCodeReadInt32(operand);
        break;
      }
      case SM_OPR_STMT_NUMBER: {
        if (smExeVerifyMode() == SM_MEMVER_LINE) SmExeVerifyMemory();
        function->statement = SmCodeReadInt32(operand);
        if (f.debugText) {
          if ((SmTraceMask() & SM_TRACE_LINES) && function->name[0]) {
            const int n = f.debugLength < 0 ? 0 : (f.debugLength > 199 ? 199 : f.debugLength);
            const std::string text(reinterpret_cast<const char*>(f.debugText), static_cast<size_t>(n));
            char line[240];
            std::snprintf(line, sizeof line, "[%4d:%s]", function->statement / 256, text.c_str());
            SmTraceWrite(line);
          }
          f.debugText = nullptr;
        }
        SmExeState& e = smExe();
        e.top = e.base;
        if (e.depth >= 0 && e.calls[e.depth].temps) smExeFreeTemps(e.calls[e.depth].temps);
        break;
      }
      case SM_OPR_CLS_FUNC: {
        const unsigned char* cursor = operand;
        SmCodeReadText(&cursor, f.member, sizeof f.member, 0);
        break;
      }
      case SM_OPR_FUNC_CALL:
      case SM_OPR_FUNC_SPECIAL: {
        if (smExeVerifyMode() == SM_MEMVER_CALL) SmExeVerifyMemory();
        const int n = SmCodeReadInt16(operand);
        if (opcode == SM_OPR_FUNC_CALL && smExeCallBuiltinDirect(f, at, n, args)) break;
        if (n > SM_FRAME_ARGS || n < 0) {
          SmMsgCode(104, 7000003);
          break;
        }
        for (int i = n - 1; i >= 0; --i) smStackPopAny(&args[i]);
        SmValue a;
        smStackPopAny(&a);
        SmValue result;
        SmSymbInit(&result);
        SmFunction* script = opcode == SM_OPR_FUNC_CALL && !f.member[0] ? smExeSiteFunction(f, at, a.name) : nullptr;
        if (script) {
          smExeCall(script, n, args, &result, 0);
        } else {
          char name[96];
          if (f.member[0])
            std::snprintf(name, sizeof name, "%.63s.%s", a.name ? a.name : "", f.member);
          else
            StrCopyN(name, a.name ? a.name : "", 63);
          f.member[0] = '\0';
          if (opcode == SM_OPR_FUNC_SPECIAL)
            SmRecCall(name, n, args, &result, smExeCallByName);
          else
            smExeCallByName(name, n, args, &result);
        }
        // A built-in may answer with a reference to a variable.
        smStackPush(result.storageClass == SM_CLASS_CALLER_REF ? SM_ENTRY_REF : SM_ENTRY_VALUE, result);
        break;
      }
      case SM_OPR_RETURN_EXPR:
        smStackPopAny(b);
        return;
      case SM_OPR_RETURN_VOID:
        if (SmStackDepth() > 0) smStackPopAny(b);
        return;
      case SM_OPR_ON: {
        SmValue* symbol = smFrameSymbol(f, SmCodeReadInt16(operand));
        char line[100];
        std::snprintf(line, sizeof line, "A SetOn - Not Implemented - Called from: %.40s, %d",
                      symbol && symbol->name ? symbol->name : "", function->statement);
        SmOutError(line);
        SmOutMessageEnd();
        break;
      }
      case SM_OPR_ARRAY_RANGE:
        if (f.rangeCount < 64) f.rangeForms[f.rangeCount++] = SmCodeReadInt16(operand);
        break;
      case SM_OPR_ARRAY: {
        const int n = SmCodeReadInt16(operand);
        int popped = n;
        for (int i = 0; i < f.rangeCount; ++i) {
          if (f.rangeForms[i] == 4) --popped;
          if (f.rangeForms[i] == 7) ++popped;
        }
        int subscripts[64];
        if (popped < 0 || popped > 64 || n > 20) {
          SmMsgCode(104, 7000105);
          f.rangeCount = 0;
          break;
        }
        for (int i = popped - 1; i >= 0; --i) subscripts[i] = smExePopNumberAs(SM_TYPE_INTEGER);
        SmStackEntry arrayEntry;
        smStackPop(&arrayEntry);
        int flags[20] = {};
        const bool ranged = f.rangeCount > 0;
        for (int i = 0; ranged && i < f.rangeCount && i < 20; ++i) {
          switch (f.rangeForms[i]) {
            case 1:
              flags[i] = SM_RANGE_START;
              break;
            case 4:
              flags[i] = SM_RANGE_TO_UPPER;
              break;
            case 5:
              flags[i] = SM_RANGE_START | SM_RANGE_TO_UPPER;
              break;
            case 6:
              flags[i] = SM_RANGE_END;
              break;
            default:
              flags[i] = SM_RANGE_START | SM_RANGE_END;
              break;
          }
        }
        f.rangeCount = 0;
        SmValue ref;
        if (SmArrayRefSlice(&arrayEntry.cell, n, subscripts, ranged ? 1 : 0, flags, &ref) == 0)
          smStackPush(SM_ENTRY_REF, ref);
        else
          smStackPushInt(0);
        break;
      }
      case SM_OPR_ARY_OFF:
      case SM_OPR_ARY_LONG_OFF: {
        const int k = opcode == SM_OPR_ARY_OFF ? SmCodeReadInt16(operand) : SmCodeReadInt32(operand);
        SmStackEntry arrayEntry;
        smStackPop(&arrayEntry);
        SmValue ref;
        if (SmArrayRefFlat(&arrayEntry.cell, k, &ref) == 0)
          smStackPush(SM_ENTRY_REF, ref);
        else
          smStackPushInt(0);
        break;
      }
      case SM_OPR_UI_COMMAND:
      case SM_OPR_UI_CMD_SS:
      case SM_OPR_UI_CMD_AS: {
        if (opcode != SM_OPR_UI_CMD_AS) SmDynStrRelease(&f.command);
        const int n = SmCodeReadInt16(operand);
        SmDynStrAppendN(&f.command, n, reinterpret_cast<const char*>(operand + 2));
        if (opcode == SM_OPR_UI_COMMAND) {
          SmOutUiCommand(f.command.data ? f.command.data : "");
          SmDynStrRelease(&f.command);
        }
        break;
      }
      case SM_OPR_UI_CMD_SNS:
        SmDynStrRelease(&f.command);
        break;
      case SM_OPR_UI_CMD_EXP: {
        SmStackEntry entry;
        smStackPop(&entry);
        SmValueToText(smEntryData(entry), 1, &f.command);
        break;
      }
      case SM_OPR_UI_CMD_EXE:
        if (f.command.data && f.command.length > 0) SmOutUiCommand(f.command.data);
        SmDynStrRelease(&f.command);
        break;
      case SM_OPR_DUMP: {
        SmStackEntry entry;
        smStackPop(&entry);
        smExeDump(entry);
        break;
      }
      default:
        SmMsgCodeInt(103, 7000122, opcode);
        break;
    }
  }
}

}  // namespace

// ---- call records and temporaries --------------------------------------------

int SmExeCallDepth() { return smExe().depth; }

int SmExeCallPush(int argc, SmValue* cells, const char* builtinName) {
  const char* name = builtinName ? builtinName : "";
  return smExeRecordPush(argc, cells, name, static_cast<int>(strnlen(name, SM_BLT_NAME - 1)));
}

void SmExeCallPop() { smExeRecordPop(); }

void SmBltInvokeEntry(SmBltEntry* entry, int argc, SmValue* cells, SmValue* result) {
  // The cells of a short argument list live on the stack.
  SmValue local[8];
  SmValue* argv = nullptr;
  if (argc > 0) {
    argv = argc <= 8 ? local
                     : static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(argc * sizeof(SmValue))));
    if (!argv) {
      SmMsgCode(103, 7000065);
      return;
    }
    for (int i = 0; i < argc; ++i) smExeBuiltinArgument(entry, i, SmSymbResolve(&cells[i]), &argv[i]);
  }
  smExeBuiltinRun(entry, argc, argv, result);
  if (argv && argv != local) MEM_FREE(MEM_APPL_SM, argv);
}

SmValue* SmExeCallCells(int depth) {
  SmExeState& e = smExe();
  return (depth >= 0 && depth <= e.depth) ? e.calls[depth].cells : nullptr;
}

const char* SmExeCallName(int depth) {
  SmExeState& e = smExe();
  if (depth < 0 || depth > e.depth) return nullptr;
  const SmCallRecord& r = e.calls[depth];
  return r.function ? r.function->name : r.builtin;
}

void SmCurrentClassName(int size, char* buffer) {
  if (!buffer || size < 1) return;
  buffer[0] = '\0';
  SmExeState& e = smExe();
  if (e.depth < 1) return;
  const SmFunction* function = e.calls[e.depth - 1].function;
  const char* name = function ? function->name : nullptr;
  const char* dot = name ? std::strchr(name, '.') : nullptr;
  if (!dot || dot == name) return;
  int length = static_cast<int>(dot - name);
  if (length > size - 1) length = size - 1;
  for (int i = 0; i < length; ++i) buffer[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  buffer[length] = '\0';
}

int SmExeCallStatement(int depth) {
  SmExeState& e = smExe();
  if (depth < 0 || depth > e.depth || !e.calls[depth].function) return 0;
  return e.calls[depth].function->statement;
}

void SmExeTempAdd(int level, int kind, void* block) {
  SmExeState& e = smExe();
  SmTempNode* node = static_cast<SmTempNode*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmTempNode)));
  if (!node) {
    SmMsgCode(104, 7000065);
    return;
  }
  node->kind = kind;
  node->block = block;
  if (smExeDebug.memoryTrace) {
    char line[80];
    std::snprintf(line, sizeof line, "TempAdd %d %d 0x%lx", level, kind,
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(block)));
    SmTraceWrite(line);
  }
  const int at = e.depth - level;
  SmTempNode** list = (level < 0 || at < 0) ? &e.globalTemps : &e.calls[at].temps;
  node->next = *list;
  *list = node;
}

void SmExeTempFix(void* oldBlock, void* newBlock) {
  SmExeState& e = smExe();
  if (smExeDebug.memoryTrace) {
    char line[80];
    std::snprintf(line, sizeof line, "TempFix 0x%lx 0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(oldBlock)),
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(newBlock)));
    SmTraceWrite(line);
  }
  const auto fix = [oldBlock, newBlock](SmTempNode* node) {
    for (; node; node = node->next)
      if (node->block == oldBlock) node->block = newBlock;
  };
  for (int level = 0; level <= e.depth; ++level) fix(e.calls[level].temps);
  fix(e.globalTemps);
}

void SmTraceIndent(int n) { smExeTraceIndent(n); }

void SmExeDebugOptionsChanged() {
  const SmIdebugSettings& d = SmDirIdebug();
  smExeDebug.trace = d.trace;
  smExeDebug.memVerify = d.memVerify;
  smExeDebug.picketCheck = d.picketCheck;
  smExeDebug.picketGen = d.picketGen;
  smExeDebug.memoryTrace = d.memoryTrace;
  smExeDebug.inspect = (d.trace || (d.memVerify & 15) != 0) ? 1 : 0;
  smExeDebug.general =
      smExeDebug.inspect || smExeDebug.picketGen || smExeDebug.picketCheck || (smExeDebug.memVerify & 15) != 0;
}

int SmExeVerifyMemory() {
  const int bits = smExeDebug.memVerify & (SM_MEMVER_MALLOC | SM_MEMVER_PICKET);
  int passed = 1;
  if (bits == SM_MEMVER_MALLOC) {
    passed = MemDebugAvailable();
  } else {
    passed = MemCheckPickets() & 1;
    if (bits & SM_MEMVER_MALLOC) passed = passed && MemDebugAvailable();
  }
  if (passed) return 1;
  SmOutError("Memory verification error detected, clearing memcheck");
  SmOutMessageEnd();
  SmTraceback(0);
  SmDirIdebugClearMemVerify();
  return 0;
}

int SmFuncDynCheck(SmValue* value) {
  if (!smExeDebug.picketGen) return 1;
  SmValue* v = SmSymbResolve(value);
  if (!v) return 1;
  switch (v->storageClass) {
    case SM_CLASS_LOCAL:
    case SM_CLASS_STATIC_CELL:
    case SM_CLASS_CLASS_CELL:
    case SM_CLASS_GLOBAL:
      break;
    default:
      return 1;
  }
  if (!(v->flags & SM_FLAG_GUARDED) || !v->value.p || (v->dataType & SM_TYPE_UNEVALUATED)) return 1;
  if (smExeDebug.trace) {
    char line[80];
    std::snprintf(line, sizeof line, "--Checking picket on %s", v->name ? v->name : "");
    SmTraceWrite(line);
  }
  bool needs = false;
  long long bytes = 0;
  SmStorageSize(v, &needs, &bytes);
  const unsigned char* data = static_cast<const unsigned char*>(v->value.p);
  const unsigned char* after = data + (bytes + 3) / 4 * 4;
  bool intact = true;
  for (int i = 0; i < SM_GUARD_BYTES; ++i)
    if (data[i - SM_GUARD_BYTES] != SM_PICKET_BEFORE || after[i] != SM_PICKET_AFTER) intact = false;
  if (intact) return 1;
  SmMsgCodeName(103, 7000011, v->name ? v->name : "");
  return 0;
}

void SmExeTempFreeLevel() {
  SmExeState& e = smExe();
  if (e.depth >= 0 && e.calls[e.depth].temps) smExeFreeTemps(e.calls[e.depth].temps);
}

void SmExeTempFreeGlobal() { smExeFreeTemps(smExe().globalTemps); }

// ---- stack bases ----------------------------------------------------------------

int SmStackDepth() { return smExe().top - smExe().base; }

void SmStackRestoreBase() {
  SmExeState& e = smExe();
  e.top = e.base;
}

void SmStackReset() {
  SmExeState& e = smExe();
  e.top = 0;
  e.base = 0;
}

// ---- calls ------------------------------------------------------------------------

void SmExeFunction(const char* name, int argc, SmValue* cells, SmValue* result, SmFunction** enter) {
  if (enter) *enter = nullptr;
  if (result) result->dataType = SM_TYPE_NONE;
  char called[64];
  if (name && StrCmpNoCase(name, "sys_call") == 0) {
    if (argc < 1) {
      SmMsgCode(103, 7000018);
      return;
    }
    SmValue* first = SmSymbResolve(&cells[0]);
    if (!first || (first->dataType & SM_TYPE_MASK) != SM_TYPE_STRING || first->bounds) {
      SmMsgCodeInt(103, 7000019, 1);
      return;
    }
    const char* text = static_cast<const char*>(SmSymbDataPtr(first));
    StrCopyN(called, text ? text : "", 63);
    name = called;
    --argc;
    ++cells;
  }
  if (SmBltInvoke(name, argc, cells, result) == 0) return;
  if (smExe().depth >= SM_EXE_MAX_DEPTH) {
    SmMsgCode(103, 7000026);
    return;
  }
  SmFunction* function = SmFuncFind(name);
  if (!function) function = SmFuncLoad(name);
  if (!function) {
    SmMsgCodeName(103, 7000040, name);
    return;
  }
  if (enter) *enter = function;
}

void SmFuncExecute(SmFunction* function, int argc, SmValue* cells, SmValue* result) {
  SmExeState& e = smExe();
  if (result) SmSymbInit(result);
  if (!function) return;
  ++e.nesting;
  // The host may have changed what the guards of compiled statements check.
  ++smExeGeneralSteps;
  if (e.depth < 0) {
    SmAbortEnd();
    SmStackReset();
    *SmInterruptCounter() = 0;
    *SmInterruptSecondCounter() = 0;
  }
  smExeCall(function, argc, cells, result, 1);
  if (--e.nesting == 0) SmExeTempFreeGlobal();
}

void SmCallScriptFunction(const char* name, int argc, SmValue* cells, SmValue* result) {
  if (result) SmSymbInit(result);
  SmFunction* enter = nullptr;
  SmValue local;
  SmSymbInit(&local);
  SmExeFunction(name, argc, cells, &local, &enter);
  if (enter) {
    SmFuncExecute(enter, argc, cells, result);
  } else if (result && (local.dataType & SM_TYPE_MASK) != SM_TYPE_NONE) {
    smExeCopyOut(&local, result);
  }
}

int SmCallScriptFunctionInt(const char* name, int argc, SmValue* cells) {
  SmValue out;
  SmSymbInit(&out);
  SmCallScriptFunction(name, argc, cells, &out);
  int type = 0, assignable = 0, dims = 0;
  SmSymbGetInfo(&out, &type, &assignable, &dims);
  int result = 0;
  if ((out.dataType & SM_TYPE_MASK) == SM_TYPE_INTEGER && dims == 0) {
    const void* data = SmSymbDataPtr(&out);
    if (data) result = *static_cast<const std::int32_t*>(data);
  }
  SmSymbFree(&out);
  return result;
}
