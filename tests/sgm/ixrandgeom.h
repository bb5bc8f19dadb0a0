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

#include <GC_MakeSegment.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Curve.hxx>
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

#include "geom/eval/geocurve.h"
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
  gp_Vec a{n(g), n(g), n(g)}, b{n(g), n(g), n(g)};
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
      c.poles.push_back(gp_Pnt{3 * std::cos(a) + 0.6 * p(g), 2 * std::sin(a) + 0.6 * p(g), 0.8 * p(g)});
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
  const gp_Pnt apex[2] = {gp_Pnt{fl(5.0 + p(g)), fl(-1.0 + 0.3 * p(g)), fl(0.5 * p(g))},
                          gp_Pnt{fl(5.0 + p(g)), fl(9.0 + 0.3 * p(g)), fl(0.5 * p(g))}};
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      gp_Pnt q{fl(i * (10.0 / std::max(nu - 1, 1)) + 0.2 * p(g) * 10.0 / nu),
               fl(j * (8.0 / std::max(nv - 1, 1)) + 0.2 * p(g) * 8.0 / nv), fl(1.2 * p(g))};
      if (collapsed >= 1 && j == 0) q = apex[0];
      if (collapsed >= 2 && j == nv - 1) q = apex[1];
      if (wall) q = gp_Pnt(q.X(), fl(4.0 + q.Z()), fl(q.Y() - 4.0));
      d.insert(d.end(), {word(q.X()), word(q.Y()), word(q.Z())});
    }
  build(s, d);
  return s;
}

// ---- Curves of the other stored forms ----
//
// Curves of the forms other than the plain B-spline's, drawn from a seed and
// built as a blob and as the library's curves (one per member) on the same
// single-precision data: lines (form 106), cubic Bezier segments (111),
// polylines (108) whose vertex parameters have narrow and wide gaps (1.05e-6
// up), B-splines whose knots have gaps of 1e-8 to 1e-6 (which the
// evaluator's basis counts as empty, so that its curve departs from the
// library's by what such a span moves it), and composites (105) of two to
// five lines, Bezier segments and polylines chained end to start. Each can
// be turned and moved as a whole (its defining points moved), so that pairs
// meet as the wide pairs do.

enum class Form { line, bezier, polyline, narrow, composite };

struct FormMember {
  Form form = Form::line;
  std::vector<gp_Pnt> pts;     // line 2, Bezier 4, polyline its vertices
  std::vector<double> params;  // a polyline's vertex parameters
  Curve spline;                // the narrow B-spline
  std::vector<int32_t> blob;
  Handle(Geom_Curve) occ;
};

struct FormCurve {
  Form form = Form::line;
  std::vector<FormMember> members;
  std::vector<int32_t> blob;
};

inline void buildMember(FormMember& m) {
  std::vector<int32_t> d;
  auto readBack = [](std::vector<gp_Pnt>& pts, const int32_t* at, int stride, int step) {
    for (size_t k = 0; k < pts.size(); ++k)
      pts[k].SetCoord(stored(at[k * step]), stored(at[k * step + stride]), stored(at[k * step + 2 * stride]));
  };
  switch (m.form) {
    case Form::line: {
      for (const gp_Pnt& p : m.pts) d.insert(d.end(), {word(p.X()), word(p.Y()), word(p.Z())});
      m.blob = geomtest::curveBlob(106, d);
      readBack(m.pts, m.blob.data() + 21, 1, 3);
      m.occ = GC_MakeSegment(m.pts[0], m.pts[1]).Value();
      break;
    }
    case Form::bezier: {
      for (int c = 0; c < 3; ++c)
        for (const gp_Pnt& p : m.pts) d.push_back(word(p.Coord(c + 1)));
      m.blob = geomtest::curveBlob(111, d);
      readBack(m.pts, m.blob.data() + 21, 4, 1);
      TColgp_Array1OfPnt poles(1, 4);
      for (int k = 0; k < 4; ++k) poles.SetValue(k + 1, m.pts[static_cast<size_t>(k)]);
      m.occ = new Geom_BezierCurve(poles);
      break;
    }
    case Form::polyline: {
      const int n = static_cast<int>(m.pts.size());
      d = {3, n};
      for (double x : m.params) d.push_back(word(x));
      for (const gp_Pnt& p : m.pts) d.insert(d.end(), {word(p.X()), word(p.Y()), word(p.Z())});
      m.blob = geomtest::curveBlob(108, d, m.params.front(), m.params.back());
      for (double& x : m.params) x = fl(x);
      readBack(m.pts, m.blob.data() + 21 + 2 + n, 1, 3);
      TColgp_Array1OfPnt poles(1, n);
      TColStd_Array1OfReal knots(1, n);
      TColStd_Array1OfInteger mults(1, n);
      for (int k = 0; k < n; ++k) {
        poles.SetValue(k + 1, m.pts[static_cast<size_t>(k)]);
        knots.SetValue(k + 1, m.params[static_cast<size_t>(k)]);
        mults.SetValue(k + 1, k == 0 || k + 1 == n ? 2 : 1);
      }
      m.occ = new Geom_BSplineCurve(poles, knots, mults, 1);
      break;
    }
    case Form::narrow:
    case Form::composite:
      build(m.spline);
      m.blob = m.spline.blob;
      m.occ = m.spline.occ;
      break;
  }
}

