// Executor: call records, evaluation stack, temporaries and the
// instruction loop of compiled code.
#include "sm/execute/smexe.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/parser/smcode.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

namespace {

// Stack entry kinds.
constexpr int SM_ENTRY_INT = 1, SM_ENTRY_REAL = 2, SM_ENTRY_LOGICAL = 3, SM_ENTRY_WIDGET = 5, SM_ENTRY_REF = 101,
              SM_ENTRY_VALUE = 102;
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

struct SmStackEntry {
  int kind;
  SmValue cell;
};

struct SmExeState {
  SmCallRecord calls[SM_EXE_MAX_DEPTH + 1];
  int depth = -1;
  SmStackEntry stack[SM_STACK_SIZE];
  int top = 0;   // entries in use
  int base = 0;  // first entry of the current level
  SmTempNode* globalTemps = nullptr;
  int nesting = 0;
};

SmExeState& smExe() {
  static SmExeState state;
  return state;
}

void smExeFreeTemps(SmTempNode*& list) {
  while (list) {
    SmTempNode* next = list->next;
    if (list->block && (list->kind == 1 || list->kind == 3 || list->kind == 5 || list->kind == 6))
      MEM_FREE(MEM_APPL_SM, list->block);
    MEM_FREE(MEM_APPL_SM, list);
    list = next;
  }
}

// ---- stack ----------------------------------------------------------------

bool smStackPush(int kind, const SmValue& cell) {
  SmExeState& e = smExe();
  if (e.top >= SM_STACK_SIZE) {
    SmMsgCode(104, 7000114);
    return false;
  }
  e.stack[e.top].kind = kind;
  e.stack[e.top].cell = cell;
  ++e.top;
  return true;
}

void smStackPushScalar(int kind, int type, std::int32_t i, float r) {
  SmValue cell;
  SmSymbInit(&cell);
  cell.storageClass = SM_CLASS_TEMPORARY;
  cell.dataType = static_cast<std::uint8_t>(type);
  if (type == SM_TYPE_REAL)
    cell.value.r = r;
  else
    cell.value.i = i;
  smStackPush(kind, cell);
}

void smStackPushInt(std::int32_t v) { smStackPushScalar(SM_ENTRY_INT, SM_TYPE_INTEGER, v, 0.0f); }
void smStackPushReal(float v) { smStackPushScalar(SM_ENTRY_REAL, SM_TYPE_REAL, 0, v); }
void smStackPushLogical(int v) { smStackPushScalar(SM_ENTRY_LOGICAL, SM_TYPE_LOGICAL, v, 0.0f); }

bool smStackPop(SmStackEntry* out) {
  SmExeState& e = smExe();
  if (e.top <= e.base) {
    SmMsgCode(104, 7000115);
    out->kind = 0;
    SmSymbInit(&out->cell);
    return false;
  }
  *out = e.stack[--e.top];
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

std::int32_t smExeWrap(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Truncation toward zero, held within the 32-bit range.
std::int32_t smExeTruncInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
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
  if (lt == SM_TYPE_INTEGER && rt == SM_TYPE_INTEGER) {
    const std::int64_t a = li, b = ri;
    switch (opcode) {
      case SM_OPR_PLUS:
        smStackPushInt(smExeWrap(a + b));
        return;
      case SM_OPR_MINUS:
        smStackPushInt(smExeWrap(a - b));
        return;
      case SM_OPR_TIMES:
        smStackPushInt(smExeWrap(a * b));
        return;
      case SM_OPR_DIVIDE:
        if (b == 0) {
          SmMsgCode(103, 7000033);
          smStackPushInt(0);
        } else {
          smStackPushInt(smExeWrap(a / b));
        }
        return;
      default:
        smStackPushInt(smExeTruncInt(std::pow(static_cast<double>(a), static_cast<double>(b))));
        return;
    }
  }
  const float a = lt == SM_TYPE_INTEGER ? static_cast<float>(li) : lr;
  const float b = rt == SM_TYPE_INTEGER ? static_cast<float>(ri) : rr;
  switch (opcode) {
    case SM_OPR_PLUS:
      smStackPushReal(a + b);
      return;
    case SM_OPR_MINUS:
      smStackPushReal(a - b);
      return;
    case SM_OPR_TIMES:
      smStackPushReal(a * b);
      return;
    case SM_OPR_DIVIDE:
      if (b == 0.0f) {
        SmMsgCode(103, 7000033);
        smStackPushReal(0.0f);
      } else {
        smStackPushReal(a / b);
      }
      return;
    default:
      if (a < 0.0f && std::trunc(b) != b) {
        SmMsgCode(103, 7000071);
        smStackPushReal(0.0f);
      } else {
        smStackPushReal(static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b))));
      }
      return;
  }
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
    smStackPushInt(minus ? smExeWrap(-static_cast<std::int64_t>(i)) : i);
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
  SmStackEntry entry;
  smStackPop(&entry);
  *cell = entry.cell;
}

