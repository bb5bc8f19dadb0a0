// Random clamped B-spline curves and surfaces drawn from a seed, each built
// twice: as a blob and as the modelling library's curve or surface on the
// same single-precision data. Orders 2 to 5, 1 to 40 spans with random
// non-uniform knots (gaps down to 0.001), rational in half the draws with
// weights 0.4 to 2.5; curves on random-walk control points, surfaces on
// jittered grids with heights up to 1.2. Pairs of curves are placed to
// cross, to touch (meeting with parallel tangents) or to pass at a gap.
//
// The wide families draw from all that the stored forms admit: knot gaps
// from just above the evaluator's empty-span threshold (1e-6) up, interior
// multiplicities up to the degree (C0 joints), unclamped periodic curves,
// weights 0.05 to 20, orders 2 to 10, degree-1 polylines, surfaces with
// collapsed edges (poles) and C0 knot lines; pairs of curves cross at
// grazing angles, touch, overlap or lie on one surface.
#pragma once

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <gp_XYZ.hxx>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"

namespace ixrand {

using geomtest::fl;
using geomtest::word;

constexpr int32_t kBsplineCurveForm = 102;

// Clamped knot vector of n control points and the order: interior knots
// uniform in (0.02, 0.98), sorted, at least 0.001 apart.
inline std::vector<double> knots(std::mt19937& g, int n, int order) {
  std::uniform_real_distribution<double> u(0.02, 0.98);
  std::vector<double> inner;
  for (int i = 0; i < n - order; ++i) inner.push_back(fl(u(g)));
  std::sort(inner.begin(), inner.end());
  for (size_t i = 1; i < inner.size(); ++i)
    if (inner[i] - inner[i - 1] < 1e-3) inner[i] = fl(inner[i - 1] + 1e-3);
  std::vector<double> k(static_cast<size_t>(order), 0.0);
  k.insert(k.end(), inner.begin(), inner.end());
  k.insert(k.end(), static_cast<size_t>(order), 1.0);
  return k;
}

// Distinct knots and their multiplicities, as the library takes them.
inline void distinct(const std::vector<double>& full, TColStd_Array1OfReal*& k, TColStd_Array1OfInteger*& m) {
  std::vector<double> v;
  std::vector<int> c;
  for (double x : full) {
    if (!v.empty() && x == v.back()) {
      ++c.back();
    } else {
      v.push_back(x);
      c.push_back(1);
    }
  }
  k = new TColStd_Array1OfReal(1, static_cast<int>(v.size()));
  m = new TColStd_Array1OfInteger(1, static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i)
    k->SetValue(static_cast<int>(i) + 1, v[i]), m->SetValue(static_cast<int>(i) + 1, c[i]);
}

struct Curve {
  int order = 0, spans = 0;
  bool rational = false;
  double r0 = 0.0, r1 = 1.0;  // the range of the knots the blob's [0, 1] covers
  std::vector<double> knots, weights;
  std::vector<gp_Pnt> poles;  // single-precision values
  std::vector<int32_t> blob;
  Handle(Geom_BSplineCurve) occ;
};

// The value a blob's word holds.
inline double stored(int32_t w) {
  float f = 0.0f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

// Builds the blob and the library's curve from the fields above. The fields
// take back the values the blob's words hold, so that both curves are made
// of the same single-precision data: rounding a pair of doubles to single
// precision in place may be folded away by the optimiser (gcc 12 at -O2
// turns a truncation followed by a widening of two neighbouring values into
// a copy), reading the words back is not.
inline void build(Curve& c) {
  const int n = static_cast<int>(c.poles.size());
  std::vector<int32_t> d = {n, c.order, 3, c.rational ? 1 : 0};
  for (double x : c.knots) d.push_back(word(x));
  if (c.rational)
    for (double w : c.weights) d.push_back(word(w));
  for (const gp_Pnt& p : c.poles) d.insert(d.end(), {word(p.X()), word(p.Y()), word(p.Z())});
  c.blob = geomtest::curveBlob(kBsplineCurveForm, d, c.r0, c.r1);
  const int32_t* at = c.blob.data() + (c.blob.size() - d.size()) + 4;
  for (double& x : c.knots) x = stored(*at++);
  if (c.rational)
    for (double& w : c.weights) w = stored(*at++);
  for (gp_Pnt& p : c.poles) p.SetCoord(stored(at[0]), stored(at[1]), stored(at[2])), at += 3;
  c.r0 = stored(c.blob[18]), c.r1 = stored(c.blob[19]);
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) {
    poles.SetValue(i + 1, c.poles[static_cast<size_t>(i)]);
    weights.SetValue(i + 1, c.rational ? c.weights[static_cast<size_t>(i)] : 1.0);
  }
  TColStd_Array1OfReal* k = nullptr;
  TColStd_Array1OfInteger* m = nullptr;
  distinct(c.knots, k, m);
  c.occ = c.rational ? new Geom_BSplineCurve(poles, weights, *k, *m, c.order - 1)
                     : new Geom_BSplineCurve(poles, *k, *m, c.order - 1);
  delete k;
  delete m;
  if (c.r0 != c.occ->FirstParameter() || c.r1 != c.occ->LastParameter()) c.occ->Segment(c.r0, c.r1);
}

// The next control point of a random walk that keeps going in x.
inline gp_Pnt walk(std::mt19937& g, gp_XYZ& at) {
  std::uniform_real_distribution<double> p(-1, 1);
  at.SetX(at.X() + 0.3 + 0.7 * std::fabs(p(g)));
  at.SetY(at.Y() + 0.9 * p(g));
  at.SetZ(at.Z() + 0.6 * p(g));
  return gp_Pnt(at);
}

// A curve of a random order (2 to 5) and span count (1 to maxSpans) on a
// random walk, rational in half the draws.
inline Curve curve(std::mt19937& g, int maxSpans = 40) {
  std::uniform_int_distribution<int> order(2, 5), spans(1, maxSpans), coin(0, 1);
  std::uniform_real_distribution<double> w(0.4, 2.5);
  Curve c;
  c.order = order(g), c.spans = spans(g), c.rational = coin(g) == 1;
  const int n = c.spans + c.order - 1;
  c.knots = knots(g, n, c.order);
  gp_XYZ at(0, 0, 0);
  for (int i = 0; i < n; ++i) {
    c.poles.push_back(walk(g, at));
    c.weights.push_back(c.rational ? fl(w(g)) : 1.0);
  }
  build(c);
  return c;
}

// The curve moved rigidly: p -> R p + o (R row major).
inline Curve moved(const Curve& in, const double r[9], const gp_Vec& o) {
  Curve c = in;
  for (gp_Pnt& p : c.poles) {
    const double x = p.X(), y = p.Y(), z = p.Z();
    p.SetCoord(r[0] * x + r[1] * y + r[2] * z + o.X(), r[3] * x + r[4] * y + r[5] * z + o.Y(),
               r[6] * x + r[7] * y + r[8] * z + o.Z());
  }
  build(c);
  return c;
}

// Rotation that turns the unit vector a into the unit vector b.
inline void turning(const gp_Vec& a, const gp_Vec& b, double r[9]) {
  const gp_Vec v = a.Crossed(b);
  const double c = a.Dot(b), s2 = v.SquareMagnitude();
  const double k = s2 > 1e-24 ? (1.0 - c) / s2 : 0.0;
  const double vx = v.X(), vy = v.Y(), vz = v.Z();
  const double m[9] = {c + k * vx * vx,  k * vx * vy - vz, k * vx * vz + vy, k * vx * vy + vz, c + k * vy * vy,
                       k * vy * vz - vx, k * vx * vz - vy, k * vy * vz + vx, c + k * vz * vz};
  if (c < -1.0 + 1e-12) {
    // Half turn about an axis normal to a.
    gp_Vec n = std::fabs(a.X()) < 0.9 ? a.Crossed(gp_Vec(1, 0, 0)) : a.Crossed(gp_Vec(0, 1, 0));
    n.Normalize();
    const double q[3] = {n.X(), n.Y(), n.Z()};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[3 * i + j] = 2 * q[i] * q[j] - (i == j ? 1.0 : 0.0);
    return;
  }
  std::copy(m, m + 9, r);
}

// A random rotation (uniform axis and angle).
inline void rotation(std::mt19937& g, double r[9]) {
  std::normal_distribution<double> n;
  gp_Vec a(n(g), n(g), n(g)), b(n(g), n(g), n(g));
  if (a.Magnitude() < 1e-6) a = gp_Vec(1, 0, 0);
  if (b.Magnitude() < 1e-6) b = gp_Vec(0, 1, 0);
  turning(a.Normalized(), b.Normalized(), r);
}

// The point and first derivative of the library's curve at the fraction f
// of its range.
inline void pointAt(const Curve& c, double f, gp_Pnt& p, gp_Vec& d) {
  c.occ->D1(c.occ->FirstParameter() + f * (c.occ->LastParameter() - c.occ->FirstParameter()), p, d);
}

// The curve b turned by r and moved so that its point pb (tangent db)
// lands on the point pa (tangent da) of another; with apart, shifted from
// there by gap along the normal to both tangents.
inline Curve placed(const Curve& b, const double r[9], const gp_Pnt& pa, const gp_Vec& da, const gp_Pnt& pb,
                    const gp_Vec& db, bool apart, double gap) {
  const gp_Vec pbv(pb.X(), pb.Y(), pb.Z());
  const gp_Vec rb(r[0] * pbv.X() + r[1] * pbv.Y() + r[2] * pbv.Z(), r[3] * pbv.X() + r[4] * pbv.Y() + r[5] * pbv.Z(),
                  r[6] * pbv.X() + r[7] * pbv.Y() + r[8] * pbv.Z());
  const gp_Vec rdb(r[0] * db.X() + r[1] * db.Y() + r[2] * db.Z(), r[3] * db.X() + r[4] * db.Y() + r[5] * db.Z(),
                   r[6] * db.X() + r[7] * db.Y() + r[8] * db.Z());
  gp_Vec shift = gp_Vec(pa.X(), pa.Y(), pa.Z()) - rb;
  if (apart) {
    gp_Vec n = da.Crossed(rdb);
    if (n.Magnitude() < 1e-9 * da.Magnitude() * rdb.Magnitude()) n = da.Crossed(gp_Vec(0.3, 0.5, 0.8));
    n.Normalize();
    shift += gap * n;
  }
  return moved(b, r, shift);
}

enum class Meeting { cross, touch, gap };

struct CurvePair {
  Curve a, b;
  Meeting how = Meeting::cross;
  double gap = 0.0;  // the local gap of the placement (0 when they meet)
};

// Two random curves, the second placed so that its point at a random
// parameter lands on the first's point at another: crossing at a random
// angle, touching with parallel tangents, or shifted off the crossing by a
// gap normal to both tangents.
inline CurvePair curvePair(std::mt19937& g, Meeting how, int maxSpans = 40) {
  std::uniform_real_distribution<double> where(0.05, 0.95), gapLength(0.01, 0.5);
  CurvePair p;
  p.how = how;
  p.a = curve(g, maxSpans);
  const Curve b = curve(g, maxSpans);
  const double ta = where(g), tb = where(g);
  gp_Pnt pa, pb;
  gp_Vec da, db;
  pointAt(p.a, ta, pa, da);
  pointAt(b, tb, pb, db);
  double r[9];
  if (how == Meeting::touch)
    turning(db.Normalized(), da.Normalized(), r);
  else
    rotation(g, r);
  if (how == Meeting::gap) p.gap = gapLength(g);
  p.b = placed(b, r, pa, da, pb, db, how == Meeting::gap, p.gap);
  return p;
}

struct Surface {
  int orderU = 0, orderV = 0, spansU = 0, spansV = 0;
  bool rational = false;
  std::vector<int32_t> blob;
  Handle(Geom_BSplineSurface) occ;
};

// Builds the blob of the B-spline surface data d (counts, orders, the
// rational flag, knots, weights and poles as words) and the library's
// surface on the values those words hold.
inline void build(Surface& s, const std::vector<int32_t>& d) {
  const int nu = d[0], nv = d[1], ou = d[2], ov = d[3];
  const bool rational = d[4] != 0;
  s.blob = geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, d);
  const int32_t* at = d.data() + 5;
  std::vector<double> uk(static_cast<size_t>(nu + ou)), vk(static_cast<size_t>(nv + ov));
  for (double& x : uk) x = stored(*at++);
  for (double& x : vk) x = stored(*at++);
  TColgp_Array2OfPnt net(1, nu, 1, nv);
  TColStd_Array2OfReal weights(1, nu, 1, nv);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) weights.SetValue(i + 1, j + 1, rational ? stored(*at++) : 1.0);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i, at += 3)
      net.SetValue(i + 1, j + 1, gp_Pnt(stored(at[0]), stored(at[1]), stored(at[2])));
  TColStd_Array1OfReal *ku = nullptr, *kv = nullptr;
  TColStd_Array1OfInteger *mu = nullptr, *mv = nullptr;
  distinct(uk, ku, mu);
  distinct(vk, kv, mv);
  s.occ = rational ? new Geom_BSplineSurface(net, weights, *ku, *kv, *mu, *mv, ou - 1, ov - 1)
                   : new Geom_BSplineSurface(net, *ku, *kv, *mu, *mv, ou - 1, ov - 1);
  delete ku, delete kv, delete mu, delete mv;
}

