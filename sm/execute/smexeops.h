// Typed operations on the evaluation stack's slots: arithmetic, comparison
// and assignment of plain numbers, shared by the general instruction loop,
// the plain loop and the call paths.
#pragma once

#include "sm/execute/smexestate.h"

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

void smExeArithmeticPush(int opcode, int lt, std::int32_t l, int rt, std::int32_t r);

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
// local, global or static variable, or an array element; null when the
// general path must run.
[[gnu::always_inline]] inline SmValue* smExeNumberTarget(SmExeState& e, const SmStackSlot* target) {
  SmValue* to;
  if (target->kind == SM_ENTRY_SYMBOL) {
    to = target->v.symbol;
    if (to->flags & SM_FLAG_READONLY) return nullptr;
    // A GLOBAL or STATIC declaration refers to its variable, as SmValueCopy
    // finds it (null through a READONLY reference).
    if (to->storageClass == SM_CLASS_GLOBAL_REF || to->storageClass == SM_CLASS_STATIC_REF) {
      to = SmSymbFindTarget(to);
      if (!to || (to->storageClass != SM_CLASS_GLOBAL && to->storageClass != SM_CLASS_STATIC_CELL) ||
          (to->flags & SM_FLAG_READONLY))
        return nullptr;
    }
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
       to->storageClass != SM_CLASS_ELEMENT && to->storageClass != SM_CLASS_STATIC_CELL) ||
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
