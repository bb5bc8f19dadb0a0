// The plain loop: runs a frame's code decoded once per offset, with the
// stack top held locally and one jump per instruction, and the compiled
// statements of plain numbers; leaves whatever else it meets to the
// general loop.
#include "sm/execute/smexehandler.h"
#include "sm/execute/smexenum.h"
#include "sm/execute/smexeplainlabels.h"
#include "sm/misc/smbltstr.h"

namespace {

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
// Sites are found by their offset, one per remainder.
constexpr int SM_PLAIN_SITES = 16;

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

void smExePlainForOf(SmFrame& f, const SmPlainInsn* at, SmControl* c, SmPlainFor* out) {
  SmValue* variable = c && f.cells && c->id >= 0 && c->id < f.function->symbolCount ? f.cells + c->id : nullptr;
  if (variable && (variable->storageClass != SM_CLASS_LOCAL || variable->bounds ||
                   (variable->dataType != SM_TYPE_INTEGER && variable->dataType != SM_TYPE_REAL)))
    variable = nullptr;
  *out = SmPlainFor{at, c, variable};
}

void smExePlainForFind(SmFrame& f, const SmPlainInsn* at, int pc, SmPlainFor* out) {
  smExePlainForOf(f, at, smCtlFind(f, SM_CTL_FOR, pc), out);
}
constexpr int SM_PLAIN_STOP_PERIOD = 4096;

// What the guards of compiled statements check, each true when it holds.
// The frame has no member name or range subscripts pending.
[[gnu::always_inline]] inline bool smNumStateHolds(const SmFrame& f) { return !f.member[0] && !f.rangeCount; }

// Up to three local scalars of their types: v, then the symbols a - 1 and
// b - 1, their types two bits each.
[[gnu::always_inline]] inline bool smNumVarsHold(SmValue* cells, const SmPlainInsn& g) {
  const std::int32_t offsets[3] = {g.v.i, (g.op - 1) * static_cast<std::int32_t>(sizeof(SmValue)),
                                   (g.length - 1) * static_cast<std::int32_t>(sizeof(SmValue))};
  const int count = !g.op ? 1 : !g.length ? 2 : 3;
  for (int k = 0; k < count; ++k) {
    const SmValue* c = smExePlainSymbol(cells, offsets[k]);
    if (c->storageClass != SM_CLASS_LOCAL || c->dataType != ((g.type >> (2 * k)) & 3) || c->bounds ||
        (c->flags & SM_FLAG_READONLY))
      return false;
  }
  return true;
}

// A writable local array of the element type with data and the number of
// dimensions (op; 0 for one), or a parameter (not READONLY) bound to such a
// local or global array of the caller; range subscripts take the general
// path.
[[gnu::always_inline]] inline bool smNumArrayHolds(const SmFrame& f, SmValue* cells, const SmPlainInsn& g) {
  const SmValue* c = smExePlainSymbol(cells, g.v.i);
  if (c->storageClass == SM_CLASS_CALLER_REF) {
    if (c->flags & SM_FLAG_READONLY) return false;
    c = c->value.ref;
    if (!c || (c->storageClass != SM_CLASS_LOCAL && c->storageClass != SM_CLASS_GLOBAL)) return false;
  } else if (c->storageClass != SM_CLASS_LOCAL) {
    return false;
  }
  const std::int32_t* bounds = c->bounds;
  const int dims = g.op ? g.op : 1;
  return c->dataType == g.type && bounds && c->value.p && !(c->flags & SM_FLAG_READONLY) &&
         (bounds[0] == dims || bounds[0] == SM_VIRTUAL_DIMS + dims) && !f.rangeCount;
}

// A parameter bound to a readable number of the type.
[[gnu::always_inline]] inline bool smNumRefHolds(SmValue* cells, const SmPlainInsn& g) {
  const SmValue* c = smExePlainSymbol(cells, g.v.i);
  const SmValue* target = c->value.ref;
  return c->storageClass == SM_CLASS_CALLER_REF && !c->bounds && target && target->dataType == g.type &&
         smNumRefReadable(target);
}

// A GLOBAL or STATIC declaration of a writable number of the type.
[[gnu::always_inline]] inline bool smNumBoundHolds(SmValue* cells, const SmPlainInsn& g) {
  const SmValue* c = smExePlainSymbol(cells, g.v.i);
  return smNumBoundNumber(c) && c->value.ref->dataType == g.type;
}

// A STRING scalar of the storage class (type), local or a parameter.
[[gnu::always_inline]] inline bool smNumTextHolds(SmValue* cells, const SmPlainInsn& g) {
  const SmValue* c = smExePlainSymbol(cells, g.v.i);
  return c->dataType == SM_TYPE_STRING && !c->bounds && c->storageClass == g.type;
}

// A function expanded in the statement runs as a call would: the general
// path reports a call too deep and traces calls and lines.
[[gnu::always_inline]] inline bool smNumCallsHold(const SmExeState& e) {
  return e.depth < SM_EXE_MAX_DEPTH && !smExeDebug.picketCheck &&
         !(SmTraceMask() & (SM_TRACE_CALLS | SM_TRACE_LINES | SM_TRACE_EXITS | SM_TRACE_TIMESTAMP));
}

// The cell of a slot that names a local STRING scalar holding its text
// itself; null for any other slot.
[[gnu::always_inline]] inline SmValue* smExePlainTextCell(const SmStackSlot* slot) {
  if (slot->kind != SM_ENTRY_SYMBOL) return nullptr;
  SmValue* c = slot->v.symbol;
  return c->storageClass == SM_CLASS_LOCAL && c->dataType == SM_TYPE_STRING && !c->bounds ? c : nullptr;
}

// The value of a slot that holds a LOGICAL of its own or names a local
// LOGICAL scalar; false for any other slot (an INTEGER condition is
// reported on the general path).
[[gnu::always_inline]] inline bool smExePlainLogical(const SmStackSlot* slot, std::int32_t* bits) {
  if (slot->kind == SM_ENTRY_LOGICAL) {
    *bits = slot->v.i;
    return true;
  }
  if (slot->kind != SM_ENTRY_SYMBOL) return false;
  const SmValue* c = slot->v.symbol;
  if (c->storageClass != SM_CLASS_LOCAL || c->dataType != SM_TYPE_LOGICAL || c->bounds) return false;
  *bits = c->value.i;
  return true;
}

// The INTEGER, REAL or LOGICAL scalar of a slot: numbers as
// smExeSlotNumber reads them, LOGICAL values as smExePlainLogical does.
[[gnu::always_inline]] inline bool smExePlainScalar(SmExeState& e, const SmStackSlot* slot, int* type,
                                                    std::int32_t* bits) {
  if (smExePlainLogical(slot, bits)) {
    *type = SM_TYPE_LOGICAL;
    return true;
  }
  return smExeSlotNumber(e, slot, type, bits);
}

// The order SmValueCompare gives two scalars of these types (-1, 0 or 1):
// false for a pair it refuses with a message (a LOGICAL and a number).
[[gnu::always_inline]] inline bool smExePlainOrder(int lt, std::int32_t l, int rt, std::int32_t r, int* order) {
  // The bits of REAL null values, which compare as 0.
  constexpr std::int32_t nullBits = 0x7fffffff;
  float d;
  if (lt == rt && lt != SM_TYPE_REAL) {
    *order = l < r ? -1 : (l > r ? 1 : 0);
    return true;
  }
  if (lt == SM_TYPE_REAL && rt == SM_TYPE_REAL) {
    d = (l == nullBits ? 0.0f : smExeBitsReal(l)) - (r == nullBits ? 0.0f : smExeBitsReal(r));
    std::int32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    if (bits == nullBits) d = 0.0f;
  } else if (lt == SM_TYPE_INTEGER && rt == SM_TYPE_REAL) {
    d = static_cast<float>(l) - smExeBitsReal(r);
  } else if (lt == SM_TYPE_REAL && rt == SM_TYPE_INTEGER) {
    d = smExeBitsReal(l) - static_cast<float>(r);
  } else {
    return false;
  }
  *order = d < 0.0f ? -1 : (d > 0.0f ? 1 : 0);
  return true;
}

// The cell of a slot that names a local STRING scalar or holds a
// temporary text of its own; null for any other slot.
[[gnu::always_inline]] inline SmValue* smExePlainTextValue(SmExeState& e, const SmStackSlot* slot) {
  if (SmValue* c = smExePlainTextCell(slot)) return c;
  if (slot->kind != SM_ENTRY_VALUE) return nullptr;
  SmValue* c = &e.cells[slot - e.slots];
  return c->storageClass == SM_CLASS_TEMPORARY && c->dataType == SM_TYPE_STRING && !c->bounds ? c : nullptr;
}

// The comparison of the two top slots when both are scalars the general
// path compares without a message: true with its value.
[[gnu::always_inline]] inline bool smExePlainCompare(SmExeState& e, const SmStackSlot* left, int opcode, bool* v) {
  int lt, rt;
  std::int32_t l, r;
  if (smExeSlotNumber(e, left + 1, &rt, &r) && rt == SM_TYPE_INTEGER && smExeSlotNumber(e, left, &lt, &l) &&
      lt == SM_TYPE_INTEGER) {
    *v = smExeCompareInts(opcode, l, r);
    return true;
  }
  int order;
  if (smExePlainScalar(e, left, &lt, &l) && smExePlainScalar(e, left + 1, &rt, &r) &&
      smExePlainOrder(lt, l, rt, r, &order)) {
    *v = smExeCompareInts(opcode, order, 0);
    return true;
  }
  // Two texts of local STRING scalars or temporaries compare as the
  // general path compares them.
  SmValue* a = smExePlainTextValue(e, left);
  SmValue* b = a ? smExePlainTextValue(e, left + 1) : nullptr;
  if (!b) return false;
  *v = smExeCompareInts(opcode, SmValueCompare(a, b), 0);
  return true;
}

// A LOGICAL assigned to a writable local LOGICAL scalar, which takes its
// bits as SmValueCopy copies them: the target slot names it, the slot above
// holds the value. False when the general path must run.
[[gnu::always_inline]] inline bool smExePlainAssignLogical(const SmStackSlot* target) {
  std::int32_t bits;
  if (target->kind != SM_ENTRY_SYMBOL || !smExePlainLogical(target + 1, &bits)) return false;
  SmValue* to = target->v.symbol;
  if (to->storageClass != SM_CLASS_LOCAL || to->dataType != SM_TYPE_LOGICAL || to->bounds ||
      (to->flags & SM_FLAG_READONLY))
    return false;
  to->value.i = bits;
  return true;
}

// The text of a slot that names a local STRING scalar or holds a temporary
// text of its own; null for any other slot.
[[gnu::always_inline]] inline const char* smExePlainText(SmExeState& e, const SmStackSlot* slot) {
  const SmValue* c = smExePlainTextValue(e, slot);
  return !c ? nullptr : c->value.p ? static_cast<const char*>(c->value.p) : "";
}

// A writable local fixed-length STRING scalar a slot names; null for any
// other slot.
[[gnu::always_inline]] inline SmValue* smExePlainFixedText(const SmStackSlot* slot) {
  if (slot->kind != SM_ENTRY_SYMBOL) return nullptr;
  SmValue* to = slot->v.symbol;
  if (to->storageClass != SM_CLASS_LOCAL || to->dataType != SM_TYPE_STRING || to->bounds ||
      (to->flags & (SM_FLAG_READONLY | SM_FLAG_VIRTUAL_STRING)) || !to->value.p || to->maxLen < 0)
    return nullptr;
  return to;
}

// A text of a local STRING scalar or a temporary assigned to a writable
// local fixed-length STRING scalar, cut to its length as SmValueCopy cuts
// it: the target slot names it, the slot above holds the text. False when
// the general path must run.
[[gnu::always_inline]] inline bool smExePlainAssignText(SmExeState& e, const SmStackSlot* target) {
  SmValue* to = smExePlainFixedText(target);
  const char* text = to ? smExePlainText(e, target + 1) : nullptr;
  if (!text) return false;
  const size_t length = std::strlen(text), n = length < static_cast<size_t>(to->maxLen) ? length : to->maxLen;
  char* data = static_cast<char*>(to->value.p);
  std::memmove(data, text, n);
  data[n] = '\0';
  smExeForgetAppendLength();
  return true;
}

// The argument cells of a script function called from a compiled
// statement, as the general path would pop them from the entries it would
// push: a reference to a variable, a number, or the cell of the stack
// entry made at first (its slot) on.
void smExePlainScriptArgs(SmExeState& e, SmValue* cells, const SmBltNumber* nregs, const SmPlainInsn* operands,
                          int argc, int first, SmValue* args) {
  for (int k = 0; k < argc; ++k) {
    const SmPlainInsn& d = operands[k];
    SmValue& cell = args[k];
    if (d.op == SmNumOperand::VAR || d.op == SmNumOperand::REF || d.op == SmNumOperand::ARRAY ||
        d.op == SmNumOperand::TEXT) {
      // A reference to the variable, as a popped symbol entry gives it.
      SmValue* symbol = smExePlainSymbol(cells, d.v.i);
      cell = *symbol;
      cell.storageClass = SM_CLASS_CALLER_REF;
      cell.value.ref = symbol;
    } else if (d.op == SmNumOperand::REG || d.op == SmNumOperand::CONST) {
      // A number, as a popped scalar entry gives it.
      const bool reg = d.op == SmNumOperand::REG;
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
      smNumStackEntry(e, cells, nregs, d, first + k);
      smStackCellAt(first + k, &cell);
    }
  }
}

// Whether the guards of the compiled statement at numAt hold, checked
// again after a call that ran general steps.
bool smExePlainGuardsHold(SmFrame& f, SmExeState& e, SmValue* cells, const SmPlainInsn* numAt,
                          const void* const* handlers) {
  bool hold = true;
  for (const SmPlainInsn* g = numAt + 2; hold && g < numAt + numAt->length; ++g) {
    if (g->handler == handlers[SM_PLAIN_H_numGuardVar])
      hold = smNumVarsHold(cells, *g);
    else if (g->handler == handlers[SM_PLAIN_H_numGuardArray])
      hold = smNumArrayHolds(f, cells, *g);
    else if (g->handler == handlers[SM_PLAIN_H_numGuardRef])
      hold = smNumRefHolds(cells, *g);
    else if (g->handler == handlers[SM_PLAIN_H_numGuardBound])
      hold = smNumBoundHolds(cells, *g);
    else if (g->handler == handlers[SM_PLAIN_H_numGuardText])
      hold = smNumTextHolds(cells, *g);
    else if (g->handler == handlers[SM_PLAIN_H_numGuardState])
      hold = smNumStateHolds(f) && SmBltGeneration() == static_cast<unsigned>(g->v.i);
    else if (g->handler == handlers[SM_PLAIN_H_numGuardFunctions])
      hold = smNumCallsHold(e) && SmFuncGeneration() == static_cast<unsigned>(g->v.i);
    else if (g->handler == handlers[SM_PLAIN_H_numGuardTable])
      hold = SmFuncGeneration() == static_cast<unsigned>(g->v.i);
    else
      hold = false;
  }
  return hold;
}

// A built-in with a form for plain numbers called with the n plain numbers
// on top of the stack: its answer replaces them and the name below them.
// False when an argument is no plain number or the form refuses them.
[[gnu::always_inline]] inline bool smExePlainCallNumber(SmExeState& e, SmBltNumberFunction number, int n,
                                                        SmStackSlot*& sp) {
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
  if (!all || !number(n, numbers, &answer)) return false;
  sp -= n + 1;
  // The answer's bits are its INTEGER or REAL value.
  sp->kind = answer.type == SM_TYPE_INTEGER ? SM_ENTRY_INT : SM_ENTRY_REAL;
  sp->v.i = answer.i;
  ++sp;
  return true;
}

// Decodes a text constant (PUSH_STRING) at pc, fused with the assignment,
// join or comparison that follows it or as its temporary copy; false when
// its operand runs past the code.
bool smExePlainDecodeText(SmPlainInsn& d, const unsigned char* code, int length, int symbolCount,
                          const void* const* handlers, int pc) {
  // A text constant assigned at once: the text's characters up to its
  // first zero byte (the last byte of the operand reads as one).
  const int bytes = SmCodeReadInt16(code + pc + 1);
  const int next = pc + 3 + (bytes > 0 ? bytes : 0);
  if (bytes >= 0 && next + 1 <= 255 + pc && next < length &&
      (code[next] == SM_OPR_ASSIGN || code[next] == SM_OPR_EQUAL)) {
    const char* text = reinterpret_cast<const char*>(code + pc + 3);
    d.v.i = bytes > 0 ? static_cast<std::int32_t>(strnlen(text, static_cast<size_t>(bytes - 1))) : 0;
    d.length = static_cast<std::uint8_t>(next + 1 - pc);
    d.op = code[next];
    d.handler = handlers[SM_PLAIN_H_assignText];
    return true;
  }
  // A text constant joined to the text below it and assigned at once.
  if (bytes > 0 && next + 2 <= 255 + pc && next + 1 < length && code[next - 1] == 0 &&
      code[next] == SM_OPR_CONCATONATE && (code[next + 1] == SM_OPR_ASSIGN || code[next + 1] == SM_OPR_EQUAL)) {
    d.v.i = static_cast<std::int32_t>(std::strlen(reinterpret_cast<const char*>(code + pc + 3)));
    d.op = code[next + 1];
    d.length = static_cast<std::uint8_t>(next + 2 - pc);
    d.handler = handlers[SM_PLAIN_H_appendTextAssign];
    return true;
  }
  // A text constant joined to the text below it and the result compared
  // with a variable's text at once.
  if (bytes > 0 && next + 5 <= 255 + pc && next + 4 < length && code[next - 1] == 0 &&
      code[next] == SM_OPR_CONCATONATE && (code[next + 1] == SM_OPR_PUSH_ID_BYTE || code[next + 1] == SM_OPR_PUSH_ID)) {
    const bool byte = code[next + 1] == SM_OPR_PUSH_ID_BYTE;
    const int id = byte ? code[next + 2] : SmCodeReadInt16(code + next + 2);
    const int op = code[next + (byte ? 3 : 4)];
    if (id >= 0 && id < symbolCount && op >= SM_OPR_EQUALITY && op <= SM_OPR_GREATER_EQUAL) {
      d.v.i = id;
      d.op = static_cast<std::uint8_t>(op);
      d.length = static_cast<std::uint8_t>(next + (byte ? 4 : 5) - pc);
      d.handler = handlers[SM_PLAIN_H_appendTextCompare];
      return true;
    }
  }
  // A text constant compared at once: the text as the general path
  // copies it, ending in the operand's last byte.
  if (bytes > 0 && next + 1 <= 255 + pc && next < length && code[next - 1] == 0 && code[next] >= SM_OPR_EQUALITY &&
      code[next] <= SM_OPR_GREATER_EQUAL) {
    d.v.i = code[next];
    d.length = static_cast<std::uint8_t>(next + 1 - pc);
    d.handler = handlers[SM_PLAIN_H_compareText];
    return true;
  }
  // A text constant as the last argument of a call: read in place when
  // the call is one of a built-in that reads strings only.
  if (bytes > 0 && next + 3 <= length && code[next - 1] == 0 && code[next] == SM_OPR_FUNC_CALL) {
    d.v.i = bytes;
    d.handler = handlers[SM_PLAIN_H_pushTextCall];
    return true;
  }
  // Any other text constant: its temporary copy.
  if (bytes >= 0 && next < length) {
    d.v.i = bytes;
    d.handler = handlers[SM_PLAIN_H_pushText];
    return true;
  }
  return false;
}

// Decodes a statement number (STMT_NUMBER) at pc: a statement of plain
// numbers compiled into the entries of its own offsets, unless another
// frame runs on this decoded code (it may be inside the statement).
void smExePlainDecodeStatement(SmFrame& f, SmPlainInsn* insns, const unsigned char* code, int length, int symbolCount,
                               SmValue* cells, const void* const* handlers, int pc) {
  SmPlainInsn& d = insns[pc];
  d.handler = handlers[SM_PLAIN_H_stmt];
  d.v.i = SmCodeReadInt32(code + pc + 1);
  // A statement of plain numbers runs compiled, unless another frame
  // runs on this decoded code: it may be inside the statement.
  if (!cells || (f.plainShared >= 0 && smPlainCache[f.plainShared].users != 1)) return;
  static const std::uint8_t numLabels[] = {
      SM_PLAIN_H_numGuardState,     SM_PLAIN_H_numGuardVar,      SM_PLAIN_H_numGuardArray,
      SM_PLAIN_H_numLoadVar,        SM_PLAIN_H_numLoadConst,     SM_PLAIN_H_numLoadElement,
      SM_PLAIN_H_numPlusReg,        SM_PLAIN_H_numMinusReg,      SM_PLAIN_H_numTimesReg,
      SM_PLAIN_H_numDivideReg,      SM_PLAIN_H_numPlusConst,     SM_PLAIN_H_numMinusConst,
      SM_PLAIN_H_numTimesConst,     SM_PLAIN_H_numDivideConst,   SM_PLAIN_H_numPlusVar,
      SM_PLAIN_H_numMinusVar,       SM_PLAIN_H_numTimesVar,      SM_PLAIN_H_numDivideVar,
      SM_PLAIN_H_numCall,           SM_PLAIN_H_numStoreElement,  SM_PLAIN_H_numGuardFunctions,
      SM_PLAIN_H_numGuardType,      SM_PLAIN_H_numMove,          SM_PLAIN_H_numChecked,
      SM_PLAIN_H_numMark,           SM_PLAIN_H_numEnd,           SM_PLAIN_H_numPlusVarConst,
      SM_PLAIN_H_numMinusVarConst,  SM_PLAIN_H_numTimesVarConst, SM_PLAIN_H_numDivideVarConst,
      SM_PLAIN_H_numPlusConstVar,   SM_PLAIN_H_numMinusConstVar, SM_PLAIN_H_numTimesConstVar,
      SM_PLAIN_H_numDivideConstVar, SM_PLAIN_H_numStoreVarEnd,   SM_PLAIN_H_numChecked,
      SM_PLAIN_H_numGuardRef,       SM_PLAIN_H_numLoadRef,       SM_PLAIN_H_numModConst,
      SM_PLAIN_H_numGuardTable,     SM_PLAIN_H_numCheckElement,  SM_PLAIN_H_numScript,
      SM_PLAIN_H_numReturn,         SM_PLAIN_H_numConvert,       SM_PLAIN_H_numStoreSameEnd,
      SM_PLAIN_H_numModMagic,       SM_PLAIN_H_numModMagicVar,   SM_PLAIN_H_numStoreKeepEnd,
      SM_PLAIN_H_numIndexFirst,     SM_PLAIN_H_numIndexNext,     SM_PLAIN_H_numLoadFlat,
      SM_PLAIN_H_numStoreFlat,      SM_PLAIN_H_numKeepElement,   SM_PLAIN_H_numGuardBound,
      SM_PLAIN_H_numStoreBoundEnd,  SM_PLAIN_H_numGuardText};
  static_assert(std::size(numLabels) == SM_NUM_KINDS);
  SmNumOp ops[64];
  int count = 0, end = 0, guards = 0;
  const int room = length - pc - 1 < 64 ? length - pc - 1 : 64;
  // The operations live in the entries of the statement's own offsets:
  // when those of functions of several statements expanded in it do
  // not fit, the functions are called.
  bool compiled = false;
  for (int attempt = 0; attempt < 2 && !compiled; ++attempt) {
    compiled = smNumCompileStatement(cells, symbolCount, ops, room, attempt != 0, code, length, pc + 5, &count, &end,
                                     &guards) &&
               count <= end - pc - 1;
  }
  if (!compiled) return;
  // The statement's other offsets are no entry points of the plain loop.
  for (int i = pc + 1; i < end; ++i) {
    insns[i].handler = handlers[SM_PLAIN_H_leave];
    insns[i].general = 1;
  }
#define SM_EXE_NUM_TYPED_FORMS(label, pair)                                                        \
  {                                                                                                \
    SM_PLAIN_H_##label##pair##Reg, SM_PLAIN_H_##label##pair##Const, SM_PLAIN_H_##label##pair##Var, \
        SM_PLAIN_H_##label##pair##VarConst, SM_PLAIN_H_##label##pair##ConstVar                     \
  }
#define SM_EXE_NUM_TYPED_OP(label)                                                                           \
  {                                                                                                          \
    SM_EXE_NUM_TYPED_FORMS(label, II), SM_EXE_NUM_TYPED_FORMS(label, IR), SM_EXE_NUM_TYPED_FORMS(label, RI), \
        SM_EXE_NUM_TYPED_FORMS(label, RR)                                                                    \
  }
  // By operator, pair of types and form.
  static const std::uint8_t typedLabels[4][4][5] = {SM_EXE_NUM_TYPED_OP(numTPlus), SM_EXE_NUM_TYPED_OP(numTMinus),
                                                    SM_EXE_NUM_TYPED_OP(numTTimes), SM_EXE_NUM_TYPED_OP(numTDivide)};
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
      if (form >= 0) return handlers[typedLabels[k][o.types - 1][form]];
    }
    return handlers[numLabels[o.kind]];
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
  d.handler = handlers[SM_PLAIN_H_numStmt];
}

