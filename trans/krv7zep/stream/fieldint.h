// Conversion of a card's real field to an integer: truncation toward zero,
// checked against the range of int.
#pragma once

#include <cmath>
#include <cstdint>

// True when the value is finite and its truncation toward zero is an int.
inline bool zepFitsInt(double value) { return std::isfinite(value) && value > -2147483649.0 && value < 2147483648.0; }

// The value truncated toward zero; a value that does not fit gives 0 (a card
// read refuses such values before they reach a conversion).
inline int zepInt(double value) { return zepFitsInt(value) ? static_cast<int>(value) : 0; }

// a + b, or 0 when the sum does not fit an int.
inline int zepIntSum(std::int64_t a, std::int64_t b) {
  const std::int64_t sum = a + b;
  return sum >= INT32_MIN && sum <= INT32_MAX ? static_cast<int>(sum) : 0;
}
