// Random clamped B-spline curves and surfaces drawn from a seed, each built
// twice: as a blob and as the modelling library's curve or surface on the
// same single-precision data. Orders 2 to 5, 1 to 40 spans with random
// non-uniform knots (gaps down to 0.001), rational in half the draws with
// weights 0.4 to 2.5; curves on random-walk control points, surfaces on
// jittered grids with heights up to 1.2. Pairs of curves are placed to
// cross, to touch (meeting with parallel tangents) or to pass at a gap.
#pragma once

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Vec.hxx>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geom/eval/sgmsurface.h"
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
  std::vector<double> knots, weights;
  std::vector<gp_Pnt> poles;  // single-precision values
  std::vector<int32_t> blob;
  Handle(Geom_BSplineCurve) occ;
};

// Builds the blob and the library's curve from the fields above.
inline void build(Curve& c) {
  const int n = static_cast<int>(c.poles.size());
  for (gp_Pnt& p : c.poles) p.SetCoord(fl(p.X()), fl(p.Y()), fl(p.Z()));
  std::vector<int32_t> d = {n, c.order, 3, c.rational ? 1 : 0};
  for (double x : c.knots) d.push_back(word(x));
  if (c.rational)
    for (double w : c.weights) d.push_back(word(w));
  for (const gp_Pnt& p : c.poles) d.insert(d.end(), {word(p.X()), word(p.Y()), word(p.Z())});
  c.blob = geomtest::curveBlob(kBsplineCurveForm, d);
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
}

// A curve of a random order (2 to 5) and span count (1 to maxSpans) on a
// random walk, rational in half the draws.
inline Curve curve(std::mt19937& g, int maxSpans = 40) {
  std::uniform_int_distribution<int> order(2, 5), spans(1, maxSpans), coin(0, 1);
  std::uniform_real_distribution<double> p(-1, 1), w(0.4, 2.5);
  Curve c;
  c.order = order(g), c.spans = spans(g), c.rational = coin(g) == 1;
  const int n = c.spans + c.order - 1;
  c.knots = knots(g, n, c.order);
  double x = 0, y = 0, z = 0;
  for (int i = 0; i < n; ++i) {
    x += 0.3 + 0.7 * std::fabs(p(g)), y += 0.9 * p(g), z += 0.6 * p(g);
    c.poles.emplace_back(x, y, z);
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
  p.a.occ->D1(p.a.occ->FirstParameter() + ta * (p.a.occ->LastParameter() - p.a.occ->FirstParameter()), pa, da);
  b.occ->D1(b.occ->FirstParameter() + tb * (b.occ->LastParameter() - b.occ->FirstParameter()), pb, db);
  double r[9];
  if (how == Meeting::touch)
    turning(db.Normalized(), da.Normalized(), r);
  else
    rotation(g, r);
  const gp_Vec pbv(pb.X(), pb.Y(), pb.Z());
  const gp_Vec rb(r[0] * pbv.X() + r[1] * pbv.Y() + r[2] * pbv.Z(), r[3] * pbv.X() + r[4] * pbv.Y() + r[5] * pbv.Z(),
                  r[6] * pbv.X() + r[7] * pbv.Y() + r[8] * pbv.Z());
  const gp_Vec rdb(r[0] * db.X() + r[1] * db.Y() + r[2] * db.Z(), r[3] * db.X() + r[4] * db.Y() + r[5] * db.Z(),
                   r[6] * db.X() + r[7] * db.Y() + r[8] * db.Z());
  gp_Vec shift = gp_Vec(pa.X(), pa.Y(), pa.Z()) - rb;
  if (how == Meeting::gap) {
    gp_Vec n = da.Crossed(rdb);
    if (n.Magnitude() < 1e-9 * da.Magnitude() * rdb.Magnitude()) n = da.Crossed(gp_Vec(0.3, 0.5, 0.8));
    n.Normalize();
    p.gap = gapLength(g);
    shift += p.gap * n;
  }
  p.b = moved(b, r, shift);
  return p;
}

struct Surface {
  int orderU = 0, orderV = 0, spansU = 0, spansV = 0;
  bool rational = false;
  std::vector<int32_t> blob;
  Handle(Geom_BSplineSurface) occ;
};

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
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  TColStd_Array2OfReal weights(1, nu, 1, nv);
  std::vector<double> ws(static_cast<size_t>(nu * nv), 1.0);
  if (s.rational)
    for (double& x : ws) x = fl(w(g)), d.push_back(word(x));
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const double x = fl(i * (10.0 / std::max(nu - 1, 1)) + 0.2 * p(g) * 10.0 / nu);
      const double y = fl(j * (8.0 / std::max(nv - 1, 1)) + 0.2 * p(g) * 8.0 / nv);
      const double z = fl(height * p(g));
      d.insert(d.end(), {word(x), word(y), word(z)});
      poles.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
      weights.SetValue(i + 1, j + 1, ws[static_cast<size_t>(i + nu * j)]);
    }
  s.blob = geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, d);
  TColStd_Array1OfReal *ku = nullptr, *kv = nullptr;
  TColStd_Array1OfInteger *mu = nullptr, *mv = nullptr;
  distinct(uk, ku, mu);
  distinct(vk, kv, mv);
  s.occ = s.rational ? new Geom_BSplineSurface(poles, weights, *ku, *kv, *mu, *mv, s.orderU - 1, s.orderV - 1)
                     : new Geom_BSplineSurface(poles, *ku, *kv, *mu, *mv, s.orderU - 1, s.orderV - 1);
  delete ku, delete kv, delete mu, delete mv;
  return s;
}

}  // namespace ixrand