// A surface over a jittered grid of [0, 10] x [0, 8] with heights up to
// the given amplitude, random orders and span counts up to maxSpans.
inline Surface surfaceWith(std::mt19937& g, int orderU, int orderV, int spansU, int spansV, bool rational,
                           double height = 1.2);
inline Surface surface(std::mt19937& g, int maxSpans = 20, double height = 1.2, int minOrder = 2) {
  std::uniform_int_distribution<int> order(minOrder, 5), spans(1, maxSpans), coin(0, 1);
  const int ou = order(g), ov = order(g), su = spans(g), sv = spans(g);
  return surfaceWith(g, ou, ov, su, sv, coin(g) == 1, height);
}

// The same with the orders, span counts and rationality given.
inline Surface surfaceWith(std::mt19937& g, int orderU, int orderV, int spansU, int spansV, bool rational,
                           double height) {
  std::uniform_real_distribution<double> p(-1, 1), w(0.4, 2.5);
  Surface s;
  s.orderU = orderU, s.orderV = orderV, s.spansU = spansU, s.spansV = spansV;
  s.rational = rational;
  const int nu = s.spansU + s.orderU - 1, nv = s.spansV + s.orderV - 1;
  const std::vector<double> uk = knots(g, nu, s.orderU), vk = knots(g, nv, s.orderV);
  std::vector<int32_t> d = {nu, nv, s.orderU, s.orderV, s.rational ? 1 : 0};
  for (double x : uk) d.push_back(word(x));
  for (double x : vk) d.push_back(word(x));
  if (s.rational)
    for (int i = 0; i < nu * nv; ++i) d.push_back(word(w(g)));
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const double x = i * (10.0 / std::max(nu - 1, 1)) + 0.2 * p(g) * 10.0 / nu;
      const double y = j * (8.0 / std::max(nv - 1, 1)) + 0.2 * p(g) * 8.0 / nv;
      const double z = height * p(g);
      d.insert(d.end(), {word(x), word(y), word(z)});
    }
  build(s, d);
  return s;
}

