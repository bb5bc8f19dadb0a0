// The compiler of statements of plain numbers into register operations, and
// the entries the general path holds for their operands.
#include "sm/execute/smexenum.h"

namespace {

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

// Compiles statements of plain numbers into operations.
class SmNumCompiler : public SmNumOperand {
 public:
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
    if ((t.kind != VAR && t.kind != ELEMENT && t.kind != FLAT && t.kind != BOUND) || !toReg(v)) return false;
    pc += 1 + SmCodeOperandSizes()[opcode];
    // The value = leaves, the target's reference, is dropped by the next
    // statement number; before anything else it stays.
    const bool keep = opcode == SM_OPR_EQUAL && (pc >= length || code[pc] != SM_OPR_STMT_NUMBER);
    if (t.kind == BOUND) {
      // The declaration's reference is not kept as the value.
      if (keep || !emit(SM_NUM_STORE_BOUND_END, v.reg, 0, 0, t.v) || !emit(SM_NUM_DATA, 0, 0, 0, pc)) return false;
    } else if (t.kind == VAR) {
      // A number of the variable's own type is stored as it is.
      const int kind = keep                  ? SM_NUM_STORE_KEEP_END
                       : typeOf(v) == t.type ? SM_NUM_STORE_SAME_END
                                             : SM_NUM_STORE_VAR_END;
      if (!emit(kind, v.reg, 0, 0, t.v) || !emit(SM_NUM_DATA, 0, 0, 0, pc)) return false;
    } else if (!emit(t.kind == FLAT ? SM_NUM_STORE_FLAT : SM_NUM_STORE_ELEMENT, v.reg, t.reg, 0, t.v) ||
               (keep && !emit(SM_NUM_KEEP_ELEMENT, 0, t.reg, t.kind == FLAT ? 1 : 0, t.v)) ||
               !emit(SM_NUM_END, 0, 0, 0, pc)) {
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
  bool guard(int kind, std::int32_t offset, int type, int a = 0) {
    for (int g = 0; g < guards_; ++g)
      if (guardOps_[g].v == offset) return true;
    if (guards_ >= SM_NUM_GUARDS) return false;
    guardOps_[guards_++] = SmNumOp{static_cast<std::uint8_t>(kind),
                                   static_cast<std::uint8_t>(a),
                                   0,
                                   static_cast<std::uint8_t>(type),
                                   offset,
                                   nullptr,
                                   0};
    return true;
  }
  static bool isValue(const Operand& o) {
    return o.kind == REG || o.kind == CONST || o.kind == VAR || o.kind == ELEMENT || o.kind == PARAM || o.kind == REF ||
           o.kind == FLAT || o.kind == BOUND;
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
    else if (o.kind == FLAT)
      ok = emit(SM_NUM_LOAD_FLAT, r, o.reg, 0, o.v);
    else if (o.kind == PARAM)
      ok = emit(SM_NUM_MOVE, r, o.reg, 0, 0);
    else if (o.kind == REF || o.kind == BOUND)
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
    if (smNumBoundNumber(&cell)) {
      o->kind = BOUND;
      o->type = cell.value.ref->dataType;
      return guard(SM_NUM_GUARD_BOUND, offset, o->type);
    }
    // An array: a local, or a parameter (not READONLY) bound to a local or
    // global array of the caller that is not READONLY.
    const SmValue* array = local ? &cell : nullptr;
    if (cell.storageClass == SM_CLASS_CALLER_REF && !(cell.flags & SM_FLAG_READONLY) && target &&
        (target->storageClass == SM_CLASS_LOCAL || target->storageClass == SM_CLASS_GLOBAL) &&
        !(target->flags & SM_FLAG_READONLY))
      array = target;
    const int dims = array && array->bounds
                         ? (array->bounds[0] >= SM_VIRTUAL_DIMS ? array->bounds[0] - SM_VIRTUAL_DIMS : array->bounds[0])
                         : 0;
    if (array && (array->dataType == SM_TYPE_INTEGER || array->dataType == SM_TYPE_REAL) && array->value.p &&
        dims >= 1 && dims <= SM_NUM_ARRAY_DIMS) {
      o->type = array->dataType;
      // The dimensions, checked by the guard, are kept in `reg`.
      o->kind = ARRAY;
      o->reg = dims;
      return guard(SM_NUM_GUARD_ARRAY, offset, array->dataType, dims == 1 ? 0 : dims);
    }
    // A STRING scalar, local or a parameter, goes to a script function as
    // the reference the general path passes.
    if (cell.dataType == SM_TYPE_STRING && !cell.bounds &&
        (cell.storageClass == SM_CLASS_LOCAL || cell.storageClass == SM_CLASS_CALLER_REF)) {
      o->kind = TEXT;
      return guard(SM_NUM_GUARD_TEXT, offset, cell.storageClass);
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
          const int n = SmCodeReadInt16(operand);
          if (called_ || n < 1 || depth_ - base_ < n + 1) return false;
          Operand& a = stack_[depth_ - n - 1];
          if (a.kind != ARRAY || a.reg != n) return false;
          Operand* subscripts = stack_ + depth_ - n;
          for (int k = 0; k < n; ++k)
            if (!isValue(subscripts[k]) || !toReg(subscripts[k])) return false;
          if (n == 1) {
            a = Operand{ELEMENT, subscripts[0].reg, a.v, a.type, a.name};
          } else {
            // The position in the data, row by row, each subscript checked
            // against its bounds as it is added.
            const int r = newReg();
            if (r < 0 || !emit(SM_NUM_INDEX_FIRST, r, subscripts[0].reg, 0, a.v)) return false;
            for (int k = 1; k < n; ++k)
              if (!emit(SM_NUM_INDEX_NEXT, r, subscripts[k].reg, k, a.v)) return false;
            a = Operand{FLAT, r, a.v, a.type, a.name};
          }
          depth_ -= n;
          break;
        }
        case SM_OPR_FUNC_CALL: {
          const int argc = SmCodeReadInt16(operand);
          if (argc < 0 || argc > SM_FRAME_ARGS || depth_ - base_ < argc + 1) return false;
          const Operand& named = stack_[depth_ - argc - 1];
          if (named.kind != NAME) return false;
          const SmBltEntry* builtin = smExeFindBuiltin(named.name);
          Operand* args = stack_ + depth_ - argc;
          if (builtin) {
            if (!builtin->number || argc < 1 || argc > SM_EXE_NUMBER_ARGS) return false;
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
          const SmFunction* fn = c.function || called_ || argc > 4 ? nullptr : expandable(named.name, argc);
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
      if (!isValue(args[i]) || ((args[i].kind == ELEMENT || args[i].kind == FLAT) && !toReg(args[i]))) return false;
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
    // The stack the general path holds after the call is rebuilt from the
    // operands: an element by its position in the data is not.
    // An argument is a value, a whole array or a STRING scalar.
    for (int k = 0; k < depth_; ++k)
      if (k != below && (stack_[k].kind == PARAM || stack_[k].kind == FLAT ||
                         (k > below && !isValue(stack_[k]) && stack_[k].kind != ARRAY && stack_[k].kind != TEXT)))
        return false;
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

}  // namespace

bool smNumCompileStatement(const SmValue* cells, int symbolCount, SmNumOp* ops, int room, bool oneExpressionOnly,
                           const unsigned char* code, int length, int start, int* count, int* end, int* guards) {
  SmNumCompiler compiler(cells, symbolCount, ops, room);
  if (oneExpressionOnly) compiler.expandOneExpressionOnly();
  return compiler.statement(code, length, start, count, end, guards);
}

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
      const SmValue* array = smNumArray(smExePlainSymbol(cells, d.v.i));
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
