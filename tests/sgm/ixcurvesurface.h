// Curves that cross the random surfaces of ixrandgeom.h: random B-spline
// curves whose control points fall from above the surfaces' heights to
// below them over a random place of their domain, wandering on the way, so
// that they cross once or several times.
#pragma once

#include <algorithm>
#include <random>

#include "tests/sgm/ixrandgeom.h"

namespace ixcs {

// Control points of the curve (its order, span count and knots set) that
// fall from above the surfaces' heights to below them while wandering in x
// and y, with weights drawn by weight where the curve is rational; the
// curve built.
template <class Weight>
inline void fall(std::mt19937& g, ixrand::Curve& c, Weight weight) {
  std::uniform_real_distribution<double> p(-1, 1), x(1.0, 9.0), y(1.0, 7.0);
  const int n = c.spans + c.order - 1;
  double px = x(g), py = y(g);
  for (int i = 0; i < n; ++i) {
    const double z = n == 1 ? 0.0 : 2.5 - 5.0 * i / (n - 1) + 0.8 * p(g);
    c.poles.emplace_back(px, py, z);
    px = std::clamp(px + 0.4 * p(g), 0.2, 9.8), py = std::clamp(py + 0.4 * p(g), 0.2, 7.8);
    c.weights.push_back(c.rational ? weight(g) : 1.0);
  }
  ixrand::build(c);
}

inline ixrand::Curve crossingCurve(std::mt19937& g, int maxSpans = 12) {
  std::uniform_int_distribution<int> order(2, 5), spans(1, maxSpans), coin(0, 1);
  ixrand::Curve c;
  c.order = order(g), c.spans = spans(g), c.rational = coin(g) == 1;
  c.knots = ixrand::knots(g, c.spans + c.order - 1, c.order);
  fall(g, c, [](std::mt19937& r) { return geomtest::fl(std::uniform_real_distribution<double>(0.4, 2.5)(r)); });
  return c;
}

// The same from the wide family: orders 2 to 10, knot gaps from just above
// 1e-6, C0 joints, weights 0.05 to 20.
inline ixrand::Curve wideCrossingCurve(std::mt19937& g, int maxSpans = 12) {
  std::uniform_int_distribution<int> order(2, 10), spans(1, maxSpans), coin(0, 1);
  ixrand::Curve c;
  c.order = order(g), c.spans = spans(g), c.rational = coin(g) == 1;
  c.knots = ixrand::wideKnots(g, c.spans + c.order - 1, c.order);
  fall(g, c, ixrand::wideWeight);
  return c;
}

}  // namespace ixcs