// ---- The wide families ----

// A weight from 0.05 to 20, even in its logarithm.
inline double wideWeight(std::mt19937& g) {
  std::uniform_real_distribution<double> e(std::log(0.05), std::log(20.0));
  return fl(std::exp(e(g)));
}

// A clamped knot vector of n control points and the order on [0, 1]:
// interior values each repeated up to the degree (a fifth of them C0
// joints), two fifths of them at most a narrow gap (1.05e-6 to 1e-3, even
// in the logarithm) after their predecessor; single-precision values whose
// distinct ones lie more than 1e-6 apart.
inline std::vector<double> wideKnots(std::mt19937& g, int n, int order) {
  std::uniform_real_distribution<double> at(0.02, 0.98), unit(0.0, 1.0), narrow(std::log(1.05e-6), std::log(1e-3));
  std::vector<std::pair<double, int>> values;
  for (int left = n - order; left > 0;) {
    const double r = unit(g);
    int m = r < 0.2 ? order - 1 : (r < 0.3 ? 1 + static_cast<int>(unit(g) * (order - 1)) : 1);
    m = std::clamp(m, 1, std::min(left, std::max(order - 1, 1)));
    values.emplace_back(at(g), m);
    left -= m;
  }
  std::sort(values.begin(), values.end());
  // A narrow gap moves a value down towards its predecessor, never past its
  // successor.
  for (size_t i = 1; i < values.size(); ++i)
    if (unit(g) < 0.4) values[i].first = std::min(values[i].first, values[i - 1].first + std::exp(narrow(g)));
  std::vector<double> k(static_cast<size_t>(order), 0.0);
  double last = 0.0;
  for (const auto& [x, m] : values) {
    double v = fl(std::max(x, last + 1.05e-6));
    while (v - last <= 1.02e-6) v = fl(v + 6e-8);
    for (int r = 0; r < m; ++r) k.push_back(v);
    last = v;
  }
  k.insert(k.end(), static_cast<size_t>(order), 1.0);
  return k;
}