// Copies a value into the host's cell, which owns the copy afterwards.
void smExeCopyOut(SmValue* source, SmValue* result) {
  SmValue* data = SmSymbResolve(source);
  SmSymbInit(result);
  if (!data) return;
  const int type = data->dataType & SM_TYPE_MASK;
  if (type == SM_TYPE_NONE) return;
  const bool byPointer = data->storageClass == SM_CLASS_ELEMENT || data->bounds || type == SM_TYPE_STRING;
  result->storageClass = SM_CLASS_TEMPORARY;
  result->maxLen = data->maxLen;
  if (!byPointer) {
    result->dataType = static_cast<std::uint8_t>(type);
    result->value = data->value;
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

}  // namespace

// ---- call records and temporaries --------------------------------------------

int SmExeCallDepth() { return smExe().depth; }

int SmExeCallPush(int argc, SmValue* cells, const char* builtinName) {
  SmExeState& e = smExe();
  if (e.depth >= SM_EXE_MAX_DEPTH) return -1;
  SmCallRecord& r = e.calls[++e.depth];
  r.argc = argc;
  r.cells = cells;
  r.function = nullptr;
  r.temps = nullptr;
  r.stackBase = e.base;
  StrCopyN(r.builtin, builtinName ? builtinName : "", 31);
  return e.depth;
}

void SmExeCallPop() {
  SmExeState& e = smExe();
  if (e.depth < 0) return;
  smExeFreeTemps(e.calls[e.depth].temps);
  --e.depth;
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
  const int at = e.depth - level;
  SmTempNode** list = (level < 0 || at < 0) ? &e.globalTemps : &e.calls[at].temps;
  node->next = *list;
  *list = node;
}

void SmExeTempFreeLevel() {
  SmExeState& e = smExe();
  if (e.depth >= 0) smExeFreeTemps(e.calls[e.depth].temps);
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
  // No script function of that name is loaded or can be loaded.
  SmMsgCodeName(103, 7000040, name);
}

void SmFuncExecute(SmFunction* function, int argc, SmValue* cells, SmValue* result) {
  SmExeState& e = smExe();
  if (!function) return;
  ++e.nesting;
  if (e.depth < 0) e.depth = 0;
  const int entryDepth = e.depth;
  if (e.depth == 0) {
    SmAbortEnd();
    SmStackReset();
  }
  SmCallRecord& record = e.calls[e.depth];
  record.argc = argc;
  record.cells = cells;
  record.function = function;
  record.builtin[0] = '\0';
  record.temps = nullptr;
  record.stackBase = e.base;
  e.base = e.top;

  SmValue a, b;
  SmSymbInit(&a);
  SmSymbInit(&b);
  SmValue args[SM_FRAME_ARGS];
  for (SmValue& arg : args) SmSymbInit(&arg);

  function->stateFlags |= SM_FUNC_RUNNING;
  const unsigned char* code = function->code;
  const int length = function->codeLength;
  int pc = 0;
  bool done = false;
  while (!done) {
    function->codeOffset = pc;
    int opcode = SM_OPR_RETURN_VOID;
    if (!SmMsgExecAbort() && pc < length) opcode = code[pc++];
    const unsigned char* operand = code + pc;
    const int left = length - pc;
    switch (opcode) {
      case SM_OPR_PUSH_ID:
      case SM_OPR_PUSH_ID_BYTE: {
        const int width = opcode == SM_OPR_PUSH_ID ? 2 : 1;
        if (left < width) {
          pc = length;
          break;
        }
        const int id = width == 2 ? SmCodeReadInt16(operand) : operand[0];
        pc += width;
        SmValue* symbol = SmSymbGetOf(function, id);
        if (!symbol) {
          SmMsgCodeInt(104, 7000067, id);
          break;
        }
        SmValue ref = *symbol;
        ref.storageClass = SM_CLASS_CALLER_REF;
        ref.value.ref = symbol;
        smStackPush(SM_ENTRY_REF, ref);
        break;
      }
      case SM_OPR_PUSH_INT:
        if (left < 4) {
          pc = length;
          break;
        }
        smStackPushInt(SmCodeReadInt32(operand));
        pc += 4;
        break;
      case SM_OPR_PUSH_INT_BYTE:
        if (left < 1) {
          pc = length;
          break;
        }
        smStackPushInt(operand[0]);
        pc += 1;
        break;
      case SM_OPR_PUSH_REAL:
        if (left < 4) {
          pc = length;
          break;
        }
        smStackPushReal(SmCodeReadReal32(operand));
        pc += 4;
        break;
      case SM_OPR_PUSH_LOG:
      case SM_OPR_PUSH_WID:
        if (left < 4) {
          pc = length;
          break;
        }
        smStackPushScalar(opcode == SM_OPR_PUSH_LOG ? SM_ENTRY_LOGICAL : SM_ENTRY_WIDGET,
                          opcode == SM_OPR_PUSH_LOG ? SM_TYPE_LOGICAL : SM_TYPE_WIDGET, SmCodeReadInt32(operand), 0.0f);
        pc += 4;
        break;
      case SM_OPR_PUSH_TRUE:
        smStackPushLogical(1);
        break;
      case SM_OPR_PUSH_FALSE:
        smStackPushLogical(0);
        break;
      case SM_OPR_PUSH_STRING:
      case SM_OPR_PUSH_LONG_STRING: {
        const int width = opcode == SM_OPR_PUSH_STRING ? 2 : 4;
        if (left < width) {
          pc = length;
          break;
        }
        const int n = width == 2 ? SmCodeReadInt16(operand) : SmCodeReadInt32(operand);
        if (n < 0 || n > left - width) {
          pc = length;
          break;
        }
        smExePushString(operand + width, n);
        pc += width + n;
        break;
      }
      case SM_OPR_EQUALITY:
      case SM_OPR_INEQUALITY:
      case SM_OPR_LESS_THAN:
      case SM_OPR_LESS_EQUAL:
      case SM_OPR_GREATER_THAN:
      case SM_OPR_GREATER_EQUAL:
        smExeCompare(opcode);
        break;
      case SM_OPR_PLUS:
      case SM_OPR_MINUS:
      case SM_OPR_TIMES:
      case SM_OPR_DIVIDE:
      case SM_OPR_POWER:
        smExeArithmetic(opcode);
        break;
      case SM_OPR_UMINUS:
      case SM_OPR_UPLUS:
        smExeUnary(opcode);
        break;
      case SM_OPR_NOT: {
        SmStackEntry entry;
        smStackPop(&entry);
        smStackPushLogical(!smEntryLogical(entry));
        break;
      }
      case SM_OPR_LOGICAL_AND:
      case SM_OPR_LOGICAL_OR: {
        SmStackEntry right, leftEntry;
        smStackPop(&right);
        smStackPop(&leftEntry);
        const int l = smEntryLogical(leftEntry);
        const int r = smEntryLogical(right);
        smStackPushLogical(opcode == SM_OPR_LOGICAL_AND ? (l && r) : (l || r));
        break;
      }
      case SM_OPR_CONCATONATE: {
        SmStackEntry right, leftEntry;
        smStackPop(&right);
        smStackPop(&leftEntry);
        SmValue joined;
        SmValueConcat(smEntryData(leftEntry), smEntryData(right), &joined);
        smStackPush(SM_ENTRY_VALUE, joined);
        break;
      }
      case SM_OPR_EQUAL:
      case SM_OPR_PLUS_EQUAL:
      case SM_OPR_MINUS_EQUAL:
      case SM_OPR_ASSIGN: {
        SmStackEntry value, target;
        smStackPop(&value);
        smStackPop(&target);
        if (target.kind != SM_ENTRY_REF)
          SmMsgCodeName(104, 7000113, target.cell.name);
        else
          SmMsgCodeName(104, 7000047, target.cell.name);  // no assignable variables here
        break;
      }
      case SM_OPR_STMT_NUMBER:
        if (left < 4) {
          pc = length;
          break;
        }
        function->statement = SmCodeReadInt32(operand);
        pc += 4;
        SmStackRestoreBase();
        SmExeTempFreeLevel();
        break;
      case SM_OPR_FUNC_CALL: {
        if (left < 2) {
          pc = length;
          break;
        }
        const int n = SmCodeReadInt16(operand);
        pc += 2;
        if (n > SM_FRAME_ARGS || n < 0) {
          SmMsgCode(104, 7000003);
          break;
        }
        for (int i = n - 1; i >= 0; --i) smStackPopAny(&args[i]);
        smStackPopAny(&a);
        char name[64];
        StrCopyN(name, a.name ? a.name : "", 63);
        SmFunction* enter = nullptr;
        SmExeFunction(name, n, args, &b, &enter);
        smStackPush(SM_ENTRY_VALUE, b);
        SmSymbInit(&b);
        SmSymbInit(&a);
        for (int i = 0; i < n; ++i) SmSymbInit(&args[i]);
        break;
      }
      case SM_OPR_RETURN_EXPR:
        smStackPopAny(&b);
        done = true;
        break;
      case SM_OPR_RETURN_VOID:
      case SM_OPR_END_FUNCTION:
        if (SmStackDepth() > 0) smStackPopAny(&b);
        done = true;
        break;
      default:
        SmMsgCodeInt(103, 7000122, opcode);
        break;
    }
  }
  function->stateFlags &= ~SM_FUNC_RUNNING;
  if (result) smExeCopyOut(&b, result);
  SmExeTempFreeLevel();
  e.top = e.base;
  e.base = record.stackBase;
  e.depth = entryDepth - 1;
  if (--e.nesting == 0) SmExeTempFreeGlobal();
}
