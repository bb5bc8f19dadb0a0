// Curves of many joints for the toolkit tests beside the modelling
// library: a B-spline blob (form 102) and the library's curve on the same
// data, and a degree-1 zigzag of many corners.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/sgmocct.h"

namespace tktest {

struct Jointed {
  std::vector<int32_t> blob;
  Handle(Geom_BSplineCurve) occ;
  std::vector<sgmocct::Pt> corners;
};

// A B-spline blob (form 102) and the library's curve on the same data.
inline Jointed jointed(int order, const std::vector<double>& knots, const std::vector<sgmocct::Pt>& pts) {
  const sgmocct::SplineCurve sc = sgmocct::splineCurve(order, knots, pts, {});
  Jointed z;
  z.blob = geomtest::curveBlob(102, sc.data);
  z.occ = sc.occ;
  return z;
}

// Corners alternating about y = 0 along x in [0, 32] at slopes of 0.3 to 1.
inline Jointed zigzag(std::mt19937& g, int corners) {
  std::uniform_real_distribution<double> slope(0.3, 1.0), jitter(0.5, 1.0);
  std::vector<double> xs(static_cast<size_t>(corners) + 2, 0.0);
  double run = 0.0;
  for (int i = 1; i < corners + 2; ++i) xs[static_cast<size_t>(i)] = run += jitter(g);
  const double dx = 32.0 / run;
  std::vector<sgmocct::Pt> pts;
  for (int i = 0; i < corners + 2; ++i) {
    const double a = 0.5 * slope(g) * dx;
    const double y = i == 0 || i == corners + 1 ? 0.0 : (i % 2 == 1 ? a : -a);
    pts.push_back({32.0 * xs[static_cast<size_t>(i)] / run, y, 0.1 * y});
  }
  std::vector<double> knots = {0.0, 0.0};
  for (int i = 1; i <= corners; ++i) knots.push_back(xs[static_cast<size_t>(i)] / run);
  knots.insert(knots.end(), {1.0, 1.0});
  Jointed z = jointed(2, knots, pts);
  z.corners.assign(pts.begin() + 1, pts.end() - 1);
  return z;
}

}  // namespace tktest