inline void buildForm(FormCurve& f) {
  for (FormMember& m : f.members) buildMember(m);
  if (f.form != Form::composite) {
    f.blob = f.members.front().blob;
    return;
  }
  const int n = static_cast<int>(f.members.size());
  std::vector<int32_t> data = {n};
  for (int k = 0; k <= n; ++k) data.push_back(word(k));
  int pos = 1 + (n + 1) + n + 1;
  for (const FormMember& m : f.members) data.push_back(pos), pos += static_cast<int>(m.blob.size());
  for (const FormMember& m : f.members) data.insert(data.end(), m.blob.begin(), m.blob.end());
  f.blob = geomtest::curveBlob(105, data, 0, n);
}

// Knots of a clamped B-spline of n control points and the order with some
// interior gaps of 1e-8 to 1e-6 (single-precision values just above the
// previous one) among wide ones.
inline std::vector<double> narrowKnots(std::mt19937& g, int n, int order) {
  std::vector<double> k = wideKnots(g, n, order);
  std::uniform_real_distribution<double> unit(0.0, 1.0), tiny(std::log(1e-8), std::log(1e-6));
  for (size_t i = static_cast<size_t>(order); i + static_cast<size_t>(order) < k.size(); ++i) {
    if (k[i] == k[i - 1] || unit(g) > 0.5) continue;
    double v = fl(k[i - 1] + std::exp(tiny(g)));
    if (v <= k[i - 1]) v = std::nextafter(static_cast<float>(k[i - 1]), 2.0f);
    if (v - k[i - 1] > 1e-6 || v >= k[i + 1]) continue;
    // The whole run of equal knots moves with it.
    const double old = k[i];
    for (size_t j = i; j < k.size() && k[j] == old; ++j) k[j] = v;
  }
  return k;
}

// One member of a random form starting at `from`.
inline FormMember formMember(std::mt19937& g, Form form, const gp_XYZ& from, bool member = false) {
  std::uniform_real_distribution<double> p(-1, 1), unit(0.0, 1.0), narrowGap(std::log(1.05e-6), std::log(1e-3));
  FormMember m;
  m.form = form;
  gp_XYZ at = from;
  const gp_Pnt start(from);
  switch (form) {
    case Form::line:
      m.pts = {start, walk(g, at)};
      break;
    case Form::bezier:
      m.pts = {start, walk(g, at), walk(g, at), walk(g, at)};
      break;
    case Form::polyline: {
      const int n = 2 + static_cast<int>(unit(g) * 30);
      m.pts.push_back(start);
      m.params.push_back(0.0);
      for (int k = 1; k < n; ++k) {
        m.pts.push_back(walk(g, at));
        const double step = unit(g) < 0.4 ? std::exp(narrowGap(g)) : 0.02 + unit(g);
        double v = fl(m.params.back() + step);
        while (v - m.params.back() <= 1.02e-6) v = std::nextafter(static_cast<float>(v), 1e30f);
        m.params.push_back(v);
      }
      break;
    }
    case Form::narrow:
    case Form::composite: {
      std::uniform_int_distribution<int> order(2, 8), spans(2, 20), coin(0, 1);
      Curve& c = m.spline;
      c.order = order(g), c.spans = spans(g);
      c.rational = coin(g) == 1 && !member;
      const int n = c.spans + c.order - 1;
      c.knots = narrowKnots(g, n, c.order);
      for (int i = 0; i < n; ++i) {
        c.poles.push_back(i == 0 ? start : walk(g, at));
        c.weights.push_back(c.rational ? wideWeight(g) : 1.0);
      }
      m.form = Form::narrow;
      break;
    }
  }
  return m;
}