// The code a decoded entry comes from and the entries around it.
struct SmPlainDecoding {
  SmPlainInsn* insns;
  const unsigned char* code;
  int length;
  const void* const* handlers;
  int pc;
};

// A push followed by an arithmetic operator runs as one instruction: the
// operator and the bytes of both, when the bytes of the push are followed
// by one (a divisor that is a constant zero (zero) leaves the division to
// the general path).
bool smPlainJoined(const SmPlainDecoding& s, SmPlainInsn& d, int bytes, bool zero) {
  const int next = s.pc + bytes;
  if (next >= s.length) return false;
  const int op = s.code[next];
  if (op < SM_OPR_PLUS || op > SM_OPR_DIVIDE || (op == SM_OPR_DIVIDE && zero)) return false;
  d.op = static_cast<std::uint8_t>(op);
  d.length = static_cast<std::uint8_t>(bytes + 1);
  return true;
}

// The target when false of an IF, ELSE IF, WHILE or UNTIL at an offset
// (back: UNTIL, whose jump goes back to its loop's head); false for any
// other instruction.
bool smPlainBranchAt(const SmPlainDecoding& s, int at, std::int32_t* target, bool* back) {
  if (at < 0 || at + 5 > s.length) return false;
  const int b = s.code[at];
  if (b != SM_OPR_IF_THEN && b != SM_OPR_ELSE_IF_THEN && b != SM_OPR_WHILE && b != SM_OPR_UNTIL) return false;
  *target = SmCodeReadInt32(s.code + at + 1) + (b == SM_OPR_WHILE ? 5 : 0);
  *back = b == SM_OPR_UNTIL;
  return *target >= 0 && *target <= s.length;
}

// A push (of the slot kind) followed by a comparison, with the branch that
// tests it if any, by NOT, && or ||, or by a branch runs as one
// instruction: its handler's place in smPlainFusedLabels, 0 for none. The
// entry after the push's opcode, inside its operand and no entry point,
// holds the bytes of the push (type) and of the whole (length), the target
// when false and whether that jumps back (op).
constexpr std::uint8_t smPlainFusedLabels[] = {SM_PLAIN_H_leave,   SM_PLAIN_H_pushCompare, SM_PLAIN_H_pushCompareBranch,
                                               SM_PLAIN_H_pushNot, SM_PLAIN_H_pushAndOr,   SM_PLAIN_H_pushBranch};
int smPlainFused(const SmPlainDecoding& s, SmPlainInsn& d, int bytes, int kind) {
  const int next = s.pc + bytes;
  if (next >= s.length) return 0;
  const int op = s.code[next];
  std::int32_t target = 0;
  bool back = false;
  int total, form;
  if (op >= SM_OPR_EQUALITY && op <= SM_OPR_GREATER_EQUAL) {
    const bool branch = smPlainBranchAt(s, next + 1, &target, &back);
    form = branch ? 2 : 1;
    total = bytes + 1 + (branch ? 5 : 0);
  } else if (kind == SM_ENTRY_SYMBOL && (op == SM_OPR_NOT || op == SM_OPR_LOGICAL_AND || op == SM_OPR_LOGICAL_OR)) {
    form = op == SM_OPR_NOT ? 3 : 4;
    total = bytes + 1;
  } else if (kind == SM_ENTRY_SYMBOL && smPlainBranchAt(s, next, &target, &back)) {
    form = 5;
    total = bytes + 5;
  } else {
    return 0;
  }
  d.op = static_cast<std::uint8_t>(op);
  d.type = static_cast<std::uint8_t>(kind);
  SmPlainInsn& data = s.insns[s.pc + 1];
  data.general = 1;
  data.v.i = target;
  data.op = back;
  data.type = static_cast<std::uint8_t>(bytes);
  data.length = static_cast<std::uint8_t>(total);
  return form;
}

// A push of a variable or a number constant, joined to the arithmetic
// operator after it or fused with what follows it when it can be: the
// fused form (smPlainFused), 0 for none.
int smPlainDecodePush(const SmPlainDecoding& s, SmPlainInsn& d, int symbolCount) {
  // A push followed by an arithmetic operator runs as one instruction.
  static const std::uint8_t constantJoins[] = {SM_PLAIN_H_plusConstant, SM_PLAIN_H_minusConstant,
                                               SM_PLAIN_H_timesConstant, SM_PLAIN_H_divideConstant};
  static const std::uint8_t variableJoins[] = {SM_PLAIN_H_plusVariable, SM_PLAIN_H_minusVariable,
                                               SM_PLAIN_H_timesVariable, SM_PLAIN_H_divideVariable};
  const void* const* handlers = s.handlers;
  const int opcode = s.code[s.pc];
  const unsigned char* operand = s.code + s.pc + 1;
  int form = 0;
  if (opcode == SM_OPR_PUSH_ID_BYTE || opcode == SM_OPR_PUSH_ID) {
    const bool byte = opcode == SM_OPR_PUSH_ID_BYTE;
    const int id = byte ? operand[0] : SmCodeReadInt16(operand);
    if (id < 0 || id >= symbolCount) return 0;
    // The symbol's byte offset in the frame's cells.
    d.v.i = id * static_cast<std::int32_t>(sizeof(SmValue));
    if (smPlainJoined(s, d, byte ? 2 : 3, false))
      d.handler = handlers[variableJoins[d.op - SM_OPR_PLUS]];
    else if ((form = smPlainFused(s, d, byte ? 2 : 3, SM_ENTRY_SYMBOL)) != 0)
      d.handler = handlers[smPlainFusedLabels[form]];
    else
      d.handler = byte ? handlers[SM_PLAIN_H_pushIdByte] : handlers[SM_PLAIN_H_pushId];
    return form;
  }
  // A constant: its bytes, kind and type, and the handler of a push alone.
  const bool real = opcode == SM_OPR_PUSH_REAL;
  const int bytes = opcode == SM_OPR_PUSH_INT_BYTE ? 2 : 5;
  if (real)
    d.v.r = SmCodeReadReal32(operand);
  else
    d.v.i = opcode == SM_OPR_PUSH_INT_BYTE ? operand[0] : SmCodeReadInt32(operand);
  d.type = real ? SM_TYPE_REAL : SM_TYPE_INTEGER;
  const int alone = real ? SM_PLAIN_H_pushReal : bytes == 2 ? SM_PLAIN_H_pushIntByte : SM_PLAIN_H_pushInt;
  // A constant divisor of zero leaves the division to the general path.
  const bool zero = real ? d.v.r == 0.0f : d.v.i == 0;
  d.handler = smPlainJoined(s, d, bytes, zero) ? handlers[constantJoins[d.op - SM_OPR_PLUS]]
              : (form = smPlainFused(s, d, bytes, real ? SM_ENTRY_REAL : SM_ENTRY_INT)) != 0
                  ? handlers[smPlainFusedLabels[form]]
                  : handlers[alone];
  return form;
}

