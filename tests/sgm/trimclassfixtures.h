// Trimmed planes with curved Hermite loops for classification tests and
// benchmarks: a disc with two holes, and a band whose loop runs along the
// seam edges u = 0 and u = 1, with one hole. A brute-force reference
// classifies points by the winding number of the loops sampled as
// polylines.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"

namespace trimclass {

inline int32_t word(float f) {
  int32_t i;
  std::memcpy(&i, &f, sizeof i);
  return i;
}

// One Hermite segment: start, end, start tangent, end tangent (u, v).
struct Seg {
  double p0[2], p1[2], t0[2], t1[2];
  void at(double t, double* q) const {
    const double h[4] = {2 * t * t * t - 3 * t * t + 1, 3 * t * t - 2 * t * t * t, t * t * t - 2 * t * t + t,
                         t * t * t - t * t};
    for (int c = 0; c < 2; ++c) q[c] = h[0] * p0[c] + h[1] * p1[c] + h[2] * t0[c] + h[3] * t1[c];
  }
};
using Loop = std::vector<Seg>;

// A closed polygon of straight segments through the points, in their order.
using Pts = std::vector<std::array<double, 2>>;
inline Loop polygon(const Pts& p) {
  Loop l;
  for (size_t k = 0; k < p.size(); ++k) {
    const auto& a = p[k];
    const auto& b = p[(k + 1) % p.size()];
    const double d[2] = {b[0] - a[0], b[1] - a[1]};
    l.push_back({{a[0], a[1]}, {b[0], b[1]}, {d[0], d[1]}, {d[0], d[1]}});
  }
  return l;
}

// Circle in n Hermite arcs, counter-clockwise unless cw.
inline Loop circle(double cu, double cv, double r, int n, bool cw) {
  constexpr double kPi = 3.14159265358979323846;
  Loop l;
  const double step = 2 * kPi / n, k = 4 * r * std::tan(step / 4), s = cw ? -1 : 1;
  for (int i = 0; i < n; ++i) {
    const double a0 = s * step * i, a1 = s * step * (i + 1);
    l.push_back({{cu + r * std::cos(a0), cv + r * std::sin(a0)},
                 {cu + r * std::cos(a1), cv + r * std::sin(a1)},
                 {-s * k * std::sin(a0), s * k * std::cos(a0)},
                 {-s * k * std::sin(a1), s * k * std::cos(a1)}});
  }
  return l;
}

// Band over the whole u range: wavy bottom and top, the seam edges as
// its sides.
inline Loop seamBand() {
  return {{{0, 0.2}, {1, 0.25}, {1, 0.6}, {1, -0.5}},
          {{1, 0.25}, {1, 0.8}, {0, 0.55}, {0, 0.55}},
          {{1, 0.8}, {0, 0.7}, {-1, 0.4}, {-1, -0.3}},
          {{0, 0.7}, {0, 0.2}, {0, -0.5}, {0, -0.5}}};
}

struct Surface {
  std::vector<Loop> loops;
  std::vector<int32_t> blob;
  // Polyline of the stored (single-precision) loops.
  std::vector<std::array<double, 4>> edges;
};

// A form-1002 blob over a plane with these loops in a unit loop box.
inline Surface trimmedPlane(std::vector<Loop> loops) {
  Surface s;
  s.loops = std::move(loops);
  std::vector<int32_t> w(27, 0);
  w[0] = SGM_SURFACE_FORM_TRIMMED;
  w[5] = SGM_SURFACE_HEADER_LENGTH;
  w[6] = w[11] = w[16] = word(1.0f);
  w[18] = word(0), w[19] = word(1), w[20] = word(0), w[21] = word(1);
  w[26] = word(-1.0f);
  std::vector<int32_t> body;
  constexpr int kSamples = 64;
  for (const Loop& l : s.loops) {
    body.push_back(static_cast<int32_t>(l.size()));
    for (const Seg& g : l) {
      // Stored words, then the segment read back as stored.
      const float f[8] = {float(g.p0[0]), float(g.p1[0]), float(g.t0[0]), float(g.t1[0]),
                          float(g.p0[1]), float(g.p1[1]), float(g.t0[1]), float(g.t1[1])};
      const Seg r{{f[0], f[4]}, {f[1], f[5]}, {f[2], f[6]}, {f[3], f[7]}};
      double box[4] = {1e30, -1e30, 1e30, -1e30}, prev[2];
      for (int k = 0; k <= kSamples; ++k) {
        double q[2];
        r.at(static_cast<double>(k) / kSamples, q);
        box[0] = std::min(box[0], q[0]), box[1] = std::max(box[1], q[0]);
        box[2] = std::min(box[2], q[1]), box[3] = std::max(box[3], q[1]);
        if (k > 0) s.edges.push_back({prev[0], prev[1], q[0], q[1]});
        prev[0] = q[0], prev[1] = q[1];
      }
      for (float x : f) body.push_back(word(x));
      const float margin = 1e-6f;
      for (int c = 0; c < 4; ++c) body.push_back(word(static_cast<float>(box[c]) + (c % 2 ? margin : -margin)));
    }
  }
  std::vector<int32_t> parent(27, 0);
  parent[0] = SGM_SURFACE_FORM_PLANE;
  parent[5] = SGM_SURFACE_HEADER_LENGTH;
  parent[6] = parent[11] = parent[16] = word(1.0f);
  parent[19] = parent[21] = word(1.0f);
  parent[26] = word(-1.0f);
  parent[1] = static_cast<int32_t>(parent.size());
  w.push_back(static_cast<int32_t>(s.loops.size()));
  w.push_back(static_cast<int32_t>(6 + body.size() + 1));
  for (float f : {0.f, 1.f, 0.f, 1.f}) w.push_back(word(f));
  w.insert(w.end(), body.begin(), body.end());
  w.insert(w.end(), parent.begin(), parent.end());
  for (size_t l = 0; l < s.loops.size(); ++l) {
    w.push_back(static_cast<int32_t>(s.loops[l].size()));
    for (size_t k = 0; k < s.loops[l].size(); ++k) w.push_back(1);
  }
  w[1] = static_cast<int32_t>(w.size());
  s.blob = std::move(w);
  return s;
}

// Brute-force reference with the polyline bucketed by rows and cells.
class Reference {
 public:
  explicit Reference(const Surface& s, double band) : edges_(s.edges), band_(band) {
    rows_.resize(kRows);
    cells_.resize(kCells * kCells);
    for (size_t e = 0; e < edges_.size(); ++e) {
      const auto& g = edges_[e];
      const double v0 = std::min(g[1], g[3]), v1 = std::max(g[1], g[3]);
      for (int r = row(v0); r <= row(v1); ++r) rows_[r].push_back(e);
      const double u0 = std::min(g[0], g[2]) - band, u1 = std::max(g[0], g[2]) + band;
      for (int i = cell(u0); i <= cell(u1); ++i)
        for (int j = cell(v0 - band); j <= cell(v1 + band); ++j) cells_[i * kCells + j].push_back(e);
    }
  }
  // Winding number of the loops around (u, v) (ray towards +u).
  int winding(double u, double v) const {
    int w = 0;
    for (size_t e : rows_[row(v)]) {
      const auto& g = edges_[e];
      const double ax = g[0], ay = g[1], bx = g[2], by = g[3];
      const double side = (bx - ax) * (v - ay) - (u - ax) * (by - ay);
      if (ay <= v && by > v && side > 0) ++w;
      if (ay > v && by <= v && side < 0) --w;
    }
    return w;
  }
  // True when (u, v) lies within the band of the polyline.
  bool nearBoundary(double u, double v) const {
    for (size_t e : cells_[cell(u) * kCells + cell(v)]) {
      const auto& g = edges_[e];
      const double dx = g[2] - g[0], dy = g[3] - g[1];
      const double l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp(((u - g[0]) * dx + (v - g[1]) * dy) / l2, 0.0, 1.0) : 0.0;
      if (std::hypot(g[0] + t * dx - u, g[1] + t * dy - v) <= band_) return true;
    }
    return false;
  }

 private:
  static constexpr int kRows = 512, kCells = 64;
  static int row(double v) { return std::clamp(static_cast<int>(v * kRows), 0, kRows - 1); }
  static int cell(double x) { return std::clamp(static_cast<int>(x * kCells), 0, kCells - 1); }
  std::vector<std::array<double, 4>> edges_;
  double band_;
  std::vector<std::vector<size_t>> rows_, cells_;
};

}  // namespace trimclass