inline FormCurve formCurve(std::mt19937& g) {
  std::uniform_int_distribution<int> kind(0, 4), members(2, 5), plain(0, 2);
  FormCurve f;
  f.form = static_cast<Form>(kind(g));
  const int count = f.form == Form::composite ? members(g) : 1;
  gp_XYZ at(0, 0, 0);
  for (int k = 0; k < count; ++k) {
    const Form form = f.form == Form::composite ? static_cast<Form>(plain(g)) : f.form;
    f.members.push_back(formMember(g, form, at, f.form == Form::composite));
    buildMember(f.members.back());
    // The next member starts where this one ends.
    const Handle(Geom_Curve)& c = f.members.back().occ;
    at = c->Value(c->LastParameter()).XYZ();
  }
  buildForm(f);
  return f;
}

// The curve moved rigidly: p -> R p + o (R row major).
inline FormCurve movedForm(const FormCurve& in, const double r[9], const gp_Vec& o) {
  FormCurve f = in;
  auto move = [&](gp_Pnt& q) {
    const double x = q.X(), y = q.Y(), z = q.Z();
    q.SetCoord(r[0] * x + r[1] * y + r[2] * z + o.X(), r[3] * x + r[4] * y + r[5] * z + o.Y(),
               r[6] * x + r[7] * y + r[8] * z + o.Z());
  };
  for (FormMember& m : f.members) {
    for (gp_Pnt& q : m.pts) move(q);
    for (gp_Pnt& q : m.spline.poles) move(q);
  }
  buildForm(f);
  return f;
}

// The point and first derivative of the blob at t.
inline void formPointAt(const FormCurve& f, double t, gp_Pnt& p, gp_Vec& d) {
  double r[12] = {};
  int status = 0;
  CrvevlDbl(f.blob.data(), t, 1, r, &status);
  p.SetCoord(r[0], r[1], r[2]);
  d.SetCoord(r[3], r[4], r[5]);
}

struct FormPair {
  FormCurve a, b;
  WideMeeting how = WideMeeting::cross;
  double gap = 0.0;
};

// Two curves of random forms meeting as asked (crossing, grazing, touching
// or at a gap; never overlapping or on a surface).
inline FormPair formPair(std::mt19937& g, WideMeeting how) {
  std::uniform_real_distribution<double> where(0.05, 0.95), gapLength(0.01, 0.5), graze(std::log(1e-4), std::log(0.05));
  FormPair p;
  p.how = how;
  p.a = formCurve(g);
  const FormCurve b = formCurve(g);
  gp_Pnt pa, pb;
  gp_Vec da, db;
  formPointAt(p.a, where(g), pa, da);
  formPointAt(b, where(g), pb, db);
  if (da.Magnitude() < 1e-9 || db.Magnitude() < 1e-9) da = gp_Vec(1, 0, 0), db = gp_Vec(0, 1, 0);
  double r[9];
  if (how == WideMeeting::touch) {
    turning(db.Normalized(), da.Normalized(), r);
  } else if (how == WideMeeting::grazing) {
    gp_Vec axis = da.Crossed(gp_Vec(0.3, 0.5, 0.8));
    if (axis.Magnitude() < 1e-9) axis = da.Crossed(gp_Vec(1, 0, 0));
    const gp_Vec t = da.Normalized().Rotated(gp_Ax1(gp::Origin(), gp_Dir(axis)), std::exp(graze(g)));
    turning(db.Normalized(), t, r);
  } else {
    rotation(g, r);
  }
  if (how == WideMeeting::gap) p.gap = gapLength(g);
  const gp_Vec pbv(pb.X(), pb.Y(), pb.Z());
  const gp_Vec rb(r[0] * pbv.X() + r[1] * pbv.Y() + r[2] * pbv.Z(), r[3] * pbv.X() + r[4] * pbv.Y() + r[5] * pbv.Z(),
                  r[6] * pbv.X() + r[7] * pbv.Y() + r[8] * pbv.Z());
  const gp_Vec rdb(r[0] * db.X() + r[1] * db.Y() + r[2] * db.Z(), r[3] * db.X() + r[4] * db.Y() + r[5] * db.Z(),
                   r[6] * db.X() + r[7] * db.Y() + r[8] * db.Z());
  gp_Vec shift = gp_Vec(pa.X(), pa.Y(), pa.Z()) - rb;
  if (how == WideMeeting::gap) {
    gp_Vec n = da.Crossed(rdb);
    if (n.Magnitude() < 1e-9 * da.Magnitude() * rdb.Magnitude()) n = da.Crossed(gp_Vec(0.3, 0.5, 0.8));
    shift += p.gap * n.Normalized();
  }
  p.b = movedForm(b, r, shift);
  return p;
}

}  // namespace ixrand
