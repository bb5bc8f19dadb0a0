// Curves of the rational Bezier (109), monomial (116) and double-precision
// monomial (114) segment forms, arcs (104), ellipses, hyperbolas and
// parabolas (107), offsets (113) of B-splines, projections (120) of
// B-splines onto planes, composites (105) of these and iso-lines (110) of
// B-spline surfaces, drawn from a seed and
// built as a blob and as the library's curves (one per segment or member)
// on the values the blob's words hold. Segments join at C0 joints, some
// across narrow spans; weights run from 0.05 to 20; blobs run either way.
// Pairs are placed to cross, graze, touch or pass at a gap as the other
// generators' pairs are, the second curve carried by a placement (its
// library curves by the same single-precision matrix on their poles).
#pragma once

#include <GC_MakeSegment.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "geom/eval/geocurve.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/ixrandgeom.h"

namespace ixforms {

using geomtest::word;
using ixrand::stored;

enum class Kind {
  ratBezier,
  monomial,
  doublePoly,
  arc,
  ellipse,
  hyperbola,
  parabola,
  offset,
  projected,
  composite,
  isoLine,
  spline  // a plain B-spline, drawn as an offset's base only
};
constexpr int kKinds = 11;

struct FormCurve {
  Kind kind = Kind::arc;
  std::vector<int32_t> blob;
  std::vector<Handle(Geom_Curve)> occ;
  // An offset's base (one) and its data, rebuilt when the curve is moved.
  std::vector<FormCurve> base;
  // Whether the blob runs against its library curves (a conic whose angle
  // falls, or a blob that runs backwards).
  bool backward = false;
  double axis[3] = {}, distance = 0.0;
};

inline double binomial(int n, int k) {
  double b = 1.0;
  for (int i = 0; i < k; ++i) b = b * (n - i) / (i + 1);
  return b;
}

// A library Bezier curve of homogeneous control values h (x, y, z, w each).
inline Handle(Geom_Curve) bezierOf(const std::vector<double>& h) {
  const int n = static_cast<int>(h.size() / 4);
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  bool rational = false;
  for (int i = 0; i < n; ++i) {
    const double w = h[4 * i + 3];
    poles.SetValue(i + 1, gp_Pnt(h[4 * i] / w, h[4 * i + 1] / w, h[4 * i + 2] / w));
    weights.SetValue(i + 1, w);
    rational = rational || std::fabs(w - h[3]) > 1e-15 * std::fabs(w);
  }
  return rational ? new Geom_BezierCurve(poles, weights) : new Geom_BezierCurve(poles);
}

// Random homogeneous Bezier values of `segments` segments of degree p
// chained at C0 joints (the next segment's first point the last one's, its
// weight its own), along a random walk from the origin.
inline std::vector<std::vector<double>> chain(std::mt19937& g, int segments, int p, bool rational) {
  std::vector<std::vector<double>> out;
  gp_XYZ at(0, 0, 0);
  for (int s = 0; s < segments; ++s) {
    std::vector<double> h;
    for (int i = 0; i <= p; ++i) {
      const gp_Pnt q = i == 0 ? gp_Pnt(at) : ixrand::walk(g, at);
      const double w = rational ? ixrand::wideWeight(g) : 1.0;
      h.insert(h.end(), {w * q.X(), w * q.Y(), w * q.Z(), w});
    }
    out.push_back(h);
  }
  return out;
}

// Monomial coefficients c[i] (in s) of the Bernstein values b[j] of degree
// p, and back.
inline std::vector<double> toMonomial(const std::vector<double>& b) {
  const int p = static_cast<int>(b.size()) - 1;
  std::vector<double> c(b.size(), 0.0);
  for (int j = 0; j <= p; ++j)
    for (int i = j; i <= p; ++i) c[i] += b[j] * binomial(p, j) * binomial(p - j, i - j) * ((i - j) % 2 ? -1.0 : 1.0);
  return c;
}
inline std::vector<double> toBernstein(const std::vector<double>& c) {
  const int p = static_cast<int>(c.size()) - 1;
  std::vector<double> b(c.size(), 0.0);
  for (int j = 0; j <= p; ++j)
    for (int i = 0; i <= j; ++i) b[j] += c[i] * binomial(j, i) / binomial(p, i);
  return b;
}

// Increasing breakpoints from 0: a third of the gaps narrow (2e-6 to 1e-3).
inline std::vector<double> breakpoints(std::mt19937& g, int segments) {
  std::uniform_real_distribution<double> unit(0.0, 1.0), narrow(std::log(2e-6), std::log(1e-3));
  std::vector<double> b = {0.0};
  for (int s = 0; s < segments; ++s) {
    double v = ixrand::fl(b.back() + (unit(g) < 0.33 ? std::exp(narrow(g)) : 0.2 + unit(g)));
    while (v - b.back() <= 1.5e-6) v = std::nextafter(static_cast<float>(v), 1e30f);
    b.push_back(v);
  }
  return b;
}

inline Handle(Geom_Curve) trimmed(const Handle(Geom_Curve) & c, double a, double b) {
  return new Geom_TrimmedCurve(c, std::min(a, b), std::max(a, b));
}

// The curve carried by the affine map m (3 x 4, row major; none: as it
// stands): an offset's base moved by it and its axis turned, any other
// curve through a placement of the single-precision values of m, its
// library curves' poles moved by the same values.
inline FormCurve place(const FormCurve& in, const double* m) {
  FormCurve f = in;
  if (f.kind == Kind::offset) {
    if (m != nullptr) {
      const double r[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
      f.base = {place(in.base[0], m)};
      for (int i = 0; i < 3; ++i)
        f.axis[i] = stored(word(r[3 * i] * in.axis[0] + r[3 * i + 1] * in.axis[1] + r[3 * i + 2] * in.axis[2]));
    }
    // The base curve's blob at word 8 (from 1), after the axis and the
    // distance.
    std::vector<int32_t> d = {8, 1, 0, word(f.axis[0]), word(f.axis[1]), word(f.axis[2]), word(f.distance)};
    d.insert(d.end(), f.base[0].blob.begin(), f.base[0].blob.end());
    f.blob = geomtest::curveBlob(113, d);
    // The library offsets along T x V: ours along axis x T, T the tangent
    // of the base as its blob runs. The library's curves run forward and
    // are offset between their C0 joints.
    f.occ.clear();
    const double along = f.base[0].backward ? 1.0 : -1.0;
    for (const Handle(Geom_Curve) & c : f.base[0].occ) {
      Handle(Geom_BSplineCurve) bs = GeomConvert::CurveToBSplineCurve(c);
      std::vector<double> cuts = {bs->FirstParameter()};
      for (int i = 2; i < bs->NbKnots(); ++i)
        if (bs->Multiplicity(i) >= bs->Degree()) cuts.push_back(bs->Knot(i));
      cuts.push_back(bs->LastParameter());
      for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        Handle(Geom_BSplineCurve) piece = Handle(Geom_BSplineCurve)::DownCast(bs->Copy());
        if (cuts.size() > 2) piece->Segment(cuts[i], cuts[i + 1]);
        f.occ.push_back(new Geom_OffsetCurve(piece, along * f.distance, gp_Dir(f.axis[0], f.axis[1], f.axis[2])));
      }
    }
    return f;
  }
  if (m == nullptr) return f;
  f.blob[3] = 1;
  double w[12];
  for (int i = 0; i < 12; ++i) f.blob[6 + i] = word(m[i]), w[i] = stored(f.blob[6 + i]);
  for (Handle(Geom_Curve) & c : f.occ) {
    Handle(Geom_BSplineCurve) bs = GeomConvert::CurveToBSplineCurve(c);
    for (int i = 1; i <= bs->NbPoles(); ++i) {
      const gp_Pnt p = bs->Pole(i);
      bs->SetPole(i, gp_Pnt(w[0] * p.X() + w[1] * p.Y() + w[2] * p.Z() + w[3],
                            w[4] * p.X() + w[5] * p.Y() + w[6] * p.Z() + w[7],
                            w[8] * p.X() + w[9] * p.Y() + w[10] * p.Z() + w[11]));
    }
    c = bs;
  }
  return f;
}

// A curve of the kind in its own frame (no placement).
inline FormCurve localCurve(std::mt19937& g, Kind kind) {
  std::uniform_real_distribution<double> unit(0.0, 1.0), sym(-1.0, 1.0);
  std::uniform_int_distribution<int> order(2, 8), segs(1, 3);
  FormCurve f;
  f.kind = kind;
  const int direction = unit(g) < 0.5 ? 1 : 0;
  switch (kind) {
    case Kind::ratBezier: {
      const int k = order(g), m = segs(g);
      const bool rational = unit(g) < 0.5;
      const auto h = chain(g, m, k - 1, rational);
      const std::vector<double> b = breakpoints(g, m);
      // Scaling coefficients: the binomials, or binomials times 0.5 to 2
      // (one factor for all without weights, which keeps the joints).
      std::vector<double> beta;
      const double common = unit(g) < 0.5 ? 1.0 : 0.5 + 1.5 * unit(g);
      for (int i = 0; i < k; ++i)
        beta.push_back(ixrand::fl(binomial(k - 1, i) * (rational && unit(g) < 0.5 ? 0.5 + 1.5 * unit(g) : common)));
      std::vector<int32_t> d = {k, m, rational ? 1 : 0};
      for (double x : b) d.push_back(word(x));
      for (double x : beta) d.push_back(word(x));
      for (int s = 0; s < m; ++s)
        for (int i = s == 0 ? 0 : 1; i < k; ++i) {
          const double* q = &h[static_cast<size_t>(s)][static_cast<size_t>(4 * i)];
          d.insert(d.end(), {word(q[0] / q[3]), word(q[1] / q[3]), word(q[2] / q[3])});
          if (rational) d.push_back(word(q[3]));
        }
      f.blob = geomtest::curveBlob(109, d, stored(word(b.front())), stored(word(b.back())), direction);
      // The library's segments on the stored values: weights beta wt / C.
      const int32_t* w = f.blob.data() + 21 + 3 + (m + 1) + k;
      const int stride = rational ? 4 : 3;
      for (int s = 0; s < m; ++s) {
        std::vector<double> hs;
        for (int i = 0; i < k; ++i) {
          const int32_t* q = w + stride * ((k - 1) * s + i);
          // Without weights the sum is the point: poles beta P / C.
          const double f = stored(d[3 + (m + 1) + i]) / binomial(k - 1, i);
          const double wt = rational ? stored(q[3]) * f : 1.0;
          const double at = rational ? wt : f;
          hs.insert(hs.end(), {at * stored(q[0]), at * stored(q[1]), at * stored(q[2]), wt});
        }
        f.occ.push_back(bezierOf(hs));
      }
      break;
    }
    case Kind::monomial:
    case Kind::doublePoly: {
      const bool mono = kind == Kind::monomial;
      const int m = segs(g);
      const bool rational = mono && unit(g) < 0.5;
      // Each segment's own degree in the double-precision form.
      std::vector<int> ks;
      std::vector<std::vector<double>> h;
      gp_XYZ at(0, 0, 0);
      const int k0 = order(g);
      for (int s = 0; s < m; ++s) {
        ks.push_back(mono ? k0 : order(g));
        auto one = chain(g, 1, ks.back() - 1, rational)[0];
        for (int i = 0; i <= ks.back() - 1; ++i)
          for (int c = 0; c < 3; ++c)
            one[static_cast<size_t>(4 * i + c)] += one[static_cast<size_t>(4 * i + 3)] * at.Coord(c + 1);
        const double* e = &one[one.size() - 4];
        at = gp_XYZ(e[0] / e[3], e[1] / e[3], e[2] / e[3]);
        h.push_back(one);
      }
      // Coefficients per segment and component.
      std::vector<std::vector<double>> coef(static_cast<size_t>(m));
      for (int s = 0; s < m; ++s) {
        const int k = ks[static_cast<size_t>(s)];
        for (int c = 0; c < (rational ? 4 : 3); ++c) {
          std::vector<double> b;
          for (int i = 0; i < k; ++i) {
            const double* q = &h[static_cast<size_t>(s)][static_cast<size_t>(4 * i)];
            b.push_back(rational ? q[c] : q[c] / q[3]);
          }
          for (double x : toMonomial(b)) coef[static_cast<size_t>(s)].push_back(mono ? ixrand::fl(x) : x);
        }
      }
      std::vector<int32_t> d;
      if (mono) {
        const std::vector<double> b = breakpoints(g, m);
        d = {k0, m + 1, rational ? 1 : 0};
        for (double x : b) d.push_back(word(x));
        for (const auto& cs : coef)
          for (double x : cs) d.push_back(word(x));
        f.blob = geomtest::curveBlob(116, d, stored(word(b.front())), stored(word(b.back())), direction);
      } else {
        d = {m, 0};
        int pos = m + 2;
        for (int s = 0; s < m; ++s)
          d.insert(d.end(), {pos, ks[static_cast<size_t>(s)]}), pos += 3 * ks[static_cast<size_t>(s)];
        for (const auto& cs : coef)
          for (double x : cs) {
            int32_t w2[2];
            std::memcpy(w2, &x, sizeof x);
            d.insert(d.end(), {w2[0], w2[1]});
          }
        f.blob = geomtest::curveBlob(114, d, 0.0, 1.0, direction);
      }
      for (int s = 0; s < m; ++s) {
        const int k = ks[static_cast<size_t>(s)], comps = rational ? 4 : 3;
        std::vector<std::vector<double>> bern;
        for (int c = 0; c < comps; ++c)
          bern.push_back(toBernstein(std::vector<double>(coef[static_cast<size_t>(s)].begin() + c * k,
                                                         coef[static_cast<size_t>(s)].begin() + (c + 1) * k)));
        std::vector<double> hs;
        for (int i = 0; i < k; ++i)
          hs.insert(hs.end(), {bern[0][static_cast<size_t>(i)], bern[1][static_cast<size_t>(i)],
                               bern[2][static_cast<size_t>(i)], rational ? bern[3][static_cast<size_t>(i)] : 1.0});
        f.occ.push_back(bezierOf(hs));
      }
      break;
    }
    case Kind::arc: {
      const double r = 0.3 + 2.7 * unit(g), a0 = 3.0 * sym(g), length = 0.05 + 6.0 * unit(g),
                   span = length * (unit(g) < 0.5 ? -1 : 1);
      const double x0 = sym(g), y0 = sym(g);
      f.blob = geomtest::curveBlob(104, {word(0.3 * sym(g)), word(x0), word(y0), word(r), word(a0), word(a0 + span)},
                                   0.0, 1.0, direction);
      double v[6];
      for (int i = 0; i < 6; ++i) v[i] = stored(f.blob[21 + i]);
      f.backward = v[5] < v[4];
      Handle(Geom_Circle) c = new Geom_Circle(gp_Ax2(gp_Pnt(v[1], v[2], v[0]), gp::DZ()), v[3]);
      f.occ.push_back(trimmed(c, v[4], v[5]));
      break;
    }
    case Kind::ellipse:
    case Kind::hyperbola:
    case Kind::parabola: {
      const double ang = 3.0 * sym(g);
      const double rc = std::cos(ang), rs = std::sin(ang), z = 0.3 * sym(g), x0 = sym(g), y0 = sym(g);
      std::vector<int32_t> d;
      if (kind == Kind::parabola) {
        const double s0 = sym(g), length = 0.3 + 2.0 * unit(g), s1 = s0 + length * (unit(g) < 0.5 ? -1 : 1);
        d = {3};
        for (double x : {z, s0, s1, sym(g), sym(g), sym(g), sym(g), x0, y0, rc, rs}) d.push_back(word(x));
      } else if (kind == Kind::ellipse) {
        const double b = 0.2 + 1.5 * unit(g), a = b * (1.0 + 2.0 * unit(g)), t0 = 3.0 * sym(g),
                     length = 0.05 + 6.0 * unit(g), t1 = t0 + length * (unit(g) < 0.5 ? -1 : 1);
        d = {1};
        for (double x : {z, a, b, t0, t1, x0, y0, rc, rs}) d.push_back(word(x));
      } else {
        const double t0 = 1.4 * sym(g), t1 = 1.4 * sym(g);
        d = {2};
        for (double x :
             {z, 0.3 + 1.5 * unit(g), 0.3 + 1.5 * unit(g), t0, t1, x0, y0, rc, rs, unit(g) < 0.5 ? -1.0 : 1.0})
          d.push_back(word(x));
      }
      f.blob = geomtest::curveBlob(107, d, 0.0, 1.0, direction);
      double v[12];
      for (size_t i = 1; i < d.size(); ++i) v[i] = stored(d[i]);
      // The local conic's curve in the library, then turned by (rc, rs)
      // about z (x' = rc x + rs y, y' = rc y - rs x) and raised to z.
      Handle(Geom_Curve) local;
      double RC, RS, Z;
      f.backward = kind != Kind::hyperbola && v[kind == Kind::parabola ? 3 : 5] < v[kind == Kind::parabola ? 2 : 4];
      if (kind == Kind::parabola) {
        Z = v[1], RC = v[10], RS = v[11];
        const double s0 = v[2], s1 = v[3], cx2 = v[4], cx1 = v[5], cy2 = v[6], cy1 = v[7], cx0 = v[8], cy0 = v[9];
        // Bezier points of the quadratic over [s0, s1].
        const auto X = [&](double s) { return cx0 + cx1 * s + cx2 * s * s; };
        const auto Y = [&](double s) { return cy0 + cy1 * s + cy2 * s * s; };
        const double h = s1 - s0;
        std::vector<double> hs = {
            X(s0), Y(s0), 0, 1, X(s0) + (cx1 + 2 * cx2 * s0) * h / 2, Y(s0) + (cy1 + 2 * cy2 * s0) * h / 2, 0, 1,
            X(s1), Y(s1), 0, 1};
        local = bezierOf(hs);
      } else {
        Z = v[1], RC = v[8], RS = v[9];
        const double a = v[2], b = v[3], t0 = v[4], t1 = v[5];
        if (kind == Kind::ellipse) {
          Handle(Geom_Ellipse) e = new Geom_Ellipse(gp_Ax2(gp_Pnt(v[6], v[7], 0), gp::DZ(), gp::DX()), a, b);
          local = trimmed(e, t0, t1);
        } else {
          const bool secInX = v[10] < 0.0;
          // (a sec, b tan) = (a cosh u, b sinh u), u = asinh(tan theta).
          const gp_Ax2 ax = secInX ? gp_Ax2(gp_Pnt(v[6], v[7], 0), gp::DZ(), gp::DX())
                                   : gp_Ax2(gp_Pnt(v[6], v[7], 0), -gp::DZ(), gp::DY());
          Handle(Geom_Hyperbola) hy = new Geom_Hyperbola(ax, a, b);
          if (!secInX) hy = new Geom_Hyperbola(ax, b, a);
          local = trimmed(hy, std::asinh(std::tan(t0)), std::asinh(std::tan(t1)));
        }
      }
      Handle(Geom_BSplineCurve) bs = GeomConvert::CurveToBSplineCurve(local);
      for (int i = 1; i <= bs->NbPoles(); ++i) {
        const gp_Pnt p = bs->Pole(i);
        bs->SetPole(i, gp_Pnt(RC * p.X() + RS * p.Y(), RC * p.Y() - RS * p.X(), Z));
      }
      f.occ.push_back(bs);
      break;
    }
    case Kind::offset: {
      // Of a B-spline, a rational Bezier or monomial chain, an arc, an
      // ellipse or a projection.
      static const Kind bases[7] = {Kind::spline, Kind::spline,  Kind::ratBezier, Kind::monomial,
                                    Kind::arc,    Kind::ellipse, Kind::projected};
      f.base = {localCurve(g, bases[std::uniform_int_distribution<int>(0, 6)(g)])};
      const double ax = sym(g), ay = sym(g), az = 1.0 + unit(g);
      const gp_Vec axis(ax, ay, az);
      for (int i = 0; i < 3; ++i) f.axis[i] = stored(word(axis.Coord(i + 1)));
      const double reach = 0.05 + 0.5 * unit(g);
      f.distance = stored(word(reach * (unit(g) < 0.5 ? -1 : 1)));
      break;
    }
    case Kind::spline: {
      ixrand::Curve c;
      do c = ixrand::curve(g, 6);
      while (c.order < 3);
      f.blob = c.blob, f.occ = {c.occ};
      break;
    }
    case Kind::projected: {
      ixrand::Curve c = ixrand::curve(g, 8);
      const double nx = sym(g), ny = sym(g);
      gp_Vec n(nx, ny, 1.0);
      n.Normalize();
      const double dist = sym(g);
      std::vector<int32_t> d = {1, word(n.X()), word(n.Y()), word(n.Z()), word(dist)};
      d.insert(d.end(), c.blob.begin(), c.blob.end());
      f.blob = geomtest::curveBlob(120, d, 0.0, 1.0, direction);
      const double nv[3] = {stored(d[1]), stored(d[2]), stored(d[3])}, dd = stored(d[4]);
      Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(c.occ->Copy());
      for (int i = 1; i <= bs->NbPoles(); ++i) {
        const gp_Pnt p = bs->Pole(i);
        const double f1 = nv[0] * p.X() + nv[1] * p.Y() + nv[2] * p.Z() - dd;
        bs->SetPole(i, gp_Pnt(p.X() - f1 * nv[0], p.Y() - f1 * nv[1], p.Z() - f1 * nv[2]));
      }
      f.occ.push_back(bs);
      break;
    }
    case Kind::isoLine: {
      // An iso-line of a wide B-spline surface: at a random value, at one
      // of the surface's knots (a C0 line among them) or along a side (a
      // collapsed one among them), over the whole range or a part.
      const ixrand::Surface sf = ixrand::wideSurface(g, 6);
      const bool alongV = unit(g) < 0.5;
      const int32_t* sd = sf.blob.data() + sf.blob[5] - 1;
      const int nu = sd[0], nv = sd[1], ku = sd[2], kv = sd[3];
      const int32_t* held = alongV ? sd + 5 : sd + 5 + nu + ku;
      const int count = alongV ? nu + ku : nv + kv;
      const double pick = unit(g);
      double c = unit(g);
      if (pick < 0.25)
        c = stored(held[std::uniform_int_distribution<int>(0, count - 1)(g)]);
      else if (pick < 0.35)
        c = unit(g) < 0.5 ? 0.0 : 1.0;
      c = stored(word(c));
      double r0 = 0.0, r1 = 1.0;
      if (unit(g) < 0.3) {
        r0 = stored(word(0.6 * unit(g))), r1 = stored(word(r0 + 0.1 + (0.9 - r0) * unit(g)));
        r1 = std::min(r1, 1.0);
      }
      std::vector<int32_t> d = {1, 5, alongV ? 1 : 0, word(c)};
      d.insert(d.end(), sf.blob.begin(), sf.blob.end());
      f.blob = geomtest::curveBlob(110, d, r0, r1, direction);
      const Handle(Geom_Curve) iso = alongV ? sf.occ->UIso(c) : sf.occ->VIso(c);
      f.occ.push_back(r0 == 0.0 && r1 == 1.0 ? iso : trimmed(iso, r0, r1));
      break;
    }
    case Kind::composite: {
      std::uniform_int_distribution<int> count(2, 4), pick(0, 6);
      const int n = count(g);
      std::vector<FormCurve> members;
      gp_Pnt end(0, 0, 0);
      for (int i = 0; i < n; ++i) {
        FormCurve mb = localCurve(g, static_cast<Kind>(pick(g)));
        // Moved so that it starts where the last one ends.
        double r[12], s[12];
        int st = 0;
        CrvevlDbl(mb.blob.data(), 0.0, 0, r, &st);
        const double m[12] = {1, 0, 0, end.X() - r[0], 0, 1, 0, end.Y() - r[1], 0, 0, 1, end.Z() - r[2]};
        mb = place(mb, m);
        CrvevlDbl(mb.blob.data(), 1.0, 0, s, &st);
        end.SetCoord(s[0], s[1], s[2]);
        members.push_back(mb);
      }
      std::vector<int32_t> d = {n};
      for (int k = 0; k <= n; ++k) d.push_back(word(k));
      int pos = 1 + (n + 1) + n + 1;
      for (const FormCurve& mb : members) d.push_back(pos), pos += static_cast<int>(mb.blob.size());
      for (const FormCurve& mb : members) d.insert(d.end(), mb.blob.begin(), mb.blob.end());
      f.blob = geomtest::curveBlob(105, d, 0, n, direction);
      for (const FormCurve& mb : members) f.occ.insert(f.occ.end(), mb.occ.begin(), mb.occ.end());
      break;
    }
  }
  if (kind == Kind::offset) f = place(f, nullptr);
  f.backward = f.backward != (f.blob[4] != 0);
  return f;
}

struct FormPair {
  FormCurve a, b;
  ixrand::WideMeeting how = ixrand::WideMeeting::cross;
};

// Two curves of the kinds meeting as asked: the second turned and moved
// so that its point at a random parameter lands on the first's at another,
// crossing at a random angle, at a grazing one (1e-4 to 0.05 radians),
// touching with parallel tangents, or shifted from there by a gap of 0.01
// to 0.5 normal to both tangents.
inline FormPair formPair(std::mt19937& g, Kind ka, Kind kb, ixrand::WideMeeting how) {
  using ixrand::WideMeeting;
  std::uniform_real_distribution<double> where(0.05, 0.95), gapLength(0.01, 0.5), graze(std::log(1e-4), std::log(0.05));
  FormPair p;
  p.how = how;
  p.a = localCurve(g, ka);
  const FormCurve b = localCurve(g, kb);
  double ra[12], rb[12];
  int st = 0;
  CrvevlDbl(p.a.blob.data(), where(g), 1, ra, &st);
  CrvevlDbl(b.blob.data(), where(g), 1, rb, &st);
  gp_Vec da(ra[3], ra[4], ra[5]), db(rb[3], rb[4], rb[5]);
  if (da.Magnitude() < 1e-9 || db.Magnitude() < 1e-9) da = gp_Vec(1, 0, 0), db = gp_Vec(0, 1, 0);
  double r[9];
  if (how == WideMeeting::touch) {
    ixrand::turning(db.Normalized(), da.Normalized(), r);
  } else if (how == WideMeeting::grazing) {
    gp_Vec axis = da.Crossed(gp_Vec(0.3, 0.5, 0.8));
    if (axis.Magnitude() < 1e-9) axis = da.Crossed(gp_Vec(1, 0, 0));
    const gp_Vec t = da.Normalized().Rotated(gp_Ax1(gp::Origin(), gp_Dir(axis)), std::exp(graze(g)));
    ixrand::turning(db.Normalized(), t, r);
  } else {
    ixrand::rotation(g, r);
  }
  const gp_Vec rdb(r[0] * db.X() + r[1] * db.Y() + r[2] * db.Z(), r[3] * db.X() + r[4] * db.Y() + r[5] * db.Z(),
                   r[6] * db.X() + r[7] * db.Y() + r[8] * db.Z());
  gp_Vec shift(ra[0] - (r[0] * rb[0] + r[1] * rb[1] + r[2] * rb[2]),
               ra[1] - (r[3] * rb[0] + r[4] * rb[1] + r[5] * rb[2]),
               ra[2] - (r[6] * rb[0] + r[7] * rb[1] + r[8] * rb[2]));
  if (how == WideMeeting::gap) {
    gp_Vec n = da.Crossed(rdb);
    if (n.Magnitude() < 1e-9 * da.Magnitude() * rdb.Magnitude()) n = da.Crossed(gp_Vec(0.3, 0.5, 0.8));
    shift += gapLength(g) * n.Normalized();
  }
  const double m[12] = {r[0], r[1], r[2], shift.X(), r[3], r[4], r[5], shift.Y(), r[6], r[7], r[8], shift.Z()};
  p.b = place(b, m);
  return p;
}

}  // namespace ixforms
