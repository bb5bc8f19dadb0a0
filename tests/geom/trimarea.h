// The area of a surface blob over its unit square, or of a trimmed surface
// (form 1002) over the region of its loops, by Green's theorem: the loops'
// line integral of P dv, P(s, v) the integral of |Su x Sv| along u from 0
// to s. Fitted surfaces may change their parametric speed across patch
// edges and knots, where |Su x Sv| jumps; the rules are exact only on
// smooth pieces, so the values where it jumps are found by sampling and
// bisection, and every Gauss panel and every step along a loop ends there.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/math/blobheader.h"
#include "geom/eval/geosurface.h"

namespace trimarea {

inline double jacobian(const int32_t* blob, double u, double v) {
  double r[21] = {};
  int st = -1;
  SrfevlDbl(blob, u, v, 1, r, &st);
  const double *pu = r + 6, *pv = r + 9;
  return std::hypot(pu[1] * pv[2] - pu[2] * pv[1], pu[2] * pv[0] - pu[0] * pv[2], pu[0] * pv[1] - pu[1] * pv[0]);
}

inline double hermite(double p0, double p1, double t0, double t1, double t) {
  const double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * t0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * t1;
}
inline double hermiteD(double p0, double p1, double t0, double t1, double t) {
  const double t2 = t * t;
  return (6 * t2 - 6 * t) * p0 + (3 * t2 - 4 * t + 1) * t0 + (-6 * t2 + 6 * t) * p1 + (3 * t2 - 2 * t) * t1;
}

class GreenArea {
 public:
  explicit GreenArea(const int32_t* blob) : blob_(blob) {
    for (int dir = 0; dir < 2; ++dir) findJumps(dir);
    for (int dir = 0; dir < 2; ++dir) unit_[dir] = panels(dir, 0.0, 1.0);
  }

