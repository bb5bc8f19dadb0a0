// The compiler of the register form: a function's byte code turned once
// into the operations of its plan, and the plans of the functions it calls
// settled together (see smexepure.h and smexepureplan.h).
#include "sm/execute/smexepure.h"
#include "sm/execute/smexepureplan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "sm/execute/smarray.h"
#include "sm/execute/smexe.h"
#include "sm/execute/smexeops.h"
#include "sm/interface/smblt.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltentry.h"
#include "sm/misc/smbltmath.h"
#include "sm/misc/smbltstr.h"
#include "sm/misc/smio.h"
#include "sm/parser/smcode.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/strings/str.h"

namespace {

SmPurePlan smPurePlans[SM_PURE_PLANS];
unsigned smPureFunctions = 0, smPureBuiltins = 0;
bool smPureStarted = false;
// A plan was compiled since the plans were last settled.
bool smPureCompiled = false;

// Drops every plan when the function table or the registry has changed.
void smPureCheckGeneration() {
  const unsigned functions = SmFuncGeneration(), builtins = SmBltGeneration();
  if (smPureStarted && functions == smPureFunctions && builtins == smPureBuiltins) return;
  smPureStarted = true;
  smPureFunctions = functions;
  smPureBuiltins = builtins;
  for (SmPurePlan& p : smPurePlans) {
    p.function = nullptr;
    p.state = SM_PURE_EMPTY;
  }
}

// The plan entry of a function (claimed when it has none); null when the
// table is full.
SmPurePlan* smPureEntry(SmFunction* fn) {
  const std::uintptr_t h = (reinterpret_cast<std::uintptr_t>(fn) >> 4) % SM_PURE_PLANS;
  for (int i = 0; i < SM_PURE_PLANS; ++i) {
    SmPurePlan& p = smPurePlans[(h + static_cast<std::uintptr_t>(i)) % SM_PURE_PLANS];
    if (p.function == fn) return &p;
    if (!p.function) {
      p.function = fn;
      p.state = SM_PURE_EMPTY;
      return &p;
    }
  }
  return nullptr;
}

bool smPureNumber(int type) { return type == SM_TYPE_INTEGER || type == SM_TYPE_REAL; }

// The operations that never abandon a run nor read what host code changes
// but variables: those that may follow a line written.
bool smPureAfterWrite(int code) {
  switch (code) {
    case SMP_IDIV:
    case SMP_IMOD:
    case SMP_RDIV:
    case SMP_RPOW:
    case SMP_BUILTIN:
    case SMP_CALL:
    case SMP_ELEMENT:
    case SMP_ELEMADDR:
    case SMP_ESTORE:
    case SMP_ECOMPOUND:
    case SMP_ELEMENT1:
    case SMP_ELEMENT2:
    case SMP_ESET1:
    case SMP_ECOMP1:
    case SMP_ELOAD:
    case SMP_EADD:
    case SMP_STORE:
    case SMP_FORTEST:
    case SMP_FORSTEP:
    case SMP_LOOP:
    case SMP_LOOPF:
    case SMP_GIVEUP:
      return false;
    default:
      return true;
  }
}

SmPurePlan* smPurePlanFor(SmFunction* fn, int nesting);

// An entry of the evaluation stack as the compiler follows it.
// A STRING local is its length in a slot (k its declared length), a text
// constant its length (k).
constexpr int SMP_E_VAR = 1, SMP_E_TEMP = 2, SMP_E_CONST = 3, SMP_E_NAME = 4, SMP_E_DEAD = 5, SMP_E_ARRAY = 6,
              SMP_E_TEXT = 7, SMP_E_TEXT_LOCAL = 8, SMP_E_LITERAL = 9;
// An element read (its value in the slot, k its SMP_ELEMENT op) and a
// GLOBAL or STATIC variable (k its cell), read when an operator takes it
// as the general path reads it. A join's text lies at its position.
constexpr int SMP_E_ELEMENT = 10, SMP_E_CELL = 11, SMP_E_JOIN = 12;
struct SmPureEntry {
  int kind;
  int type;
  int slot;
  std::int32_t k;
  int symbol;
};

// The parts of an instruction the compiler reads.
struct SmPureStep {
  const unsigned char* code;
  int length;
  int at;
  int opcode;
  const unsigned char* operand;
  int size;
  int incoming;
};

// The opcodes of statements that steer (see SmPureCompiler::controlStep).
bool smPureSteers(int opcode) {
  switch (opcode) {
    case SM_OPR_IF_THEN:
    case SM_OPR_ELSE_IF_THEN:
    case SM_OPR_WHILE:
    case SM_OPR_END_WHILE:
    case SM_OPR_REPEAT:
    case SM_OPR_SWITCH:
    case SM_OPR_CASE_EXPR:
    case SM_OPR_CASE:
    case SM_OPR_END_CASE:
    case SM_OPR_DEFAULT:
    case SM_OPR_END_SWITCH:
    case SM_OPR_END_REPEAT:
    case SM_OPR_UNTIL:
    case SM_OPR_END_THEN:
    case SM_OPR_ELSE:
    case SM_OPR_END_IF:
    case SM_OPR_END_FUNCTION:
    case SM_OPR_FOR_EQUAL:
    case SM_OPR_FOR_INIT:
    case SM_OPR_FOR_TO:
    case SM_OPR_FOR_BY:
    case SM_OPR_FOR:
    case SM_OPR_END_FOR:
    case SM_OPR_BREAK:
    case SM_OPR_CONTINUE:
    case SM_OPR_RETURN_EXPR:
      return true;
    default:
      return false;
  }
}

class SmPureCompiler {
 public:
  SmPureCompiler(SmPurePlan& plan, int depth, bool held) : p(plan), nesting(depth), holdConstants(held) {}
  bool compile();
  bool expressionStep(const SmPureStep& x);
  bool controlStep(const SmPureStep& x);
  bool reachable_ = true;  // the instruction being compiled can be followed
  bool heldConstants() const { return !constants.empty(); }

 private:
  SmPurePlan& p;
  int nesting;
  // INTEGER and REAL constants of the code held in slots of their own, set
  // at each call: a constant operand is read there.
  bool holdConstants;
  struct Constant {
    int type;
    std::int32_t bits;
    int slot;
  };
  std::vector<Constant> constants;
  void holdConstant(int type, std::int32_t bits) {
    for (const Constant& c : constants)
      if (c.type == type && c.bits == bits) return;
    if (constants.size() < 16) constants.push_back(Constant{type, bits, -1});
  }
  SmFunction* fn = nullptr;
  int tempBase = 0;
  int statement = 0;
  std::vector<SmPureEntry> stack;
  std::vector<int> slotOf;      // symbol -> slot, -1 for a name
  std::vector<int> cellOf;      // symbol -> cell, -1 for none
  std::vector<int> arrayOf;     // symbol -> the position of a local array, -1 for none
  std::vector<int> textAt;      // symbol -> a STRING local's byte in the text room
  std::vector<int> opAt;        // code offset -> first op, -1 inside an instruction
  std::vector<int> heightAt;    // code offset -> the most entries a jump brings, -1 none
  std::vector<int> jumpTarget;  // op -> code offset of its target, -1 none

  bool symbols();
  int emit(std::uint8_t code, int d, int a, int b, std::int32_t k) {
    p.ops.push_back(
        SmPureOp{code, static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), k, 0});
    jumpTarget.push_back(-1);
    return static_cast<int>(p.ops.size()) - 1;
  }
  int temp(int position) const { return tempBase + position; }
  bool push(const SmPureEntry& entry) {
    stack.push_back(entry);
    const int height = static_cast<int>(stack.size());
    if (height > p.peak) p.peak = height;
    return temp(height) < SM_PURE_SLOTS;
  }
  // The slot of a number or logical entry at its position, a constant
  // loaded into the position's temporary.
  int slot(int position) {
    const SmPureEntry& e = stack[static_cast<size_t>(position)];
    if (e.kind == SMP_E_CONST) {
      for (const Constant& c : constants)
        if (c.type == e.type && c.bits == e.k && c.slot >= 0) return c.slot;
      emit(SMP_CONST, temp(position), 0, 0, e.k);
      return temp(position);
    }
    if (e.kind == SMP_E_CELL) {
      emit(SMP_LOAD, temp(position), 0, 0, e.k);
      return temp(position);
    }
    return e.slot;
  }
  bool numberAt(int position) const {
    const SmPureEntry& e = stack[static_cast<size_t>(position)];
    return (e.kind == SMP_E_VAR || e.kind == SMP_E_TEMP || e.kind == SMP_E_CONST || e.kind == SMP_E_ELEMENT ||
            e.kind == SMP_E_CELL) &&
           smPureNumber(e.type);
  }
  // The number on top of the stack as a slot of the given type: its own,
  // or the top's temporary holding it converted.
  int valueAs(int type) {
    const int h = static_cast<int>(stack.size());
    const SmPureEntry& e = stack.back();
    if (e.type == type) {
      if (e.kind == SMP_E_CONST) {
        emit(SMP_CONST, temp(h - 1), 0, 0, e.k);
        return temp(h - 1);
      }
      return slot(h - 1);
    }
    const int a = slot(h - 1);
    emit(type == SM_TYPE_INTEGER ? SMP_TOINT : SMP_TOREAL, temp(h - 1), a, 0, 0);
    return temp(h - 1);
  }
  bool writeTarget(const SmPureEntry& target, bool* fused);
  void reuseTargetPlace(int place);
  bool write(bool line, int n);
  bool logicalAt(int position) const {
    const SmPureEntry& e = stack[static_cast<size_t>(position)];
    return (e.kind == SMP_E_TEMP || e.kind == SMP_E_CONST || e.kind == SMP_E_VAR) && e.type == SM_TYPE_LOGICAL;
  }
  void deaden() {
    for (SmPureEntry& e : stack) e.kind = SMP_E_DEAD;
  }
  bool jumpTo(int op, int target, int at, int length) {
    if (target <= at || target > length) return false;
    jumpTarget[static_cast<size_t>(op)] = target;
    const int height = static_cast<int>(stack.size());
    if (heightAt[static_cast<size_t>(target)] < height) heightAt[static_cast<size_t>(target)] = height;
    return true;
  }
  bool arithmetic(int opcode);
  bool textArg(int position, SmPureTextArg* x) const {
    const SmPureEntry& e = stack[static_cast<size_t>(position)];
    if (e.kind == SMP_E_TEXT_LOCAL)
      *x = SmPureTextArg{SMP_T_LOCAL, static_cast<std::uint8_t>(e.slot), textAt[static_cast<size_t>(e.symbol)], e.k};
    else if (e.kind == SMP_E_LITERAL)
      *x = SmPureTextArg{SMP_T_CONSTANT, 0, e.slot, 0};
    else if (e.kind == SMP_E_JOIN)
      *x = SmPureTextArg{SMP_T_JOIN, 0, e.slot, 0};
    else if (e.kind == SMP_E_TEXT)
      *x = SmPureTextArg{SMP_T_PARAM, static_cast<std::uint8_t>(e.slot), 0, 0};
    else
      return false;
    return true;
  }
  int textOp(const SmPureTextArg& x, const SmPureTextArg& y, int which) {
    p.textOps.push_back(SmPureTextOp{x, y, which, x});
    return static_cast<int>(p.textOps.size()) - 1;
  }
  bool join();
  bool compare(int opcode);
  bool assign(bool keep);
  bool compound(int sign);
  bool call(int n);
  bool element(int n);
  // The FOR loops of the code, each with a limit and a step slot from
  // loopBase on, and those open where the compiler is.
  struct Loop {
    int variable;
    int type;
    int limit;
    int step;
    int test;  // code offset of the loop's test
  };
  int loopCount = 0;
  int loopBase = 0;
  int loopsMade = 0;
  std::vector<Loop> loops;
  // The WHILE and REPEAT loops open where the compiler is: the code offset
  // of a WHILE's END WHILE, of a REPEAT's REPEAT (negated, -1 - offset).
  std::vector<int> blocks;
  int blockCount = 0;
  // The SWITCHes of numbers, each with a slot for its value and one for
  // whether the CASE being tested matched, from switchBase on; those open
  // where the compiler is, with the CASE values of their current arm.
  struct Switch {
    int value;
    int type;
    int matched;
    int cases;
  };
  int switchCount = 0;
  int switchBase = 0;
  int switchesMade = 0;
  std::vector<Switch> switches;
  bool toSlot(int target, int type);
  bool branchUnless(int at, int length, int target, int incoming);
  bool inBlock(int end) const {
    for (int b : blocks)
      if (b == end) return true;
    return false;
  }
};

