// Seeded query points for the nearest-point searches on the wide families of
// sgmrandgeom.h, placed where a search is easiest to mislead: feet just
// inside a knot span beside a joint (a C0 corner, a narrow span, a pole's
// edge), offset along the normal by less than the radius of curvature, so
// that the foot's distance bounds the answer from above; and the closed-form
// distance to a polyline, whose pieces are straight however they are
// weighted.
#pragma once

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "sgmrandgeom.h"

namespace nearrand {

// Distance from p to the segment a b.
inline double segmentDistance(const gp_Pnt& p, const gp_Pnt& a, const gp_Pnt& b) {
  const gp_Vec e(a, b), w(a, p);
  const double ee = e.SquareMagnitude();
  const double s = ee > 0.0 ? std::clamp(w.Dot(e) / ee, 0.0, 1.0) : 0.0;
  return p.Distance(a.Translated(e * s));
}

// Distance from p to a degree-1 curve: the nearest of its legs between
// consecutive poles (a rational leg is the same straight piece).
inline double polylineDistance(const Handle(Geom_BSplineCurve) & c, const gp_Pnt& p) {
  double d = HUGE_VAL;
  for (int i = 1; i < c->NbPoles(); ++i) d = std::min(d, segmentDistance(p, c->Pole(i), c->Pole(i + 1)));
  return d;
}

// A query beside a curve: the point, the foot it was built from and the
// foot's distance (an upper bound of the nearest distance).
struct CurveFoot {
  gp_Pnt point;
  double t = 0.0, bound = 0.0;
};

// The distinct knots strictly inside the curve's range.
inline std::vector<double> innerKnots(const Handle(Geom_BSplineCurve) & c) {
  std::vector<double> k;
  for (int i = 1; i <= c->NbKnots(); ++i)
    if (c->Knot(i) > c->FirstParameter() && c->Knot(i) < c->LastParameter()) k.push_back(c->Knot(i));
  return k;
}

// A foot 1e-9 to 1e-3 of its span's width inside the span before or after
// an inner knot (or an end), even in the logarithm, and the point 1e-7 to
// 0.1 off it (also even in the logarithm) along a direction normal to the
// tangent, kept under half the radius of curvature there.
inline CurveFoot footBesideJoint(std::mt19937& g, const Handle(Geom_BSplineCurve) & c) {
  std::uniform_real_distribution<double> inset(std::log(1e-9), std::log(1e-3)), off(std::log(1e-7), std::log(0.1)),
      unit(-1.0, 1.0);
  std::vector<double> joints = innerKnots(c);
  joints.insert(joints.begin(), c->FirstParameter());
  joints.push_back(c->LastParameter());
  const size_t j = static_cast<size_t>(g() % joints.size());
  const bool before = j == joints.size() - 1 || (j > 0 && g() % 2 == 0);
  const double width = before ? joints[j] - joints[j - 1] : joints[j + 1] - joints[j];
  const double s = width * std::exp(inset(g));
  CurveFoot f;
  f.t = before ? joints[j] - s : joints[j] + s;
  gp_Pnt x;
  gp_Vec d1, d2;
  c->D2(f.t, x, d1, d2);
  gp_Vec n{unit(g), unit(g), unit(g)};
  if (d1.Magnitude() > 0.0) n -= d1 * (n.Dot(d1) / d1.SquareMagnitude());
  if (n.Magnitude() < 1e-6)
    n = gp_Vec(d1.Y(), -d1.X(), 0.0).Magnitude() > 0 ? gp_Vec(d1.Y(), -d1.X(), 0.0) : gp_Vec(0, 0, 1);
  const double bend = d1.Crossed(d2).Magnitude(), speed = d1.Magnitude();
  const double radius = bend > 0.0 ? speed * speed * speed / bend : HUGE_VAL;
  f.bound = std::min(std::exp(off(g)), 0.5 * radius);
  f.point = x.Translated(n.Normalized() * f.bound);
  return f;
}

// A query beside a surface: the point, the foot's parameters and its
// distance (an upper bound of the nearest distance).
struct SurfaceFoot {
  gp_Pnt point;
  double u = 0.0, v = 0.0, bound = 0.0;
};

// A foot 1e-9 to 1e-3 of its span's width inside a span beside a knot line
// (or an edge, a pole's among them) of u or v, anywhere along the other
// direction, and the point 1e-7 to 0.1 off it along the normal (to either
// side); a foot where the normal is not defined moves along the other
// direction until it is.
inline SurfaceFoot footBesideKnotLine(std::mt19937& g, const Handle(Geom_BSplineSurface) & s) {
  std::uniform_real_distribution<double> inset(std::log(1e-9), std::log(1e-3)), off(std::log(1e-7), std::log(0.1)),
      in01(0.0, 1.0);
  const bool inU = g() % 2 == 0;
  const int n = inU ? s->NbUKnots() : s->NbVKnots();
  const int j = 1 + static_cast<int>(g() % static_cast<unsigned>(n));
  const bool before = j == n || (j > 1 && g() % 2 == 0);
  const auto knot = [&](int k) { return inU ? s->UKnot(k) : s->VKnot(k); };
  const double width = before ? knot(j) - knot(j - 1) : knot(j + 1) - knot(j);
  const double a = before ? knot(j) - width * std::exp(inset(g)) : knot(j) + width * std::exp(inset(g));
  SurfaceFoot f;
  double b = in01(g);
  gp_Pnt x;
  gp_Vec du, dv;
  for (int tries = 0; tries < 16; ++tries, b = in01(g)) {
    f.u = inU ? a : b, f.v = inU ? b : a;
    s->D1(f.u, f.v, x, du, dv);
    if (du.Crossed(dv).Magnitude() > 1e-6 * du.Magnitude() * dv.Magnitude()) break;
  }
  const gp_Vec normal = du.Crossed(dv);
  f.bound = std::exp(off(g));
  if (normal.Magnitude() > 0.0)
    f.point = x.Translated(normal.Normalized() * (g() % 2 == 0 ? f.bound : -f.bound));
  else
    f.point = x, f.bound = 0.0;
  return f;
}

}  // namespace nearrand