// A comparison; one tested at once by IF, ELSE IF, WHILE or UNTIL runs
// with its branch: the target when it is false, and whether that jumps
// back to the head of a loop.
void smPlainDecodeCompare(const SmPlainDecoding& s, SmPlainInsn& d) {
  const int pc = s.pc, length = s.length;
  const unsigned char* code = s.code;
  d.handler = s.handlers[SM_PLAIN_H_compare];
  d.v.i = code[pc];
  const int next = code[pc + 1 < length ? pc + 1 : pc];
  if (pc + 6 <= length &&
      (next == SM_OPR_IF_THEN || next == SM_OPR_ELSE_IF_THEN || next == SM_OPR_WHILE || next == SM_OPR_UNTIL)) {
    const std::int32_t target = SmCodeReadInt32(code + pc + 2) + (next == SM_OPR_WHILE ? 5 : 0);
    if (target >= 0 && target <= length) {
      d.op = static_cast<std::uint8_t>(code[pc]);
      d.type = next == SM_OPR_UNTIL;
      d.v.i = target;
      d.handler = s.handlers[SM_PLAIN_H_compareBranch];
    }
  }
}

// The offset after the construct BREAK leaves, as the general path finds
// it from the construct's end instruction; -1 outside the code.
std::int32_t smPlainBreakTarget(const SmPlainDecoding& s, const unsigned char* operand) {
  const std::int32_t target = SmCodeReadInt32(operand);
  if (target < 0 || target >= s.length) return -1;
  std::int32_t to = target + 5;
  if (s.code[target] == SM_OPR_END_REPEAT)
    to = target + 5 <= s.length ? SmCodeReadInt32(s.code + target + 1) : -1;
  else if (s.code[target] == SM_OPR_END_SWITCH)
    to = target + 1;
  return to < 0 || to > s.length ? -1 : to;
}

// The instructions of constructs, jumps, FOR loops and RETURN: the handler
// and its operands, or the handler left at the exit.
void smPlainDecodeFlow(const SmPlainDecoding& s, SmPlainInsn& d, int operandBytes) {
  const void* const* handlers = s.handlers;
  const int opcode = s.code[s.pc], length = s.length;
  const unsigned char* operand = s.code + s.pc + 1;
  // A jump handled here stays in the code.
  const auto inCode = [length](std::int32_t target) { return target >= 0 && target < length - 5; };
  const auto inRange = [length](std::int32_t target) { return target >= 0 && target <= length; };
  switch (opcode) {
    case SM_OPR_UNTIL:
      d.v.i = SmCodeReadInt32(operand);
      if (inRange(d.v.i)) d.handler = handlers[SM_PLAIN_H_until];
      break;
    case SM_OPR_BREAK:
      d.v.i = smPlainBreakTarget(s, operand);
      if (d.v.i >= 0) d.handler = handlers[SM_PLAIN_H_jump];
      break;
    case SM_OPR_SWITCH:
      d.handler = handlers[SM_PLAIN_H_switchValue];
      break;
    case SM_OPR_CASE_EXPR:
      d.handler = handlers[SM_PLAIN_H_caseValue];
      break;
    case SM_OPR_CASE:
    case SM_OPR_END_CASE:
      d.v.i = SmCodeReadInt32(operand);
      if (inRange(d.v.i))
        d.handler = opcode == SM_OPR_CASE ? handlers[SM_PLAIN_H_caseTest] : handlers[SM_PLAIN_H_caseEnd];
      break;
    case SM_OPR_END_SWITCH:
      d.handler = handlers[SM_PLAIN_H_switchEnd];
      break;
    case SM_OPR_REPEAT:
    case SM_OPR_END_REPEAT:
    case SM_OPR_DEFAULT:
    case SM_OPR_END_FUNCTION:
      d.length = static_cast<std::uint8_t>(operandBytes + 1);
      d.handler = handlers[SM_PLAIN_H_nothing];
      break;
    case SM_OPR_RETURN_EXPR:
    case SM_OPR_RETURN_VOID:
      d.handler = handlers[SM_PLAIN_H_returnValue];
      d.v.i = opcode;
      break;
    case SM_OPR_FOR:
    case SM_OPR_END_FOR:
      d.v.i = SmCodeReadInt32(operand);
      if (inCode(d.v.i)) d.handler = opcode == SM_OPR_FOR ? handlers[SM_PLAIN_H_forTest] : handlers[SM_PLAIN_H_endFor];
      break;
    case SM_OPR_FOR_EQUAL:
      d.v.i = SmCodeReadInt16(operand);
      d.handler = handlers[SM_PLAIN_H_forEqual];
      break;
    case SM_OPR_FOR_INIT:
      d.handler = handlers[SM_PLAIN_H_forInit];
      break;
    case SM_OPR_FOR_TO:
    case SM_OPR_FOR_BY:
      d.v.i = opcode;
      d.handler = handlers[SM_PLAIN_H_forLimit];
      break;
    case SM_OPR_IF_THEN:
    case SM_OPR_ELSE_IF_THEN:
    case SM_OPR_WHILE:
      // The target when the condition is false.
      d.v.i = SmCodeReadInt32(operand) + (opcode == SM_OPR_WHILE ? 5 : 0);
      if (inRange(d.v.i)) d.handler = handlers[SM_PLAIN_H_branchFalse];
      break;
    case SM_OPR_END_THEN:
      d.v.i = SmCodeReadInt32(operand);
      if (inRange(d.v.i)) d.handler = handlers[SM_PLAIN_H_jump];
      break;
    case SM_OPR_CONTINUE:
    case SM_OPR_END_WHILE:
      d.v.i = SmCodeReadInt32(operand);
      if (inRange(d.v.i)) d.handler = handlers[SM_PLAIN_H_loopJump];
      break;
    case SM_OPR_ELSE:
    case SM_OPR_END_IF:
      if (operandBytes >= 0 && operandBytes <= 4) {
        d.length = static_cast<std::uint8_t>(operandBytes + 1);
        d.handler = handlers[SM_PLAIN_H_nothing];
      }
      break;
    default:
      break;
  }
}

// Decodes the instruction at pc for the plain loop: the handler of its
// entry (the exit when the general path runs it, its general byte set)
// and the operands the handler reads; a fused instruction or a compiled
// statement also fills the entries of the offsets it covers. handlers
// holds the plain loop's handler of each SmPlainHandler.
void smExePlainDecode(SmFrame& f, SmPlainInsn* insns, const unsigned char* code, int length, int symbolCount,
                      SmValue* cells, const void* const* handlers, int pc) {
  SmPlainInsn& d = insns[pc];
  d.handler = handlers[SM_PLAIN_H_leave];
  if (pc >= 0 && pc + 3 < length && code[pc] == SM_OPR_PUSH_STRING &&
      smExePlainDecodeText(d, code, length, symbolCount, handlers, pc))
    return;
  // An instruction handled here has fixed operands that lie in the code.
  const int operandBytes = pc >= 0 && pc < length ? SmCodeOperandSizes()[code[pc]] : -1;
  if (operandBytes < 0 || operandBytes >= length - pc) {
    d.general = 1;
    return;
  }
  const SmPlainDecoding s{insns, code, length, handlers, pc};
  const unsigned char* operand = code + pc + 1;
  int form = 0;
  switch (code[pc]) {
    case SM_OPR_PUSH_ID_BYTE:
    case SM_OPR_PUSH_ID:
    case SM_OPR_PUSH_INT_BYTE:
    case SM_OPR_PUSH_INT:
    case SM_OPR_PUSH_REAL:
      form = smPlainDecodePush(s, d, symbolCount);
      break;
    case SM_OPR_PLUS:
      d.handler = handlers[SM_PLAIN_H_plus];
      break;
    case SM_OPR_MINUS:
      d.handler = handlers[SM_PLAIN_H_minus];
      break;
    case SM_OPR_TIMES:
      d.handler = handlers[SM_PLAIN_H_times];
      break;
    case SM_OPR_DIVIDE:
      d.handler = handlers[SM_PLAIN_H_divide];
      break;
    case SM_OPR_POWER:
      d.handler = handlers[SM_PLAIN_H_power];
      break;
    case SM_OPR_UMINUS:
    case SM_OPR_UPLUS:
      d.handler = handlers[SM_PLAIN_H_unary];
      d.v.i = code[pc] == SM_OPR_UMINUS;
      break;
    case SM_OPR_PUSH_LOG:
    case SM_OPR_PUSH_TRUE:
    case SM_OPR_PUSH_FALSE:
      d.v.i = code[pc] == SM_OPR_PUSH_LOG ? SmCodeReadInt32(operand) != 0 : code[pc] == SM_OPR_PUSH_TRUE;
      d.length = static_cast<std::uint8_t>(operandBytes + 1);
      d.handler = handlers[SM_PLAIN_H_pushLogical];
      break;
    case SM_OPR_NOT:
      d.handler = handlers[SM_PLAIN_H_logicalNot];
      break;
    case SM_OPR_LOGICAL_AND:
    case SM_OPR_LOGICAL_OR:
      d.handler = handlers[SM_PLAIN_H_logicalAndOr];
      d.v.i = code[pc] == SM_OPR_LOGICAL_AND;
      break;
    case SM_OPR_CONCATONATE:
      // A join assigned at once to a fixed-length local runs as one
      // instruction.
      d.handler = handlers[SM_PLAIN_H_join];
      if (pc + 1 < length && (code[pc + 1] == SM_OPR_ASSIGN || code[pc + 1] == SM_OPR_EQUAL)) {
        d.op = code[pc + 1];
        d.handler = handlers[SM_PLAIN_H_joinAssign];
      }
      break;
    case SM_OPR_EQUALITY:
    case SM_OPR_INEQUALITY:
    case SM_OPR_LESS_THAN:
    case SM_OPR_LESS_EQUAL:
    case SM_OPR_GREATER_THAN:
    case SM_OPR_GREATER_EQUAL:
      smPlainDecodeCompare(s, d);
      break;
    case SM_OPR_ASSIGN:
      d.handler = handlers[SM_PLAIN_H_assign];
      break;
    case SM_OPR_EQUAL:
      d.handler = handlers[SM_PLAIN_H_equal];
      break;
    case SM_OPR_PLUS_EQUAL:
    case SM_OPR_MINUS_EQUAL:
      d.handler = handlers[SM_PLAIN_H_compound];
      d.v.i = code[pc] == SM_OPR_PLUS_EQUAL ? 1 : -1;
      break;
    case SM_OPR_ARRAY:
      d.v.i = SmCodeReadInt16(operand);
      if (d.v.i >= 1 && d.v.i <= SM_EXE_PLAIN_SUBSCRIPTS) d.handler = handlers[SM_PLAIN_H_element];
      break;
    case SM_OPR_STMT_NUMBER:
      smExePlainDecodeStatement(f, insns, code, length, symbolCount, cells, handlers, pc);
      break;
    case SM_OPR_FUNC_CALL:
      // The argument count, and the instruction after the call.
      d.handler = handlers[SM_PLAIN_H_funcCall];
      d.v.i = SmCodeReadInt16(operand);
      d.op = pc + 3 < length ? code[pc + 3] : 0;
      break;
    default:
      smPlainDecodeFlow(s, d, operandBytes);
      break;
  }
  // The entry holding a fused instruction's data is no entry point.
  if (form) insns[pc + 1].handler = handlers[SM_PLAIN_H_leave];
  if (d.handler == handlers[SM_PLAIN_H_leave]) d.general = 1;
}