enum class Kind { clamped, periodic, polyline };

// A curve of the wide family: clamped with wide knots, unclamped periodic
// (closed: its last order - 1 poles the first ones, knots of jittered equal
// steps, the blob's range the domain [t(order - 1), t(n)]) or a degree-1
// polyline with narrow and wide segments; orders 2 to 10, rational in half
// the draws with weights 0.05 to 20.
inline Curve wideCurve(std::mt19937& g, Kind kind, int maxSpans = 30) {
  std::uniform_int_distribution<int> order(2, 10), spans(1, maxSpans), coin(0, 1);
  std::uniform_real_distribution<double> p(-1, 1);
  Curve c;
  c.order = kind == Kind::polyline ? 2 : order(g);
  c.spans = spans(g);
  if (kind == Kind::periodic) c.spans = std::max(c.spans, c.order);
  c.rational = kind != Kind::polyline && coin(g) == 1;
  const int n = c.spans + c.order - 1;
  if (kind == Kind::periodic) {
    for (int i = 0; i < n + c.order; ++i) {
      const bool inside = i > c.order - 1 && i < n;
      c.knots.push_back(fl((i - (c.order - 1) + (inside ? 0.3 * p(g) : 0.0)) / c.spans));
    }
    c.r0 = c.knots[static_cast<size_t>(c.order - 1)], c.r1 = c.knots[static_cast<size_t>(n)];
  } else {
    c.knots = wideKnots(g, n, c.order);
  }
  gp_XYZ at(0, 0, 0);
  const int free = kind == Kind::periodic ? n - (c.order - 1) : n;
  for (int i = 0; i < n; ++i) {
    if (i >= free) {
      c.poles.push_back(c.poles[static_cast<size_t>(i - free)]);
      c.weights.push_back(c.weights[static_cast<size_t>(i - free)]);
      continue;
    }
    if (kind == Kind::periodic) {
      const double a = 2 * M_PI * i / free;
      c.poles.emplace_back(3 * std::cos(a) + 0.6 * p(g), 2 * std::sin(a) + 0.6 * p(g), 0.8 * p(g));
    } else {
      c.poles.push_back(walk(g, at));
    }
    c.weights.push_back(c.rational ? wideWeight(g) : 1.0);
  }
  build(c);
  return c;
}