bool SmPureCompiler::symbols() {
  const int n = fn->symbolCount;
  if (n < 0 || n > SM_PURE_SLOTS) return false;
  slotOf.assign(static_cast<size_t>(n), -1);
  cellOf.assign(static_cast<size_t>(n), -1);
  arrayOf.assign(static_cast<size_t>(n), -1);
  textAt.assign(static_cast<size_t>(n), -1);
  bool seen[SM_PURE_ARGS] = {};
  int params = 0;
  for (int i = 0; i < n; ++i) {
    const SmValue* s = fn->symbols[i];
    if (!s) return false;
    if (s->storageClass == SM_CLASS_ARGUMENT || s->storageClass == SM_CLASS_READONLY_ARG) {
      const int position = s->value.i;
      // A STRING scalar parameter is read for its lengths, or passed on.
      const bool text = s->dataType == SM_TYPE_STRING && !s->bounds;
      const bool logical = s->dataType == SM_TYPE_LOGICAL && !s->bounds;
      if (position < 0 || position >= SM_PURE_ARGS || seen[position] ||
          (!smPureNumber(s->dataType) && !text && !logical))
        return false;
      seen[position] = true;
      // An array parameter is read only, element by element, or passed on.
      p.paramTypes[position] = static_cast<std::uint8_t>(s->dataType | (s->bounds ? SM_PURE_ARRAY : 0));
      if (s->storageClass == SM_CLASS_READONLY_ARG) p.readonly = static_cast<std::uint8_t>(p.readonly | 1 << position);
      slotOf[static_cast<size_t>(i)] = position;
      if (position + 1 > params) params = position + 1;
    }
  }
  for (int k = 0; k < params; ++k)
    if (!seen[k]) return false;
  p.paramCount = params;
  int slot = params;
  for (int i = 0; i < n; ++i) {
    const SmValue* s = fn->symbols[i];
    if (s->storageClass == SM_CLASS_ARGUMENT || s->storageClass == SM_CLASS_READONLY_ARG) continue;
    if (s->storageClass == SM_CLASS_UNDECLARED) continue;  // a name called
    // GLOBAL and STATIC INTEGER and REAL scalars.
    if (s->storageClass == SM_CLASS_GLOBAL_REF || s->storageClass == SM_CLASS_STATIC_REF) {
      const bool global = s->storageClass == SM_CLASS_GLOBAL_REF;
      const SmValue* storage = global ? nullptr : s->value.ref;
      if (s->bounds || !smPureNumber(s->dataType) || (s->flags & (SM_FLAG_VIRTUAL_STRING | SM_FLAG_READONLY)) ||
          (global ? !s->name
                  : !storage || storage->storageClass != SM_CLASS_STATIC_CELL || storage->bounds ||
                        storage->dataType != s->dataType) ||
          p.cells.size() >= SM_PURE_SLOTS)
        return false;
      cellOf[static_cast<size_t>(i)] = static_cast<int>(p.cells.size());
      p.cells.push_back(SmPureCell{s->value.ref, global ? s->name : nullptr, s->dataType});
      p.cellData.push_back(global ? nullptr : s->value.ref);
      p.globals = p.globals || global;
      continue;
    }
    if (s->storageClass == SM_CLASS_LOCAL && s->bounds && smPureNumber(s->dataType) &&
        !(s->flags & (SM_FLAG_VIRTUAL_STRING | SM_FLAG_READONLY))) {
      const int dims = s->bounds[0];
      const int position = params + static_cast<int>(p.localArrays.size());
      if (dims < 1 || dims > SM_PURE_DIMS || position >= SM_PURE_ARGS) return false;
      std::int64_t count = 1;
      for (int d = 0; d < dims; ++d) {
        const std::int64_t extent = static_cast<std::int64_t>(s->bounds[2 + 2 * d]) - s->bounds[1 + 2 * d] + 1;
        if (extent < 1) return false;
        count *= extent;
        if (count > SM_PURE_LOCAL_WORDS) return false;
      }
      const int offset = p.localArrays.empty() ? 0 : p.localArrays.back().offset + p.localArrays.back().count;
      if (offset + count > SM_PURE_LOCAL_WORDS) return false;
      p.localArrays.push_back(SmPureLocalArray{s->bounds, s->dataType, position, offset, static_cast<int>(count)});
      arrayOf[static_cast<size_t>(i)] = position;
      continue;
    }
    // A STRING local of fixed length starts empty: its length, 0, and its
    // characters in the frame's text room.
    if (s->storageClass == SM_CLASS_LOCAL && s->dataType == SM_TYPE_STRING && !s->bounds && s->maxLen >= 0 &&
        s->maxLen <= SM_PURE_TEXT_MAX && !(s->flags & (SM_FLAG_VIRTUAL_STRING | SM_FLAG_READONLY))) {
      if (p.textBytes + s->maxLen > SM_PURE_TEXT_ROOM) return false;
      textAt[static_cast<size_t>(i)] = p.textBytes;
      p.textBytes += s->maxLen;
      p.init[slot].i = 0;
      slotOf[static_cast<size_t>(i)] = slot++;
      continue;
    }
    // INTEGER, REAL and LOGICAL scalars, their words as declared.
    if (s->storageClass != SM_CLASS_LOCAL || s->bounds ||
        (!smPureNumber(s->dataType) && s->dataType != SM_TYPE_LOGICAL) ||
        (s->flags & (SM_FLAG_VIRTUAL_STRING | SM_FLAG_READONLY)))
      return false;
    p.init[slot].i = s->value.i;
    slotOf[static_cast<size_t>(i)] = slot++;
  }
  loopBase = slot;
  for (int k = 0; k < 2 * loopCount && slot < SM_PURE_SLOTS; ++k) p.init[slot++].i = 0;
  switchBase = slot;
  for (int k = 0; k < 2 * switchCount && slot < SM_PURE_SLOTS; ++k) p.init[slot++].i = 0;
  for (Constant& c : constants) {
    if (slot >= SM_PURE_SLOTS) break;
    p.init[slot].i = c.bits;
    c.slot = slot++;
  }
  p.localCount = slot - params;
  tempBase = slot;
  return slot < SM_PURE_SLOTS;
}

bool SmPureCompiler::arithmetic(int opcode) {
  const int h = static_cast<int>(stack.size());
  if (h < 2 || !numberAt(h - 2) || !numberAt(h - 1)) return false;
  const SmPureEntry l = stack[static_cast<size_t>(h - 2)], r = stack[static_cast<size_t>(h - 1)];
  const int d = temp(h - 2);
  int type;
  if (l.type == SM_TYPE_INTEGER && r.type == SM_TYPE_INTEGER) {
    type = SM_TYPE_INTEGER;
    if (r.kind == SMP_E_CONST && (opcode == SM_OPR_PLUS || opcode == SM_OPR_MINUS || opcode == SM_OPR_TIMES)) {
      const std::uint8_t code = opcode == SM_OPR_PLUS ? SMP_IADDK : (opcode == SM_OPR_MINUS ? SMP_ISUBK : SMP_IMULK);
      const int a = slot(h - 2);
      emit(code, d, a, 0, r.k);
    } else {
      const int a = slot(h - 2), b = slot(h - 1);
      std::uint8_t code = SMP_IPOW;
      if (opcode == SM_OPR_PLUS) code = SMP_IADD;
      if (opcode == SM_OPR_MINUS) code = SMP_ISUB;
      if (opcode == SM_OPR_TIMES) code = SMP_IMUL;
      if (opcode == SM_OPR_DIVIDE) code = SMP_IDIV;
      emit(code, d, a, b, 0);
    }
  } else {
    type = SM_TYPE_REAL;
    const int a = slot(h - 2), b = slot(h - 1);
    std::uint8_t code = SMP_RPOW;
    if (opcode == SM_OPR_PLUS) code = SMP_RADD;
    if (opcode == SM_OPR_MINUS) code = SMP_RSUB;
    if (opcode == SM_OPR_TIMES) code = SMP_RMUL;
    if (opcode == SM_OPR_DIVIDE) code = SMP_RDIV;
    emit(code, d, a, b, (l.type == SM_TYPE_INTEGER ? 1 : 0) | (r.type == SM_TYPE_INTEGER ? 2 : 0));
  }
  stack.resize(static_cast<size_t>(h - 2));
  return push(SmPureEntry{SMP_E_TEMP, type, d, 0, -1});
}