// Attaches the frame to its function's code decoded for the plain loop:
// the entry of the cache that holds it, or entries made for it, all at the
// decoder (its label in the loop). False when no room was found, or when
// the code was replaced under the running frame (which then runs on the
// general path).
bool smExePlainAttach(SmFrame& f, const void* decoder) {
  SmFunction* function = f.function;
  const unsigned char* code = function->code;
  const int length = function->codeLength;
  if (f.plain) return f.plainCode == code && f.plainLength == length;
  const int symbols = f.cells ? function->symbolCount : 0;
  bool found = false;
  // Code outside the function table lives for one statement: it is
  // decoded for its frame alone.
  int shared = length > 0 && SmFuncHeld(function) ? smPlainCacheFind(function, code, length, symbols, &found) : -1;
  if (found && shared >= 0) {
    f.plain = smPlainCache[shared].insns;
  } else {
    // One entry per offset and one past the end, all at the decoder.
    f.plain = static_cast<SmPlainInsn*>(
        MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>((static_cast<size_t>(length) + 1) * sizeof(SmPlainInsn))));
    if (!f.plain) return false;
    for (int i = 0; i <= length; ++i) {
      f.plain[i].handler = decoder;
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
  return true;
}

// What a run of the plain loop holds besides the locals every handler
// works on (the entry running, the stack top, the countdown to the next
// look at the stops, the registers of compiled statements): the frame and
// its decoded code, and what the calls, FOR loops and SWITCH constructs of
// the run have found.
struct SmPlainRun {
  SmPlainRun(SmFrame& frame, SmValue* callArgs, const SmExeStops& runStops, const void* const* table,
             SmPlainSite* siteTable)
      : f(frame),
        e(smExe()),
        function(frame.function),
        code(frame.function->code),
        insns(frame.plain),
        cells(frame.cells),
        symbolCount(frame.cells ? frame.function->symbolCount : 0),
        slots(e.slots),
        base(e.slots + e.base),
        full(e.slots + SM_STACK_SIZE),
        args(callArgs),
        stops(runStops),
        handlers(table),
        sites(siteTable) {}
  SmFrame& f;
  SmExeState& e;
  SmFunction* const function;
  const unsigned char* const code;
  SmPlainInsn* const insns;
  SmValue* const cells;
  const int symbolCount;
  SmStackSlot* const slots;
  SmStackSlot* const base;
  SmStackSlot* const full;
  SmValue* const args;
  const SmExeStops& stops;
  // The address of each handler, by its number.
  const void* const* const handlers;
  // The built-ins found by the call sites; bit s of siteValid: sites[s]
  // holds a site found in the registry and table of the generations.
  SmPlainSite* const sites;
  std::uint32_t siteValid = 0;
  unsigned builtinGeneration = SmBltGeneration(), functionGeneration = SmFuncGeneration();
  // The FOR records of the last FOR and END FOR run, by offset: records
  // are made on the general path, and their ends change only at FOR.
  SmPlainFor forTest{nullptr, nullptr, nullptr}, endFor{nullptr, nullptr, nullptr};
  // The record FOR_EQUAL took, until the FOR of its loop: the innermost
  // record at every offset between them, which hold only the expressions
  // of the first value, the limit and the step.
  SmControl* pendingFor = nullptr;
  // The frame's SWITCH records, made here or on the general path and
  // never freed while it runs: their number (-1 until counted in this
  // run) and, when there is one, that one.
  int switchCount = -1;
  SmControl* onlySwitch = nullptr;
  // The built-in a call found by its name before it takes the direct call.
  const SmBltEntry* known = nullptr;
};

// How a handler of several ways out leaves: on at the entry in ip, to the
// general path from there, or, inside a compiled statement, to the general
// path from the statement's start or to its compilation again.
enum SmPlainGo { SM_PLAIN_LEAVE, SM_PLAIN_ON, SM_PLAIN_BAIL, SM_PLAIN_STALE };

// The handlers, by family. Each takes the loop's locals it works on by
// reference and answers whether the run goes on at the entry it leaves in
// ip; false leaves the loop there (an entry of a compiled statement sends
// the statement to the general path from its start instead).

// The abort flag is set or an interrupt count has reached its limit.
SM_EXE_HANDLER bool smPlainStopped(const SmExeStops& s) {
  return *s.abort || *s.interrupts >= s.runLimit || *s.secondInterrupts >= s.secondLimit;
}

// A jump back to a loop's head, counted: true when the run stops there, at
// every SM_PLAIN_STOP_PERIOD-th one while a stop is due.
SM_EXE_HANDLER bool smPlainStopsAt(int& countdown, const SmExeStops& s) {
  if (--countdown != 0) return false;
  countdown = SM_PLAIN_STOP_PERIOD;
  return smPlainStopped(s);
}

// Pushes of a variable's reference, a number, a LOGICAL and a text constant.
SM_EXE_HANDLER bool smPlainPushSymbol(SmValue* cells, const SmStackSlot* full, int bytes, SmPlainInsn*& ip,
                                      SmStackSlot*& sp) {
  if (sp == full) return false;
  sp->kind = SM_ENTRY_SYMBOL;
  sp->v.symbol = smExePlainSymbol(cells, ip->v.i);
  ++sp;
  ip += bytes;
  return true;
}

SM_EXE_HANDLER bool smPlainPushNumber(const SmStackSlot* full, bool real, int bytes, SmPlainInsn*& ip,
                                      SmStackSlot*& sp) {
  if (sp == full) return false;
  if (real)
    smExeSetReal(sp++, ip->v.r);
  else
    smExeSetInt(sp++, ip->v.i);
  ip += bytes;
  return true;
}

SM_EXE_HANDLER bool smPlainPushLogical(const SmStackSlot* full, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (sp == full) return false;
  sp->kind = SM_ENTRY_LOGICAL;
  sp->v.i = ip->v.i;
  ++sp;
  ip += ip->length;
  return true;
}

// A text constant copied to a temporary of the statement, as the general
// path copies it.
SM_EXE_HANDLER bool smPlainPushText(SmPlainRun& r, bool& tempsPending, SmPlainInsn*& ip, SmStackSlot*& sp) {
  const int at = static_cast<int>(ip - r.insns);
  const int before = static_cast<int>(sp - r.slots);
  if (sp == r.full) return false;
  r.e.top = before;
  smExePushString(r.code + at + 3, ip->v.i);
  sp = r.slots + r.e.top;
  ip = r.insns + at + 3 + ip->v.i;
  if (r.e.top == before) return false;
  tempsPending = r.e.depth >= 0 && r.e.calls[r.e.depth].temps;
  return true;
}

// Pushes fused with what follows them. The slot of the push: a variable's
// reference or a constant.
SM_EXE_HANDLER void smPlainPushFused(SmValue* cells, const SmPlainInsn* ip, SmStackSlot* sp) {
  sp->kind = ip->type;
  if (ip->type == SM_ENTRY_SYMBOL)
    sp->v.symbol = smExePlainSymbol(cells, ip->v.i);
  else
    sp->v.i = ip->v.i;
}

// The push, then the comparison of the two top slots; when the general
// path must compare them, the comparison runs as its own instruction.
SM_EXE_HANDLER bool smPlainPushCompare(SmExeState& e, SmValue* cells, const SmStackSlot* base, const SmStackSlot* full,
                                       SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (sp == full) return false;
  smPlainPushFused(cells, ip, sp);
  bool v;
  if (sp == base || !smExePlainCompare(e, sp - 1, ip->op, &v)) {
    ++sp;
    ip += ip[1].type;
    return true;
  }
  sp[-1].kind = SM_ENTRY_LOGICAL;
  sp[-1].v.i = v ? 1 : 0;
  ip += ip[1].length;
  return true;
}

// The push, the comparison and the branch that pops it. A jump back to a
// loop's head may stop the run there, before the branch, with the
// condition on the stack.
SM_EXE_HANDLER bool smPlainPushCompareBranch(SmExeState& e, SmValue* cells, const SmStackSlot* base,
                                             const SmStackSlot* full, SmPlainInsn* insns, int& countdown,
                                             const SmExeStops& stops, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (sp == full) return false;
  smPlainPushFused(cells, ip, sp);
  bool v;
  if (sp == base || !smExePlainCompare(e, sp - 1, ip->op, &v)) {
    ++sp;
    ip += ip[1].type;
    return true;
  }
  if (v) {
    --sp;
    ip += ip[1].length;
    return true;
  }
  if (ip[1].op && smPlainStopsAt(countdown, stops)) {
    sp[-1].kind = SM_ENTRY_LOGICAL;
    sp[-1].v.i = 0;
    ip += ip[1].type + 1;
    return false;
  }
  --sp;
  ip = insns + ip[1].v.i;
  return true;
}

// A local LOGICAL's negation; any other variable is pushed, and NOT runs
// as its own instruction.
SM_EXE_HANDLER bool smPlainPushNot(SmValue* cells, const SmStackSlot* full, SmPlainInsn*& ip, SmStackSlot*& sp) {
  const SmStackSlot slot{SM_ENTRY_SYMBOL, {.symbol = smExePlainSymbol(cells, ip->v.i)}};
  std::int32_t bits;
  if (sp == full) return false;
  if (!smExePlainLogical(&slot, &bits)) {
    *sp++ = slot;
    ip += ip[1].type;
    return true;
  }
  sp->kind = SM_ENTRY_LOGICAL;
  sp->v.i = bits == 0;
  ++sp;
  ip += ip[1].length;
  return true;
}

// A LOGICAL below and a local LOGICAL, both evaluated, joined by && or ||;
// other operands are pushed, and the operator runs on its own.
SM_EXE_HANDLER bool smPlainPushAndOr(SmValue* cells, const SmStackSlot* base, const SmStackSlot* full, SmPlainInsn*& ip,
                                     SmStackSlot*& sp) {
  const SmStackSlot slot{SM_ENTRY_SYMBOL, {.symbol = smExePlainSymbol(cells, ip->v.i)}};
  std::int32_t l, r;
  if (sp == full) return false;
  if (sp == base || !smExePlainLogical(&slot, &r) || !smExePlainLogical(sp - 1, &l)) {
    *sp++ = slot;
    ip += ip[1].type;
    return true;
  }
  sp[-1].kind = SM_ENTRY_LOGICAL;
  sp[-1].v.i = ip->op == SM_OPR_LOGICAL_AND ? (l != 0 && r != 0) : (l != 0 || r != 0);
  ip += ip[1].length;
  return true;
}

// A local LOGICAL tested by the branch after it; any other variable is
// pushed, and the branch runs on its own.
SM_EXE_HANDLER bool smPlainPushBranch(SmValue* cells, const SmStackSlot* full, SmPlainInsn* insns, int& countdown,
                                      const SmExeStops& stops, SmPlainInsn*& ip, SmStackSlot*& sp) {
  const SmStackSlot slot{SM_ENTRY_SYMBOL, {.symbol = smExePlainSymbol(cells, ip->v.i)}};
  std::int32_t bits;
  if (sp == full) return false;
  if (!smExePlainLogical(&slot, &bits)) {
    *sp++ = slot;
    ip += ip[1].type;
    return true;
  }
  if (bits) {
    ip += ip[1].length;
    return true;
  }
  if (ip[1].op && smPlainStopsAt(countdown, stops)) {
    sp->kind = SM_ENTRY_LOGICAL;
    sp->v.i = 0;
    ++sp;
    ip += ip[1].type;
    return false;
  }
  ip = insns + ip[1].v.i;
  return true;
}

// Texts. The text constant of a PUSH_STRING entry, after its operand.
SM_EXE_HANDLER const unsigned char* smPlainConstantText(const SmPlainRun& r, const SmPlainInsn* ip) {
  return r.code + (ip - r.insns) + 3;
}

// A text constant assigned (ASSIGN or EQUAL) to a writable local
// fixed-length STRING scalar, cut to its length as SmValueCopy cuts it;
// any other target takes the general path from the push on.
SM_EXE_HANDLER bool smPlainAssignText(const SmPlainRun& r, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (sp == r.base || sp[-1].kind != SM_ENTRY_SYMBOL) return false;
  SmValue* to = smExePlainFixedText(sp - 1);
  if (!to) {
    ip->general = 1;
    return false;
  }
  const int n = ip->v.i < to->maxLen ? ip->v.i : to->maxLen;
  char* data = static_cast<char*>(to->value.p);
  std::memmove(data, smPlainConstantText(r, ip), static_cast<size_t>(n));
  data[n] = '\0';
  smExeForgetAppendLength();
  // EQUAL leaves the target's reference, in its slot, as its value.
  if (ip->op == SM_OPR_ASSIGN) --sp;
  ip += ip->length;
  return true;
}

// A local STRING scalar's text and a text constant, joined and assigned to
// a writable local fixed-length STRING scalar (cut to its length as
// SmValueCopy cuts it); other operands take the general path from the push
// on.
SM_EXE_HANDLER bool smPlainAppendTextAssign(const SmPlainRun& r, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (sp - r.base < 2 || sp[-2].kind != SM_ENTRY_SYMBOL) return false;
  SmValue* to = smExePlainFixedText(sp - 2);
  const SmValue* left = smExePlainTextCell(sp - 1);
  if (!left || !to) {
    if (sp[-1].kind == SM_ENTRY_SYMBOL) ip->general = 1;
    return false;
  }
  const char* head = left->value.p ? static_cast<const char*>(left->value.p) : "";
  const size_t la = std::strlen(head), room = static_cast<size_t>(to->maxLen);
  const size_t n = la + static_cast<size_t>(ip->v.i) < room ? la + static_cast<size_t>(ip->v.i) : room;
  char* data = static_cast<char*>(to->value.p);
  // The left text first (in place when it is the target's own), then as
  // much of the constant as fits.
  const size_t first = la < n ? la : n;
  if (data != head) std::memmove(data, head, first);
  if (n > first) std::memcpy(data + first, smPlainConstantText(r, ip), n - first);
  data[n] = '\0';
  smExeForgetAppendLength();
  sp -= ip->op == SM_OPR_ASSIGN ? 2 : 1;
  ip += ip->length;
  return true;
}

// A local STRING scalar's text and a text constant, joined and compared
// with a local STRING scalar as the general path compares them; a joined
// text longer than the buffer, and other operands, take the general path
// from the push on.
SM_EXE_HANDLER bool smPlainAppendTextCompare(const SmPlainRun& r, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (sp == r.base) return false;
  SmValue* left = smExePlainTextCell(sp - 1);
  const SmStackSlot rightSlot{SM_ENTRY_SYMBOL, {.symbol = r.cells + ip->v.i}};
  SmValue* right = smExePlainTextCell(&rightSlot);
  if (!left || !right) {
    if (sp[-1].kind == SM_ENTRY_SYMBOL) ip->general = 1;
    return false;
  }
  const char* head = left->value.p ? static_cast<const char*>(left->value.p) : "";
  const char* tail = reinterpret_cast<const char*>(smPlainConstantText(r, ip));
  const size_t la = std::strlen(head), lb = std::strlen(tail);
  char joined[256];
  if (la + lb >= sizeof joined) return false;
  std::memcpy(joined, head, la);
  std::memcpy(joined + la, tail, lb + 1);
  SmValue cell;
  SmSymbInit(&cell);
  cell.dataType = SM_TYPE_STRING;
  cell.value.p = joined;
  const bool v = smExeCompareInts(ip->op, SmValueCompare(&cell, right), 0);
  sp[-1].kind = SM_ENTRY_LOGICAL;
  sp[-1].v.i = v ? 1 : 0;
  ip += ip->length;
  return true;
}

// A local STRING scalar compared with a text constant, as the general path
// compares them; any other left operand takes the general path from the
// push on.
SM_EXE_HANDLER bool smPlainCompareText(const SmPlainRun& r, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (sp == r.base) return false;
  SmValue* left = smExePlainTextCell(sp - 1);
  if (!left) {
    if (sp[-1].kind == SM_ENTRY_SYMBOL) ip->general = 1;
    return false;
  }
  SmValue right;
  SmSymbInit(&right);
  right.dataType = SM_TYPE_STRING;
  right.value.p = const_cast<unsigned char*>(smPlainConstantText(r, ip));
  const bool v = smExeCompareInts(ip->v.i, SmValueCompare(left, &right), 0);
  sp[-1].kind = SM_ENTRY_LOGICAL;
  sp[-1].v.i = v ? 1 : 0;
  ip += ip->length;
  return true;
}

// Two texts of local STRING scalars or temporaries joined into a temporary
// of the statement, as the general path joins them.
SM_EXE_HANDLER bool smPlainJoin(const SmPlainRun& r, bool& tempsPending, SmPlainInsn*& ip, SmStackSlot*& sp) {
  SmExeState& e = r.e;
  if (sp - r.base < 2 || !smExePlainText(e, sp - 2) || !smExePlainText(e, sp - 1)) return false;
  e.top = static_cast<int>(sp - r.slots);
  SmStackEntry right, left;
  smStackPop(&right);
  smStackPop(&left);
  SmValue joined;
  SmValueConcat(smEntryData(left), smEntryData(right), &joined);
  smStackPush(SM_ENTRY_VALUE, joined);
  sp = r.slots + e.top;
  tempsPending = e.depth >= 0 && e.calls[e.depth].temps;
  ip += 1;
  return true;
}

// Two texts joined and assigned (ASSIGN or EQUAL) to a writable local
// fixed-length STRING scalar, cut to its length as SmValueCopy cuts it;
// other operands take the general path from the join on.
SM_EXE_HANDLER bool smPlainJoinAssign(const SmPlainRun& r, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (sp - r.base < 3) return false;
  SmValue* to = smExePlainFixedText(sp - 3);
  const char* head = to ? smExePlainText(r.e, sp - 2) : nullptr;
  const char* tail = head ? smExePlainText(r.e, sp - 1) : nullptr;
  if (!tail) {
    // A variable of another kind as the target (a virtual text, which the
    // general path appends to in place) takes the general path from now on.
    if (!to && sp[-3].kind == SM_ENTRY_SYMBOL) ip->general = 1;
    return false;
  }
  const size_t la = std::strlen(head), lb = std::strlen(tail), room = static_cast<size_t>(to->maxLen);
  const size_t n = la + lb < room ? la + lb : room;
  char* data = static_cast<char*>(to->value.p);
  const size_t first = la < n ? la : n;
  if (data == head) {
    // The target's own text first: as much of the second as fits after it.
    if (n > first) std::memmove(data + first, tail, n - first);
  } else if (tail + lb < data || tail > data + room) {
    std::memmove(data, head, first);
    if (n > first) std::memcpy(data + first, tail, n - first);
  } else {
    // The second text lies in the target: both through a copy.
    char joined[512];
    if (n >= sizeof joined) return false;
    std::memcpy(joined, head, first);
    std::memcpy(joined + first, tail, n - first);
    std::memcpy(data, joined, n);
  }
  data[n] = '\0';
  smExeForgetAppendLength();
  // EQUAL leaves the target's reference, in its slot, as its value.
  sp -= ip->op == SM_OPR_ASSIGN ? 3 : 2;
  ip += 2;
  return true;
}

// Arithmetic. A push and the operator after it, the constant the right
// operand.
template <int opcode>
SM_EXE_HANDLER bool smPlainConstantRight(SmExeState& e, const SmStackSlot* base, SmPlainInsn*& ip, SmStackSlot* sp) {
  int lt;
  std::int32_t l;
  if (sp == base || !smExeSlotNumber(e, sp - 1, &lt, &l)) return false;
  smExeArithmeticOf(opcode, lt, l, ip->type, ip->v.i, sp - 1);
  ip += ip->length;
  return true;
}

// A push and the operator after it, the variable's value the right
// operand; a division by zero is reported on the general path.
template <int opcode>
SM_EXE_HANDLER bool smPlainVariableRight(SmExeState& e, SmValue* cells, const SmStackSlot* base, SmPlainInsn*& ip,
                                         SmStackSlot* sp) {
  const SmStackSlot right{SM_ENTRY_SYMBOL, {.symbol = smExePlainSymbol(cells, ip->v.i)}};
  int lt, rt;
  std::int32_t l, r;
  if (sp == base || !smExeSlotNumber(e, &right, &rt, &r) || !smExeSlotNumber(e, sp - 1, &lt, &l)) return false;
  if (opcode == SM_OPR_DIVIDE && (rt == SM_TYPE_INTEGER ? r == 0 : smExeBitsReal(r) == 0.0f)) return false;
  smExeArithmeticOf(opcode, lt, l, rt, r, sp - 1);
  ip += ip->length;
  return true;
}

template <int opcode>
SM_EXE_HANDLER bool smPlainOperator(SmExeState& e, const SmStackSlot* base, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (!smExePlainArithmetic(e, base, sp, opcode)) return false;
  ip += 1;
  return true;
}

// A negative REAL to a power that is not a whole number is reported on the
// general path.
SM_EXE_HANDLER bool smPlainPower(SmExeState& e, const SmStackSlot* base, SmPlainInsn*& ip, SmStackSlot*& sp) {
  int lt, rt;
  std::int32_t l, r;
  if (sp - base < 2 || !smExeSlotNumber(e, sp - 1, &rt, &r) || !smExeSlotNumber(e, sp - 2, &lt, &l)) return false;
  if (lt != SM_TYPE_INTEGER || rt != SM_TYPE_INTEGER) {
    const float a = lt == SM_TYPE_INTEGER ? static_cast<float>(l) : smExeBitsReal(l);
    const float b = rt == SM_TYPE_INTEGER ? static_cast<float>(r) : smExeBitsReal(r);
    if (a < 0.0f && std::trunc(b) != b) return false;
  }
  --sp;
  smExeArithmeticOf(SM_OPR_POWER, lt, l, rt, r, sp - 1);
  ip += 1;
  return true;
}

// The number's value (its negation for the minus sign) on the stack.
SM_EXE_HANDLER bool smPlainUnary(SmExeState& e, const SmStackSlot* base, SmPlainInsn*& ip, SmStackSlot* sp) {
  int t;
  std::int32_t bits;
  if (sp == base || !smExeSlotNumber(e, sp - 1, &t, &bits)) return false;
  if (t == SM_TYPE_INTEGER)
    smExeSetInt(sp - 1, ip->v.i ? SmIntegerWrap(-static_cast<std::int64_t>(bits)) : bits);
  else
    smExeSetReal(sp - 1, ip->v.i ? -smExeBitsReal(bits) : smExeBitsReal(bits));
  ip += 1;
  return true;
}

// Comparisons and LOGICAL operators.
SM_EXE_HANDLER bool smPlainCompareTop(SmExeState& e, const SmStackSlot* base, SmPlainInsn*& ip, SmStackSlot*& sp) {
  bool v;
  if (sp - base < 2 || !smExePlainCompare(e, sp - 2, ip->v.i, &v)) return false;
  --sp;
  sp[-1].kind = SM_ENTRY_LOGICAL;
  sp[-1].v.i = v ? 1 : 0;
  ip += 1;
  return true;
}

// The comparison and the branch that pops it; other operands take the
// general path from the comparison on. A jump back to a loop's head may
// stop the run there.
SM_EXE_HANDLER bool smPlainCompareBranch(SmExeState& e, const SmStackSlot* base, SmPlainInsn* insns, int& countdown,
                                         const SmExeStops& stops, SmPlainInsn*& ip, SmStackSlot*& sp) {
  bool v;
  if (sp - base < 2 || !smExePlainCompare(e, sp - 2, ip->op, &v)) return false;
  sp -= 2;
  if (v) {
    ip += 6;
    return true;
  }
  if (ip->type && smPlainStopsAt(countdown, stops)) {
    ++sp;
    sp[-1].kind = SM_ENTRY_LOGICAL;
    sp[-1].v.i = 0;
    ip += 1;
    return false;
  }
  ip = insns + ip->v.i;
  return true;
}

SM_EXE_HANDLER bool smPlainLogicalNot(const SmStackSlot* base, SmPlainInsn*& ip, SmStackSlot* sp) {
  std::int32_t bits;
  if (sp == base || !smExePlainLogical(sp - 1, &bits)) return false;
  sp[-1].kind = SM_ENTRY_LOGICAL;
  sp[-1].v.i = bits == 0;
  ip += 1;
  return true;
}

// Both operands are evaluated, as the general path evaluates them.
SM_EXE_HANDLER bool smPlainLogicalAndOr(const SmStackSlot* base, SmPlainInsn*& ip, SmStackSlot*& sp) {
  std::int32_t l, r;
  if (sp - base < 2 || !smExePlainLogical(sp - 1, &r) || !smExePlainLogical(sp - 2, &l)) return false;
  --sp;
  sp[-1].kind = SM_ENTRY_LOGICAL;
  sp[-1].v.i = ip->v.i ? (l != 0 && r != 0) : (l != 0 || r != 0);
  ip += 1;
  return true;
}

// Jumps. UNTIL jumps back to the loop's head while its condition is false.
SM_EXE_HANDLER bool smPlainUntil(const SmStackSlot* base, SmPlainInsn* insns, int& countdown, const SmExeStops& stops,
                                 SmPlainInsn*& ip, SmStackSlot*& sp) {
  std::int32_t bits;
  if (sp == base || !smExePlainLogical(sp - 1, &bits)) return false;
  --sp;
  if (bits) {
    ip += 5;
    return true;
  }
  if (smPlainStopsAt(countdown, stops)) {
    ++sp;
    return false;
  }
  ip = insns + ip->v.i;
  return true;
}

// IF, ELSE IF and WHILE on a LOGICAL of its own or of a local scalar;
// other conditions take the general path.
SM_EXE_HANDLER bool smPlainBranchFalse(const SmStackSlot* base, SmPlainInsn* insns, SmPlainInsn*& ip,
                                       SmStackSlot*& sp) {
  std::int32_t bits;
  if (sp == base || !smExePlainLogical(sp - 1, &bits)) return false;
  --sp;
  ip = bits ? ip + 5 : insns + ip->v.i;
  return true;
}

SM_EXE_HANDLER bool smPlainJump(SmPlainInsn* insns, SmPlainInsn*& ip) {
  ip = insns + ip->v.i;
  return true;
}

// A jump back to a loop's head: the run may stop here.
SM_EXE_HANDLER bool smPlainLoopJump(SmPlainInsn* insns, int& countdown, const SmExeStops& stops, SmPlainInsn*& ip) {
  if (smPlainStopsAt(countdown, stops)) return false;
  ip = insns + ip->v.i;
  return true;
}

SM_EXE_HANDLER bool smPlainNothing(SmPlainInsn*& ip) {
  ip += ip->length;
  return true;
}

// SWITCH constructs. The record smCtlFind finds for SWITCH at an offset.
SM_EXE_HANDLER SmControl* smPlainSwitchFind(SmPlainRun& r, int at) {
  if (r.switchCount < 0) {
    r.switchCount = 0;
    for (int i = 0; i < r.f.controlCount; ++i) {
      if (r.f.controls[i].kind == SM_CTL_SWITCH) {
        ++r.switchCount;
        r.onlySwitch = &r.f.controls[i];
      }
    }
  }
  if (r.switchCount != 1) return smCtlFind(r.f, SM_CTL_SWITCH, at);
  return r.onlySwitch->start <= at && r.onlySwitch->end > at ? r.onlySwitch : nullptr;
}

// SWITCH on an INTEGER, REAL or LOGICAL scalar: the record of the
// construct holds the value; a text and a full set of records take the
// general path.
SM_EXE_HANDLER bool smPlainSwitchValue(SmPlainRun& r, SmPlainInsn*& ip, SmStackSlot*& sp) {
  int type;
  std::int32_t bits;
  if (sp == r.base || !smExePlainScalar(r.e, sp - 1, &type, &bits)) return false;
  SmControl* c = smCtlTake(r.f, SM_CTL_SWITCH, static_cast<int>(ip - r.insns) + 1);
  if (!c) return false;
  // Another record than the one known may be a new one.
  if (r.switchCount != 1 || c != r.onlySwitch) r.switchCount = -1;
  smExeSwitchFree(*c);
  c->matched = 0;
  c->word = bits;
  c->type = type;
  --sp;
  ip += 1;
  return true;
}

// A CASE value matched against a SWITCH value of a number or LOGICAL, as
// the general path matches them.
SM_EXE_HANDLER bool smPlainCaseValue(SmPlainRun& r, SmPlainInsn*& ip, SmStackSlot*& sp) {
  int type;
  std::int32_t word;
  if (sp == r.base || !smExePlainScalar(r.e, sp - 1, &type, &word)) return false;
  SmControl* c = smPlainSwitchFind(r, static_cast<int>(ip - r.insns));
  if (!c || c->type == SM_TYPE_STRING) return false;
  if (smExeCaseEquals(*c, type, word)) c->matched = 1;
  --sp;
  ip += 1;
  return true;
}

SM_EXE_HANDLER bool smPlainCaseTest(SmPlainRun& r, SmPlainInsn*& ip) {
  SmControl* c = smPlainSwitchFind(r, static_cast<int>(ip - r.insns));
  ip = c && !c->matched ? r.insns + ip->v.i : ip + 5;
  return true;
}

SM_EXE_HANDLER bool smPlainCaseEnd(SmPlainRun& r, SmPlainInsn*& ip) {
  SmControl* c = smPlainSwitchFind(r, static_cast<int>(ip - r.insns));
  if (c) c->end = ip->v.i + 1;
  ip = r.insns + ip->v.i;
  return true;
}

SM_EXE_HANDLER bool smPlainSwitchEnd(SmPlainRun& r, SmPlainInsn*& ip) {
  const int at = static_cast<int>(ip - r.insns);
  SmControl* c = smPlainSwitchFind(r, at);
  if (c) {
    c->end = at + 1;
    smExeSwitchFree(*c);
  }
  ip += 1;
  return true;
}

// Assignments. ASSIGN pops both slots; EQUAL (keep) leaves the target's
// reference, in its slot, as its value. A LOGICAL value is tried first: it
// is no number.
template <bool keep>
SM_EXE_HANDLER bool smPlainAssign(SmExeState& e, const SmStackSlot* base, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (sp - base < 2 ||
      !((sp[-1].kind == SM_ENTRY_LOGICAL && smExePlainAssignLogical(sp - 2)) || smExeAssignSameLocal(sp - 2) ||
        smExeAssignSlots(e, sp - 2) || smExePlainAssignLogical(sp - 2) || smExePlainAssignText(e, sp - 2)))
    return false;
  sp -= keep ? 1 : 2;
  ip += 1;
  return true;
}

// += and -=: the target's reference stays, in its slot, as the value.
SM_EXE_HANDLER bool smPlainCompound(SmExeState& e, const SmStackSlot* base, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (sp - base < 2 || !smExeCompoundSlots(e, sp - 2, ip->v.i)) return false;
  --sp;
  ip += 1;
  return true;
}

// The reference to an element a plain loop makes in the cell of a slot,
// as the general path makes it.
SM_EXE_HANDLER void smPlainElementRef(SmValue& cell, const SmValue* array, int type, void* place) {
  cell.index = -1;
  cell.storageClass = SM_CLASS_ELEMENT;
  cell.dataType = static_cast<std::uint8_t>(type);
  cell.name = array->name;
  cell.flags = 0;
  cell.maxLen = array->maxLen;
  cell.bounds = nullptr;
  cell.value.p = place;
}

// An element of an array named by a variable, with every subscript a
// plain number in its bounds; slices and out-of-range subscripts take the
// general path, which reports them.
SM_EXE_HANDLER bool smPlainElement(const SmPlainRun& r, SmPlainInsn*& ip, SmStackSlot*& sp) {
  SmExeState& e = r.e;
  const int n = ip->v.i;
  if (r.f.rangeCount || sp - r.base < n + 1 || sp[-n - 1].kind != SM_ENTRY_SYMBOL) return false;
  SmValue* array = sp[-n - 1].v.symbol;
  // Elements of a READONLY argument take the general path, which refuses
  // their assignment.
  if ((array->flags & SM_FLAG_READONLY) || (array->storageClass != SM_CLASS_LOCAL && SmSymbIsReadOnly(array)))
    return false;
  if (array->storageClass != SM_CLASS_LOCAL) array = SmSymbResolve(array);
  const std::int32_t* bounds = array->bounds;
  const int type = array->dataType & SM_TYPE_MASK;
  if (!bounds || !array->value.p || type == SM_TYPE_NONE ||
      (bounds[0] >= SM_VIRTUAL_DIMS ? bounds[0] - SM_VIRTUAL_DIMS : bounds[0]) != n)
    return false;
  long long offset = 0;
  for (int d = 0; d < n; ++d) {
    int st;
    std::int32_t sv;
    if (!smExeSlotNumber(e, sp - n + d, &st, &sv)) return false;
    if (st == SM_TYPE_REAL) sv = smExeTruncInt(smExeBitsReal(sv));
    const std::int32_t lo = bounds[2 * d + 1], hi = bounds[2 * d + 2];
    if (sv < lo || sv > hi) return false;
    offset = offset * (static_cast<long long>(hi) - lo + 1) + (sv - lo);
  }
  sp -= n + 1;
  smPlainElementRef(e.cells[sp - r.slots], array, type,
                    static_cast<char*>(array->value.p) + offset * (type == SM_TYPE_STRING ? array->maxLen + 1LL : 4));
  sp->kind = SM_ENTRY_REF;
  ++sp;
  ip += 3;
  return true;
}

// RETURN: the entry on top, if any, is the run's value, popped as the
// general path pops it; with an expression and an empty stack the general
// path reports it. The run leaves either way.
SM_EXE_HANDLER bool smPlainReturn(const SmPlainRun& r, const SmPlainInsn* ip, SmStackSlot*& sp) {
  if (sp == r.base && ip->v.i == SM_OPR_RETURN_EXPR) return false;
  if (sp != r.base) {
    --sp;
    smStackCellAt(static_cast<int>(sp - r.slots), r.f.result);
  }
  r.f.returned = true;
  return false;
}

// Statement numbers. The temporaries of the last statement go, as on the
// general path (which runs the statement under line verification).
SM_EXE_HANDLER bool smPlainStatement(const SmPlainRun& r, bool& tempsPending, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (tempsPending) {
    if (smExeVerifyMode() == SM_MEMVER_LINE) return false;
    smExeFreeTemps(r.e.calls[r.e.depth].temps);
    tempsPending = false;
  }
  r.function->statement = ip->v.i;
  sp = r.base;
  ip += 5;
  return true;
}

// A compiled statement's number: its guards, between the SM_NUM_CHECKED
// entry and the first operation after them, run once in a run of the
// plain loop. It needs room for the entries any compiled statement takes
// on the general path (at most SM_NUM_DEPTH) and the value it may leave:
// the general path reports a full stack.
SM_EXE_HANDLER SmPlainGo smPlainNumStatement(const SmPlainRun& r, bool& tempsPending, std::uint64_t checkRun,
                                             SmPlainInsn*& numAt, SmPlainInsn*& ip, SmStackSlot*& sp) {
  if (tempsPending) {
    if (smExeVerifyMode() == SM_MEMVER_LINE) return SM_PLAIN_LEAVE;
    smExeFreeTemps(r.e.calls[r.e.depth].temps);
    tempsPending = false;
  }
  r.function->statement = ip->v.i;
  sp = r.base;
  numAt = ip;
  if (sp > r.full - (SM_NUM_DEPTH + 1)) return SM_PLAIN_BAIL;
  ip += smNumCheckedIn(ip + 1) == checkRun ? 1 + ip->length : 2;
  return SM_PLAIN_ON;
}

// The registry or the function table has changed since the statement at
// numAt was compiled: it is compiled again for them (its entries back at
// the decoder), unless another frame runs on this decoded code and may be
// inside it.
SM_EXE_HANDLER bool smPlainNumStale(const SmPlainRun& r, const void* decoder, SmPlainInsn* numAt, SmPlainInsn*& ip) {
  if (r.f.plainShared >= 0 && smPlainCache[r.f.plainShared].users != 1) return false;
  for (SmPlainInsn* q = numAt; q < r.insns + numAt[1].v.i; ++q) {
    q->handler = decoder;
    q->general = 0;
  }
  ip = numAt;
  return true;
}

// Compiled statements of plain numbers: loads, operations and stores on
// the registers nregs. An entry answers false when the statement must run
// on the general path from its start.
// A guard of what a statement reads, and of the generation of the registry
// or the function table it was compiled for.
SM_EXE_HANDLER SmPlainGo smPlainGuardGeneration(bool holds, unsigned generation, SmPlainInsn*& ip) {
  if (!holds) return SM_PLAIN_BAIL;
  if (generation != static_cast<unsigned>(ip->v.i)) return SM_PLAIN_STALE;
  ip += 1;
  return SM_PLAIN_ON;
}

SM_EXE_HANDLER bool smPlainGuard(bool holds, SmPlainInsn*& ip) {
  ip += 1;
  return holds;
}

// The guards have held in this run of the loop.
SM_EXE_HANDLER bool smPlainNumMark(SmPlainInsn* numAt, std::uint64_t checkRun, SmPlainInsn*& ip) {
  smNumNoteChecked(numAt + 1, checkRun);
  ip += 1;
  return true;
}

SM_EXE_HANDLER bool smPlainNumLoadVar(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const SmValue* c = smExePlainSymbol(cells, ip->v.i);
  SmBltNumber& r = nregs[ip->op];
  r.type = c->dataType;
  r.i = c->value.i;
  ip += 1;
  return true;
}

SM_EXE_HANDLER bool smPlainNumLoadRef(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const SmValue* target = smExePlainSymbol(cells, ip->v.i)->value.ref;
  SmBltNumber& r = nregs[ip->op];
  r.type = target->dataType;
  if (target->storageClass == SM_CLASS_ELEMENT)
    std::memcpy(&r.i, target->value.p, sizeof r.i);
  else
    r.i = target->value.i;
  ip += 1;
  return true;
}

SM_EXE_HANDLER bool smPlainNumLoadConst(SmBltNumber* nregs, SmPlainInsn*& ip) {
  SmBltNumber& r = nregs[ip->op];
  r.type = ip->type;
  r.i = ip->v.i;
  ip += 1;
  return true;
}

SM_EXE_HANDLER bool smPlainNumLoadElement(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const SmValue* c = smNumArray(smExePlainSymbol(cells, ip->v.i));
  const std::int32_t* p = smNumElement(c, nregs[ip->length]);
  if (!p) return false;
  SmBltNumber& r = nregs[ip->op];
  r.type = c->dataType;
  r.i = *p;
  ip += 1;
  return true;
}

// Operators on a register and a register, a constant or a variable; a
// division by zero is reported on the general path.
template <int opcode>
SM_EXE_HANDLER bool smPlainNumOnReg(SmBltNumber* nregs, SmPlainInsn*& ip) {
  SmBltNumber& l = nregs[ip->op];
  const SmBltNumber& r = nregs[ip->length];
  if (opcode == SM_OPR_DIVIDE && (r.type == SM_TYPE_INTEGER ? r.i == 0 : r.r == 0.0f)) return false;
  smNumArithmetic(opcode, r.type, r.i, &l);
  ip += 1;
  return true;
}

template <int opcode>
SM_EXE_HANDLER bool smPlainNumOnConst(SmBltNumber* nregs, SmPlainInsn*& ip) {
  smNumArithmetic(opcode, ip->type, ip->v.i, &nregs[ip->op]);
  ip += 1;
  return true;
}

template <int opcode>
SM_EXE_HANDLER bool smPlainNumOnVar(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const SmValue* c = smExePlainSymbol(cells, ip->v.i);
  if (opcode == SM_OPR_DIVIDE && (c->dataType == SM_TYPE_INTEGER ? c->value.i == 0 : c->value.r == 0.0f)) return false;
  smNumArithmetic(opcode, c->dataType, c->value.i, &nregs[ip->op]);
  ip += 1;
  return true;
}

// A variable and a constant (the constant in this entry, the variable in
// the next), into a register.
template <int opcode>
SM_EXE_HANDLER bool smPlainNumVarConst(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const SmValue* c = smExePlainSymbol(cells, ip[1].v.i);
  SmBltNumber& l = nregs[ip->op];
  l.type = c->dataType;
  l.i = c->value.i;
  smNumArithmetic(opcode, ip->type, ip->v.i, &l);
  ip += 2;
  return true;
}

template <int opcode>
SM_EXE_HANDLER bool smPlainNumConstVar(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const SmValue* c = smExePlainSymbol(cells, ip[1].v.i);
  if (opcode == SM_OPR_DIVIDE && (c->dataType == SM_TYPE_INTEGER ? c->value.i == 0 : c->value.r == 0.0f)) return false;
  SmBltNumber& l = nregs[ip->op];
  l.type = ip->type;
  l.i = ip->v.i;
  smNumArithmetic(opcode, c->dataType, c->value.i, &l);
  ip += 2;
  return true;
}

// Operators whose operands' types the statement fixes, by form: register
// and register, constant or variable; variable and constant; constant and
// variable.
template <int opcode, int lt, int rt>
SM_EXE_HANDLER bool smPlainTyped(SmBltNumber* nregs, std::int32_t x, std::int32_t y, int bytes, SmPlainInsn*& ip) {
  if (!smNumTyped<opcode, lt, rt>(x, y, &nregs[ip->op])) return false;
  ip += bytes;
  return true;
}

template <int opcode, int lt, int rt>
SM_EXE_HANDLER bool smPlainTypedReg(SmBltNumber* nregs, SmPlainInsn*& ip) {
  return smPlainTyped<opcode, lt, rt>(nregs, nregs[ip->op].i, nregs[ip->length].i, 1, ip);
}

template <int opcode, int lt, int rt>
SM_EXE_HANDLER bool smPlainTypedConst(SmBltNumber* nregs, SmPlainInsn*& ip) {
  return smPlainTyped<opcode, lt, rt>(nregs, nregs[ip->op].i, ip->v.i, 1, ip);
}

template <int opcode, int lt, int rt>
SM_EXE_HANDLER bool smPlainTypedVar(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  return smPlainTyped<opcode, lt, rt>(nregs, nregs[ip->op].i, smExePlainSymbol(cells, ip->v.i)->value.i, 1, ip);
}

template <int opcode, int lt, int rt>
SM_EXE_HANDLER bool smPlainTypedVarConst(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  return smPlainTyped<opcode, lt, rt>(nregs, smExePlainSymbol(cells, ip[1].v.i)->value.i, ip->v.i, 2, ip);
}

template <int opcode, int lt, int rt>
SM_EXE_HANDLER bool smPlainTypedConstVar(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  return smPlainTyped<opcode, lt, rt>(nregs, ip->v.i, smExePlainSymbol(cells, ip[1].v.i)->value.i, 2, ip);
}

// A built-in's form for plain numbers on registers; a traced built-in call
// takes the general path, which writes its lines.
SM_EXE_HANDLER bool smPlainNumCall(SmBltNumber* nregs, SmPlainInsn*& ip) {
  if (SmTraceMask() & SM_TRACE_BUILTINS) return false;
  const SmBltNumberFunction number = static_cast<const SmBltEntry*>(ip[1].handler)->number;
  const int n = ip->length;
  const std::uint32_t list = static_cast<std::uint32_t>(ip->v.i);
  SmBltNumber& r = nregs[ip->op];
  if (ip->type) {
    // Arguments in registers in a row are the built-in's argument list.
    if (!number || !number(n, &nregs[list & 0xffu], &r)) return false;
  } else {
    SmBltNumber numbers[4];
    for (int i = 0; i < n; ++i) numbers[i] = nregs[(list >> (8 * i)) & 0xffu];
    if (!number || !number(n, numbers, &r)) return false;
  }
  if (r.type != SM_TYPE_INTEGER) r.type = SM_TYPE_REAL;
  ip += 2;
  return true;
}

// mod by a constant that is not 0: an INTEGER remainder, or for a REAL
// dividend the REAL remainder of the truncated quotient, worked in double
// as the built-in works it.
SM_EXE_HANDLER bool smPlainNumModConst(SmBltNumber* nregs, SmPlainInsn*& ip) {
  if (SmTraceMask() & SM_TRACE_BUILTINS) return false;
  const SmBltNumber x = nregs[ip->length];
  SmBltNumber& r = nregs[ip->op];
  if (x.type == SM_TYPE_INTEGER) {
    r.type = SM_TYPE_INTEGER;
    r.i = x.i % ip->v.i;
  } else {
    const double dividend = x.r, divisor = ip->v.i;
    r.type = SM_TYPE_REAL;
    r.r = static_cast<float>(dividend - divisor * std::trunc(dividend / divisor));
  }
  ip += 1;
  return true;
}

// mod by a constant through its magic factor, of a register or a variable.
SM_EXE_HANDLER bool smPlainNumModMagic(SmBltNumber* nregs, std::int32_t x, SmPlainInsn*& ip) {
  if (SmTraceMask() & SM_TRACE_BUILTINS) return false;
  const std::int64_t factor = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(ip[1].handler));
  SmBltNumber& r = nregs[ip->op];
  r.type = SM_TYPE_INTEGER;
  r.i = smNumModMagicOf(x, ip[1].v.i, factor, ip[1].type);
  ip += 2;
  return true;
}