// A curve of a random kind of the wide family.
inline Curve wideCurve(std::mt19937& g) {
  std::uniform_int_distribution<int> kind(0, 2);
  return wideCurve(g, static_cast<Kind>(kind(g)));
}

// The library's B-spline curve as a curve of ours on its single-precision
// data (over its whole domain).
inline Curve fromLibrary(const Handle(Geom_BSplineCurve) & b) {
  Curve c;
  c.order = b->Degree() + 1;
  c.rational = b->IsRational();
  for (int i = 1; i <= b->NbKnots(); ++i)
    for (int m = 0; m < b->Multiplicity(i); ++m) c.knots.push_back(fl(b->Knot(i)));
  for (int i = 1; i <= b->NbPoles(); ++i) {
    c.poles.push_back(b->Pole(i));
    c.weights.push_back(c.rational ? fl(b->Weight(i)) : 1.0);
  }
  c.spans = b->NbKnots() - 1;
  c.r0 = fl(b->FirstParameter()), c.r1 = fl(b->LastParameter());
  build(c);
  return c;
}

enum class WideMeeting { cross, grazing, touch, overlap, gap, onSurface };

// Two curves of the wide family meeting as asked: crossing at a random
// angle, crossing at a grazing angle (1e-4 to 0.05 radians), touching with
// parallel tangents, overlapping (the second a stretch of the first, both
// ways along it), passing at a gap (0.01 to 0.5) normal to both tangents,
// or a u and a v iso-curve of a wide surface (crossing on it).
struct WidePair {
  Curve a, b;
  WideMeeting how = WideMeeting::cross;
  double gap = 0.0;
};
inline Surface wideSurface(std::mt19937& g, int maxSpans = 12, bool wall = false);
inline WidePair widePair(std::mt19937& g, WideMeeting how) {
  std::uniform_real_distribution<double> where(0.05, 0.95), gapLength(0.01, 0.5), graze(std::log(1e-4), std::log(0.05));
  std::uniform_int_distribution<int> coin(0, 1);
  WidePair p;
  p.how = how;
  if (how == WideMeeting::onSurface) {
    const Surface s = wideSurface(g);
    const double u = where(g), v = where(g);
    const Handle(Geom_BSplineCurve) a = Handle(Geom_BSplineCurve)::DownCast(s.occ->UIso(u));
    const Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(s.occ->VIso(v));
    p.a = fromLibrary(a), p.b = fromLibrary(b);
    return p;
  }
  p.a = wideCurve(g);
  if (how == WideMeeting::overlap) {
    Curve b = p.a;
    const double x = where(g), y = where(g);
    const double lo = p.a.r0 + std::min(x, y) * (p.a.r1 - p.a.r0), hi = p.a.r0 + std::max(x, y) * (p.a.r1 - p.a.r0);
    b.r0 = fl(lo), b.r1 = fl(std::max(hi, lo + 0.05 * (p.a.r1 - p.a.r0)));
    b.r1 = std::min(b.r1, p.a.r1);
    build(b);
    if (coin(g) == 1) {
      // The stretch run backwards.
      b.blob[4] = 1;
      b.occ->Reverse();
    }
    p.b = b;
    return p;
  }
  const Curve b = wideCurve(g);
  const double ta = where(g), tb = where(g);
  gp_Pnt pa, pb;
  gp_Vec da, db;
  pointAt(p.a, ta, pa, da);
  pointAt(b, tb, pb, db);
  if (da.Magnitude() < 1e-9 || db.Magnitude() < 1e-9) {
    da = gp_Vec(1, 0, 0), db = gp_Vec(0, 1, 0);
  }
  double r[9];
  if (how == WideMeeting::touch) {
    turning(db.Normalized(), da.Normalized(), r);
  } else if (how == WideMeeting::grazing) {
    // Turn the tangent onto the first's, then tilt it by a small angle
    // about an axis normal to it.
    gp_Vec axis = da.Crossed(gp_Vec(0.3, 0.5, 0.8));
    if (axis.Magnitude() < 1e-9) axis = da.Crossed(gp_Vec(1, 0, 0));
    const double ang = std::exp(graze(g));
    const gp_Vec t = da.Normalized().Rotated(gp_Ax1(gp::Origin(), gp_Dir(axis)), ang);
    turning(db.Normalized(), t, r);
  } else {
    rotation(g, r);
  }
  if (how == WideMeeting::gap) p.gap = gapLength(g);
  p.b = placed(b, r, pa, da, pb, db, how == WideMeeting::gap, p.gap);
  return p;
}