// x // y of texts: the join's text at its position.
bool SmPureCompiler::join() {
  const int h = static_cast<int>(stack.size());
  SmPureTextArg x, y;
  if (h < 2 || !textArg(h - 2, &x) || !textArg(h - 1, &y)) return false;
  emit(SMP_TJOIN, 0, 0, 0, textOp(x, y, h - 2));
  stack.resize(static_cast<size_t>(h - 2));
  return push(SmPureEntry{SMP_E_JOIN, SM_TYPE_STRING, h - 2, 0, -1});
}

bool SmPureCompiler::compare(int opcode) {
  const int h = static_cast<int>(stack.size());
  if (h < 2) return false;
  const int which = opcode - SM_OPR_EQUALITY;  // EQ NE LT LE GT GE
  const SmPureEntry l = stack[static_cast<size_t>(h - 2)], r = stack[static_cast<size_t>(h - 1)];
  const int d = temp(h - 2);
  // Two texts.
  SmPureTextArg x, y;
  if (textArg(h - 2, &x) && textArg(h - 1, &y)) {
    emit(SMP_TCMP, d, 0, 0, textOp(x, y, which));
    stack.resize(static_cast<size_t>(h - 2));
    return push(SmPureEntry{SMP_E_TEMP, SM_TYPE_LOGICAL, d, 0, -1});
  }
  // Two INTEGERs or two LOGICALs compare their words; a REAL with a number
  // compares as the general path orders them (a REAL null as 0). Any other
  // pair is reported by the general path.
  const bool ints = numberAt(h - 2) && numberAt(h - 1) && l.type == SM_TYPE_INTEGER && r.type == SM_TYPE_INTEGER;
  const bool logicals = logicalAt(h - 2) && logicalAt(h - 1);
  if (!ints && !logicals) {
    if (!numberAt(h - 2) || !numberAt(h - 1)) return false;
    const int a = slot(h - 2), b = slot(h - 1);
    // The answers for less, equal and greater of each comparison.
    static const std::uint8_t answers[] = {2, 5, 1, 3, 4, 6};
    emit(SMP_RCMP, d, a, b,
         (l.type == SM_TYPE_INTEGER ? 1 : 0) | (r.type == SM_TYPE_INTEGER ? 2 : 0) | answers[which] << 5);
    stack.resize(static_cast<size_t>(h - 2));
    return push(SmPureEntry{SMP_E_TEMP, SM_TYPE_LOGICAL, d, 0, -1});
  }
  static const std::uint8_t plain[] = {SMP_IEQ, SMP_INE, SMP_ILT, SMP_ILE, SMP_IGT, SMP_IGE};
  static const std::uint8_t constant[] = {SMP_IEQK, SMP_INEK, SMP_ILTK, SMP_ILEK, SMP_IGTK, SMP_IGEK};
  if (r.kind == SMP_E_CONST) {
    const int a = slot(h - 2);
    emit(constant[which], d, a, 0, r.k);
  } else {
    const int a = slot(h - 2), b = slot(h - 1);
    emit(plain[which], d, a, b, 0);
  }
  stack.resize(static_cast<size_t>(h - 2));
  return push(SmPureEntry{SMP_E_TEMP, SM_TYPE_LOGICAL, d, 0, -1});
}

// `v = e` on a local: EQUAL keeps the target's reference as its value.
bool SmPureCompiler::assign(bool keep) {
  const int h = static_cast<int>(stack.size());
  // A text to a STRING local, cut to its declared length.
  SmPureTextArg x, y;
  if (h >= 2 && stack[static_cast<size_t>(h - 2)].kind == SMP_E_TEXT_LOCAL && textArg(h - 2, &x) &&
      textArg(h - 1, &y)) {
    for (int i = 0; i < h - 2; ++i)
      if (stack[static_cast<size_t>(i)].kind != SMP_E_DEAD) return false;
    const SmPureEntry target = stack[static_cast<size_t>(h - 2)];
    // The join just made of two plain operands is made in the target.
    SmPureOp* last = p.ops.empty() ? nullptr : &p.ops.back();
    if (y.kind == SMP_T_JOIN && last && last->code == SMP_TJOIN) {
      SmPureTextOp& t = p.textOps[static_cast<size_t>(last->k)];
      if (t.which == y.at && t.x.kind != SMP_T_JOIN && t.y.kind != SMP_T_JOIN) {
        t.to = x;
        last->code = SMP_TSETJOIN;
        last->d = static_cast<std::uint8_t>(target.slot);
        stack.resize(static_cast<size_t>(h - 2));
        return !keep || push(target);
      }
    }
    // The part just cut from a text is cut into the target.
    if (y.kind == SMP_T_JOIN && last && last->code == SMP_TSUB) {
      SmPureTextOp& t = p.textOps[static_cast<size_t>(last->k)];
      if (t.which == y.at) {
        t.to = x;
        last->code = SMP_TSETSUB;
        last->d = static_cast<std::uint8_t>(target.slot);
        stack.resize(static_cast<size_t>(h - 2));
        return !keep || push(target);
      }
    }
    emit(SMP_TSET, target.slot, 0, 0, textOp(x, y, 0));
    stack.resize(static_cast<size_t>(h - 2));
    return !keep || push(target);
  }
  // A LOGICAL to a LOGICAL local takes its word.
  if (h >= 2 && logicalAt(h - 1) && stack[static_cast<size_t>(h - 2)].kind == SMP_E_VAR &&
      stack[static_cast<size_t>(h - 2)].type == SM_TYPE_LOGICAL) {
    for (int i = 0; i < h - 2; ++i)
      if (stack[static_cast<size_t>(i)].kind != SMP_E_DEAD) return false;
    const SmPureEntry target = stack[static_cast<size_t>(h - 2)], value = stack[static_cast<size_t>(h - 1)];
    if (target.slot < p.paramCount) return false;
    SmPureOp* last = p.ops.empty() ? nullptr : &p.ops.back();
    if (value.kind == SMP_E_TEMP && last && last->d == value.slot && (last->code <= SMP_NOT || last->code == SMP_RCMP))
      last->d = static_cast<std::uint8_t>(target.slot);
    else if (value.kind == SMP_E_CONST)
      emit(SMP_CONST, target.slot, 0, 0, value.k);
    else
      emit(SMP_MOVE, target.slot, value.slot, 0, 0);
    stack.resize(static_cast<size_t>(h - 2));
    return !keep || push(target);
  }
  if (h < 2 || !numberAt(h - 1)) return false;
  for (int i = 0; i < h - 2; ++i)
    if (stack[static_cast<size_t>(i)].kind != SMP_E_DEAD) return false;
  const SmPureEntry target = stack[static_cast<size_t>(h - 2)], value = stack[static_cast<size_t>(h - 1)];
  if (!smPureNumber(target.type)) return false;
  if (target.kind == SMP_E_ELEMENT || target.kind == SMP_E_CELL) {
    bool fused;
    if (!writeTarget(target, &fused)) return false;
    if (target.kind == SMP_E_ELEMENT && !fused) reuseTargetPlace(target.k);
    const int v = valueAs(target.type);
    if (target.kind == SMP_E_CELL) {
      emit(SMP_STORE, 0, v, 0, target.k);
    } else {
      const std::int32_t index = p.ops[static_cast<size_t>(target.k)].k;
      const SmPureElement& e = p.elements[static_cast<size_t>(index)];
      if (fused)
        emit(SMP_ESET1, e.subscripts[0], v, e.array, index);
      else
        emit(SMP_ESTORE, target.slot, v, e.array, index);
    }
    stack.resize(static_cast<size_t>(h - 2));
    // The value of an element assignment is never read here.
    if (keep) return push(target.kind == SMP_E_CELL ? target : SmPureEntry{SMP_E_DEAD, 0, 0, 0, -1});
    return true;
  }
  if (target.kind != SMP_E_VAR || target.slot < p.paramCount) return false;
  if (value.kind == SMP_E_CELL) {
    emit(SMP_LOAD, target.type == value.type ? target.slot : temp(h - 1), 0, 0, value.k);
    if (target.type != value.type)
      emit(target.type == SM_TYPE_INTEGER ? SMP_TOINT : SMP_TOREAL, target.slot, temp(h - 1), 0, 0);
  } else if (target.type == value.type) {
    SmPureOp* last = p.ops.empty() ? nullptr : &p.ops.back();
    if (value.kind == SMP_E_TEMP && last && last->d == value.slot &&
        (last->code <= SMP_NOT || last->code == SMP_BUILTIN || last->code == SMP_CALL))
      last->d = static_cast<std::uint8_t>(target.slot);
    else if (value.kind == SMP_E_CONST)
      emit(SMP_CONST, target.slot, 0, 0, value.k);
    else
      emit(SMP_MOVE, target.slot, value.slot, 0, 0);
  } else {
    const int a = slot(h - 1);
    emit(target.type == SM_TYPE_INTEGER ? SMP_TOINT : SMP_TOREAL, target.slot, a, 0, 0);
  }
  stack.resize(static_cast<size_t>(h - 2));
  if (keep) return push(target);
  return true;
}

// An element or variable assigned: an element of an array parameter that
// is not READONLY (its read becomes the finding of its place), or a
// GLOBAL or STATIC variable.
// An element of one subscript held by a local is found where it is
// written (*fused): its read goes.
bool SmPureCompiler::writeTarget(const SmPureEntry& target, bool* fused) {
  *fused = false;
  if (target.kind == SMP_E_CELL) {
    p.writesCells = true;
    return true;
  }
  SmPureOp& read = p.ops[static_cast<size_t>(target.k)];
  const SmPureElement& e = p.elements[static_cast<size_t>(read.k)];
  if ((read.code != SMP_ELEMENT && read.code != SMP_ELEMENT1 && read.code != SMP_ELEMENT2) || read.d != target.slot ||
      (p.readonly >> e.array & 1))
    return false;
  *fused = e.local;
  read.code = e.local ? SMP_NOP : SMP_ELEMADDR;
  p.writesArrays = true;
  return true;
}