// Subscripts: the first one's position, then each next one folded in.
SM_EXE_HANDLER bool smPlainNumIndexFirst(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const std::int32_t* bounds = smNumArray(smExePlainSymbol(cells, ip->v.i))->bounds;
  const SmBltNumber& x = nregs[ip->length];
  const std::int32_t s = x.type == SM_TYPE_REAL ? smExeTruncInt(x.r) : x.i;
  if (s < bounds[1] || s > bounds[2]) return false;
  SmBltNumber& r = nregs[ip->op];
  r.type = SM_TYPE_INTEGER;
  r.i = s - bounds[1];
  ip += 1;
  return true;
}

SM_EXE_HANDLER bool smPlainNumIndexNext(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const std::int32_t* bounds = smNumArray(smExePlainSymbol(cells, ip->v.i))->bounds + 2 * ip->type;
  const SmBltNumber& x = nregs[ip->length];
  const std::int32_t s = x.type == SM_TYPE_REAL ? smExeTruncInt(x.r) : x.i;
  const std::int32_t lo = bounds[1], hi = bounds[2];
  if (s < lo || s > hi) return false;
  SmBltNumber& r = nregs[ip->op];
  // The position lies in the data, whose size the allocator took in 32 bits.
  r.i = static_cast<std::int32_t>(static_cast<std::int64_t>(r.i) * (static_cast<std::int64_t>(hi) - lo + 1) +
                                  (static_cast<std::int64_t>(s) - lo));
  ip += 1;
  return true;
}

