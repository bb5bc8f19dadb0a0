// Compiled statements: statements of plain numbers (`v = e`, `a(s) = e`,
// `RETURN e`) turned into operations on registers, which the plain loop runs,
// and the typed operations they use.
#pragma once

#include "sm/execute/smexeframe.h"

// A statement of plain numbers compiled for registers: `v = e`, `a(s) = e`
// or `RETURN e` on INTEGER and REAL scalars (locals, parameters bound to
// numbers of the caller, GLOBAL and STATIC declarations) and arrays (locals,
// and parameters bound to arrays of the caller; an element of several
// dimensions is found by its position in the data), where e is made of such
// variables and elements, constants, + - * /, calls of built-ins with a
// form for plain numbers and calls of script functions. The statement's
// instructions become these operations, held in the decoded entries of the
// statement's own offsets; guards first, so that a statement whose
// variables or built-ins are no longer what they were runs on the general
// path. A script function, once called, has run: after a call that ran
// general steps the guards are checked again, and the statement goes on
// compiled when they hold; otherwise whatever the compiled operations do
// not take goes on on the general path from the stack the call leaves.
enum SmNumKind : std::uint8_t {
  SM_NUM_GUARD_STATE,                              // v: the registry generation
  SM_NUM_GUARD_VAR,                                // v: cell offset; type: its data type (two bits); a and b:
                                                   // two more variables (symbol + 1), their types in the next bits
  SM_NUM_GUARD_ARRAY,                              // v: cell offset; type: its element type; a: its dimensions
                                                   // (0 for one)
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
  SM_NUM_INDEX_FIRST,                              // a := register b - the lower bound of the first dimension of
                                                   // array v, the subscript in its bounds
  SM_NUM_INDEX_NEXT,                               // a := a * the extent of dimension `type` of array v + register
                                                   // b - its lower bound, the subscript in its bounds
  SM_NUM_LOAD_FLAT,                                // a := element at the position in register b of array v
  SM_NUM_STORE_FLAT,                               // element at the position in register b of array v := a
  SM_NUM_KEEP_ELEMENT,                             // the reference to the element (register b: its subscript, or
                                                   // type 1: its position) of array v goes on the stack
  SM_NUM_GUARD_BOUND,                              // v: cell offset of a GLOBAL or STATIC declaration; type: the
                                                   // type of the writable scalar it refers to
  SM_NUM_STORE_BOUND_END,                          // the variable of the declaration in cell v := a; then continue
                                                   // at the next entry's v
  SM_NUM_GUARD_TEXT,                               // v: cell offset of a STRING scalar, a local or a parameter
                                                   // (type: its storage class), passed to a script function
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

// Dimensions of an array whose elements a compiled statement reads and
// writes, at most.
constexpr int SM_NUM_ARRAY_DIMS = 8;

// The array an array operand of a compiled statement stands for: a local
// array, or the array of the caller a parameter is bound to.
[[gnu::always_inline]] inline const SmValue* smNumArray(const SmValue* cell) {
  return cell->storageClass == SM_CLASS_CALLER_REF ? cell->value.ref : cell;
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

// An operand on the stack of a statement being compiled: a register, a
// constant, a variable, an array, an element of an array (by its subscript,
// or FLAT: by its position in the array's data), a name (of a
// built-in or a function), a parameter of an expanded function (its
// register, read and never written), a parameter of the running function,
// bound to a number of its caller (read and never written), the target
// of an assignment in an expanded function, a GLOBAL or STATIC
// declaration of a number (read and written where it is), or a STRING
// scalar, passed to a script function by reference and never read here.
struct SmNumOperand {
  enum Kind { REG, CONST, VAR, ARRAY, ELEMENT, NAME, PARAM, REF, TARGET, FLAT, BOUND, TEXT };
};

// Compiles the statement whose first instruction is at `start` into at
// most `room` operations: true with the operations (*count), the offset
// after the statement (*end) and the operations up to the first after the
// guards (*guards). With oneExpressionOnly, functions of several statements
// are called, not expanded.
bool smNumCompileStatement(const SmValue* cells, int symbolCount, SmNumOp* ops, int room, bool oneExpressionOnly,
                           const unsigned char* code, int length, int start, int* count, int* end, int* guards);

void smNumStackEntry(SmExeState& e, SmValue* cells, const SmBltNumber* regs, const SmPlainInsn& d, int at);