// Whether an op between the finding of an assigned element's place and
// the store leaves every slot but its destination, the arrays and their
// bounds as they were.
bool smPureKeepsPlace(int code) {
  return code <= SMP_NOT || code == SMP_RMODK || code == SMP_RCMP || code == SMP_REQ || code == SMP_BUILTIN ||
         code == SMP_ELEMENT || code == SMP_ELEMENT1 || code == SMP_ELEMENT2 || code == SMP_ELOAD || code == SMP_EADD ||
         code == SMP_LOAD || code == SMP_NOP;
}

// The reads of the element an assignment writes, made with the same
// subscripts in the same slots after its place was found (op place) and
// before any of those slots changes, read at that place: its bounds were
// checked there.
void SmPureCompiler::reuseTargetPlace(int place) {
  const SmPureOp& at = p.ops[static_cast<size_t>(place)];
  const SmPureElement target = p.elements[static_cast<size_t>(at.k)];
  const std::uint8_t offsetSlot = at.d;
  const auto same = [&](const SmPureElement& e) {
    if (e.array != target.array || e.count != target.count || e.offset != target.offset) return false;
    for (int i = 0; i < e.count; ++i)
      if (e.subscripts[i] != target.subscripts[i]) return false;
    return true;
  };
  const auto keeps = [&](const SmPureOp& op) {
    if (op.code == SMP_NOP) return true;
    if (op.d == offsetSlot) return false;
    for (int s = 0; s < target.count; ++s)
      if (op.d == target.subscripts[s]) return false;
    return true;
  };
  const size_t first = static_cast<size_t>(place) + 1;
  size_t end = first;
  for (; end < p.ops.size(); ++end) {
    SmPureOp& op = p.ops[end];
    if (!smPureKeepsPlace(op.code)) break;
    if ((op.code == SMP_ELEMENT || op.code == SMP_ELEMENT1 || op.code == SMP_ELEMENT2) &&
        same(p.elements[static_cast<size_t>(op.k)])) {
      op = SmPureOp{SMP_ELOAD, op.d, offsetSlot, target.array, op.k, 0};
      // An INTEGER sum that takes the element at once adds it from its
      // place, when nothing after reads the element's slot but as the
      // sum's own destination.
      SmPureOp* sum = end + 1 < p.ops.size() ? &p.ops[end + 1] : nullptr;
      if (sum && sum->code == SMP_IADD && (sum->a == op.d) != (sum->b == op.d)) {
        bool read = false;
        for (size_t j = end + 2; j < p.ops.size() && sum->d != op.d; ++j)
          read = read || p.ops[j].a == op.d || p.ops[j].b == op.d;
        if (!read) {
          *sum = SmPureOp{SMP_EADD, sum->d, sum->a == op.d ? sum->b : sum->a, offsetSlot, target.array, 0};
          op.code = SMP_NOP;
        }
      }
    }
    if (!keeps(op)) break;
  }
}

// `v += e` (sign 1) and `v -= e` (sign -1) on a local, an element or a
// GLOBAL or STATIC variable.
bool SmPureCompiler::compound(int sign) {
  const int h = static_cast<int>(stack.size());
  if (h < 2 || !numberAt(h - 1)) return false;
  const SmPureEntry target = stack[static_cast<size_t>(h - 2)], value = stack[static_cast<size_t>(h - 1)];
  if (target.kind == SMP_E_ELEMENT) {
    bool fused;
    if (!writeTarget(target, &fused)) return false;
    const int b = slot(h - 1);
    const int flags =
        (target.type == SM_TYPE_INTEGER ? 1 : 0) | (value.type == SM_TYPE_INTEGER ? 2 : 0) | (sign < 0 ? 4 : 0);
    const std::int32_t index = p.ops[static_cast<size_t>(target.k)].k;
    if (fused)
      emit(SMP_ECOMP1, p.elements[static_cast<size_t>(index)].subscripts[0], b, flags, index);
    else
      emit(SMP_ECOMPOUND, target.slot, b, flags, index);
    stack.resize(static_cast<size_t>(h - 2));
    return push(SmPureEntry{SMP_E_DEAD, 0, 0, 0, -1});
  }
  if (target.kind == SMP_E_CELL) {
    // The variable read into the target's temporary, changed there and
    // stored; the variable stays the value.
    bool fused;
    if (!writeTarget(target, &fused)) return false;
    const int t = temp(h - 2);
    const int b = slot(h - 1);
    emit(SMP_LOAD, t, 0, 0, target.k);
    if (target.type == SM_TYPE_INTEGER && value.type == SM_TYPE_INTEGER) {
      emit(sign > 0 ? SMP_IADD : SMP_ISUB, t, t, b, 0);
    } else {
      const int flags = (target.type == SM_TYPE_INTEGER ? 1 : 0) | (value.type == SM_TYPE_INTEGER ? 2 : 0);
      const int d = target.type == SM_TYPE_REAL ? t : temp(h - 1);
      emit(sign > 0 ? SMP_RADD : SMP_RSUB, d, t, b, flags);
      if (target.type == SM_TYPE_INTEGER) emit(SMP_TOINT, t, d, 0, 0);
    }
    emit(SMP_STORE, 0, t, 0, target.k);
    stack.resize(static_cast<size_t>(h - 1));
    return true;
  }
  if (target.kind != SMP_E_VAR || target.slot < p.paramCount || !smPureNumber(target.type)) return false;
  const int b = slot(h - 1);
  if (target.type == SM_TYPE_INTEGER && value.type == SM_TYPE_INTEGER) {
    emit(sign > 0 ? SMP_IADD : SMP_ISUB, target.slot, target.slot, b, 0);
  } else {
    const int flags = (target.type == SM_TYPE_INTEGER ? 1 : 0) | (value.type == SM_TYPE_INTEGER ? 2 : 0);
    const int d = target.type == SM_TYPE_REAL ? target.slot : temp(h - 1);
    emit(sign > 0 ? SMP_RADD : SMP_RSUB, d, target.slot, b, flags);
    if (target.type == SM_TYPE_INTEGER) emit(SMP_TOINT, target.slot, d, 0, 0);
  }
  stack.resize(static_cast<size_t>(h - 1));
  return true;
}

