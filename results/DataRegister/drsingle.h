// The single-precision rule of the results numerics: a value computed in
// double precision is stored as a single-precision real, magnitudes below
// 1.1754944e-38 as 0 and magnitudes above 3.4028235e38 saturated by sign.
#pragma once

inline float DrSingle(double value) {
  const double magnitude = value < 0 ? -value : value;
  if (magnitude < 1.1754944e-38) return 0.0f;
  if (magnitude <= 3.4028235e38) return static_cast<float>(value);
  return value < 0 ? -3.4028235e38f : 3.4028235e38f;
}