SM_EXE_HANDLER bool smPlainNumLoadFlat(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const SmValue* c = smNumArray(smExePlainSymbol(cells, ip->v.i));
  SmBltNumber& r = nregs[ip->op];
  r.type = c->dataType;
  r.i = static_cast<const std::int32_t*>(c->value.p)[nregs[ip->length].i];
  ip += 1;
  return true;
}

SM_EXE_HANDLER bool smPlainNumStoreFlat(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const SmValue* c = smNumArray(smExePlainSymbol(cells, ip->v.i));
  static_cast<std::int32_t*>(c->value.p)[nregs[ip->length].i] = smNumConvert(c->dataType, nregs[ip->op]);
  ip += 1;
  return true;
}

SM_EXE_HANDLER bool smPlainNumStoreElement(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const SmValue* c = smNumArray(smExePlainSymbol(cells, ip->v.i));
  std::int32_t* p = const_cast<std::int32_t*>(smNumElement(c, nregs[ip->length]));
  if (!p) return false;
  *p = smNumConvert(c->dataType, nregs[ip->op]);
  ip += 1;
  return true;
}

// The reference the element instruction makes, as EQUAL leaves it.
SM_EXE_HANDLER bool smPlainNumKeepElement(const SmPlainRun& r, SmBltNumber* nregs, SmPlainInsn*& ip, SmStackSlot*& sp) {
  const SmValue* array = smNumArray(smExePlainSymbol(r.cells, ip->v.i));
  const std::int32_t* p = ip->type ? static_cast<const std::int32_t*>(array->value.p) + nregs[ip->length].i
                                   : smNumElement(array, nregs[ip->length]);
  smPlainElementRef(r.e.cells[sp - r.slots], array, array->dataType & SM_TYPE_MASK, const_cast<std::int32_t*>(p));
  sp->kind = SM_ENTRY_REF;
  ++sp;
  ip += 1;
  return true;
}

// An element the statement reads or writes after a call, of an array
// whose storage no call can move (not virtual).
SM_EXE_HANDLER bool smPlainNumCheckElement(SmBltNumber* nregs, SmValue* cells, SmPlainInsn*& ip) {
  const SmValue* c = smNumArray(smExePlainSymbol(cells, ip->v.i));
  if (c->bounds[0] != 1 || !smNumElement(c, nregs[ip->length])) return false;
  ip += 1;
  return true;
}

SM_EXE_HANDLER bool smPlainNumConvert(SmBltNumber* nregs, SmPlainInsn*& ip) {
  SmBltNumber& r = nregs[ip->op];
  r.i = smNumConvert(ip->type, nregs[ip->length]);
  r.type = ip->type;
  ip += 1;
  return true;
}

// The stores that end a statement, then the entry after it: to a variable
// (converted to its type, of the register's type, or kept on the stack as
// EQUAL leaves it) or a GLOBAL or STATIC number.
SM_EXE_HANDLER bool smPlainNumStoreVarEnd(SmBltNumber* nregs, SmValue* cells, SmPlainInsn* insns, SmPlainInsn*& ip) {
  SmValue* c = smExePlainSymbol(cells, ip->v.i);
  c->value.i = smNumConvert(c->dataType, nregs[ip->op]);
  ip = insns + ip[1].v.i;
  return true;
}

SM_EXE_HANDLER bool smPlainNumStoreSameEnd(SmBltNumber* nregs, SmValue* cells, SmPlainInsn* insns, SmPlainInsn*& ip) {
  smExePlainSymbol(cells, ip->v.i)->value.i = nregs[ip->op].i;
  ip = insns + ip[1].v.i;
  return true;
}

SM_EXE_HANDLER bool smPlainNumStoreKeepEnd(SmBltNumber* nregs, SmValue* cells, SmPlainInsn* insns, SmPlainInsn*& ip,
                                           SmStackSlot*& sp) {
  SmValue* c = smExePlainSymbol(cells, ip->v.i);
  c->value.i = smNumConvert(c->dataType, nregs[ip->op]);
  sp->kind = SM_ENTRY_SYMBOL;
  sp->v.symbol = c;
  ++sp;
  ip = insns + ip[1].v.i;
  return true;
}

SM_EXE_HANDLER bool smPlainNumStoreBoundEnd(SmBltNumber* nregs, SmValue* cells, SmPlainInsn* insns, SmPlainInsn*& ip) {
  SmValue* target = smExePlainSymbol(cells, ip->v.i)->value.ref;
  target->value.i = smNumConvert(target->dataType, nregs[ip->op]);
  ip = insns + ip[1].v.i;
  return true;
}

SM_EXE_HANDLER bool smPlainNumMove(SmBltNumber* nregs, SmPlainInsn*& ip) {
  nregs[ip->op] = nregs[ip->length];
  ip += 1;
  return true;
}

// The run's value, as RETURN pops a number; the run leaves.
SM_EXE_HANDLER bool smPlainNumReturn(const SmPlainRun& r, const SmBltNumber* nregs, SmPlainInsn*& ip) {
  const SmBltNumber& value = nregs[ip->op];
  SmValueSetTempNumber(r.f.result, value.type, value.i);
  r.f.returned = true;
  ip = r.insns + ip->v.i;
  return false;
}

// Calls. A script function called from a compiled statement as the general
// path calls it: its arguments are the cells it would pop from the entries
// it would push, above the entries below the call, where the callee's
// stack starts.
SM_EXE_HANDLER bool smPlainNumScript(SmPlainRun& r, SmBltNumber* nregs, SmPlainInsn* numAt, std::uint64_t& checkRun,
                                     SmPlainInsn*& ip, SmStackSlot*& sp) {
  SmExeState& e = r.e;
  SmFunction* const callee = static_cast<SmFunction*>(const_cast<void*>(ip[1].handler));
  const int argc = ip->length, below = ip->type, callAt = ip->v.i;
  const SmPlainInsn* const operands = ip + 2;
  const int at = static_cast<int>(sp - r.slots);
  smExePlainScriptArgs(e, r.cells, nregs, operands + below, argc, at + below + 1, r.args);
  e.top = at + below;
  r.function->codeOffset = callAt;
  SmValue answer;
  const std::uint64_t steps = smExeGeneralSteps;
  smExeCall(callee, argc, r.args, &answer, 0, &r.stops);
  const int type = answer.dataType;
  const bool number =
      answer.storageClass == SM_CLASS_TEMPORARY && !answer.bounds && (type == SM_TYPE_INTEGER || type == SM_TYPE_REAL);
  // A callee that ran only plain code left the guards as they were; after
  // one that ran general steps they are checked again here, and the
  // statement goes on compiled when they hold: nothing between the call
  // and the operations after it can change what they check.
  if (number && !smPlainStopped(r.stops)) {
    bool hold = steps == smExeGeneralSteps;
    if (!hold) {
      hold = smExePlainGuardsHold(r.f, e, r.cells, numAt, r.handlers);
      // The statements after this one check their guards again.
      checkRun = smNumNewRun();
      if (hold) smNumNoteChecked(numAt + 1, checkRun);
    }
    if (hold) {
      SmBltNumber& value = nregs[ip->op];
      value.type = type;
      value.i = answer.value.i;
      ip += 2 + below + argc;
      return true;
    }
  }
  // Anything else: the general path goes on after the call, from the stack
  // the call leaves there, the answer on top.
  for (int k = 0; k < below; ++k) smNumStackEntry(e, r.cells, nregs, operands[k], at + k);
  e.top = at + below;
  sp = r.slots + e.top;
  if (number && sp != r.full) {
    sp->kind = type;
    sp->v.i = answer.value.i;
    ++sp;
  } else {
    smStackPush(answer.storageClass == SM_CLASS_CALLER_REF ? SM_ENTRY_REF : SM_ENTRY_VALUE, answer);
    sp = r.slots + e.top;
  }
  ip = r.insns + callAt + 3;
  return false;
}