// A call of a built-in with a form for plain numbers that only computes
// (mod, abs) or of a script function that is itself pure.
bool SmPureCompiler::call(int n) {
  const int h = static_cast<int>(stack.size());
  if (n < 0 || n > SM_PURE_ARGS || h < n + 1) return false;
  const SmPureEntry name = stack[static_cast<size_t>(h - n - 1)];
  if (name.kind != SMP_E_NAME) return false;
  // Arrays and STRINGs go to script functions and the string readers.
  // LOGICAL values go to script functions alone.
  bool arrays = false, locals = false, logicals = false;
  for (int i = h - n; i < h; ++i) {
    const int kind = stack[static_cast<size_t>(i)].kind;
    if (kind == SMP_E_TEXT_LOCAL || kind == SMP_E_LITERAL || kind == SMP_E_JOIN)
      locals = arrays = true;
    else if (kind == SMP_E_ARRAY || kind == SMP_E_TEXT)
      arrays = true;
    else if (logicalAt(i))
      logicals = true;
    else if (!numberAt(i))
      return false;
  }
  const char* text = fn->symbols[name.symbol]->name;
  if (!text || std::strlen(text) >= 64 || StrCmpNoCase(text, "sys_call") == 0) return false;
  const int d = temp(h - n - 1);
  int type;
  if (const SmBltEntry* builtin = SmBltEntryFind(text)) {
    if (logicals) return false;
    if (builtin->function == SmBltIoWriteLine || builtin->function == SmBltIoWrite)
      return write(builtin->function == SmBltIoWriteLine, n);
    // The length or declared length of a STRING parameter.
    const SmPureEntry& one = stack[static_cast<size_t>(h - 1)];
    // The length and declared length of a text constant (its copy's).
    if (n == 1 && one.kind == SMP_E_LITERAL &&
        (builtin->function == SmBltStrLength || builtin->function == SmBltStrMaxLength)) {
      emit(SMP_CONST, d, 0, 0, one.k);
      stack.resize(static_cast<size_t>(h - n - 1));
      return push(SmPureEntry{SMP_E_TEMP, SM_TYPE_INTEGER, d, 0, -1});
    }
    // str_index of two texts.
    SmPureTextArg x, y;
    if (n == 2 && builtin->function == SmBltStrIndex && textArg(h - 2, &x) && textArg(h - 1, &y)) {
      emit(SMP_TEXTINDEX, d, 0, 0, textOp(x, y, 0));
      stack.resize(static_cast<size_t>(h - n - 1));
      return push(SmPureEntry{SMP_E_TEMP, SM_TYPE_INTEGER, d, 0, -1});
    }
    // str_substr of a text from an INTEGER place, of an INTEGER count: the
    // part as a join's text at the call's position.
    if (n == 3 && builtin->function == SmBltStrSubstr && textArg(h - 3, &x) && numberAt(h - 2) && numberAt(h - 1) &&
        stack[static_cast<size_t>(h - 2)].type == SM_TYPE_INTEGER &&
        stack[static_cast<size_t>(h - 1)].type == SM_TYPE_INTEGER) {
      const int a = slot(h - 2), b = slot(h - 1);
      emit(SMP_TSUB, 0, a, b, textOp(x, x, h - n - 1));
      stack.resize(static_cast<size_t>(h - n - 1));
      return push(SmPureEntry{SMP_E_JOIN, SM_TYPE_STRING, h - n - 1, 0, -1});
    }
    if (n == 1 && one.kind == SMP_E_TEXT_LOCAL &&
        (builtin->function == SmBltStrLength || builtin->function == SmBltStrMaxLength)) {
      if (builtin->function == SmBltStrLength)
        emit(SMP_MOVE, d, one.slot, 0, 0);
      else
        emit(SMP_CONST, d, 0, 0, one.k);
      stack.resize(static_cast<size_t>(h - n - 1));
      return push(SmPureEntry{SMP_E_TEMP, SM_TYPE_INTEGER, d, 0, -1});
    }
    if (n == 1 && stack[static_cast<size_t>(h - 1)].kind == SMP_E_TEXT &&
        (builtin->function == SmBltStrLength || builtin->function == SmBltStrMaxLength)) {
      emit(SMP_TEXTLEN, d, stack[static_cast<size_t>(h - 1)].slot, 0, builtin->function == SmBltStrMaxLength ? 1 : 0);
      stack.resize(static_cast<size_t>(h - n - 1));
      return push(SmPureEntry{SMP_E_TEMP, SM_TYPE_INTEGER, d, 0, -1});
    }
    const bool mod = builtin->number == SmBltMthModNumbers && n == 2;
    const bool abs = builtin->number == SmBltMthAbsNumbers && n == 1;
    // The other built-ins of one number that compute from it alone.
    const int form = n == 1 ? SmBltMthNumberFormType(builtin->number) : 0;
    if ((!mod && !abs && !form) || arrays) return false;
    // mod of an INTEGER by an INTEGER constant other than 0 and -1.
    const SmPureEntry& divisor = stack[static_cast<size_t>(h - 1)];
    if (mod && stack[static_cast<size_t>(h - 2)].type == SM_TYPE_INTEGER && divisor.kind == SMP_E_CONST &&
        divisor.type == SM_TYPE_INTEGER && divisor.k != 0 && divisor.k != -1) {
      const int a = slot(h - 2);
      emit(SMP_IMODK, d, a, 0, divisor.k);
      stack.resize(static_cast<size_t>(h - 3));
      return push(SmPureEntry{SMP_E_TEMP, SM_TYPE_INTEGER, d, 0, -1});
    }
    // mod of a REAL by a constant other than 0.
    if (mod && stack[static_cast<size_t>(h - 2)].type == SM_TYPE_REAL && divisor.kind == SMP_E_CONST &&
        (divisor.type == SM_TYPE_INTEGER ? divisor.k != 0
                                         : divisor.type == SM_TYPE_REAL && smExeBitsReal(divisor.k) != 0.0f)) {
      const int a = slot(h - 2);
      emit(SMP_RMODK, d, a, divisor.type == SM_TYPE_REAL ? 1 : 0, divisor.k);
      stack.resize(static_cast<size_t>(h - 3));
      return push(SmPureEntry{SMP_E_TEMP, SM_TYPE_REAL, d, 0, -1});
    }
    // mod of two INTEGERs.
    if (mod && stack[static_cast<size_t>(h - 2)].type == SM_TYPE_INTEGER && divisor.type == SM_TYPE_INTEGER) {
      const int a = slot(h - 2), b = slot(h - 1);
      emit(SMP_IMOD, d, a, b, 0);
      stack.resize(static_cast<size_t>(h - 3));
      return push(SmPureEntry{SMP_E_TEMP, SM_TYPE_INTEGER, d, 0, -1});
    }
    SmPureBuiltin b{builtin->number, n, 0, {}, {}};
    for (int i = 0; i < n; ++i) {
      b.argTypes[i] = static_cast<std::uint8_t>(stack[static_cast<size_t>(h - n + i)].type);
      b.args[i] = static_cast<std::uint8_t>(slot(h - n + i));
    }
    // mod of two INTEGERs is an INTEGER, of any REAL a REAL; abs keeps its
    // argument's type.
    type = form ? form : b.argTypes[0];
    if (mod && (b.argTypes[0] != SM_TYPE_INTEGER || b.argTypes[1] != SM_TYPE_INTEGER)) type = SM_TYPE_REAL;
    b.resultType = type;
    p.builtins.push_back(b);
    emit(SMP_BUILTIN, d, 0, 0, static_cast<std::int32_t>(p.builtins.size()) - 1);
  } else {
    SmFunction* callee = SmFuncFind(text);
    if (!callee || locals) return false;
    SmPurePlan* plan = callee == fn ? &p : smPurePlanFor(callee, nesting + 1);
    if (!plan || plan->state == SM_PURE_NOT) return false;
    // A join's text below the call is read after it: the callee's own
    // joins would take its place.
    for (int i = 0; i < h - n - 1; ++i)
      if (stack[static_cast<size_t>(i)].kind == SMP_E_JOIN) return false;
    SmPureCallSite c{plan, n, h - n - 1, 0, {}, {}};
    for (int i = 0; i < h - n - 1; ++i) c.elements = c.elements || stack[static_cast<size_t>(i)].kind == SMP_E_ELEMENT;
    for (int i = 0; i < n; ++i) {
      const SmPureEntry& a = stack[static_cast<size_t>(h - n + i)];
      c.elements = c.elements || a.kind == SMP_E_ELEMENT;
      c.cells = c.cells || a.kind == SMP_E_CELL;
      c.readonly = c.readonly || (a.kind == SMP_E_ARRAY && (p.readonly >> a.slot & 1));
      // An array or a STRING goes on as the position of the caller's
      // parameter.
      const bool array = a.kind == SMP_E_ARRAY, text = a.kind == SMP_E_TEXT;
      c.argTypes[i] = static_cast<std::uint8_t>(a.type | (array ? SM_PURE_ARRAY : 0));
      c.refs = c.refs || (c.argTypes[i] & SM_PURE_ARRAY) || c.argTypes[i] == SM_TYPE_STRING;
      c.args[i] = static_cast<std::uint8_t>(array || text ? a.slot : slot(h - n + i));
    }
    // A callee still being compiled answers the type of the RETURNs it
    // has so far, checked once every plan is made.
    type = plan->retType ? plan->retType : SM_TYPE_INTEGER;
    c.resultType = type;
    p.calls.push_back(c);
    emit(SMP_CALL, d, 0, 0, static_cast<std::int32_t>(p.calls.size()) - 1);
  }
  stack.resize(static_cast<size_t>(h - n - 1));
  return push(SmPureEntry{SMP_E_TEMP, type, d, 0, -1});
}

// write or write_line of INTEGER and REAL values, STRING parameters and
// text constants: kept by the run and written when the outermost call
// ends, its value none.
bool SmPureCompiler::write(bool line, int n) {
  const int h = static_cast<int>(stack.size());
  if (n > SM_PURE_ARGS || p.writes.size() >= 1024 || !loops.empty() || !blocks.empty() || !switches.empty())
    return false;
  SmPureWrite w{line, n, {}, {}};
  for (int i = 0; i < n; ++i) {
    const SmPureEntry& e = stack[static_cast<size_t>(h - n + i)];
    if (e.kind == SMP_E_TEXT) {
      w.types[i] = SM_TYPE_STRING;
      w.args[i] = static_cast<std::uint8_t>(e.slot);
    } else if (e.kind == SMP_E_LITERAL) {
      w.types[i] = 0;
      w.args[i] = static_cast<std::uint8_t>(e.slot);
    } else if (numberAt(h - n + i)) {
      w.types[i] = static_cast<std::uint8_t>(e.type);
      w.args[i] = static_cast<std::uint8_t>(slot(h - n + i));
    } else {
      return false;
    }
  }
  p.writes.push_back(w);
  emit(SMP_WRITE, 0, 0, 0, static_cast<std::int32_t>(p.writes.size()) - 1);
  stack.resize(static_cast<size_t>(h - n - 1));
  return push(SmPureEntry{SMP_E_DEAD, 0, 0, 0, -1});
}

// An element of an array parameter read with n INTEGER subscripts (REAL
// subscripts, ranges and writes are left to the general path).
bool SmPureCompiler::element(int n) {
  const int h = static_cast<int>(stack.size());
  if (n < 1 || n > SM_PURE_DIMS || h < n + 1) return false;
  const SmPureEntry array = stack[static_cast<size_t>(h - n - 1)];
  if (array.kind != SMP_E_ARRAY) return false;
  SmPureElement e{static_cast<std::uint8_t>(array.slot), static_cast<std::uint8_t>(n), {}, false, 0};
  for (int i = 0; i < n; ++i) {
    if (!numberAt(h - n + i) || stack[static_cast<size_t>(h - n + i)].type != SM_TYPE_INTEGER) return false;
    e.subscripts[i] = static_cast<std::uint8_t>(slot(h - n + i));
  }
  e.local = n == 1 && stack[static_cast<size_t>(h - 1)].kind == SMP_E_VAR;
  // The first of two subscripts worked out just before as an INTEGER plus
  // or minus a constant: the read takes the constant as its offset, in the
  // place of the operation that worked it out.
  int fused = -1;
  if (n == 2 && stack[static_cast<size_t>(h - 2)].kind == SMP_E_TEMP && !p.ops.empty()) {
    const SmPureOp& last = p.ops.back();
    if ((last.code == SMP_IADDK || last.code == SMP_ISUBK) && last.d == e.subscripts[0] &&
        last.k != std::numeric_limits<std::int32_t>::min()) {
      e.offset = last.code == SMP_IADDK ? last.k : -last.k;
      e.subscripts[0] = last.a;
      fused = static_cast<int>(p.ops.size()) - 1;
    }
  }
  p.elements.push_back(e);
  const int d = temp(h - n - 1);
  const std::int32_t index = static_cast<std::int32_t>(p.elements.size()) - 1;
  if (fused >= 0)
    p.ops[static_cast<size_t>(fused)] =
        SmPureOp{SMP_ELEMENT2, static_cast<std::uint8_t>(d), e.subscripts[0], e.subscripts[1], index, 0};
  const int read = fused >= 0 ? fused
                   : n == 1   ? emit(SMP_ELEMENT1, d, e.subscripts[0], e.array, index)
                   : n == 2   ? emit(SMP_ELEMENT2, d, e.subscripts[0], e.subscripts[1], index)
                              : emit(SMP_ELEMENT, d, 0, 0, index);
  stack.resize(static_cast<size_t>(h - n - 1));
  return push(SmPureEntry{SMP_E_ELEMENT, array.type, d, read, -1});
}

