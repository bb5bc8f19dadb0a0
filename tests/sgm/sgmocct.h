// Geometry built twice for the comparisons with the modelling library:
// form data of a B-spline curve (form 102) or surface (form 1001) and the
// library's curve or surface on the same single-precision poles, knots and
// weights.
#pragma once

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/geom/geomtestblobs.h"

namespace sgmocct {

using geomtest::fl;
using geomtest::word;

struct Pt {
  double x, y, z;
};

// Distinct knots and multiplicities of a full knot vector.
inline void splitKnots(const std::vector<double>& full, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults) {
  std::vector<double> k;
  std::vector<int> m;
  for (double x : full) {
    if (!k.empty() && x == k.back())
      ++m.back();
    else
      k.push_back(fl(x)), m.push_back(1);
  }
  knots.Resize(1, static_cast<int>(k.size()), false);
  mults.Resize(1, static_cast<int>(k.size()), false);
  for (size_t i = 0; i < k.size(); ++i)
    knots.SetValue(static_cast<int>(i) + 1, k[i]), mults.SetValue(static_cast<int>(i) + 1, m[i]);
}

struct SplineCurve {
  std::vector<int32_t> data;
  Handle(Geom_BSplineCurve) occ;
};

// Order k, full knot vector, points and (optionally) weights.
inline SplineCurve splineCurve(int k, const std::vector<double>& knots, const std::vector<Pt>& pts,
                               const std::vector<double>& weights) {
  SplineCurve c;
  const int n = static_cast<int>(pts.size());
  c.data = {n, k, 3, weights.empty() ? 0 : 1};
  for (double x : knots) c.data.push_back(word(x));
  for (double x : weights) c.data.push_back(word(x));
  for (const Pt& p : pts) c.data.insert(c.data.end(), {word(p.x), word(p.y), word(p.z)});
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal w(1, n);
  for (int i = 0; i < n; ++i) {
    poles.SetValue(i + 1, gp_Pnt(fl(pts[i].x), fl(pts[i].y), fl(pts[i].z)));
    w.SetValue(i + 1, weights.empty() ? 1.0 : fl(weights[i]));
  }
  TColStd_Array1OfReal uk(1, 1);
  TColStd_Array1OfInteger um(1, 1);
  splitKnots(knots, uk, um);
  c.occ =
      weights.empty() ? new Geom_BSplineCurve(poles, uk, um, k - 1) : new Geom_BSplineCurve(poles, w, uk, um, k - 1);
  return c;
}

struct SplineSurface {
  std::vector<int32_t> data;
  Handle(Geom_BSplineSurface) occ;
};

// A net of a x b points, orders ku and kv, a gently curved sheet over
// roughly [0, a - 1] x [0, b - 1].
inline SplineSurface splineSurface(int ku, int kv, const std::vector<double>& uk, const std::vector<double>& vk, int a,
                                   int b, bool rational) {
  SplineSurface s;
  s.data = {a, b, ku, kv, rational ? 1 : 0};
  for (double x : uk) s.data.push_back(word(x));
  for (double x : vk) s.data.push_back(word(x));
  auto weight = [](int i, int j) { return 0.75 + 0.25 * ((i * 3 + j * 5) % 4); };
  auto point = [](int i, int j) {
    return Pt{i + 0.2 * j, j - 0.1 * i, 0.6 * std::sin(0.7 * i) * std::cos(0.4 * j) + 0.05 * i * j};
  };
  if (rational)
    for (int j = 0; j < b; ++j)
      for (int i = 0; i < a; ++i) s.data.push_back(word(weight(i, j)));
  TColgp_Array2OfPnt poles(1, a, 1, b);
  TColStd_Array2OfReal w(1, a, 1, b);
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      const Pt p = point(i, j);
      s.data.insert(s.data.end(), {word(p.x), word(p.y), word(p.z)});
      poles.SetValue(i + 1, j + 1, gp_Pnt(fl(p.x), fl(p.y), fl(p.z)));
      w.SetValue(i + 1, j + 1, fl(weight(i, j)));
    }
  TColStd_Array1OfReal uks(1, 1), vks(1, 1);
  TColStd_Array1OfInteger ums(1, 1), vms(1, 1);
  splitKnots(uk, uks, ums);
  splitKnots(vk, vks, vms);
  s.occ = rational ? new Geom_BSplineSurface(poles, w, uks, vks, ums, vms, ku - 1, kv - 1)
                   : new Geom_BSplineSurface(poles, uks, vks, ums, vms, ku - 1, kv - 1);
  return s;
}

}  // namespace sgmocct
