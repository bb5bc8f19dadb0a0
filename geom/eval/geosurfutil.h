// The result record of surface evaluation and small vector helpers shared
// by the surface and solid form evaluators.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Result layout of SrfevlDbl and of the per-form work arrays: seven
// 3-vectors, point, normal (dP/du x dP/dv, not normalised), dP/du, dP/dv,
// d2P/du2, d2P/dv2, d2P/dudv.
constexpr int SGM_SURFACE_RESULT_DOUBLES = 21;

namespace sgmsrf {

inline double real(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

inline void set(double* d, double x, double y, double z) { d[0] = x, d[1] = y, d[2] = z; }

inline double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void cross(const double* a, const double* b, double* out) {
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  set(out, x, y, z);
}

// a x b scaled by f.
inline void crossScaled(const double* a, const double* b, double f, double* out) {
  cross(a, b, out);
  for (int c = 0; c < 3; ++c) out[c] *= f;
}

// out = a x b + c x d.
inline void crossSum(const double* a, const double* b, const double* c, const double* d, double* out) {
  double x[3], y[3];
  cross(a, b, x), cross(c, d, y);
  set(out, x[0] + y[0], x[1] + y[1], x[2] + y[2]);
}

// The step of a normal along the twist: du (Puu x Pv + Pu x Puv) + dv
// (Puv x Pv + Pu x Pvv) from the vectors of a 21-double record.
inline void twistStep(const double* full, double du, double dv, double* out) {
  const double *pu = full + 6, *pv = full + 9, *puu = full + 12, *pvv = full + 15, *puv = full + 18;
  double a[3], b[3];
  crossSum(puu, pv, pu, puv, a);
  crossSum(puv, pv, pu, pvv, b);
  set(out, du * a[0] + dv * b[0], du * a[1] + dv * b[1], du * a[2] + dv * b[2]);
}

// Scales v to length len; returns false (v untouched) when |v| < tiny.
inline bool scaleTo(double* v, double len, double tiny) {
  const double r = std::sqrt(dot(v, v));
  if (r < tiny) return false;
  for (int c = 0; c < 3; ++c) v[c] *= len / r;
  return true;
}

// Number of 3-vectors of the 21-double surface record an order asks for
// beyond the normal: 1 point; 4 to the first derivatives; 6; 7.
inline int surfaceVectors(int n) { return n <= 0 ? 1 : (n == 1 ? 4 : (n == 2 ? 6 : 7)); }

// Copies the vectors of a full 21-double record that order n asks for into
// out, the normal (vector 1) included.
inline void copyRecord(const double* full, int n, double* out) {
  const int k = surfaceVectors(n);
  for (int i = 0; i < 3 * k; ++i) out[i] = full[i];
}

}  // namespace sgmsrf