// The number on top of the stack, converted as an assignment converts it,
// into a slot of the given type; the entry is popped.
bool SmPureCompiler::toSlot(int target, int type) {
  const int h = static_cast<int>(stack.size());
  if (h < 1 || !numberAt(h - 1)) return false;
  const SmPureEntry value = stack.back();
  if (value.type == type) {
    if (value.kind == SMP_E_CONST)
      emit(SMP_CONST, target, 0, 0, value.k);
    else if (value.kind == SMP_E_CELL)
      emit(SMP_LOAD, target, 0, 0, value.k);
    else
      emit(SMP_MOVE, target, value.slot, 0, 0);
  } else {
    const int a = slot(h - 1);
    emit(type == SM_TYPE_INTEGER ? SMP_TOINT : SMP_TOREAL, target, a, 0, 0);
  }
  stack.pop_back();
  return true;
}

// The branch to the code offset target unless the LOGICAL on top holds.
// A comparison of this statement just made, with no branch into this
// instruction, joins the branch.
bool SmPureCompiler::branchUnless(int at, int length, int target, int incoming) {
  const int h = static_cast<int>(stack.size());
  if (h < 1 || !logicalAt(h - 1)) return false;
  const bool made = stack.back().kind == SMP_E_TEMP;
  const int a = slot(h - 1);
  stack.pop_back();
  deaden();
  SmPureOp* last = p.ops.empty() ? nullptr : &p.ops.back();
  const auto comparison = [](const SmPureOp& op) {
    return (op.code >= SMP_ILT && op.code <= SMP_INEK) || op.code == SMP_RCMP;
  };
  const auto branching = [](const SmPureOp& op) {
    return static_cast<std::uint8_t>(op.code == SMP_RCMP ? SMP_BRCMP : op.code - SMP_ILT + SMP_BLT);
  };
  // Two comparisons joined by &&, made just before: a branch on each (a
  // comparison of numbers has no effect, so the second needs no first).
  const std::size_t n = p.ops.size();
  if (made && incoming < 0 && last && last->d == a && last->code == SMP_AND && n >= 3 && comparison(p.ops[n - 3]) &&
      comparison(p.ops[n - 2]) && p.ops[n - 3].d == last->a && p.ops[n - 2].d == last->b && last->a != last->b) {
    p.ops.pop_back();
    jumpTarget.pop_back();
    p.ops[n - 3].code = branching(p.ops[n - 3]);
    p.ops[n - 2].code = branching(p.ops[n - 2]);
    return jumpTo(static_cast<int>(n) - 3, target, at, length) && jumpTo(static_cast<int>(n) - 2, target, at, length);
  }
  if (made && incoming < 0 && last && last->d == a && comparison(*last)) {
    last->code = static_cast<std::uint8_t>(last->code == SMP_RCMP ? SMP_BRCMP : last->code - SMP_ILT + SMP_BLT);
    return jumpTo(static_cast<int>(p.ops.size()) - 1, target, at, length);
  }
  return jumpTo(emit(SMP_JUMPF, 0, a, 0, 0), target, at, length);
}

bool SmPureCompiler::compile() {
  fn = p.function;
  const int length = fn->codeLength;
  const unsigned char* code = fn->code;
  if (!code || length <= 0 || length > SM_PURE_CODE || (fn->stateFlags & SM_FUNC_GLOBAL) || !SmFuncHeld(fn))
    return false;
  // FOR loops are the only control records a function on registers has.
  for (int pc = 0; pc < length;) {
    const int size = SmCodeOperandBytes(code + pc);
    if (size < 0 || size > length - pc - 1) return false;
    if (code[pc] == SM_OPR_FOR_EQUAL) ++loopCount;
    if (code[pc] == SM_OPR_WHILE || code[pc] == SM_OPR_REPEAT) ++blockCount;
    if (code[pc] == SM_OPR_SWITCH) ++switchCount;
    const int kind = code[pc];
    if (holdConstants && (kind == SM_OPR_PUSH_INT || kind == SM_OPR_PUSH_INT_BYTE || kind == SM_OPR_PUSH_REAL)) {
      const int type = kind == SM_OPR_PUSH_REAL ? SM_TYPE_REAL : SM_TYPE_INTEGER;
      const std::int32_t bits = kind == SM_OPR_PUSH_INT_BYTE ? code[pc + 1] : SmCodeReadInt32(code + pc + 1);
      holdConstant(type, bits);
      // Its negation, which a sign just after it makes.
      if (pc + 1 + size < length && code[pc + 1 + size] == SM_OPR_UMINUS)
        holdConstant(type, type == SM_TYPE_REAL
                               ? static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^ 0x80000000u)
                               : SmIntegerWrap(-static_cast<std::int64_t>(bits)));
    }
    pc += 1 + size;
  }
  if (fn->controlRecords > loopCount + blockCount + switchCount || !symbols()) return false;
  opAt.assign(static_cast<size_t>(length) + 1, -1);
  heightAt.assign(static_cast<size_t>(length) + 1, -1);
  bool reachable = true;
  for (int pc = 0; pc < length;) {
    const int at = pc;
    const int opcode = code[pc];
    const int size = SmCodeOperandBytes(code + pc);
    if (size < 0 || size > length - pc - 1) return false;
    const unsigned char* operand = code + pc + 1;
    pc += 1 + size;
    // Where branches meet, what the statement left is no longer read.
    const int incoming = heightAt[static_cast<size_t>(at)];
    if (!reachable) stack.clear();
    if (incoming >= 0) {
      deaden();
      while (static_cast<int>(stack.size()) < incoming) stack.push_back(SmPureEntry{SMP_E_DEAD, 0, 0, 0, -1});
    }
    opAt[static_cast<size_t>(at)] = static_cast<int>(p.ops.size());
    if (static_cast<int>(p.ops.size()) > SM_PURE_OPS) return false;
    const SmPureStep x{code, length, at, opcode, operand, size, incoming};
    reachable_ = true;
    if (!(smPureSteers(opcode) ? controlStep(x) : expressionStep(x))) return false;
    reachable = reachable_;
  }
  if (!loops.empty() || !blocks.empty() || !switches.empty()) return false;
  // Running past the end takes the general path, which reports it.
  opAt[static_cast<size_t>(length)] = emit(SMP_GIVEUP, 0, 0, 0, 0);
  for (size_t i = 0; i < p.ops.size(); ++i) {
    const int target = jumpTarget[i];
    if (target < 0) continue;
    if (opAt[static_cast<size_t>(target)] < 0) return false;
    p.ops[i].t = opAt[static_cast<size_t>(target)];
  }
  if (!p.retType) return false;
  // The reads that writes took over go; jumps to them go to the op after.
  std::vector<int> kept(p.ops.size() + 1);
  int n = 0;
  for (size_t i = 0; i < p.ops.size(); ++i) {
    kept[i] = n;
    if (p.ops[i].code != SMP_NOP) p.ops[static_cast<size_t>(n++)] = p.ops[i];
  }
  kept[p.ops.size()] = n;
  p.ops.resize(static_cast<size_t>(n));
  for (SmPureOp& op : p.ops)
    if (op.code == SMP_JUMPF || op.code == SMP_JUMP || (op.code >= SMP_BLT && op.code <= SMP_BNEK) ||
        op.code == SMP_FORTEST || op.code == SMP_FORSTEP || op.code == SMP_LOOP || op.code == SMP_LOOPF ||
        op.code == SMP_BRCMP)
      op.t = kept[static_cast<size_t>(op.t)];
  // After the first line written (outside every loop) nothing can abandon
  // the run: no call, no element, no division, no loop, no stop.
  // The end of the code is only reached past a RETURN when nothing there
  // jumps to it.
  const int end = static_cast<int>(p.ops.size()) - 1;
  bool written = false;
  for (int i = 0; i < end; ++i) {
    const SmPureOp& op = p.ops[static_cast<size_t>(i)];
    const bool jump = op.code == SMP_JUMPF || op.code == SMP_JUMP || (op.code >= SMP_BLT && op.code <= SMP_BNEK) ||
                      op.code == SMP_BRCMP;
    if (written && (!smPureAfterWrite(op.code) || (jump && op.t == end))) return false;
    written = written || op.code == SMP_WRITE;
  }
  if (written && (end < 1 || p.ops[static_cast<size_t>(end) - 1].code != SMP_RETURN)) return false;
  p.slotCount = tempBase + p.peak + 1;
  return p.slotCount <= SM_PURE_SLOTS;
}

