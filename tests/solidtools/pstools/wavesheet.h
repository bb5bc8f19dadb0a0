// A B-spline surface of order 3 in u with the given knot spans, waving 20
// times in the xz plane, carried 1 along y (order 2 in v): its area is the
// length of the wave, its centre at x = 5, y = 0.5 by symmetry.
#pragma once

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <math.hxx>
#include <math_Vector.hxx>

#include <cmath>

namespace wavesheet {

struct WaveSheet {
  Handle(Geom_BSplineSurface) surface;
  Handle(Geom_BSplineCurve) curve;  // the wave at y = 0
  int spans = 0;
};

inline WaveSheet waveSheet(int spans) {
  const int n = spans + 2;
  TColgp_Array2OfPnt poles(1, n, 1, 2);
  for (int i = 1; i <= n; ++i) {
    const double a = static_cast<double>(i - 1) / (n - 1);
    for (int j = 1; j <= 2; ++j) poles(i, j) = gp_Pnt(10 * a, j - 1.0, 0.3 * std::sin(40 * M_PI * a));
  }
  TColStd_Array1OfReal uk(1, spans + 1), vk(1, 2);
  TColStd_Array1OfInteger um(1, spans + 1), vm(1, 2);
  for (int i = 1; i <= spans + 1; ++i)
    uk(i) = static_cast<double>(i - 1) / spans, um(i) = i == 1 || i == spans + 1 ? 3 : 1;
  vk(1) = 0, vk(2) = 1, vm(1) = vm(2) = 2;
  WaveSheet w;
  w.spans = spans;
  w.surface = new Geom_BSplineSurface(poles, uk, vk, um, vm, 2, 1);
  TColgp_Array1OfPnt row(1, n);
  for (int i = 1; i <= n; ++i) row(i) = poles(i, 1);
  w.curve = new Geom_BSplineCurve(row, uk, um, 2);
  return w;
}

// The wave's length, the sheet's area, summed span by span by the library's
// 12-point Gauss-Legendre rule (the speed is the square root of a quadratic
// in each span).
inline double waveLength(const WaveSheet& w) {
  math_Vector x(1, 12), g(1, 12);
  math::GaussPoints(12, x);
  math::GaussWeights(12, g);
  const double h = 1.0 / w.spans;
  double length = 0.0;
  for (int i = 0; i < w.spans; ++i)
    for (int k = 1; k <= 12; ++k) length += 0.5 * h * g(k) * w.curve->DN(h * (i + 0.5 * (1 + x(k))), 1).Magnitude();
  return length;
}

}  // namespace wavesheet
