// The undefined entry of material records: the bit pattern 0xC4653601
// (-916.8438 as a real), recognised by its bits only.
#pragma once

#include <cstdint>
#include <cstring>

constexpr std::uint32_t MAT_NULL_REAL_BITS = 0xC4653601u;

inline float MatNullReal() {
  float f;
  std::memcpy(&f, &MAT_NULL_REAL_BITS, sizeof f);
  return f;
}

inline bool MatIsNullReal(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits == MAT_NULL_REAL_BITS;
}

// By-reference test: 1 when the bits of *x are the undefined entry's.
inline int LBC_IS_NULL_REAL(const float* x) { return MatIsNullReal(*x) ? 1 : 0; }

inline void MatFillNull(float* values, int n) {
  for (int i = 0; i < n; ++i) values[i] = MatNullReal();
}
