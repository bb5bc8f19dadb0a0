// Trimming data of polygon loops for the crossing and classification tests:
// the loop count, a spare word, the loop box, then per loop its segment
// count and 12 words a segment (straight, chord tangents, with its box).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace trimloopwords {

inline int32_t word(double f) {
  const float x = static_cast<float>(f);
  int32_t i;
  std::memcpy(&i, &x, sizeof i);
  return i;
}

struct Trim {
  std::vector<int32_t> w;
  explicit Trim(double u0 = 0, double u1 = 1, double v0 = 0, double v1 = 1) {
    w = {0, 0, word(u0), word(u1), word(v0), word(v1)};
  }
  // Chain of straight segments (chord tangents), closed unless open.
  void polygon(const std::vector<std::array<double, 2>>& pts, bool open = false) {
    ++w[0];
    const int n = static_cast<int>(pts.size()) - (open ? 1 : 0);
    w.push_back(n);
    for (int k = 0; k < n; ++k) {
      const auto& a = pts[static_cast<size_t>(k)];
      const auto& b = pts[(static_cast<size_t>(k) + 1) % pts.size()];
      const double du = b[0] - a[0], dv = b[1] - a[1];
      for (double f : {a[0], b[0], du, du, a[1], b[1], dv, dv, std::min(a[0], b[0]), std::max(a[0], b[0]),
                       std::min(a[1], b[1]), std::max(a[1], b[1])})
        w.push_back(word(f));
    }
  }
};

}  // namespace trimloopwords