// What the name of a call at pc finds: the built-in, else the script
// function (null when neither is known here). A function of the table
// names what it calls with its own symbols; other call sites are kept by
// offset for the run.
SM_EXE_HANDLER const SmBltEntry* smPlainCallee(SmPlainRun& r, int pc, const SmStackSlot& nameSlot, int n,
                                               SmFunction** script) {
  const char* name =
      nameSlot.kind == SM_ENTRY_SYMBOL ? nameSlot.v.symbol->name : smStackNameAt(static_cast<int>(&nameSlot - r.slots));
  *script = nullptr;
  if (r.f.plan && nameSlot.kind == SM_ENTRY_SYMBOL && name) {
    const SmNameAnswer& answer = smExeNameAnswer(name);
    *script = answer.script;
    return answer.builtin;
  }
  const int s = pc % SM_PLAIN_SITES;
  SmPlainSite& site = r.sites[s];
  if (!((r.siteValid >> s) & 1u) || site.pc != pc || site.name != name) {
    r.siteValid |= 1u << s;
    if (nameSlot.kind == SM_ENTRY_SYMBOL && name && SmFuncHeld(r.function)) {
      const SmNameAnswer& answer = smExeNameAnswer(name);
      site = SmPlainSite{pc, name, answer.builtin, answer.script};
    } else {
      site = SmPlainSite{pc, name, smExeSiteBuiltin(r.f, pc, name), nullptr};
    }
  }
  if (!site.builtin && !site.script && n <= SM_FRAME_ARGS) site.script = smExeSiteFunction(r.f, pc, name);
  *script = site.script;
  return site.builtin;
}

// A script function: its arguments come off the stack as the cells the
// general path pops, and its value goes on it (an INTEGER or REAL answer
// as a plain number). The call may have changed the registry or the
// function table and left temporaries; the frame's loop records are its
// own.
SM_EXE_HANDLER bool smPlainCallScript(SmPlainRun& r, SmFunction* script, int pc, int n, bool& tempsPending,
                                      std::uint64_t& checkRun, SmPlainInsn*& ip, SmStackSlot*& sp) {
  SmExeState& e = r.e;
  const int first = static_cast<int>(sp - r.slots) - n;
  for (int i = 0; i < n; ++i) smStackCellAt(first + i, &r.args[i]);
  e.top = first - 1;
  r.function->codeOffset = pc;
  SmValue answer;
  const std::uint64_t steps = smExeGeneralSteps;
  smExeCall(script, n, r.args, &answer, 0, &r.stops);
  sp = r.slots + e.top;
  const int type = answer.dataType;
  if (answer.storageClass == SM_CLASS_TEMPORARY && !answer.bounds &&
      (type == SM_TYPE_INTEGER || type == SM_TYPE_REAL) && sp != r.full) {
    sp->kind = type;
    sp->v.i = answer.value.i;
    ++sp;
    e.top = static_cast<int>(sp - r.slots);
  } else {
    smStackPush(answer.storageClass == SM_CLASS_CALLER_REF ? SM_ENTRY_REF : SM_ENTRY_VALUE, answer);
    sp = r.slots + e.top;
  }
  ip = r.insns + pc + 3;
  if (SmBltGeneration() != r.builtinGeneration || SmFuncGeneration() != r.functionGeneration) {
    r.siteValid = 0;
    r.builtinGeneration = SmBltGeneration();
    r.functionGeneration = SmFuncGeneration();
  }
  tempsPending = e.depth >= 0 && e.calls[e.depth].temps;
  if (steps != smExeGeneralSteps) checkRun = smNumNewRun();
  return !smPlainStopped(r.stops);
}

// A built-in called directly, as the general path calls it. One that read
// only leaves the call sites, the loop records and the guards' checks as
// they were; another may have changed the registry and a loop variable's
// type, and left temporaries.
SM_EXE_HANDLER bool smPlainCallBuiltin(SmPlainRun& r, int pc, bool& tempsPending, std::uint64_t& checkRun,
                                       SmPlainInsn*& ip, SmStackSlot*& sp) {
  SmExeState& e = r.e;
  e.top = static_cast<int>(sp - r.slots);
  r.function->codeOffset = pc;
  const int ran = smExeCallBuiltinDirect(r.f, pc, ip->v.i, r.args, r.known);
  if (ran == SM_EXE_BUILTIN_REFUSED) return false;
  sp = r.slots + e.top;
  ip = r.insns + pc + 3;
  tempsPending = e.depth >= 0 && e.calls[e.depth].temps;
  if (ran != SM_EXE_BUILTIN_UNCHANGED) {
    r.siteValid = 0;
    r.builtinGeneration = SmBltGeneration();
    r.functionGeneration = SmFuncGeneration();
    r.forTest.at = r.endFor.at = nullptr;
    checkRun = smNumNewRun();
  }
  return !smPlainStopped(r.stops);
}

// str_substr of a text from an INTEGER place, of an INTEGER count,
// assigned at once (ASSIGN or EQUAL after the call) to a writable local
// fixed-length STRING scalar: the part goes straight to the target, cut to
// its length as SmValueCopy cuts it, with no temporary between them. The
// part from a place before 1 starts at 1; a count past the end or below 0
// is cut, as the built-in cuts it. The stack holds the target, the name and
// the three arguments; false, with nothing done, for anything else.
SM_EXE_HANDLER bool smPlainSubstrAssign(SmExeState& e, const SmStackSlot* base, int n, SmPlainInsn*& ip,
                                        SmStackSlot*& sp) {
  if (n != 3 || (ip->op != SM_OPR_ASSIGN && ip->op != SM_OPR_EQUAL) || sp - base < 5) return false;
  SmValue* to = smExePlainFixedText(sp - 5);
  int fromType, countType, maxLen;
  std::int32_t from, count;
  if (!to || !smExeSlotNumber(e, sp - 2, &fromType, &from) || fromType != SM_TYPE_INTEGER ||
      !smExeSlotNumber(e, sp - 1, &countType, &count) || countType != SM_TYPE_INTEGER)
    return false;
  const char* text = smExeSlotText(e, sp[-3], &maxLen);
  if (!text) return false;
  std::string_view part = SmStrSubstrPart(text, from, count);
  if (part.size() > static_cast<size_t>(to->maxLen)) part = part.substr(0, static_cast<size_t>(to->maxLen));
  char* data = static_cast<char*>(to->value.p);
  if (!part.empty()) std::memmove(data, part.data(), part.size());
  data[part.size()] = '\0';
  smExeForgetAppendLength();
  // EQUAL leaves the target's reference, in its slot, as its value.
  sp -= ip->op == SM_OPR_ASSIGN ? 5 : 4;
  ip += 4;
  return true;
}

// A text constant as the last argument of a call of a built-in that reads
// strings only (str_length, str_maxlength, str_index), untraced and with
// no pickets to check after it: the call's answer, the constant read in
// place in the code as its temporary copy would read (its text up to its
// first zero byte); any other call takes the copy and runs on.
SM_EXE_HANDLER bool smPlainPushTextCall(SmPlainRun& r, bool& tempsPending, SmPlainInsn*& ip, SmStackSlot*& sp) {
  const int call = static_cast<int>(ip - r.insns) + 3 + ip->v.i;
  const int n = SmCodeReadInt16(r.code + call + 1);
  if (n >= 1 && n <= 2 && sp - r.base >= n && sp != r.full && !r.f.member[0] && !(SmTraceMask() & SM_TRACE_BUILTINS) &&
      !smExeDebug.picketCheck) {
    SmFunction* script;
    const SmBltEntry* builtin = smPlainCallee(r, call, sp[-n], n, &script);
    if (builtin && smExeStringReaderEntry(builtin)) {
      const char* text = reinterpret_cast<const char*>(smPlainConstantText(r, ip));
      SmValue& cell = r.e.cells[sp - r.slots];
      SmSymbInit(&cell);
      cell.storageClass = SM_CLASS_TEMPORARY;
      cell.dataType = SM_TYPE_STRING;
      cell.value.p = const_cast<char*>(text);
      cell.maxLen = static_cast<std::int32_t>(std::strlen(text));
      cell.flags = SM_FLAG_TEMP_COPY;
      sp->kind = SM_ENTRY_VALUE;
      if (std::int32_t answer; smExeStringReader(builtin, n, sp + 1 - n, &answer)) {
        sp -= n;
        smExeSetInt(sp++, answer);
        ip = r.insns + call + 3;
        return true;
      }
    }
  }
  return smPlainPushText(r, tempsPending, ip, sp);
}

// A call: a script function, a built-in that reads strings only or has a
// form for plain numbers (untraced, with no pickets to check after it) and
// plain arguments, whose answer goes straight to the stack, or any other
// built-in called directly.
SM_EXE_HANDLER bool smPlainFuncCall(SmPlainRun& r, bool& tempsPending, std::uint64_t& checkRun, SmPlainInsn*& ip,
                                    SmStackSlot*& sp) {
  const int pc = static_cast<int>(ip - r.insns);
  const int n = ip->v.i;
  r.known = nullptr;
  if (n >= 0 && n <= SM_FRAME_ARGS && sp - r.base >= n + 1 && !r.f.member[0]) {
    SmFunction* script;
    const SmBltEntry* builtin = smPlainCallee(r, pc, sp[-n - 1], n, &script);
    if (!builtin) {
      if (!script || smExeVerifyMode() == SM_MEMVER_CALL) return false;
      return smPlainCallScript(r, script, pc, n, tempsPending, checkRun, ip, sp);
    }
    r.known = builtin;
    const bool untraced = !(SmTraceMask() & SM_TRACE_BUILTINS) && !smExeDebug.picketCheck;
    if (builtin->function == SmBltStrSubstr && untraced && smPlainSubstrAssign(r.e, r.base, n, ip, sp)) return true;
    if (std::int32_t text;
        smExeStringReaderEntry(builtin) && untraced && smExeStringReader(builtin, n, sp - n, &text)) {
      sp -= n + 1;
      smExeSetInt(sp++, text);
      ip += 3;
      return true;
    }
    if (const auto number = builtin->number; number && n <= SM_EXE_NUMBER_ARGS &&
                                             !(SmTraceMask() & SM_TRACE_BUILTINS) &&
                                             smExePlainCallNumber(r.e, number, n, sp)) {
      ip += 3;
      return true;
    }
  }
  return smPlainCallBuiltin(r, pc, tempsPending, checkRun, ip, sp);
}

// FOR loops. FOR_EQUAL: the record of the loop that starts after it, made
// or found; with every record in use the general path reports it. Records
// found before may no longer be the innermost.
SM_EXE_HANDLER bool smPlainForEqual(SmPlainRun& r, SmPlainInsn*& ip) {
  SmControl* c = smCtlTake(r.f, SM_CTL_FOR, static_cast<int>(ip - r.insns) + 3);
  if (!c) return false;
  c->id = ip->v.i;
  r.pendingFor = c;
  r.forTest.at = r.endFor.at = nullptr;
  ip += 3;
  return true;
}

// The first value of a loop variable that is a local INTEGER or REAL
// scalar, from a number of its type, and the step 1 of that type.
SM_EXE_HANDLER bool smPlainForInit(SmPlainRun& r, SmPlainInsn*& ip, SmStackSlot*& sp) {
  SmControl* c = r.pendingFor ? r.pendingFor : smCtlFind(r.f, SM_CTL_FOR, static_cast<int>(ip - r.insns));
  SmValue* variable = c && c->id >= 0 && c->id < r.symbolCount ? r.cells + c->id : nullptr;
  int type;
  std::int32_t bits;
  if (!variable || variable->storageClass != SM_CLASS_LOCAL || variable->bounds ||
      (variable->flags & SM_FLAG_READONLY) ||
      (variable->dataType != SM_TYPE_INTEGER && variable->dataType != SM_TYPE_REAL) || sp == r.base ||
      !smExeSlotNumber(r.e, sp - 1, &type, &bits) || type != variable->dataType)
    return false;
  --sp;
  variable->value.i = bits;
  const float one = 1.0f;
  if (type == SM_TYPE_REAL)
    std::memcpy(&c->step, &one, 4);
  else
    c->step = 1;
  c->type = type;
  ip += 1;
  return true;
}

// The limit (TO) or the step (BY) of the loop, a number converted to the
// loop variable's type.
SM_EXE_HANDLER bool smPlainForLimit(SmPlainRun& r, SmPlainInsn*& ip, SmStackSlot*& sp) {
  SmControl* c = r.pendingFor ? r.pendingFor : smCtlFind(r.f, SM_CTL_FOR, static_cast<int>(ip - r.insns));
  int type;
  std::int32_t bits;
  if (!c || sp == r.base || !smExeSlotNumber(r.e, sp - 1, &type, &bits)) return false;
  --sp;
  if (c->type == SM_TYPE_REAL) {
    if (type != SM_TYPE_REAL) {
      const float v = static_cast<float>(bits);
      std::memcpy(&bits, &v, 4);
    }
  } else if (type == SM_TYPE_REAL) {
    bits = SmRealToInteger(smExeBitsReal(bits));
  }
  if (ip->v.i == SM_OPR_FOR_TO)
    c->limit = bits;
  else
    c->step = bits;
  ip += 1;
  return true;
}

// FOR: the test of the loop variable against the limit; a record found
// before for another offset may no longer be the innermost once the end
// changes (this offset's stays, as no start changed).
SM_EXE_HANDLER bool smPlainForTest(SmPlainRun& r, SmPlainInsn*& ip) {
  if (r.forTest.at != ip) {
    if (r.pendingFor)
      smExePlainForOf(r.f, ip, r.pendingFor, &r.forTest);
    else
      smExePlainForFind(r.f, ip, static_cast<int>(ip - r.insns), &r.forTest);
  }
  r.pendingFor = nullptr;
  SmControl* c = r.forTest.control;
  SmValue* variable = r.forTest.variable;
  if (!variable) return false;
  const int target = ip->v.i;
  if (c->end != target + 5) {
    c->end = target + 5;
    r.endFor.at = nullptr;
  }
  ip = smExeForDone(*c, variable->value.i) ? r.insns + target + 5 : ip + 5;
  return true;
}

// The record the FOR at the head of an END FOR last ran on, when it is the
// innermost around the END FOR (as smCtlFind would find it), or the one
// found.
SM_EXE_HANDLER void smPlainEndForFind(SmPlainRun& r, SmPlainInsn* ip) {
  const int at = static_cast<int>(ip - r.insns);
  SmControl* const head = r.forTest.at == r.insns + ip->v.i ? r.forTest.control : nullptr;
  bool innermost = head && head->kind == SM_CTL_FOR && head->start <= at && head->end > at;
  for (int i = 0; innermost && i < r.f.controlCount; ++i) {
    const SmControl& q = r.f.controls[i];
    innermost = !(q.kind == SM_CTL_FOR && q.start > head->start && q.start <= at && q.end > at);
  }
  if (innermost)
    r.endFor = SmPlainFor{ip, head, r.forTest.variable};
  else
    smExePlainForFind(r.f, ip, at, &r.endFor);
}

