// The single-precision rule of the results numerics: a value computed in
// double precision is stored as a single-precision real, magnitudes below
// 1.1754944e-38 as 0 and magnitudes above 3.4028235e38 saturated by sign.
#pragma once

#include <cmath>

inline float DrSingle(double value) {
  const double magnitude = value < 0 ? -value : value;
  if (magnitude < 1.1754944e-38) return 0.0f;
  if (magnitude <= 3.4028235e38) return static_cast<float>(value);
  return value < 0 ? -3.4028235e38f : 3.4028235e38f;
}

// A value set that holds the results' missing-value marker (bit pattern
// 0x7FFFFFFF) or a NaN contributes nothing to averages, sums and differences.
inline bool DrSetMissing(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (std::isnan(values[i])) return true;  // the marker is a NaN pattern
  }
  return false;
}