  // The integral of |Su x Sv| along u from 0 to s at v.
  double primitive(double s, double v) const {
    static const double x[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
    static const double w[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
    double sum = 0.0;
    std::vector<double> scratch;
    const std::vector<double>& cuts = fromZero(s, &scratch);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      const double a = cuts[i], b = cuts[i + 1];
      for (int k = 0; k < 4; ++k)
        sum += 0.5 * (b - a) * w[k] * jacobian(blob_, 0.5 * (a + b) + 0.5 * (b - a) * x[k], v);
    }
    return sum;
  }

  // The surface's area over its whole square.
  double whole() const {
    static const double x[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
    static const double w[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
    const std::vector<double>& cuts = unit_[1];
    double sum = 0.0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      const double a = cuts[i], b = cuts[i + 1];
      for (int k = 0; k < 4; ++k) sum += 0.5 * (b - a) * w[k] * primitive(1.0, 0.5 * (a + b) + 0.5 * (b - a) * x[k]);
    }
    return sum;
  }

  // The integral of |Su x Sv| along u from c to s at v (negative when s < c),
  // on the panels of primitive.
  double fromBase(double c, double s, double v) const {
    if (s < c) return -fromBase(s, c, v);
    static const double x[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
    static const double w[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
    double sum = 0.0;
    const std::vector<double> cuts = panels(0, c, s);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      const double a = cuts[i], b = cuts[i + 1];
      for (int k = 0; k < 4; ++k)
        sum += 0.5 * (b - a) * w[k] * jacobian(blob_, 0.5 * (a + b) + 0.5 * (b - a) * x[k], v);
    }
    return sum;
  }

  // The line integral of P dv along one Hermite segment (twelve values: u
  // start, end, tangents, v start, end, tangents, box), P integrated along u
  // from base (0: primitive).
  double segment(const float* g, double base = 0.0) const {
    static const double x[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
    static const double w[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
    if (g[4] == g[5] && g[6] == 0.0f && g[7] == 0.0f) return 0.0;
    auto at = [&](int dir, double t) {
      return dir == 0 ? hermite(g[0], g[1], g[2], g[3], t) : hermite(g[4], g[5], g[6], g[7], t);
    };
    // Steps of at most 1/64 of the square, cut where u or v crosses a jump.
    const int steps =
        std::max(1, static_cast<int>(std::ceil(64.0 * (std::fabs(g[1] - g[0]) + std::fabs(g[5] - g[4])))));
    std::vector<double> ts;
    for (int i = 0; i <= steps; ++i) ts.push_back(static_cast<double>(i) / steps);
    for (int dir = 0; dir < 2; ++dir)
      for (int i = 0; i < steps; ++i) {
        const double ta = static_cast<double>(i) / steps, tb = static_cast<double>(i + 1) / steps;
        const double fa = at(dir, ta), fb = at(dir, tb);
        for (double j : jumps_[dir]) {
          if ((fa - j) * (fb - j) >= 0.0) continue;
          double lo = ta, hi = tb;
          for (int it = 0; it < 60; ++it) {
            const double m = 0.5 * (lo + hi);
            if ((at(dir, m) - j) * (fa - j) > 0.0)
              lo = m;
            else
              hi = m;
          }
          ts.push_back(0.5 * (lo + hi));
        }
      }
    std::sort(ts.begin(), ts.end());
    double sum = 0.0;
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
      const double a = ts[i], b = ts[i + 1];
      if (!(b > a)) continue;
      for (int k = 0; k < 4; ++k) {
        const double t = 0.5 * (a + b) + 0.5 * (b - a) * x[k];
        const double p = base == 0.0 ? primitive(at(0, t), at(1, t)) : fromBase(base, at(0, t), at(1, t));
        sum += 0.5 * (b - a) * w[k] * p * hermiteD(g[4], g[5], g[6], g[7], t);
      }
    }
    return sum;
  }

  // The signed line integral over n segments of twelve values, in the
  // surface's own square.
  double segments(const float* segs, int n) const {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += segment(segs + 12 * i);
    return sum;
  }

  // The area of a trimmed blob over its loops, which lie in the parent's
  // parameters: the segments are taken into the blob's own square through
  // the trimming box.
  double trimmed() const {
    const int n = blob_[27];
    float box[4];
    GeomBlobGetReals(blob_, 29, box, 4);
    const float du = box[1] - box[0], dv = box[3] - box[2];
    double area = 0.0;
    int at = 33;
    for (int k = 0; k < n; ++k) {
      const int m = blob_[at++];
      std::vector<std::array<float, 12>> loop(static_cast<size_t>(std::max(m, 0)));
      for (std::array<float, 12>& g : loop) {
        GeomBlobGetReals(blob_, at, g.data(), 12);
        at += 12;
        for (int e = 0; e < 2; ++e) {
          g[e] = (g[e] - box[0]) / du, g[e + 2] /= du;
          g[e + 4] = (g[e + 4] - box[2]) / dv, g[e + 6] /= dv;
        }
      }
      const double base = loopBase(loop);
      for (const std::array<float, 12>& g : loop) area += segment(g.data(), base);
    }
    return std::fabs(area);
  }

  // Where the integrals along u of a loop's segments may start. Along a loop
  // whose v values chain exactly from each segment to the next and from the
  // last back to the first, the line integral of any function of v alone
  // dv is zero, so P may be integrated from any base c instead of 0 without
  // changing the loop's integral: the panel cut nearest the middle of the
  // loop's u range, which keeps the panels of primitive and leaves out those
  // below the loop whose contributions cancel around it. 0 on a loop whose
  // v values do not chain.
  static double loopBase(const std::vector<std::array<float, 12>>& loop) {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (size_t i = 0; i < loop.size(); ++i) {
      const std::array<float, 12>& g = loop[i];
      if (g[5] != loop[(i + 1) % loop.size()][4]) return 0.0;
      lo = std::min({lo, static_cast<double>(g[0]), static_cast<double>(g[1])});
      hi = std::max({hi, static_cast<double>(g[0]), static_cast<double>(g[1])});
    }
    if (!(lo <= hi)) return 0.0;
    return std::clamp(std::round(32.0 * (lo + hi)) / 64.0, 0.0, 1.0);
  }

  const std::vector<double>& jumps(int dir) const { return jumps_[dir]; }

 private:
  // The panel ends of u from 0 to s (panels(0, 0, s)): those of the whole square up to s, then s.
  const std::vector<double>& fromZero(double s, std::vector<double>* scratch) const {
    if (s == 1.0) return unit_[0];
    if (!(s > 0.0 && s < 1.0)) return *scratch = panels(0, 0.0, s);
    scratch->assign(unit_[0].begin(), std::lower_bound(unit_[0].begin(), unit_[0].end(), s));
    scratch->push_back(s);
    return *scratch;
  }
  // Panel ends from a to b: the uniform cuts of 1/64 and the jumps between.
  std::vector<double> panels(int dir, double a, double b) const {
    std::vector<double> cuts{a};
    constexpr int kPanels = 64;
    for (int i = 1; i < kPanels; ++i) {
      const double c = static_cast<double>(i) / kPanels;
      if (c > a && c < b) cuts.push_back(c);
    }
    for (double j : jumps_[dir])
      if (j > a && j < b) cuts.push_back(j);
    cuts.push_back(b);
    std::sort(cuts.begin(), cuts.end());
    return cuts;
  }
  // |Su x Sv| along the direction at two lines across it; a cell whose
  // change stands far above its neighbours' holds a jump, located by
  // bisection.
  void findJumps(int dir) {
    constexpr int kCells = 1024;
    for (double across : {0.31, 0.73}) {
      auto f = [&](double x) { return dir == 0 ? jacobian(blob_, x, across) : jacobian(blob_, across, x); };
      std::vector<double> y(kCells + 1);
      double scale = 0.0;
      for (int i = 0; i <= kCells; ++i) scale = std::max(scale, std::fabs(y[i] = f(static_cast<double>(i) / kCells)));
      if (!(scale > 0.0)) continue;
      for (int i = 0; i < kCells; ++i) {
        const double d = std::fabs(y[i + 1] - y[i]);
        const double left = i > 0 ? std::fabs(y[i] - y[i - 1]) : d,
                     right = i + 1 < kCells ? std::fabs(y[i + 2] - y[i + 1]) : d;
        if (!(d > 4.0 * std::min(left, right) && d > 1e-9 * scale)) continue;
        double lo = static_cast<double>(i) / kCells, hi = static_cast<double>(i + 1) / kCells;
        double flo = y[i], fhi = y[i + 1];
        for (int it = 0; it < 50; ++it) {
          const double m = 0.5 * (lo + hi), fm = f(m);
          if (std::fabs(fm - flo) > std::fabs(fhi - fm))
            hi = m, fhi = fm;
          else
            lo = m, flo = fm;
        }
        add(dir, 0.5 * (lo + hi));
      }
    }
    std::sort(jumps_[dir].begin(), jumps_[dir].end());
  }
  void add(int dir, double x) {
    for (double j : jumps_[dir])
      if (std::fabs(j - x) < 1e-9) return;
    jumps_[dir].push_back(x);
  }

  const int32_t* blob_;
  std::vector<double> jumps_[2];
  std::vector<double> unit_[2];  // the panel ends of the whole square in each direction
};

}  // namespace trimarea
