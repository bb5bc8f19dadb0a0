// Curves and surfaces of the intersection tests: blobs of the evaluator
// forms over chosen parameter ranges and placements.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/eval/sgmcurve.h"
#include "geom/eval/sgmsurface.h"
#include "tests/geom/geomtestblobs.h"

namespace ixtest {

using geomtest::word;

// A surface of the form over [a0, a1] x [b0, b1] of its own parameters,
// placed by the 3 x 4 row-major matrix when one is given.
inline std::vector<int32_t> surface(int32_t form, double a0, double a1, double b0, double b1,
                                    std::vector<double> data = {}, const double* placement = nullptr) {
  std::vector<int32_t> d;
  for (double x : data) d.push_back(word(x));
  std::vector<int32_t> b = geomtest::surfaceBlob(form, d);
  b[18] = word(a0), b[19] = word(a1), b[20] = word(b0), b[21] = word(b1);
  if (placement) {
    b[3] = 1;
    for (int i = 0; i < 12; ++i) b[6 + i] = word(placement[i]);
  }
  return b;
}

// The plane z = 0 over [x0, x1] x [y0, y1].
inline std::vector<int32_t> planeXY(double x0, double x1, double y0, double y1) {
  return surface(SGM_SURFACE_FORM_PLANE, x0, x1, y0, y1);
}

// Placement of a rigid motion: rows of the rotation and the translation.
inline std::vector<double> placement(const double r[9], const double o[3]) {
  return {r[0], r[1], r[2], o[0], r[3], r[4], r[5], o[1], r[6], r[7], r[8], o[2]};
}

// A straight line from a to b.
inline std::vector<int32_t> line(double ax, double ay, double az, double bx, double by, double bz) {
  const float a[3] = {static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az)};
  const float b[3] = {static_cast<float>(bx), static_cast<float>(by), static_cast<float>(bz)};
  return geomtest::lineBlob(a, b);
}

}  // namespace ixtest
