// Small helpers shared by the tracing routines: record positions, vector
// products, clamping and the seam tests of closed parameters.
#pragma once

#include <algorithm>
#include <cmath>

namespace trace_detail {

// Positions of the first and second derivatives in an evaluation record.
constexpr int kPu = 6, kPv = 9, kPuu = 12, kPvv = 15, kPuv = 18;
// Distance from 0 or 1 within which a closed parameter lies on its seam.
constexpr float kSeam = 0.001f;

inline void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
inline double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float clamp01(double x) { return static_cast<float>(std::clamp(x, 0.0, 1.0)); }

inline bool atSeam(float x) { return x < kSeam || x > 1.0f - kSeam; }
// The seam-twin rule of one surface: on the seam of its closed u (else v)
// parameter with the march running mostly along the seam.
inline bool runsAlongSeam(int closedU, int closedV, float u, float v, float du, float dv) {
  if (closedU) return atSeam(u) && std::abs(dv) > 10.0f * std::abs(du);
  if (closedV) return atSeam(v) && std::abs(du) > 10.0f * std::abs(dv);
  return false;
}

}  // namespace trace_detail
