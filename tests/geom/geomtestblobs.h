// Geometry blobs shared by the evaluator tests and the tests of the layers
// above: single-precision words, a curve header around form data, a surface
// header around form data, a straight line, plane patches, the six faces
// of a box, and polygon loops of trimming data.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"

namespace geomtest {

// A value as a blob stores it (single precision), and its word.
inline double fl(double d) { return static_cast<float>(d); }
inline int32_t word(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// Appends values as single-precision words.
inline void append(std::vector<int32_t>& d, std::initializer_list<double> xs) {
  for (double x : xs) d.push_back(word(x));
}

// Largest magnitude of n values, at least 1: the scale of a relative
// comparison.
inline double scaleOf(const double* v, int n) {
  double s = 1.0;
  for (int i = 0; i < n; ++i) s = std::max(s, std::fabs(v[i]));
  return s;
}

// A curve blob of the form around the form data: parameter range [r0, r1],
// direction flag, placement (3 x 4, row major) when given, no cached length.
inline std::vector<int32_t> curveBlob(int32_t form, const std::vector<int32_t>& data, double r0 = 0.0, double r1 = 1.0,
                                      int direction = 0, const double* placement = nullptr) {
  std::vector<int32_t> w(21, 0);
  w[0] = form;
  w[4] = direction;
  w[5] = SGM_CURVE_HEADER_LENGTH;
  if (placement) {
    w[3] = 1;
    for (int i = 0; i < 12; ++i) w[6 + i] = word(placement[i]);
  }
  w[18] = word(r0), w[19] = word(r1), w[20] = word(-1.0);
  w.insert(w.end(), data.begin(), data.end());
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

// A surface blob of the form around the form data: identity placement,
// parameter ranges [0, a1] and [0, b1], no cached area.
inline std::vector<int32_t> surfaceBlob(int32_t form, const std::vector<int32_t>& data = {}, double a1 = 1.0,
                                        double b1 = 1.0) {
  std::vector<int32_t> b(27, 0);
  b[0] = form;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = word(1.0);
  b[19] = word(a1), b[21] = word(b1);
  b[26] = word(-1.0);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// A plane patch at o spanned by eu and ev over the unit parameter square.
inline std::vector<int32_t> planePatch(std::array<float, 3> o, std::array<float, 3> eu, std::array<float, 3> ev) {
  std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const std::array<float, 3> n = {eu[1] * ev[2] - eu[2] * ev[1], eu[2] * ev[0] - eu[0] * ev[2],
                                  eu[0] * ev[1] - eu[1] * ev[0]};
  for (size_t r = 0; r < 3; ++r) {
    blob[6 + 4 * r] = word(eu[r]);
    blob[7 + 4 * r] = word(ev[r]);
    blob[8 + 4 * r] = word(n[r]);
    blob[9 + 4 * r] = word(o[r]);
  }
  blob[3] = 1;
  return blob;
}

// The faces of the box [0, 2] x [0, 3] x [0, 4] as plane patches: bottom,
// top, front, back, left, right, each with its normal outwards.
inline std::vector<std::vector<int32_t>> boxSides() {
  return {planePatch({0, 0, 0}, {0, 3, 0}, {2, 0, 0}), planePatch({0, 0, 4}, {2, 0, 0}, {0, 3, 0}),
          planePatch({0, 0, 0}, {2, 0, 0}, {0, 0, 4}), planePatch({0, 3, 0}, {0, 0, 4}, {2, 0, 0}),
          planePatch({0, 0, 0}, {0, 0, 4}, {0, 3, 0}), planePatch({2, 0, 0}, {0, 3, 0}, {0, 0, 4})};
}

// A closed polygon loop through the (u, v) points appended to the trimming
// words w (w[0] counts the loops): the point count, then per straight
// segment its ends, its chord tangents and its box.
inline void appendPolygonLoop(std::vector<int32_t>& w, const std::vector<std::array<double, 2>>& pts) {
  ++w[0];
  const int n = static_cast<int>(pts.size());
  w.push_back(n);
  for (int k = 0; k < n; ++k) {
    const auto& a = pts[static_cast<size_t>(k)];
    const auto& b = pts[static_cast<size_t>((k + 1) % n)];
    const double du = b[0] - a[0], dv = b[1] - a[1];
    append(w, {a[0], b[0], du, du, a[1], b[1], dv, dv, std::fmin(a[0], b[0]), std::fmax(a[0], b[0]),
               std::fmin(a[1], b[1]), std::fmax(a[1], b[1])});
  }
}

// A line curve (company 52054) from a to b over t in [0, 1].
inline std::vector<int32_t> lineBlob(const float a[3], const float b[3]) {
  std::vector<int32_t> data;
  for (int c = 0; c < 3; ++c) data.push_back(word(a[c]));
  for (int c = 0; c < 3; ++c) data.push_back(word(b[c]));
  std::vector<int32_t> w = curveBlob(SGM_CURVE_FORM_LINE, data);
  w[2] = 52054;
  return w;
}

// A circular arc of radius r at height z about the z axis, angles a0 to a1.
inline std::vector<int32_t> arcAboutZBlob(double z, double r, double a0, double a1) {
  return curveBlob(SGM_CURVE_FORM_ARC, {word(z), word(0), word(0), word(r), word(a0), word(a1)});
}

}  // namespace geomtest