// An instruction of an expression or an assignment: its operations.
bool SmPureCompiler::expressionStep(const SmPureStep& x) {
  [[maybe_unused]] const unsigned char* const code = x.code;
  [[maybe_unused]] const unsigned char* const operand = x.operand;
  [[maybe_unused]] const int length = x.length, at = x.at, opcode = x.opcode, size = x.size, incoming = x.incoming;
  bool ok = true;
  switch (opcode) {
    case SM_OPR_PUSH_ID:
    case SM_OPR_PUSH_ID_BYTE: {
      const int id = opcode == SM_OPR_PUSH_ID ? SmCodeReadInt16(operand) : operand[0];
      if (id < 0 || id >= fn->symbolCount) return false;
      const SmValue* s = fn->symbols[id];
      const int at2 = slotOf[static_cast<size_t>(id)];
      if (s->storageClass == SM_CLASS_UNDECLARED)
        ok = push(SmPureEntry{SMP_E_NAME, 0, 0, 0, id});
      else if (cellOf[static_cast<size_t>(id)] >= 0)
        ok = push(SmPureEntry{SMP_E_CELL, s->dataType, 0, cellOf[static_cast<size_t>(id)], id});
      else if (at2 >= 0 && at2 < p.paramCount && (p.paramTypes[at2] & SM_PURE_ARRAY))
        ok = push(SmPureEntry{SMP_E_ARRAY, s->dataType, at2, 0, id});
      else if (arrayOf[static_cast<size_t>(id)] >= 0)
        ok = push(SmPureEntry{SMP_E_ARRAY, s->dataType, arrayOf[static_cast<size_t>(id)], 0, id});
      else if (at2 >= 0 && at2 < p.paramCount && p.paramTypes[at2] == SM_TYPE_STRING)
        ok = push(SmPureEntry{SMP_E_TEXT, SM_TYPE_STRING, at2, 0, id});
      else if (s->dataType == SM_TYPE_STRING)
        ok = push(SmPureEntry{SMP_E_TEXT_LOCAL, SM_TYPE_STRING, at2, s->maxLen, id});
      else
        ok = push(SmPureEntry{SMP_E_VAR, s->dataType, at2, 0, id});
      break;
    }
    case SM_OPR_PUSH_STRING: {
      // Its characters up to the first zero byte (the operand's last byte
      // reads as one), as the plain loop assigns it.
      const int bytes = SmCodeReadInt16(operand);
      if (bytes < 0 || bytes > size - 2) return false;
      const char* text = reinterpret_cast<const char*>(operand + 2);
      const int n = bytes > 0 ? static_cast<int>(strnlen(text, static_cast<size_t>(bytes - 1))) : 0;
      if (p.texts.size() >= 200) return false;
      p.texts.emplace_back(text, static_cast<size_t>(n));
      ok = push(SmPureEntry{SMP_E_LITERAL, SM_TYPE_STRING, static_cast<int>(p.texts.size()) - 1, n, -1});
      break;
    }
    case SM_OPR_PUSH_INT:
      ok = push(SmPureEntry{SMP_E_CONST, SM_TYPE_INTEGER, 0, SmCodeReadInt32(operand), -1});
      break;
    case SM_OPR_PUSH_INT_BYTE:
      ok = push(SmPureEntry{SMP_E_CONST, SM_TYPE_INTEGER, 0, operand[0], -1});
      break;
    case SM_OPR_PUSH_REAL:
      ok = push(SmPureEntry{SMP_E_CONST, SM_TYPE_REAL, 0, SmCodeReadInt32(operand), -1});
      break;
    case SM_OPR_PUSH_LOG:
      ok = push(SmPureEntry{SMP_E_CONST, SM_TYPE_LOGICAL, 0, SmCodeReadInt32(operand) != 0, -1});
      break;
    case SM_OPR_PUSH_TRUE:
    case SM_OPR_PUSH_FALSE:
      ok = push(SmPureEntry{SMP_E_CONST, SM_TYPE_LOGICAL, 0, opcode == SM_OPR_PUSH_TRUE, -1});
      break;
    case SM_OPR_EQUALITY:
    case SM_OPR_INEQUALITY:
    case SM_OPR_LESS_THAN:
    case SM_OPR_LESS_EQUAL:
    case SM_OPR_GREATER_THAN:
    case SM_OPR_GREATER_EQUAL:
      ok = compare(opcode);
      break;
    case SM_OPR_PLUS:
    case SM_OPR_MINUS:
    case SM_OPR_TIMES:
    case SM_OPR_DIVIDE:
    case SM_OPR_POWER:
      ok = arithmetic(opcode);
      break;
    case SM_OPR_CONCATONATE:
      ok = join();
      break;
    case SM_OPR_UMINUS: {
      const int h = static_cast<int>(stack.size());
      if (h < 1 || !numberAt(h - 1)) return false;
      const int type = stack.back().type;
      // A constant's sign is made here.
      if (stack.back().kind == SMP_E_CONST) {
        const std::int32_t bits = stack.back().k;
        stack.back().k = type == SM_TYPE_REAL
                             ? static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^ 0x80000000u)
                             : SmIntegerWrap(-static_cast<std::int64_t>(bits));
        break;
      }
      const int a = slot(h - 1);
      emit(type == SM_TYPE_INTEGER ? SMP_INEG : SMP_RNEG, temp(h - 1), a, 0, 0);
      stack.back() = SmPureEntry{SMP_E_TEMP, type, temp(h - 1), 0, -1};
      break;
    }
    case SM_OPR_UPLUS:
      if (stack.empty() || !numberAt(static_cast<int>(stack.size()) - 1)) return false;
      break;
    case SM_OPR_NOT: {
      const int h = static_cast<int>(stack.size());
      if (h < 1 || !logicalAt(h - 1)) return false;
      const int a = slot(h - 1);
      emit(SMP_NOT, temp(h - 1), a, 0, 0);
      stack.back() = SmPureEntry{SMP_E_TEMP, SM_TYPE_LOGICAL, temp(h - 1), 0, -1};
      break;
    }
    case SM_OPR_LOGICAL_AND:
    case SM_OPR_LOGICAL_OR: {
      const int h = static_cast<int>(stack.size());
      if (h < 2 || !logicalAt(h - 2) || !logicalAt(h - 1)) return false;
      const int a = slot(h - 2), b = slot(h - 1);
      emit(opcode == SM_OPR_LOGICAL_AND ? SMP_AND : SMP_OR, temp(h - 2), a, b, 0);
      stack.resize(static_cast<size_t>(h - 2));
      ok = push(SmPureEntry{SMP_E_TEMP, SM_TYPE_LOGICAL, temp(h - 2), 0, -1});
      break;
    }
    case SM_OPR_EQUAL:
    case SM_OPR_ASSIGN:
      ok = assign(opcode == SM_OPR_EQUAL);
      break;
    case SM_OPR_PLUS_EQUAL:
    case SM_OPR_MINUS_EQUAL:
      ok = compound(opcode == SM_OPR_PLUS_EQUAL ? 1 : -1);
      break;
    case SM_OPR_STMT_NUMBER:
      statement = SmCodeReadInt32(operand);
      stack.clear();
      break;
    case SM_OPR_FUNC_CALL:
      ok = call(SmCodeReadInt16(operand));
      break;
    case SM_OPR_ARRAY:
      ok = element(SmCodeReadInt16(operand));
      break;
    default:
      return false;
  }
  return ok;
}

