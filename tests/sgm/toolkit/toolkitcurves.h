// Curve and surface blobs of the toolkit tests with closed-form lengths:
// lines, arcs, helices on a cylinder, cubic Bezier curves and composites.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/math/blobheader.h"
#include "tests/geom/geomtestblobs.h"

namespace tktest {

using geomtest::curveBlob;
using geomtest::word;
const double kPi = 3.14159265358979323846;

inline std::vector<int32_t> line(double x0, double y0, double z0, double x1, double y1, double z1) {
  return curveBlob(SGM_CURVE_FORM_LINE, {word(x0), word(y0), word(z0), word(x1), word(y1), word(z1)});
}
// An arc of radius r about (x0, y0) at height z from angle a0 to a1.
inline std::vector<int32_t> arc(double r, double a0, double a1, double x0 = 0, double y0 = 0, double z = 0) {
  return curveBlob(SGM_CURVE_FORM_ARC, {word(z), word(x0), word(y0), word(r), word(a0), word(a1)});
}
// A cubic Bezier curve (form 111) from its four control points.
inline std::vector<int32_t> bezier(const double p[4][3]) {
  std::vector<int32_t> d;
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 4; ++k) d.push_back(word(p[k][c]));
  return curveBlob(SGM_CURVE_FORM_BEZIER, d);
}
// The cylinder of radius r and height h about z (form 1014): u runs once
// around from the x axis, v up the axis; closed in u.
inline std::vector<int32_t> cylinder(double r, double h) {
  std::vector<int32_t> b = geomtest::surfaceBlob(1014, {word(r)}, 2 * kPi, h);
  b[GEOM_SURFACE_CLOSED_U] = 1;
  return b;
}
// A helix of `turns` turns on that cylinder: the curve on the surface (form
// 110) whose parameter-plane line runs from (0, 0) to (turns, 1).
inline std::vector<int32_t> helix(double r, double h, double turns) {
  const std::vector<int32_t> cyl = cylinder(r, h);
  std::vector<int32_t> data = {2, 14, 1, word(0), word(1)};
  for (double x : {0.0, turns, turns, turns}) data.push_back(word(x));
  for (double x : {0.0, 1.0, 1.0, 1.0}) data.push_back(word(x));
  data.insert(data.end(), cyl.begin(), cyl.end());
  return curveBlob(SGM_CURVE_FORM_ON_SURFACE, data);
}
inline double helixLength(double r, double h, double turns) { return std::hypot(2 * kPi * r * turns, h); }

// A composite (form 105) of members over joints 0 .. n.
inline std::vector<int32_t> composite(const std::vector<std::vector<int32_t>>& members) {
  const int n = static_cast<int>(members.size());
  std::vector<int32_t> data;
  data.push_back(n);
  for (int k = 0; k <= n; ++k) data.push_back(word(k));
  int pos = 1 + (n + 1) + n + 1;
  for (const auto& m : members) data.push_back(pos), pos += static_cast<int>(m.size());
  for (const auto& m : members) data.insert(data.end(), m.begin(), m.end());
  return curveBlob(SGM_CURVE_FORM_COMPOSITE, data, 0, n);
}

inline float cachedLength(const std::vector<int32_t>& blob) { return GeomBlobReal(blob.data(), 20); }

}  // namespace tktest
