// Packed arrays of curve and surface evaluator records and comparisons
// with the modelling library's values, shared by the evaluator tests.
#pragma once

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "geom/eval/evrec/evrecord.h"

namespace evt {

// A packed curve array: type, start, scale, integer, type data.
inline std::vector<double> curve(int type, const std::vector<double>& data, double start = 0.0, double scale = 1.0) {
  std::vector<double> p = {0, static_cast<double>(type), 0, start, scale, 0};
  p.insert(p.end(), data.begin(), data.end());
  p[2] = static_cast<double>(p.size());
  return p;
}

// A version-2 packed surface array around type data and nested arrays.
inline std::vector<double> surface(int type, std::initializer_list<std::vector<double>> parts, int parametric = 1,
                                   int reversed = 0) {
  std::vector<double> p = {2,
                           static_cast<double>(type),
                           0,
                           0,
                           1,
                           0,
                           1,
                           0,
                           0,
                           0,
                           0,
                           static_cast<double>(parametric),
                           static_cast<double>(reversed)};
  for (const auto& x : parts) p.insert(p.end(), x.begin(), x.end());
  p[2] = static_cast<double>(p.size());
  return p;
}

inline EvCurveRecord* makeCurve(const std::vector<double>& p) {
  EvCurveRecord* c = nullptr;
  int st = -1;
  c_crv_make(p.data(), &st, &c);
  EXPECT_EQ(st, 0);
  return c;
}

inline EvSurfaceRecord* makeSurface(const std::vector<double>& p) {
  EvSurfaceRecord* s = nullptr;
  int st = -1;
  SgmBuildEvaluatorRecord(p.data(), &st, &s);
  EXPECT_EQ(st, 0);
  return s;
}

// |a - b| within 1e-9 relative to the reference's size (at least 1).
inline void near(const double* a, const gp_Vec& b, const char* what, double rel = 1e-9) {
  const double scale = std::max(1.0, b.Magnitude());
  const double d =
      std::sqrt((a[0] - b.X()) * (a[0] - b.X()) + (a[1] - b.Y()) * (a[1] - b.Y()) + (a[2] - b.Z()) * (a[2] - b.Z()));
  EXPECT_LE(d, rel * scale) << what << ": (" << a[0] << ", " << a[1] << ", " << a[2] << ") vs (" << b.X() << ", "
                            << b.Y() << ", " << b.Z() << ")";
}
inline void near(const double* a, const gp_Pnt& b, const char* what, double rel = 1e-9) {
  near(a, gp_Vec(b.XYZ()), what, rel);
}
inline void near(const double* a, std::initializer_list<double> b, const char* what, double rel = 1e-12) {
  auto it = b.begin();
  near(a, gp_Vec(it[0], it[1], it[2]), what, rel);
}

}  // namespace evt
