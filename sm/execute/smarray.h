// Array references and the assignment copy of running code.
#pragma once

#include <cstdint>

struct SmValue;

// A REAL value as an INTEGER: truncated toward zero, held within the
// 32-bit range; NaN gives 0.
inline std::int32_t SmRealToInteger(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// An INTEGER result of arithmetic: the low 32 bits, wrapping as the
// executor's INTEGER operators do.
inline std::int32_t SmIntegerWrap(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Subscript flags of range mode, one word per dimension.
constexpr int SM_RANGE_START = 1;  // a start subscript is given
constexpr int SM_RANGE_END = 2;    // an end subscript is given
constexpr int SM_RANGE_TO_UPPER = 4;

// Makes out a reference to one element (class 12) or to a contiguous
// sub-array (class 11, its own bounds listed as a statement temporary).
// 0, or after 7000075 (not an array), 7000105 (subscript count) or
// 7000004 (outside the bounds, or a sub-array that is not contiguous) 1.
int SmArrayRefSlice(SmValue* array, int count, const int* subscripts, int rangeMode, const int* rangeFlags,
                    SmValue* out);
// Reference to the element at zero-based position index in storage order.
int SmArrayRefFlat(SmValue* array, int index, SmValue* out);
// Assigns the source value to the variable the target designates, with
// the language's conversions; 0, or 1 after 7000047 or 7000006.
int SmValueCopy(SmValue* target, SmValue* source);