// A surface of the wide family over about [0, 10] x [0, 8] with heights up
// to 1.2: orders 2 to 6 each way, wide knots both ways (narrow spans, C0
// knot lines), rational in half the draws with weights 0.05 to 20, and
// none, one or both of its v edges collapsed into a point (poles). A wall
// stands across that sheet: its poles turned from (x, y, z) to
// (x, 4 + z, y - 4), so that it spans heights -4 to 4 about y = 4.
inline Surface wideSurface(std::mt19937& g, int maxSpans, bool wall) {
  std::uniform_int_distribution<int> order(2, 6), spans(1, maxSpans), coin(0, 1), poles(0, 2);
  std::uniform_real_distribution<double> p(-1, 1);
  Surface s;
  s.orderU = order(g), s.orderV = order(g), s.spansU = spans(g), s.spansV = spans(g);
  s.rational = coin(g) == 1;
  const int collapsed = poles(g);
  const int nu = s.spansU + s.orderU - 1, nv = s.spansV + s.orderV - 1;
  const std::vector<double> uk = wideKnots(g, nu, s.orderU), vk = wideKnots(g, nv, s.orderV);
  std::vector<int32_t> d = {nu, nv, s.orderU, s.orderV, s.rational ? 1 : 0};
  for (double x : uk) d.push_back(word(x));
  for (double x : vk) d.push_back(word(x));
  if (s.rational)
    for (int i = 0; i < nu * nv; ++i) d.push_back(word(wideWeight(g)));
  const gp_Pnt apex[2] = {gp_Pnt(fl(5.0 + p(g)), fl(-1.0 + 0.3 * p(g)), fl(0.5 * p(g))),
                          gp_Pnt(fl(5.0 + p(g)), fl(9.0 + 0.3 * p(g)), fl(0.5 * p(g)))};
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      gp_Pnt q(fl(i * (10.0 / std::max(nu - 1, 1)) + 0.2 * p(g) * 10.0 / nu),
               fl(j * (8.0 / std::max(nv - 1, 1)) + 0.2 * p(g) * 8.0 / nv), fl(1.2 * p(g)));
      if (collapsed >= 1 && j == 0) q = apex[0];
      if (collapsed >= 2 && j == nv - 1) q = apex[1];
      if (wall) q = gp_Pnt(q.X(), fl(4.0 + q.Z()), fl(q.Y() - 4.0));
      d.insert(d.end(), {word(q.X()), word(q.Y()), word(q.Z())});
    }
  build(s, d);
  return s;
}

}  // namespace ixrand
