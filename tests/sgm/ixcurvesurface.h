// Curves that cross the random surfaces of ixrandgeom.h: random B-spline
// curves whose control points fall from above the surfaces' heights to
// below them over a random place of their domain, wandering on the way, so
// that they cross once or several times; and curves of the wide family
// that meet a surface at a grazing angle, touch it or lie on it.
#pragma once

#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <algorithm>
#include <cmath>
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

// How a curve of the wide family meets a surface.
enum class SurfaceMeeting { grazing, touch, onSurface };

// A curve that meets the wide surface s as asked at a random point of it:
// a wide curve turned and moved so that it passes through the point at a
// grazing angle (1e-4 to 0.3 radians) to a random direction of the tangent
// plane, or along that direction (touching), or a u or a v iso-curve of
// the surface (lying on it).
inline ixrand::Curve meetingCurve(std::mt19937& g, const ixrand::Surface& s, SurfaceMeeting how) {
  std::uniform_real_distribution<double> where(0.05, 0.95), turn(0.0, 2.0 * M_PI), graze(std::log(1e-4), std::log(0.3));
  std::uniform_int_distribution<int> coin(0, 1);
  const double u = where(g), v = where(g);
  if (how == SurfaceMeeting::onSurface) {
    const Handle(Geom_Curve) iso = coin(g) == 1 ? s.occ->UIso(u) : s.occ->VIso(v);
    return ixrand::fromLibrary(Handle(Geom_BSplineCurve)::DownCast(iso));
  }
  gp_Pnt p;
  gp_Vec su, sv;
  s.occ->D1(u, v, p, su, sv);
  gp_Vec n = su.Crossed(sv);
  if (su.Magnitude() < 1e-9 || sv.Magnitude() < 1e-9 || n.Magnitude() < 1e-12) {
    su = gp_Vec(1, 0, 0), sv = gp_Vec(0, 1, 0), n = gp_Vec(0, 0, 1);
  }
  const double a = turn(g), tilt = how == SurfaceMeeting::touch ? 0.0 : std::exp(graze(g));
  const gp_Vec d = su.Normalized() * std::cos(a) + n.Crossed(su).Normalized() * std::sin(a);
  const gp_Vec dir = d * std::cos(tilt) + n.Normalized() * std::sin(tilt);
  const ixrand::Curve b = ixrand::wideCurve(g);
  gp_Pnt pb;
  gp_Vec db;
  ixrand::pointAt(b, where(g), pb, db);
  if (db.Magnitude() < 1e-9) db = gp_Vec(1, 0, 0);
  double r[9];
  ixrand::turning(db.Normalized(), dir.Normalized(), r);
  return ixrand::placed(b, r, p, dir, pb, db, false, 0.0);
}

}  // namespace ixcs