// An instruction of a statement that steers: IF, WHILE, REPEAT, SWITCH,
// FOR, BREAK, CONTINUE and RETURN, their branches and loops.
bool SmPureCompiler::controlStep(const SmPureStep& x) {
  [[maybe_unused]] const unsigned char* const code = x.code;
  [[maybe_unused]] const unsigned char* const operand = x.operand;
  [[maybe_unused]] const int length = x.length, at = x.at, opcode = x.opcode, size = x.size, incoming = x.incoming;
  bool ok = true;
  switch (opcode) {
    case SM_OPR_IF_THEN:
    case SM_OPR_ELSE_IF_THEN:
      ok = branchUnless(at, length, SmCodeReadInt32(operand), incoming);
      break;
    case SM_OPR_WHILE: {
      // Out past its END WHILE, which goes back to the condition.
      const int end = SmCodeReadInt32(operand);
      if (end <= at || end + 5 > length || code[end] != SM_OPR_END_WHILE) return false;
      const int condition = SmCodeReadInt32(code + end + 1);
      if (condition < 0 || condition >= at || opAt[static_cast<size_t>(condition)] < 0) return false;
      ok = branchUnless(at, length, end + 5, incoming);
      blocks.push_back(end);
      break;
    }
    case SM_OPR_END_WHILE: {
      if (blocks.empty() || blocks.back() != at) return false;
      blocks.pop_back();
      const int back = emit(SMP_LOOP, 0, 0, 0, 0);
      p.ops[static_cast<size_t>(back)].t = opAt[static_cast<size_t>(SmCodeReadInt32(operand))];
      stack.clear();
      reachable_ = false;
      break;
    }
    case SM_OPR_REPEAT:
      blocks.push_back(-1 - at);
      break;
    case SM_OPR_SWITCH: {
      // An INTEGER or REAL value kept in the switch's slot.
      const int h = static_cast<int>(stack.size());
      if (h < 1 || !numberAt(h - 1) || switchesMade >= switchCount) return false;
      const Switch w{switchBase + 2 * switchesMade, stack.back().type, switchBase + 2 * switchesMade + 1, 0};
      ++switchesMade;
      const SmPureEntry value = stack.back();
      SmPureOp* last = p.ops.empty() ? nullptr : &p.ops.back();
      if (value.kind == SMP_E_TEMP && last && last->d == value.slot &&
          (last->code <= SMP_NOT || last->code == SMP_BUILTIN || last->code == SMP_CALL)) {
        last->d = static_cast<std::uint8_t>(w.value);
        stack.pop_back();
      } else if (!toSlot(w.value, w.type)) {
        return false;
      }
      deaden();
      switches.push_back(w);
      break;
    }
    case SM_OPR_CASE_EXPR: {
      // Matched when a value of the arm equals the switch's as the
      // general path compares them: two INTEGERs as words, else as REALs.
      const int h = static_cast<int>(stack.size());
      if (switches.empty() || h < 1 || !numberAt(h - 1)) return false;
      Switch& w = switches.back();
      const SmPureEntry e = stack.back();
      const int d = w.cases == 0 ? w.matched : temp(h - 1);
      if (w.type == SM_TYPE_INTEGER && e.type == SM_TYPE_INTEGER && e.kind == SMP_E_CONST) {
        emit(SMP_IEQK, d, w.value, 0, e.k);
      } else {
        const int b = slot(h - 1);
        if (w.type == SM_TYPE_INTEGER && e.type == SM_TYPE_INTEGER)
          emit(SMP_IEQ, d, w.value, b, 0);
        else
          emit(SMP_REQ, d, w.value, b, (w.type == SM_TYPE_INTEGER ? 1 : 0) | (e.type == SM_TYPE_INTEGER ? 2 : 0));
      }
      if (w.cases > 0) emit(SMP_OR, w.matched, w.matched, d, 0);
      ++w.cases;
      stack.pop_back();
      break;
    }
    case SM_OPR_CASE: {
      // On to the next arm unless one of the values matched; one value
      // compared as INTEGERs joins the branch.
      if (switches.empty() || switches.back().cases < 1) return false;
      Switch& w = switches.back();
      deaden();
      SmPureOp* last = p.ops.empty() ? nullptr : &p.ops.back();
      const int target = SmCodeReadInt32(operand);
      if (w.cases == 1 && incoming < 0 && last && last->d == w.matched && last->code >= SMP_ILT &&
          last->code <= SMP_INEK) {
        last->code = static_cast<std::uint8_t>(last->code - SMP_ILT + SMP_BLT);
        ok = jumpTo(static_cast<int>(p.ops.size()) - 1, target, at, length);
      } else {
        ok = jumpTo(emit(SMP_JUMPF, 0, w.matched, 0, 0), target, at, length);
      }
      w.cases = 0;
      break;
    }
    case SM_OPR_END_CASE: {
      const int target = SmCodeReadInt32(operand);
      if (switches.empty() || target <= at || target >= length || code[target] != SM_OPR_END_SWITCH) return false;
      deaden();
      ok = jumpTo(emit(SMP_JUMP, 0, 0, 0, 0), target, at, length);
      reachable_ = false;
      break;
    }
    case SM_OPR_DEFAULT:
      if (switches.empty()) return false;
      deaden();
      break;
    case SM_OPR_END_SWITCH:
      if (switches.empty()) return false;
      switches.pop_back();
      deaden();
      break;
    case SM_OPR_END_REPEAT: {
      // Out past its UNTIL, where a BREAK goes.
      const int after = SmCodeReadInt32(operand);
      if (blocks.empty() || blocks.back() >= 0 || after <= at || after > length || code[after - 5] != SM_OPR_UNTIL)
        return false;
      deaden();
      break;
    }
    case SM_OPR_UNTIL: {
      // Back to the REPEAT while the condition is false.
      const int h = static_cast<int>(stack.size());
      const int start = SmCodeReadInt32(operand);
      if (blocks.empty() || blocks.back() != -1 - start || h < 1 || !logicalAt(h - 1)) return false;
      blocks.pop_back();
      const int a = slot(h - 1);
      stack.pop_back();
      deaden();
      const int back = emit(SMP_LOOPF, 0, a, 0, 0);
      p.ops[static_cast<size_t>(back)].t = opAt[static_cast<size_t>(start)];
      break;
    }
    case SM_OPR_END_THEN:
      deaden();
      ok = jumpTo(emit(SMP_JUMP, 0, 0, 0, 0), SmCodeReadInt32(operand), at, length);
      reachable_ = false;
      break;
    case SM_OPR_ELSE:
    case SM_OPR_END_IF:
    case SM_OPR_END_FUNCTION:
      deaden();
      break;
    case SM_OPR_FOR_EQUAL: {
      // The variable: a local number; the loop's slots its own.
      const int id = SmCodeReadInt16(operand);
      if (id < 0 || id >= fn->symbolCount || loopsMade >= loopCount || !stack.empty()) return false;
      const int v = slotOf[static_cast<size_t>(id)];
      const SmValue* s = fn->symbols[id];
      if (v < p.paramCount || s->storageClass != SM_CLASS_LOCAL || !smPureNumber(s->dataType)) return false;
      const int base = loopBase + 2 * loopsMade++;
      loops.push_back(Loop{v, s->dataType, base, base + 1, -1});
      break;
    }
    case SM_OPR_FOR_INIT: {
      if (loops.empty() || loops.back().test >= 0) return false;
      const Loop& l = loops.back();
      if (!toSlot(l.variable, l.type)) return false;
      const float one = 1.0f;
      std::int32_t bits = 1;
      if (l.type == SM_TYPE_REAL) std::memcpy(&bits, &one, 4);
      emit(SMP_CONST, l.step, 0, 0, bits);
      break;
    }
    case SM_OPR_FOR_TO:
    case SM_OPR_FOR_BY:
      if (loops.empty() || loops.back().test >= 0) return false;
      ok = toSlot(opcode == SM_OPR_FOR_TO ? loops.back().limit : loops.back().step, loops.back().type);
      break;
    case SM_OPR_FOR: {
      // Entered from its head or from END FOR, with nothing on the stack.
      if (loops.empty() || loops.back().test >= 0 || !stack.empty() || incoming >= 0) return false;
      Loop& l = loops.back();
      const int end = SmCodeReadInt32(operand);
      if (end <= at || end + 5 > length || code[end] != SM_OPR_END_FOR || SmCodeReadInt32(code + end + 1) != at)
        return false;
      l.test = at;
      ok = jumpTo(emit(SMP_FORTEST, l.step, l.variable, l.limit, l.type == SM_TYPE_REAL ? 1 : 0), end + 5, at, length);
      break;
    }
    case SM_OPR_END_FOR: {
      // What the last statement left (the value of an assignment) is
      // never read.
      if (loops.empty() || loops.back().test != SmCodeReadInt32(operand)) return false;
      const Loop l = loops.back();
      loops.pop_back();
      const int step = emit(SMP_FORSTEP, l.variable, l.step, l.limit, l.type == SM_TYPE_REAL ? 1 : 0);
      // A jump back past the test: its target's op is known.
      p.ops[static_cast<size_t>(step)].t = opAt[static_cast<size_t>(l.test)] + 1;
      stack.clear();
      reachable_ = false;
      break;
    }
    case SM_OPR_BREAK:
    case SM_OPR_CONTINUE: {
      // Out of or on to the end of the loop around it: past an END FOR or
      // END WHILE, past the UNTIL of an END REPEAT.
      const int target = SmCodeReadInt32(operand);
      if (target <= at || target + 5 > length) return false;
      int out = target + 5;
      if (code[target] == SM_OPR_END_FOR) {
        if (loops.empty()) return false;
      } else if (code[target] == SM_OPR_END_WHILE) {
        if (!inBlock(target)) return false;
      } else if (code[target] == SM_OPR_END_REPEAT) {
        bool open = false;
        for (int b : blocks) open = open || (b < 0 && SmCodeReadInt32(code + target + 1) > target);
        if (!open) return false;
        out = SmCodeReadInt32(code + target + 1);
      } else if (code[target] == SM_OPR_END_SWITCH) {
        // Past the END SWITCH, both.
        if (switches.empty()) return false;
        out = target + 1;
        if (out > length) return false;
      } else {
        return false;
      }
      deaden();
      ok = jumpTo(emit(SMP_JUMP, 0, 0, 0, 0),
                  opcode == SM_OPR_BREAK || code[target] == SM_OPR_END_SWITCH ? out : target, at, length);
      reachable_ = false;
      break;
    }
    case SM_OPR_RETURN_EXPR: {
      const int h = static_cast<int>(stack.size());
      if (h < 1 || !numberAt(h - 1)) return false;
      const int type = stack.back().type;
      if (p.retType && p.retType != type) return false;
      p.retType = type;
      const int a = slot(h - 1);
      emit(SMP_RETURN, at >> 8, a, at & 255, statement);
      stack.pop_back();
      reachable_ = false;
      break;
    }
    default:
      return false;
  }
  return ok;
}

// The plan of fn, compiled when it has none; null when the table is full.
SmPurePlan* smPurePlanFor(SmFunction* fn, int nesting) {
  SmPurePlan* plan = smPureEntry(fn);
  if (!plan || plan->state != SM_PURE_EMPTY) return plan;
  if (nesting > 32) return nullptr;
  plan->state = SM_PURE_COMPILING;
  // With its constants held in slots; without them when they leave too few
  // slots.
  bool ok = false;
  for (const bool held : {true, false}) {
    plan->code = fn->code;
    plan->codeLength = fn->codeLength;
    plan->symbols = fn->symbols;
    plan->paramCount = 0;
    plan->localCount = 0;
    plan->slotCount = 0;
    plan->retType = 0;
    plan->peak = 0;
    plan->ops.clear();
    plan->calls.clear();
    plan->builtins.clear();
    plan->elements.clear();
    plan->texts.clear();
    plan->cells.clear();
    plan->cellData.clear();
    plan->globalGeneration = -1;
    plan->globals = false;
    plan->writes.clear();
    plan->localArrays.clear();
    plan->textBytes = 0;
    plan->textOps.clear();
    plan->readonly = 0;
    plan->writesArrays = false;
    plan->writesCells = false;
    std::memset(plan->paramTypes, 0, sizeof plan->paramTypes);
    SmPureCompiler compiler(*plan, nesting, held);
    ok = compiler.compile();
    if (ok || !compiler.heldConstants()) break;
  }
  plan->state = ok ? SM_PURE_OK : SM_PURE_NOT;
  smPureCompiled = true;
  return plan;
}

// A plan whose calls no longer fit what their callees turned out to be
// (not pure, another answer type, other parameters) is not pure either.
void smPureSettle() {
  for (bool changed = true; changed;) {
    changed = false;
    for (SmPurePlan& p : smPurePlans) {
      if (!p.function || p.state != SM_PURE_OK) continue;
      for (const SmPureCallSite& c : p.calls) {
        const SmPurePlan& q = *c.callee;
        bool fits = q.state == SM_PURE_OK && q.retType == c.resultType && q.paramCount == c.argc;
        for (int i = 0; fits && i < c.argc; ++i) fits = q.paramTypes[i] == c.argTypes[i];
        // What the callee changes, the caller changes too; it may not change
        // what an argument passed by reference names.
        if (fits && ((q.writesArrays && !p.writesArrays) || (q.writesCells && !p.writesCells))) {
          p.writesArrays = p.writesArrays || q.writesArrays;
          p.writesCells = p.writesCells || q.writesCells;
          changed = true;
        }
        if (fits && q.writesArrays && (c.elements || c.readonly)) fits = false;
        // A line is written by the outermost call alone.
        if (!q.writes.empty()) fits = false;
        if (fits && q.writesCells && c.cells) fits = false;
        if (!fits) {
          p.state = SM_PURE_NOT;
          changed = true;
          break;
        }
      }
    }
  }
}

}  // namespace

SmPurePlan* smPurePlanOf(SmFunction* fn) {
  smPureCheckGeneration();
  const std::uintptr_t h = (reinterpret_cast<std::uintptr_t>(fn) >> 4) % SM_PURE_PLANS;
  SmPurePlan* plan = &smPurePlans[h];
  if (plan->function != fn || plan->state == SM_PURE_EMPTY) {
    // Records outside the table (a command line's own) take no entry.
    if (!SmFuncHeld(fn)) return nullptr;
    plan = smPurePlanFor(fn, 0);
    if (smPureCompiled) {
      smPureCompiled = false;
      smPureSettle();
    }
    if (!plan) return nullptr;
  }
  if (plan->state != SM_PURE_OK || plan->code != fn->code || plan->codeLength != fn->codeLength ||
      plan->symbols != fn->symbols)
    return nullptr;
  return plan;
}