// END FOR: the step, and the test of the FOR at the head, run here when
// that FOR ran last on this record and set its end. The run may stop here.
SM_EXE_HANDLER bool smPlainEndFor(SmPlainRun& r, int& countdown, SmPlainInsn*& ip) {
  if (r.endFor.at != ip) smPlainEndForFind(r, ip);
  SmControl* c = r.endFor.control;
  SmValue* variable = r.endFor.variable;
  if (!variable || smPlainStopsAt(countdown, r.stops)) return false;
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
  if (r.forTest.at == r.insns + head && r.forTest.control == c)
    ip = r.insns + (done ? c->end : head + 5);
  else
    ip = r.insns + head;
  return true;
}

}  // namespace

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
  if (!smExePlainAttach(f, &&decode)) return pc;
  {
    // The address of each handler, by its number.
#define SM_PLAIN_HANDLER_ADDRESS(name) &&name,
    static const void* const handlers[] = {SM_PLAIN_HANDLERS(SM_PLAIN_HANDLER_ADDRESS)};
#undef SM_PLAIN_HANDLER_ADDRESS
    static_assert(std::size(handlers) == SM_PLAIN_HANDLER_COUNT);
    SmPlainSite sites[SM_PLAIN_SITES];
    SmPlainRun run(f, args, stops, handlers, sites);
    // The locals every handler works on.
    SmExeState& e = run.e;
    SmFunction* const function = f.function;
    SmPlainInsn* const insns = f.plain;
    SmValue* const cells = f.cells;
    SmStackSlot* const base = run.base;
    SmStackSlot* const full = run.full;
    SmStackSlot* sp = e.slots + e.top;
    int countdown = SM_PLAIN_STOP_PERIOD;
    // Temporaries of the running level, left by built-ins, are freed by the
    // general path at the next statement number.
    bool tempsPending = e.depth >= 0 && e.calls[e.depth].temps;
    // The registers of compiled statements, and the statement number
    // instruction of the one running.
    SmBltNumber nregs[SM_NUM_REGS];
    SmPlainInsn* numAt = nullptr;
    // The run's number for the guards of compiled statements: what they
    // check changes only when the plain loop leaves or runs a call on the
    // general path or a script function, and each of those takes a new one.
    std::uint64_t checkRun = f.planRun && f.planSteps == smExeGeneralSteps ? f.planRun : smNumNewRun();
    f.planRun = 0;
    // The instruction running: the entry of its offset.
    SmPlainInsn* ip = insns + pc;
    goto * ip->handler;
    // A handler goes on at the entry it leaves in ip, or leaves the loop
    // there; an entry of a compiled statement sends the statement to the
    // general path from its start instead.
#define SM_PLAIN(label, step) \
  label:                      \
  if (!(step)) goto leave;    \
  goto * ip->handler
#define SM_PLAIN_NUM(label, step) \
  label:                          \
  if (!(step)) goto numBail;      \
  goto * ip->handler
#define SM_PLAIN_GO(label, step) \
  label:                         \
  switch (step) {                \
    case SM_PLAIN_ON:            \
      goto * ip->handler;        \
    case SM_PLAIN_BAIL:          \
      goto numBail;              \
    case SM_PLAIN_STALE:         \
      goto numStale;             \
    case SM_PLAIN_LEAVE:         \
      goto leave;                \
  }                              \
  goto leave
  decode:
    pc = static_cast<int>(ip - insns);
    smExePlainDecode(f, insns, function->code, function->codeLength, run.symbolCount, cells, handlers, pc);
    goto * ip->handler;
  numBail:
    // The statement runs on the general path from its first instruction:
    // nothing it does has been done.
    ip = numAt + 5;
    goto leave;
  numStale:
    if (!smPlainNumStale(run, &&decode, numAt, ip)) goto numBail;
    goto * ip->handler;
    // Pushes.
    SM_PLAIN(pushIdByte, smPlainPushSymbol(cells, full, 2, ip, sp));
    SM_PLAIN(pushId, smPlainPushSymbol(cells, full, 3, ip, sp));
    SM_PLAIN(pushIntByte, smPlainPushNumber(full, false, 2, ip, sp));
    SM_PLAIN(pushInt, smPlainPushNumber(full, false, 5, ip, sp));
    SM_PLAIN(pushReal, smPlainPushNumber(full, true, 5, ip, sp));
    SM_PLAIN(pushLogical, smPlainPushLogical(full, ip, sp));
    SM_PLAIN(pushText, smPlainPushText(run, tempsPending, ip, sp));
    SM_PLAIN(pushTextCall, smPlainPushTextCall(run, tempsPending, ip, sp));
    SM_PLAIN(pushCompare, smPlainPushCompare(e, cells, base, full, ip, sp));
    SM_PLAIN(pushCompareBranch, smPlainPushCompareBranch(e, cells, base, full, insns, countdown, stops, ip, sp));
    SM_PLAIN(pushNot, smPlainPushNot(cells, full, ip, sp));
    SM_PLAIN(pushAndOr, smPlainPushAndOr(cells, base, full, ip, sp));
    SM_PLAIN(pushBranch, smPlainPushBranch(cells, full, insns, countdown, stops, ip, sp));
    // Texts.
    SM_PLAIN(assignText, smPlainAssignText(run, ip, sp));
    SM_PLAIN(appendTextAssign, smPlainAppendTextAssign(run, ip, sp));
    SM_PLAIN(appendTextCompare, smPlainAppendTextCompare(run, ip, sp));
    SM_PLAIN(compareText, smPlainCompareText(run, ip, sp));
    SM_PLAIN(join, smPlainJoin(run, tempsPending, ip, sp));
    SM_PLAIN(joinAssign, smPlainJoinAssign(run, ip, sp));
    // Arithmetic.
#define SM_PLAIN_ARITHMETIC(name, opcode)                                  \
  SM_PLAIN(name, smPlainOperator<opcode>(e, base, ip, sp));                \
  SM_PLAIN(name##Constant, smPlainConstantRight<opcode>(e, base, ip, sp)); \
  SM_PLAIN(name##Variable, smPlainVariableRight<opcode>(e, cells, base, ip, sp))
    SM_PLAIN_ARITHMETIC(plus, SM_OPR_PLUS);
    SM_PLAIN_ARITHMETIC(minus, SM_OPR_MINUS);
    SM_PLAIN_ARITHMETIC(times, SM_OPR_TIMES);
    SM_PLAIN_ARITHMETIC(divide, SM_OPR_DIVIDE);
#undef SM_PLAIN_ARITHMETIC
    SM_PLAIN(power, smPlainPower(e, base, ip, sp));
    SM_PLAIN(unary, smPlainUnary(e, base, ip, sp));
    // Comparisons and LOGICAL operators.
    SM_PLAIN(compare, smPlainCompareTop(e, base, ip, sp));
    SM_PLAIN(compareBranch, smPlainCompareBranch(e, base, insns, countdown, stops, ip, sp));
    SM_PLAIN(logicalNot, smPlainLogicalNot(base, ip, sp));
    SM_PLAIN(logicalAndOr, smPlainLogicalAndOr(base, ip, sp));
    // Jumps.
    SM_PLAIN(until, smPlainUntil(base, insns, countdown, stops, ip, sp));
    SM_PLAIN(branchFalse, smPlainBranchFalse(base, insns, ip, sp));
    SM_PLAIN(jump, smPlainJump(insns, ip));
    SM_PLAIN(loopJump, smPlainLoopJump(insns, countdown, stops, ip));
    SM_PLAIN(nothing, smPlainNothing(ip));
    // SWITCH constructs.
    SM_PLAIN(switchValue, smPlainSwitchValue(run, ip, sp));
    SM_PLAIN(caseValue, smPlainCaseValue(run, ip, sp));
    SM_PLAIN(caseTest, smPlainCaseTest(run, ip));
    SM_PLAIN(caseEnd, smPlainCaseEnd(run, ip));
    SM_PLAIN(switchEnd, smPlainSwitchEnd(run, ip));
    // Assignments, elements, statements and RETURN.
    SM_PLAIN(assign, smPlainAssign<false>(e, base, ip, sp));
    SM_PLAIN(equal, smPlainAssign<true>(e, base, ip, sp));
    SM_PLAIN(compound, smPlainCompound(e, base, ip, sp));
    SM_PLAIN(element, smPlainElement(run, ip, sp));
    SM_PLAIN(stmt, smPlainStatement(run, tempsPending, ip, sp));
    SM_PLAIN(returnValue, smPlainReturn(run, ip, sp));
    // Calls and FOR loops.
    SM_PLAIN(funcCall, smPlainFuncCall(run, tempsPending, checkRun, ip, sp));
    SM_PLAIN(forEqual, smPlainForEqual(run, ip));
    SM_PLAIN(forInit, smPlainForInit(run, ip, sp));
    SM_PLAIN(forLimit, smPlainForLimit(run, ip, sp));
    SM_PLAIN(forTest, smPlainForTest(run, ip));
    SM_PLAIN(endFor, smPlainEndFor(run, countdown, ip));
    // Compiled statements of plain numbers: the statement number, its
    // guards, then loads, operations and stores on registers.
    SM_PLAIN_GO(numStmt, smPlainNumStatement(run, tempsPending, checkRun, numAt, ip, sp));
    SM_PLAIN_GO(numGuardState, smPlainGuardGeneration(smNumStateHolds(f), SmBltGeneration(), ip));
    SM_PLAIN_GO(numGuardFunctions, smPlainGuardGeneration(smNumCallsHold(e), SmFuncGeneration(), ip));
    SM_PLAIN_GO(numGuardTable, smPlainGuardGeneration(true, SmFuncGeneration(), ip));
    SM_PLAIN_NUM(numGuardVar, smPlainGuard(smNumVarsHold(cells, *ip), ip));
    SM_PLAIN_NUM(numGuardArray, smPlainGuard(smNumArrayHolds(f, cells, *ip), ip));
    SM_PLAIN_NUM(numGuardRef, smPlainGuard(smNumRefHolds(cells, *ip), ip));
    SM_PLAIN_NUM(numGuardBound, smPlainGuard(smNumBoundHolds(cells, *ip), ip));
    SM_PLAIN_NUM(numGuardText, smPlainGuard(smNumTextHolds(cells, *ip), ip));
    SM_PLAIN_NUM(numGuardType, smPlainGuard(nregs[ip->op].type == ip->type, ip));
    SM_PLAIN_NUM(numChecked, false);
    SM_PLAIN(numMark, smPlainNumMark(numAt, checkRun, ip));
    SM_PLAIN(numEnd, smPlainJump(insns, ip));
    SM_PLAIN_NUM(numLoadVar, smPlainNumLoadVar(nregs, cells, ip));
    SM_PLAIN_NUM(numLoadRef, smPlainNumLoadRef(nregs, cells, ip));
    SM_PLAIN_NUM(numLoadConst, smPlainNumLoadConst(nregs, ip));
    SM_PLAIN_NUM(numLoadElement, smPlainNumLoadElement(nregs, cells, ip));
    SM_PLAIN_NUM(numLoadFlat, smPlainNumLoadFlat(nregs, cells, ip));
    SM_PLAIN_NUM(numMove, smPlainNumMove(nregs, ip));
    SM_PLAIN_NUM(numConvert, smPlainNumConvert(nregs, ip));
#define SM_PLAIN_NUM_OPS(name, opcode)                                        \
  SM_PLAIN_NUM(name##Reg, smPlainNumOnReg<opcode>(nregs, ip));                \
  SM_PLAIN_NUM(name##Const, smPlainNumOnConst<opcode>(nregs, ip));            \
  SM_PLAIN_NUM(name##Var, smPlainNumOnVar<opcode>(nregs, cells, ip));         \
  SM_PLAIN_NUM(name##VarConst, smPlainNumVarConst<opcode>(nregs, cells, ip)); \
  SM_PLAIN_NUM(name##ConstVar, smPlainNumConstVar<opcode>(nregs, cells, ip))
    SM_PLAIN_NUM_OPS(numPlus, SM_OPR_PLUS);
    SM_PLAIN_NUM_OPS(numMinus, SM_OPR_MINUS);
    SM_PLAIN_NUM_OPS(numTimes, SM_OPR_TIMES);
    SM_PLAIN_NUM_OPS(numDivide, SM_OPR_DIVIDE);
#undef SM_PLAIN_NUM_OPS
#define SM_PLAIN_TYPED(name, opcode, lt, rt)                                              \
  SM_PLAIN_NUM(name##Reg, (smPlainTypedReg<opcode, lt, rt>(nregs, ip)));                  \
  SM_PLAIN_NUM(name##Const, (smPlainTypedConst<opcode, lt, rt>(nregs, ip)));              \
  SM_PLAIN_NUM(name##Var, (smPlainTypedVar<opcode, lt, rt>(nregs, cells, ip)));           \
  SM_PLAIN_NUM(name##VarConst, (smPlainTypedVarConst<opcode, lt, rt>(nregs, cells, ip))); \
  SM_PLAIN_NUM(name##ConstVar, (smPlainTypedConstVar<opcode, lt, rt>(nregs, cells, ip)))
#define SM_PLAIN_TYPED_PAIRS(name, opcode)                            \
  SM_PLAIN_TYPED(name##II, opcode, SM_TYPE_INTEGER, SM_TYPE_INTEGER); \
  SM_PLAIN_TYPED(name##IR, opcode, SM_TYPE_INTEGER, SM_TYPE_REAL);    \
  SM_PLAIN_TYPED(name##RI, opcode, SM_TYPE_REAL, SM_TYPE_INTEGER);    \
  SM_PLAIN_TYPED(name##RR, opcode, SM_TYPE_REAL, SM_TYPE_REAL)
    SM_PLAIN_TYPED_PAIRS(numTPlus, SM_OPR_PLUS);
    SM_PLAIN_TYPED_PAIRS(numTMinus, SM_OPR_MINUS);
    SM_PLAIN_TYPED_PAIRS(numTTimes, SM_OPR_TIMES);
    SM_PLAIN_TYPED_PAIRS(numTDivide, SM_OPR_DIVIDE);
#undef SM_PLAIN_TYPED_PAIRS
#undef SM_PLAIN_TYPED
    SM_PLAIN_NUM(numCall, smPlainNumCall(nregs, ip));
    SM_PLAIN_NUM(numModConst, smPlainNumModConst(nregs, ip));
    SM_PLAIN_NUM(numModMagic, smPlainNumModMagic(nregs, nregs[ip->length].i, ip));
    SM_PLAIN_NUM(numModMagicVar, smPlainNumModMagic(nregs, smExePlainSymbol(cells, ip->v.i)->value.i, ip));
    SM_PLAIN_NUM(numIndexFirst, smPlainNumIndexFirst(nregs, cells, ip));
    SM_PLAIN_NUM(numIndexNext, smPlainNumIndexNext(nregs, cells, ip));
    SM_PLAIN_NUM(numCheckElement, smPlainNumCheckElement(nregs, cells, ip));
    SM_PLAIN_NUM(numStoreFlat, smPlainNumStoreFlat(nregs, cells, ip));
    SM_PLAIN_NUM(numStoreElement, smPlainNumStoreElement(nregs, cells, ip));
    SM_PLAIN_NUM(numKeepElement, smPlainNumKeepElement(run, nregs, ip, sp));
    SM_PLAIN_NUM(numStoreVarEnd, smPlainNumStoreVarEnd(nregs, cells, insns, ip));
    SM_PLAIN_NUM(numStoreSameEnd, smPlainNumStoreSameEnd(nregs, cells, insns, ip));
    SM_PLAIN_NUM(numStoreKeepEnd, smPlainNumStoreKeepEnd(nregs, cells, insns, ip, sp));
    SM_PLAIN_NUM(numStoreBoundEnd, smPlainNumStoreBoundEnd(nregs, cells, insns, ip));
    SM_PLAIN(numScript, smPlainNumScript(run, nregs, numAt, checkRun, ip, sp));
    SM_PLAIN(numReturn, smPlainNumReturn(run, nregs, ip));
#undef SM_PLAIN_GO
#undef SM_PLAIN_NUM
#undef SM_PLAIN
  leave:
    pc = static_cast<int>(ip - insns);
    e.top = static_cast<int>(sp - e.slots);
    function->codeOffset = pc;
    return pc;
  }
}

void SmExePlainForget(const SmFunction* function) {
  for (SmPlainCacheEntry& entry : smPlainCache) {
    if (entry.function != function || !function) continue;
    // Frames still running on the code free it with the entry's next use.
    if (entry.users > 0) {
      entry.function = nullptr;
      continue;
    }
    if (entry.insns) MEM_FREE(MEM_APPL_SM, entry.insns);
    if (entry.code) MEM_FREE(MEM_APPL_SM, entry.code);
    entry = SmPlainCacheEntry{};
  }
}
