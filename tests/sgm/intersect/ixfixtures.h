// Curves and surfaces of the intersection tests: blobs of the evaluator
// forms over chosen parameter ranges and placements.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/build/trimsurface.h"

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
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

// Straight trimming segment with an empty box (the builder widens it).
inline void trimLine(std::vector<float>& s, float u0, float v0, float u1, float v1) {
  s.insert(s.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0, 0, 0, 0});
}

// The base trimmed by rectangles [u0, u1] x [v0, v1] of its parameters,
// the first the outer loop and the others holes, each loop one edge of four
// segments, or with sidesAsEdges four edges of one segment; the trimming
// box [u0, u1] x [v0, v1] the base's unit square unless given.
inline std::vector<int32_t> trimmed(const std::vector<int32_t>& base, const std::vector<std::array<float, 4>>& loops,
                                    bool sidesAsEdges = false, const std::array<float, 4>& box = {0, 1, 0, 1}) {
  std::vector<float> segs;
  for (const auto& r : loops) {
    trimLine(segs, r[0], r[2], r[1], r[2]), trimLine(segs, r[1], r[2], r[1], r[3]);
    trimLine(segs, r[1], r[3], r[0], r[3]), trimLine(segs, r[0], r[3], r[0], r[2]);
  }
  const int n = static_cast<int>(loops.size());
  const int edges = sidesAsEdges ? 4 : 1;
  std::vector<int> m(static_cast<size_t>(n), 4), c(static_cast<size_t>(n), edges),
      e(static_cast<size_t>(n * edges), 4 / edges);
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &n, m.data(), c.data(), e.data(), &size);
  std::vector<int32_t> blob(static_cast<size_t>(size) + 4, 0);
  const int origin = 0, flag = 0;
  std::vector<int> flags(static_cast<size_t>(n), 0);
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &n, m.data(), c.data(), e.data(), segs.data(), &box[0], &box[1], &box[2],
                            &box[3], &origin, &flag, nullptr, flags.data(), blob.data());
  blob.resize(static_cast<size_t>(blob[1]));
  return blob;
}

// The floor z = 0 over [0, 4]^2 keeping [0.4, 3.6]^2 less the hole
// [1.6, 2.4]^2, and the wall x = 2 over y in [0, 4], z in [-1, 1].
inline std::vector<int32_t> floorFace() {
  return trimmed(surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), {{0.1f, 0.9f, 0.1f, 0.9f}, {0.4f, 0.6f, 0.4f, 0.6f}});
}
inline std::vector<int32_t> wallPlane() {
  const double m[12] = {0, 0, 1, 2, 1, 0, 0, 0, 0, 1, 0, 0};
  return surface(SGM_SURFACE_FORM_PLANE, 0, 4, -1, 1, {}, m);
}

}  // namespace ixtest
