// The general instruction loop: every instruction of a frame's code, with
// the operators on stack entries of any kind, control records and calls.
#include "sm/execute/smexenum.h"

// Pushes the result of a binary arithmetic operator on two numbers.
void smExeArithmeticPush(int opcode, int lt, std::int32_t l, int rt, std::int32_t r) {
  SmStackSlot result;
  smExeArithmeticOf(opcode, lt, l, rt, r, &result);
  smStackPushScalar(result.kind, result.v.i, result.v.r);
}

namespace {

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

}  // namespace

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

namespace {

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

SmControl* smCtlCreate(SmFrame& f, int kind, int start) {
  SmControl* c = smCtlTake(f, kind, start);
  if (!c) SmMsgCode(104, 7000025);
  return c;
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

// The stop conditions of a run: the caller's, or the process-wide counters
// and thresholds, where a threshold of 0 or less never stops the run.
SmExeStops smExeStopsOf(const SmExeStops* given) {
  if (given) return *given;
  const int runThreshold = SmInterruptRunThreshold(), secondThreshold = SmInterruptSecondThreshold();
  return SmExeStops{SmMsgExecAbortFlag(), SmInterruptCounter(), SmInterruptSecondCounter(),
                    runThreshold > 0 ? runThreshold : INT32_MAX, secondThreshold > 0 ? secondThreshold : INT32_MAX};
}

// Sets the run's abort once an interrupt counter reaches its limit and
// starts that counter again.
[[gnu::always_inline]] inline void smExeCheckInterrupts(const SmExeStops& stops) {
  int* const interrupts = const_cast<int*>(stops.interrupts);
  int* const secondInterrupts = const_cast<int*>(stops.secondInterrupts);
  if (*interrupts >= stops.runLimit || *secondInterrupts >= stops.secondLimit) {
    if (*interrupts >= stops.runLimit) {
      SmMsgSetExecAbort(1);
      *interrupts = 0;
    }
    if (*secondInterrupts >= stops.secondLimit) {
      SmMsgSetExecAbort(1);
      *secondInterrupts = 0;
    }
  }
}

// CONCATONATE: joins the two top entries; followed by an assignment of the
// join to its own left operand, appends in place and steps over it. EQUAL,
// as a statement compiles, leaves the target's reference as its value;
// ASSIGN leaves nothing.
void smExeConcatenate(const unsigned char* code, int length, const signed char* operandSizes, int& pc) {
  if (pc < length && (code[pc] == SM_OPR_ASSIGN || code[pc] == SM_OPR_EQUAL) && operandSizes[code[pc]] == 0 &&
      smExeAppendAssign(code[pc] == SM_OPR_EQUAL)) {
    ++pc;
    return;
  }
  SmStackEntry right, leftEntry;
  smStackPop(&right);
  smStackPop(&leftEntry);
  SmValue joined;
  SmValueConcat(smEntryData(leftEntry), smEntryData(right), &joined);
  smStackPush(SM_ENTRY_VALUE, joined);
}

// EQUAL and ASSIGN: stores the top entry in the reference below it; EQUAL
// leaves the target's reference as its value.
void smExeAssignGeneral(int opcode) {
  if (smExeAssignDirect()) {
    // EQUAL leaves the target's reference, in its slot, as its value.
    smExe().top += opcode == SM_OPR_EQUAL ? 1 : 0;
    return;
  }
  SmStackEntry value, target;
  smStackPop(&value);
  smStackPop(&target);
  if (target.kind != SM_ENTRY_REF) {
    SmMsgCodeName(104, 7000113, target.cell.name);
    return;
  }
  SmValueCopy(&target.cell, smEntryData(value));
  if (opcode == SM_OPR_EQUAL) smStackPush(SM_ENTRY_REF, target.cell);
}

// PLUS_EQUAL and MINUS_EQUAL: adds the top number to (or takes it from) the
// variable below it, in the variable's type; the reference stays as the value.
void smExeCompoundAssign(int opcode) {
  SmExeState& e = smExe();
  if (e.top - e.base >= 2 && smExeCompoundSlots(e, &e.slots[e.top - 2], opcode == SM_OPR_PLUS_EQUAL ? 1 : -1)) {
    // The target's reference stays, in its slot, as the value.
    --e.top;
    return;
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
    return;
  }
  if (!smEntryNumber(target, &tt, &ti, &tr) || !smEntryNumber(value, &vt, &vi, &vr)) return;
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
}

// BREAK: the offset after the end of the loop or switch the operand names.
int smExeBreakTo(const unsigned char* code, int length, const unsigned char* operand, int pc) {
  const int target = SmCodeReadInt32(operand);
  if (target < 0 || target >= length) return pc;
  const int endOpcode = code[target];
  if (endOpcode == SM_OPR_END_REPEAT) return SmCodeReadInt32(code + target + 1);
  if (endOpcode == SM_OPR_END_SWITCH) return target + 1;
  return target + 5;
}

// The text of a string cell without its trailing blanks, and its length.
const char* smExeTrimmedText(SmValue* data, size_t* n) {
  const char* text = static_cast<const char*>(SmSymbDataPtr(data));
  size_t length = text ? std::strlen(text) : 0;
  while (length > 0 && text[length - 1] == ' ') --length;
  *n = length;
  return text;
}

// SWITCH: opens the switch record at pc with the popped value, a string
// kept without its trailing blanks or one word of any other scalar.
void smExeSwitchBegin(SmFrame& f, int pc) {
  SmControl* c = smCtlCreate(f, SM_CTL_SWITCH, pc);
  SmStackEntry entry;
  smStackPop(&entry);
  if (!c) return;
  smExeSwitchFree(*c);
  c->matched = 0;
  SmValue* data = smEntryData(entry);
  const int type = data ? data->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
  if (data && !data->bounds && type == SM_TYPE_STRING) {
    size_t n;
    const char* text = smExeTrimmedText(data, &n);
    c->text = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(n + 1)));
    if (!c->text) {
      SmMsgCode(104, 7000065);
      return;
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
}

// CASE_EXPR: marks the switch matched when the popped value equals its own,
// strings without case and trailing blanks.
void smExeCaseMatch(SmFrame& f, int at) {
  SmStackEntry entry;
  smStackPop(&entry);
  SmControl* c = smCtlFind(f, SM_CTL_SWITCH, at);
  if (!c) return;
  SmValue* data = smEntryData(entry);
  const int type = data ? data->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
  bool equal = false;
  if (c->type == SM_TYPE_STRING) {
    if (type == SM_TYPE_STRING && !data->bounds) {
      size_t n;
      const char* text = smExeTrimmedText(data, &n);
      equal = std::strlen(c->text) == n && StrNCmpNoCase(c->text, text, static_cast<int>(n)) == 0;
    }
  } else if (data && !data->bounds && type != SM_TYPE_STRING && type != SM_TYPE_NONE) {
    std::int32_t word;
    std::memcpy(&word, SmSymbDataPtr(data), 4);
    equal = smExeCaseEquals(*c, type, word);
  }
  if (equal) c->matched = 1;
}

// FOR_INIT: assigns the start value to the loop variable and sets the step
// to one in the variable's type.
void smExeForInit(SmFrame& f, int at) {
  SmControl* c = smCtlFind(f, SM_CTL_FOR, at);
  SmStackEntry value;
  smStackPop(&value);
  SmValue* variable = smCtlVariable(f, c);
  if (!variable) return;
  smExeAssignTo(f, c, value);
  const int type = variable->dataType & SM_TYPE_MASK;
  const float one = 1.0f;
  if (type == SM_TYPE_REAL)
    std::memcpy(&c->step, &one, 4);
  else
    c->step = 1;
  c->type = type;
}

// FOR: the offset to go on at, past the loop once its variable is beyond
// the limit.
int smExeForTest(SmFrame& f, int at, const unsigned char* operand, int pc) {
  const int target = SmCodeReadInt32(operand);
  SmControl* c = smCtlFind(f, SM_CTL_FOR, at);
  SmValue* variable = smCtlVariable(f, c);
  if (!c || !variable) return target + 5;
  c->end = target + 5;
  std::int32_t word;
  std::memcpy(&word, SmSymbDataPtr(variable), 4);
  return smExeForDone(*c, word) ? target + 5 : pc;
}

// END_FOR: steps the loop variable in its type.
void smExeForStep(SmFrame& f, int at) {
  SmControl* c = smCtlFind(f, SM_CTL_FOR, at);
  SmValue* variable = smCtlVariable(f, c);
  if (!variable) return;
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

// LIST_EQUAL: the offset of the list item the record's counter selects, or
// past the list once every item has run.
int smExeListSelect(SmFrame& f, int at, const unsigned char* code, int length, int pc) {
  SmControl* c = smCtlFind(f, SM_CTL_LIST, at);
  const int wanted = c ? c->counter : 0;
  for (int i = 0, guard = 0; pc + 5 <= length && guard < length; ++guard) {
    const int op = code[pc];
    const int target = SmCodeReadInt32(code + pc + 1);
    if (op == SM_OPR_LIST) {
      if (c) c->end = target + 5;
      return target + 5;
    }
    if (i == wanted || op != SM_OPR_LIST_NEXT) return pc + 5;
    ++i;
    pc = target;
  }
  return pc;
}

// STMT_NUMBER: records the statement, writes its line to the statement
// trace and empties the stack and the temporaries of the call.
void smExeStatementBegin(SmFrame& f, SmFunction* function, const unsigned char* operand) {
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
}

// FUNC_CALL and FUNC_SPECIAL: calls a built-in, a script function or a
// class member with the popped arguments and pushes its result.
void smExeCallGeneral(SmFrame& f, int at, int opcode, const unsigned char* operand, SmValue* args) {
  if (smExeVerifyMode() == SM_MEMVER_CALL) SmExeVerifyMemory();
  const int n = SmCodeReadInt16(operand);
  if (opcode == SM_OPR_FUNC_CALL && smExeCallBuiltinDirect(f, at, n, args)) return;
  if (n > SM_FRAME_ARGS || n < 0) {
    SmMsgCode(104, 7000003);
    return;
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
}

// ON: reports that the statement is not implemented.
void smExeSetOnReport(SmFrame& f, SmFunction* function, const unsigned char* operand) {
  SmValue* symbol = smFrameSymbol(f, SmCodeReadInt16(operand));
  char line[100];
  std::snprintf(line, sizeof line, "A SetOn - Not Implemented - Called from: %.40s, %d",
                symbol && symbol->name ? symbol->name : "", function->statement);
  SmOutError(line);
  SmOutMessageEnd();
}

// The slice flags of the range forms the ARRAY_RANGE instructions gathered.
void smExeRangeFlags(const SmFrame& f, int* flags) {
  for (int i = 0; i < f.rangeCount && i < 20; ++i) {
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
}

// ARRAY: pushes a reference to the element or slice the popped subscripts
// and gathered range forms select, or 0 when they select none.
void smExeArraySubscript(SmFrame& f, const unsigned char* operand) {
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
    return;
  }
  for (int i = popped - 1; i >= 0; --i) subscripts[i] = smExePopNumberAs(SM_TYPE_INTEGER);
  SmStackEntry arrayEntry;
  smStackPop(&arrayEntry);
  int flags[20] = {};
  const bool ranged = f.rangeCount > 0;
  if (ranged) smExeRangeFlags(f, flags);
  f.rangeCount = 0;
  SmValue ref;
  if (SmArrayRefSlice(&arrayEntry.cell, n, subscripts, ranged ? 1 : 0, flags, &ref) == 0)
    smStackPush(SM_ENTRY_REF, ref);
  else
    smStackPushInt(0);
}

// ARY_OFF and ARY_LONG_OFF: pushes a reference to the element at a flat
// offset, or 0 when there is none.
void smExeArrayFlat(int opcode, const unsigned char* operand) {
  const int k = opcode == SM_OPR_ARY_OFF ? SmCodeReadInt16(operand) : SmCodeReadInt32(operand);
  SmStackEntry arrayEntry;
  smStackPop(&arrayEntry);
  SmValue ref;
  if (SmArrayRefFlat(&arrayEntry.cell, k, &ref) == 0)
    smStackPush(SM_ENTRY_REF, ref);
  else
    smStackPushInt(0);
}

// UI_COMMAND, UI_CMD_SS and UI_CMD_AS: starts or extends the command text;
// UI_COMMAND sends it at once.
void smExeUiCommandText(SmFrame& f, int opcode, const unsigned char* operand) {
  if (opcode != SM_OPR_UI_CMD_AS) SmDynStrRelease(&f.command);
  const int n = SmCodeReadInt16(operand);
  SmDynStrAppendN(&f.command, n, reinterpret_cast<const char*>(operand + 2));
  if (opcode == SM_OPR_UI_COMMAND) {
    SmOutUiCommand(f.command.data ? f.command.data : "");
    SmDynStrRelease(&f.command);
  }
}

// The instructions of constructs other than IF, WHILE, UNTIL and SWITCH,
// of calls, subscripts, statements and commands: the offset after them.
[[gnu::always_inline]] inline int smExeConstructStep(SmFrame& f, SmValue* args, int opcode, int at,
                                                     const unsigned char* operand, int pc) {
  SmFunction* function = f.function;
  const unsigned char* code = function->code;
  const int length = function->codeLength;
  switch (opcode) {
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
    case SM_OPR_FOR_INIT:
      smExeForInit(f, at);
      break;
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
    case SM_OPR_FOR:
      pc = smExeForTest(f, at, operand, pc);
      break;
    case SM_OPR_END_FOR:
      smExeForStep(f, at);
      pc = SmCodeReadInt32(operand);
      break;
    case SM_OPR_LIST_INIT: {
      SmControl* c = smCtlCreate(f, SM_CTL_LIST, pc);
      if (c) {
        c->id = SmCodeReadInt16(operand);
        c->counter = 0;
      }
      break;
    }
    case SM_OPR_LIST_EQUAL:
      pc = smExeListSelect(f, at, code, length, pc);
      break;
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
    case SM_OPR_STMT_NUMBER:
      smExeStatementBegin(f, function, operand);
      break;
    case SM_OPR_CLS_FUNC: {
      const unsigned char* cursor = operand;
      SmCodeReadText(&cursor, f.member, sizeof f.member, 0);
      break;
    }
    case SM_OPR_FUNC_CALL:
    case SM_OPR_FUNC_SPECIAL:
      smExeCallGeneral(f, at, opcode, operand, args);
      break;
    case SM_OPR_ON:
      smExeSetOnReport(f, function, operand);
      break;
    case SM_OPR_ARRAY_RANGE:
      if (f.rangeCount < 64) f.rangeForms[f.rangeCount++] = SmCodeReadInt16(operand);
      break;
    case SM_OPR_ARRAY:
      smExeArraySubscript(f, operand);
      break;
    case SM_OPR_ARY_OFF:
    case SM_OPR_ARY_LONG_OFF:
      smExeArrayFlat(opcode, operand);
      break;
    case SM_OPR_UI_COMMAND:
    case SM_OPR_UI_CMD_SS:
    case SM_OPR_UI_CMD_AS:
      smExeUiCommandText(f, opcode, operand);
      break;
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
  return pc;
}

// The instructions of expressions and assignments, and of IF, WHILE, UNTIL
// and SWITCH constructs, then the others: the offset after them.
[[gnu::always_inline]] inline int smExeStep(SmFrame& f, SmValue* args, int opcode, int at, const unsigned char* operand,
                                            const signed char* operandSizes, int pc) {
  const unsigned char* code = f.function->code;
  const int length = f.function->codeLength;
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
    case SM_OPR_CONCATONATE:
      smExeConcatenate(code, length, operandSizes, pc);
      break;
    case SM_OPR_EQUAL:
    case SM_OPR_ASSIGN:
      smExeAssignGeneral(opcode);
      break;
    case SM_OPR_PLUS_EQUAL:
    case SM_OPR_MINUS_EQUAL:
      smExeCompoundAssign(opcode);
      break;
    case SM_OPR_BREAK:
      pc = smExeBreakTo(code, length, operand, pc);
      break;
    case SM_OPR_CONTINUE:
    case SM_OPR_END_THEN:
    case SM_OPR_END_WHILE:
      pc = SmCodeReadInt32(operand);
      break;
    case SM_OPR_SWITCH:
      smExeSwitchBegin(f, pc);
      break;
    case SM_OPR_CASE_EXPR:
      smExeCaseMatch(f, at);
      break;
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
    default:
      return smExeConstructStep(f, args, opcode, at, operand, pc);
  }
  return pc;
}

}  // namespace

void smExeRun(SmFrame& f, SmValue* b, const SmExeStops* given, SmValue* args, int pc) {
  SmFunction* function = f.function;
  const unsigned char* code = function->code;
  const int length = function->codeLength;
  const SmExeStops stops = smExeStopsOf(given);
  f.result = b;
  f.returned = false;
  const signed char* operandSizes = SmCodeOperandSizes();
  for (;;) {
    function->codeOffset = pc;
    smExeCheckInterrupts(stops);
    if (*stops.abort || pc >= length) {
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
      case SM_OPR_RETURN_EXPR:
        smStackPopAny(b);
        return;
      case SM_OPR_RETURN_VOID:
        if (SmStackDepth() > 0) smStackPopAny(b);
        return;
      default:
        pc = smExeStep(f, args, opcode, at, operand, operandSizes, pc);
        break;
    }
  }
}
