// Plane sections of B-spline surfaces against the modelling library's
// intersection of the same plane and surface: seeded surfaces with narrow
// spans (gaps from 1.05e-6 up), C0 knot lines, collapsed edges and rational
// weights; bumps carried by one to three narrow spans, sections crossing
// an iso-line many times and closed sections inside one span. Every point
// of the library's branches lies within the tolerance of the traced
// polylines; every traced point lies on the plane and, by the library's
// projection, on the surface, and within the tolerance of the library's
// branches unless it is such a point of the section where the library's
// branches leave a gap.
#include <gtest/gtest.h>

#include <Bnd_Box.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomConvert_BSplineSurfaceToBezierSurface.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomInt_IntSS.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <TColGeom_Array2OfBezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geosurface.h"
#include "sgm/intersect/planetrace.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/intersect/ixocct.h"
#include "tests/sgm/ixrandgeom.h"

namespace {

using ixrand::fl;
using ixrand::word;

// A plane through a point with a unit normal.
struct Cut {
  gp_Pnt at;
  gp_Dir normal;
};

// A generated case: the surface and the plane.
struct Case {
  std::string kind;
  ixrand::Surface s;
  Cut cut;
};

// Knots of the given order with a run of `narrow` spans of 1.05e-6 to 1e-3
// (even in the logarithm) starting at `at`, its two ends repeated to C0
// joints, beside `wide` simple knots spread over (0.05, 0.95). The narrow
// spans carry the poles whose support lies within them.
std::vector<double> runKnots(std::mt19937& g, int order, int narrow, int wide, double at) {
  std::uniform_real_distribution<double> gap(std::log(1.05e-6), std::log(1e-3)), spread(0.05, 0.95);
  std::vector<double> inner;
  for (int i = 0; i < wide; ++i) {
    const double x = fl(spread(g));
    if (std::fabs(x - at) > 0.02) inner.push_back(x);
  }
  double x = fl(at);
  for (int r = 0; r < std::max(order - 1, 1); ++r) inner.push_back(x);
  for (int k = 0; k < narrow; ++k) {
    double next = fl(x + std::exp(gap(g)));
    while (next - x <= 1.02e-6) next = fl(next + 6e-8);
    x = next;
    const int mult = k + 1 == narrow ? std::max(order - 1, 1) : 1;
    for (int r = 0; r < mult; ++r) inner.push_back(x);
  }
  std::sort(inner.begin(), inner.end());
  std::vector<double> k(static_cast<size_t>(order), 0.0);
  k.insert(k.end(), inner.begin(), inner.end());
  k.insert(k.end(), static_cast<size_t>(order), 1.0);
  return k;
}

// Whether control point i of the knots has its support inside [lo, hi].
bool supportInside(const std::vector<double>& k, int order, int i, double lo, double hi) {
  return k[static_cast<size_t>(i)] >= lo && k[static_cast<size_t>(i + order)] <= hi;
}

// The words of a B-spline surface over a jittered grid of [0, 10] x
// [0, 8] with the given knots, heights from the function of the control
// point's indices, rational with weights 0.05 to 20 when asked, the v = 0
// edge collapsed into a point when asked.
ixrand::Surface sheet(std::mt19937& g, int ou, int ov, const std::vector<double>& uk, const std::vector<double>& vk,
                      bool rational, bool pole, const std::function<double(int, int)>& height) {
  std::uniform_real_distribution<double> p(-1, 1);
  const int nu = static_cast<int>(uk.size()) - ou, nv = static_cast<int>(vk.size()) - ov;
  std::vector<int32_t> d = {nu, nv, ou, ov, rational ? 1 : 0};
  for (double x : uk) d.push_back(word(x));
  for (double x : vk) d.push_back(word(x));
  if (rational)
    for (int i = 0; i < nu * nv; ++i) d.push_back(word(ixrand::wideWeight(g)));
  const double ax = p(g), az = p(g);
  const gp_Pnt apex(fl(5.0 + ax), fl(-1.0), fl(0.3 * az));
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const double du = p(g), dv = p(g);
      gp_Pnt q(fl(i * (10.0 / std::max(nu - 1, 1)) + 0.1 * du * 10.0 / nu),
               fl(j * (8.0 / std::max(nv - 1, 1)) + 0.1 * dv * 8.0 / nv), fl(height(i, j)));
      if (pole && j == 0) q = apex;
      d.insert(d.end(), {word(q.X()), word(q.Y()), word(q.Z())});
    }
  ixrand::Surface s;
  s.orderU = ou, s.orderV = ov, s.rational = rational;
  ixrand::build(s, d);
  return s;
}

// A bump carried by one to three narrow spans in u (a ridge along v) or in
// both directions (a spike), cut by a plane across it.
Case bump(std::mt19937& g) {
  std::uniform_int_distribution<int> order(2, 4), narrow(1, 3), wide(0, 4), coin(0, 1);
  std::uniform_real_distribution<double> where(0.25, 0.7), lift(1.0, 3.0), level(0.25, 0.75), tilt(-0.05, 0.05),
      p(-1, 1);
  const int ou = order(g), ov = order(g);
  const int ru = std::max(narrow(g), ou == 2 ? 2 : 1);
  const double au = where(g);
  const std::vector<double> uk = runKnots(g, ou, ru, wide(g), au);
  const bool spike = coin(g) == 1;
  const int rv = std::max(narrow(g), ov == 2 ? 2 : 1);
  const double av = where(g);
  const std::vector<double> vk = spike ? runKnots(g, ov, rv, wide(g), av) : runKnots(g, ov, 0, 2 + wide(g), av);
  // The run's end: its last knot (a C0 joint).
  const auto runEnd = [](const std::vector<double>& k, double from, int spans) {
    std::vector<double> ds;
    for (double x : k)
      if (x >= fl(from) && (ds.empty() || x != ds.back())) ds.push_back(x);
    return ds[static_cast<size_t>(std::min<int>(spans, static_cast<int>(ds.size()) - 1))];
  };
  const double u0 = fl(au), u1 = runEnd(uk, au, ru);
  const double v0 = spike ? fl(av) : 0.0, v1 = spike ? runEnd(vk, av, rv) : 1.0;
  const double height = lift(g);
  const bool rational = coin(g) == 1, pole = !spike && coin(g) == 1;
  Case c;
  c.kind = spike ? "spike" : "ridge";
  c.s = sheet(g, ou, ov, uk, vk, rational, pole, [&](int i, int j) {
    const bool in = supportInside(uk, ou, i, u0, u1) && (!spike || supportInside(vk, ov, j, v0, v1));
    return 0.05 * p(g) + (in ? height : 0.0);
  });
  const double z = level(g) * height, tx = tilt(g), ty = tilt(g);
  c.cut = {gp_Pnt(5, 4, z), gp_Dir(tx, ty, 1.0)};
  return c;
}

// A wave of 6 to 12 crests across u over many spans, cut by a plane
// through its middle that every iso-line of constant v crosses at each
// crest's two flanks.
Case waves(std::mt19937& g) {
  std::uniform_int_distribution<int> order(3, 5), crests(6, 12), coin(0, 1);
  std::uniform_real_distribution<double> tilt(-0.02, 0.02), phase(0, 2 * M_PI);
  const int ou = order(g), ov = order(g), m = crests(g);
  const int nu = 6 * m + ou;
  std::vector<double> uk(static_cast<size_t>(ou), 0.0), vk(static_cast<size_t>(ov), 0.0);
  for (int i = 1; i <= nu - ou; ++i) uk.push_back(fl(static_cast<double>(i) / (nu - ou + 1)));
  uk.insert(uk.end(), static_cast<size_t>(ou), 1.0);
  for (int i = 1; i <= 3; ++i) vk.push_back(fl(i / 4.0));
  vk.insert(vk.end(), static_cast<size_t>(ov), 1.0);
  const double ph = phase(g);
  Case c;
  c.kind = "waves";
  const bool rational = coin(g) == 1;
  c.s = sheet(g, ou, ov, uk, vk, rational, false,
              [&](int i, int) { return std::sin(ph + 2 * M_PI * m * i / static_cast<double>(nu - 1)); });
  const double tx = tilt(g), ty = tilt(g);
  c.cut = {gp_Pnt(5, 4, 0.1 * std::sin(ph)), gp_Dir(tx, ty, 1.0)};
  return c;
}

// One span each way (a single patch) with a dome somewhere inside, cut
// just below its top: a small closed section that no iso-line through the
// middle or the sides meets.
Case dome(std::mt19937& g) {
  std::uniform_int_distribution<int> order(3, 6), coin(0, 1);
  std::uniform_real_distribution<double> p(-1, 1), depth(0.01, 0.2);
  const int ou = order(g), ov = order(g);
  std::vector<double> uk(static_cast<size_t>(ou), 0.0), vk(static_cast<size_t>(ov), 0.0);
  uk.insert(uk.end(), static_cast<size_t>(ou), 1.0);
  vk.insert(vk.end(), static_cast<size_t>(ov), 1.0);
  std::uniform_int_distribution<int> pu(1, ou - 2), pv(1, ov - 2);
  const int bi = pu(g), bj = pv(g);
  Case c;
  c.kind = "dome";
  const bool rational = coin(g) == 1;
  c.s = sheet(g, ou, ov, uk, vk, rational, false, [&](int i, int j) { return i == bi && j == bj ? 2.0 : 0.1 * p(g); });
  // The top from a grid of samples, refined by the library's extremum of
  // height nearby.
  double top = -1e9;
  for (int i = 0; i <= 200; ++i)
    for (int j = 0; j <= 200; ++j) top = std::max(top, c.s.occ->Value(i / 200.0, j / 200.0).Z());
  c.cut = {gp_Pnt(5, 4, top - depth(g)), gp_Dir(0, 0, 1)};
  return c;
}

// A surface of the wide family cut by a plane through one of its points,
// in a random direction.
Case wide(std::mt19937& g) {
  std::uniform_real_distribution<double> where(0.05, 0.95), p(-1, 1);
  Case c;
  c.kind = "wide";
  c.s = ixrand::wideSurface(g);
  const double nx = p(g), ny = p(g), nz = p(g);
  gp_Vec n(nx, ny, nz);
  if (n.Magnitude() < 0.1) n = gp_Vec(0, 0, 1);
  const double u = where(g), v = where(g);
  c.cut = {c.s.occ->Value(u, v), gp_Dir(n)};
  return c;
}

// The plane as four single-precision words (a, b, c, d).
std::array<float, 4> planeWords(const Cut& cut) {
  const gp_Dir& n = cut.normal;
  return {static_cast<float>(n.X()), static_cast<float>(n.Y()), static_cast<float>(n.Z()),
          static_cast<float>(n.X() * cut.at.X() + n.Y() * cut.at.Y() + n.Z() * cut.at.Z())};
}

// The plane blob over a square of side 80 about the point, in its own
// frame.
std::vector<int32_t> planeBlob(const std::array<float, 4>& w) {
  const gp_Dir n(w[0], w[1], w[2]);
  const gp_Pnt o(w[3] * n.X(), w[3] * n.Y(), w[3] * n.Z());
  const gp_Dir x =
      std::fabs(n.Z()) < 0.9 ? gp_Dir(gp_Vec(n).Crossed(gp_Vec(0, 0, 1))) : gp_Dir(gp_Vec(n).Crossed(gp_Vec(1, 0, 0)));
  const gp_Dir y = n.Crossed(x);
  const gp_Pnt corner = o.Translated(gp_Vec(x) * -40.0 + gp_Vec(y) * -40.0);
  const gp_Vec eu = gp_Vec(x) * 80.0, ev = gp_Vec(y) * 80.0;
  const auto f = [](double x) { return static_cast<float>(x); };
  return geomtest::planePatch({f(corner.X()), f(corner.Y()), f(corner.Z())}, {f(eu.X()), f(eu.Y()), f(eu.Z())},
                              {f(ev.X()), f(ev.Y()), f(ev.Z())});
}

struct Traced {
  int status = -1, branches = 0, points = 0, tangential = 0;
  std::vector<int> counts;
  std::vector<float> records;
};

Traced trace(const std::vector<int32_t>& plane, const std::vector<int32_t>& s, float tol) {
  Traced t;
  const int maxPoints = 40000, maxBranches = 200, mode = 2, width = 6;
  t.counts.assign(maxBranches, 0);
  t.records.assign(static_cast<size_t>(2 * maxPoints * width), 0.0f);
  SgmTraceReleaseGeneralData();
  TRACE_SURFACE_INTERSECTION(plane.data(), s.data(), &tol, &maxPoints, &maxBranches, &mode, &width, &t.branches,
                             t.counts.data(), &t.points, t.records.data(), &t.tangential, &t.status);
  SgmTraceReleaseGeneralData();
  t.counts.resize(static_cast<size_t>(std::max(t.branches, 0)));
  return t;
}

// The surface's Bezier patches, each over its own parameter square (so
// that a narrow span is no narrow parameter range to the library), with
// the boxes of their poles, which hold them.
struct Patches {
  std::vector<Handle(Geom_BezierSurface)> patch;
  std::vector<Bnd_Box> box;
  explicit Patches(const Handle(Geom_BSplineSurface) & s) {
    GeomConvert_BSplineSurfaceToBezierSurface conv(s);
    TColGeom_Array2OfBezierSurface all(1, conv.NbUPatches(), 1, conv.NbVPatches());
    conv.Patches(all);
    for (int i = 1; i <= conv.NbUPatches(); ++i)
      for (int j = 1; j <= conv.NbVPatches(); ++j) {
        const Handle(Geom_BezierSurface)& p = all(i, j);
        Bnd_Box b;
        for (int a = 1; a <= p->NbUPoles(); ++a)
          for (int e = 1; e <= p->NbVPoles(); ++e) b.Add(p->Pole(a, e));
        patch.push_back(p), box.push_back(b);
      }
  }
  // Distance of q from the surface, where it lies within `within` of it:
  // on every patch whose box holds q so widened, Gauss-Newton steps on the
  // foot from the nearest of 13 x 13 samples (61 x 61 where that leaves it
  // farther than a hundredth of `within`), kept in the square, then a
  // pattern search.
  double distance(const gp_Pnt& q, double within) const {
    const double d = distance(q, within, 12);
    return d <= 0.01 * within ? d : std::min(d, distance(q, within, 60));
  }

 private:
  // The same from an n x n grid of starts.
  double distance(const gp_Pnt& q, double within, int n) const {
    double best = 1e300;
    for (size_t k = 0; k < patch.size(); ++k) {
      Bnd_Box b = box[k];
      b.Enlarge(within);
      if (b.IsOut(q)) continue;
      const Handle(Geom_BezierSurface)& p = patch[k];
      double u = 0.0, v = 0.0, d2 = 1e300;
      for (int a = 0; a <= n; ++a)
        for (int e = 0; e <= n; ++e) {
          const double x = q.SquareDistance(p->Value(a / static_cast<double>(n), e / static_cast<double>(n)));
          if (x < d2) d2 = x, u = a / static_cast<double>(n), v = e / static_cast<double>(n);
        }
      for (int it = 0; it < 40; ++it) {
        gp_Pnt at;
        gp_Vec su, sv;
        p->D1(u, v, at, su, sv);
        const gp_Vec w(q, at);
        const double gu = w.Dot(su), gv = w.Dot(sv);
        const double a11 = su.SquareMagnitude(), a12 = su.Dot(sv), a22 = sv.SquareMagnitude();
        const double det = a11 * a22 - a12 * a12;
        if (!(det > 1e-300)) break;
        const double du = -(a22 * gu - a12 * gv) / det, dv = -(a11 * gv - a12 * gu) / det;
        // Gauss-Newton steps, halved until they come nearer.
        bool nearer = false;
        for (double f = 1.0; f > 1e-6 && !nearer; f *= 0.5) {
          const double un = std::clamp(u + f * du, 0.0, 1.0), vn = std::clamp(v + f * dv, 0.0, 1.0);
          const double x = q.SquareDistance(p->Value(un, vn));
          if (x < d2) d2 = x, u = un, v = vn, nearer = true;
        }
        if (!nearer) break;
      }
      // Where they stall (beside a collapsed edge), a pattern search:
      // the best of the eight neighbours at a spacing halved until none is
      // nearer.
      for (double h = 1.0 / n; h > 1e-13 && d2 > 1e-8 * within * within;) {
        double bu = u, bv = v;
        for (int a = -1; a <= 1; ++a)
          for (int e = -1; e <= 1; ++e) {
            const double un = std::clamp(u + a * h, 0.0, 1.0), vn = std::clamp(v + e * h, 0.0, 1.0);
            const double x = q.SquareDistance(p->Value(un, vn));
            if (x < d2) d2 = x, bu = un, bv = vn;
          }
        if (bu == u && bv == v) h *= 0.5;
        u = bu, v = bv;
      }
      best = std::min(best, std::sqrt(d2));
    }
    return best;
  }
};

// The library's branches of the plane and each patch, or of the plane and
// the whole surface (where no span is narrow), sampled densely as
// polylines. Each branch comes with its curve on the surface: a sample is
// kept where that curve's point lies inside the parameter square and
// within a tenth of the tolerance of the branch's point, so that no piece
// the library approximated off its surface is taken for a branch.
std::vector<std::vector<gp_Pnt>> libraryBranches(const Case& c, const Patches& patches, bool whole, double tol,
                                                 bool* done) {
  const Handle(Geom_Plane) pl = new Geom_Plane(gp_Pln(c.cut.at, c.cut.normal));
  std::vector<std::vector<gp_Pnt>> out;
  *done = true;
  std::vector<Handle(Geom_Surface)> pieces;
  if (whole) {
    pieces.push_back(c.s.occ);
  } else {
    for (const Handle(Geom_BezierSurface) & p : patches.patch) pieces.push_back(p);
  }
  for (const Handle(Geom_Surface) & piece : pieces) {
    GeomInt_IntSS ref(pl, piece, 1e-7, Standard_True, Standard_False, Standard_True);
    if (!ref.IsDone()) {
      *done = false;
      continue;
    }
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    piece->Bounds(u0, u1, v0, v1);
    for (int k = 1; k <= ref.NbLines(); ++k) {
      const Handle(Geom_Curve)& curve = ref.Line(k);
      const double f = curve->FirstParameter(), l = curve->LastParameter();
      if (Precision::IsInfinite(f) || Precision::IsInfinite(l)) continue;
      const Handle(Geom2d_Curve) onSurface = ref.HasLineOnS2(k) ? ref.LineOnS2(k) : Handle(Geom2d_Curve)();
      std::vector<gp_Pnt> run;
      constexpr int kSamples = 120;
      for (int s = 0; s <= kSamples; ++s) {
        const double x = f + (l - f) * s / kSamples;
        const gp_Pnt q = curve->Value(x);
        bool on = true;
        if (!onSurface.IsNull()) {
          const gp_Pnt2d uv = onSurface->Value(x);
          constexpr double kIn = 1e-9;
          on = uv.X() >= u0 - kIn && uv.X() <= u1 + kIn && uv.Y() >= v0 - kIn && uv.Y() <= v1 + kIn &&
               piece->Value(uv.X(), uv.Y()).Distance(q) <= 0.1 * tol;
        }
        if (on) run.push_back(q);
        if ((!on || s == kSamples) && !run.empty()) out.push_back(std::move(run)), run.clear();
      }
    }
  }
  return out;
}

// The traced chains as polylines.
std::vector<std::vector<gp_Pnt>> polylines(const Traced& t) {
  std::vector<std::vector<gp_Pnt>> ours;
  int first = 0;
  for (int b = 0; b < t.branches; ++b) {
    std::vector<gp_Pnt> run;
    for (int i = 0; i < t.counts[static_cast<size_t>(b)]; ++i) {
      const float* r = &t.records[static_cast<size_t>(6 * (first + i))];
      run.emplace_back(r[0], r[1], r[2]);
    }
    first += t.counts[static_cast<size_t>(b)];
    ours.push_back(std::move(run));
  }
  return ours;
}

// Polylines for nearest-point queries: runs of 16 segments with their
// boxes, a run skipped when its box lies farther than the nearest found.
class Lines {
 public:
  explicit Lines(const std::vector<std::vector<gp_Pnt>>& lines) {
    for (const std::vector<gp_Pnt>& l : lines)
      for (size_t i = 0; i < l.size(); i += 16) {
        Run r;
        const size_t last = std::min(i + 16, l.size() - 1);
        for (size_t k = i; k <= last; ++k) {
          r.points.push_back({l[k].X(), l[k].Y(), l[k].Z()});
          for (int c = 0; c < 3; ++c)
            r.lo[c] = std::min(r.lo[c], r.points.back()[c]), r.hi[c] = std::max(r.hi[c], r.points.back()[c]);
        }
        runs_.push_back(std::move(r));
        if (last + 1 >= l.size()) break;
      }
  }
  double nearest(const gp_Pnt& p) const {
    const double q[3] = {p.X(), p.Y(), p.Z()};
    double best2 = 1e300;
    for (const Run& r : runs_) {
      double box = 0.0;
      for (int c = 0; c < 3; ++c) {
        const double g = std::max({r.lo[c] - q[c], q[c] - r.hi[c], 0.0});
        box += g * g;
      }
      if (box >= best2) continue;
      if (r.points.size() == 1) best2 = std::min(best2, dist2(q, r.points[0].data()));
      for (size_t i = 0; i + 1 < r.points.size(); ++i)
        best2 = std::min(best2, segment2(q, r.points[i].data(), r.points[i + 1].data()));
    }
    return std::sqrt(best2);
  }

 private:
  struct Run {
    std::vector<std::array<double, 3>> points;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  };
  static double dist2(const double* a, const double* b) {
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
  }
  static double segment2(const double* q, const double* a, const double* b) {
    double ab[3], aq[3], l2 = 0.0, t = 0.0;
    for (int c = 0; c < 3; ++c) ab[c] = b[c] - a[c], aq[c] = q[c] - a[c], l2 += ab[c] * ab[c], t += aq[c] * ab[c];
    t = l2 > 0.0 ? std::clamp(t / l2, 0.0, 1.0) : 0.0;
    double d = 0.0;
    for (int c = 0; c < 3; ++c) d += (aq[c] - t * ab[c]) * (aq[c] - t * ab[c]);
    return d;
  }
  std::vector<Run> runs_;
};

void checkCases(const std::string& kind, Case (*make)(std::mt19937&), std::initializer_list<unsigned> seeds,
                bool whole = false) {
  const float tol = 0.005f;
  int compared = 0;
  for (unsigned seed : seeds) {
    std::mt19937 g(seed);
    const Case c = make(g);
    SCOPED_TRACE(kind + " seed " + std::to_string(seed));
    const Patches patches(c.s.occ);
    bool done = false;
    const std::vector<std::vector<gp_Pnt>> lib = libraryBranches(c, patches, whole, tol, &done);
    if (!done) continue;
    const std::array<float, 4> w = planeWords(c.cut);
    const Traced t = trace(planeBlob(w), c.s.blob, tol);
    ASSERT_EQ(t.status, 0);
    const std::vector<std::vector<gp_Pnt>> ours = polylines(t);
    const Lines ourLines(ours), libLines(lib);
    double missed = 0.0;
    for (const std::vector<gp_Pnt>& l : lib)
      for (const gp_Pnt& q : l) missed = std::max(missed, ourLines.nearest(q));
    EXPECT_LE(missed, 2.0 * tol) << "a branch of the library's missed";
    // Every traced point on the plane; on the surface (every eighth, and
    // every one away from the library's branches); near the library's
    // branches unless on both.
    const gp_Pln pln(c.cut.at, c.cut.normal);
    double offPlane = 0.0, offSurface = 0.0, astray = 0.0;
    int index = 0;
    for (const std::vector<gp_Pnt>& l : ours)
      for (const gp_Pnt& q : l) {
        offPlane = std::max(offPlane, pln.Distance(q));
        const double fromLib = libLines.nearest(q);
        const bool away = fromLib > 2.0 * tol;
        if (!away && index++ % 8 != 0) continue;
        const double off = patches.distance(q, tol);
        offSurface = std::max(offSurface, off);
        if (away && !(off <= 0.1 * tol && pln.Distance(q) <= 0.1 * tol)) astray = std::max(astray, fromLib);
      }
    EXPECT_LE(offPlane, 0.1 * tol) << "a traced point off the plane";
    EXPECT_LE(offSurface, 0.1 * tol) << "a traced point off the surface";
    EXPECT_LE(astray, 2.0 * tol) << "a traced point off the library's branches and off the section";
    ++compared;
  }
  EXPECT_GE(compared, static_cast<int>(seeds.size()) / 2);
}

TEST(PlaneSurfaceTraceSpans, BumpsCarriedByNarrowSpans) {
  checkCases("bump", bump,
             {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28});
}

TEST(PlaneSurfaceTraceSpans, SectionsCrossingAnIsoLineManyTimes) { checkCases("waves", waves, {21, 23, 24, 25}); }

TEST(PlaneSurfaceTraceSpans, ClosedSectionsInsideOneSpan) {
  checkCases("dome", dome, {31, 32, 33, 34, 35, 36, 37, 38});
}

TEST(PlaneSurfaceTraceSpans, WideSurfaces) {
  checkCases("wide", wide, {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
                            56, 57, 58, 59, 60, 61, 63, 64, 65, 66, 67, 68, 69, 70});
}

// A sphere or torus cut by a plane in a random direction a little inside
// its farthest point that way, so that the section is a small closed curve
// that may lie between the iso-lines of the start grid; the library's
// section of the same surface is the reference.
TEST(PlaneSurfaceTraceSpans, SmallSectionsOfSpheresAndTori) {
  const float tol = 0.005f;
  for (unsigned seed = 71; seed <= 130; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> p(-1, 1), depth(0.02, 0.2);
    const bool torus = seed % 2 == 0;
    const ixocct::Surface s = torus ? ixocct::torus(3.0, 1.0) : ixocct::sphere(2.0);
    const double nx = p(g), ny = p(g), nz = p(g);
    gp_Vec n(nx, ny, nz);
    if (n.Magnitude() < 0.1) n = gp_Vec(0.3, 0.2, 0.9);
    const gp_Dir dir(n);
    // The farthest point along the direction: on the sphere the radius, on
    // the torus the tube's farthest point over the circle of centres.
    gp_Pnt top(dir.X() * 2.0, dir.Y() * 2.0, dir.Z() * 2.0);
    if (torus) {
      const double h = std::hypot(dir.X(), dir.Y());
      const gp_Vec radial = h > 1e-9 ? gp_Vec(dir.X() / h, dir.Y() / h, 0.0) : gp_Vec(1, 0, 0);
      top = gp_Pnt(gp_XYZ(radial.X() * 3.0 + dir.X(), radial.Y() * 3.0 + dir.Y(), dir.Z()));
    }
    const Cut cut{top.Translated(gp_Vec(dir) * -depth(g)), dir};
    const std::array<float, 4> w = planeWords(cut);
    const Traced t = trace(planeBlob(w), s.blob, tol);
    ASSERT_EQ(t.status, 0);
    GeomAPI_IntSS ref(new Geom_Plane(gp_Pln(cut.at, cut.normal)), s.occ, 1e-7);
    ASSERT_TRUE(ref.IsDone());
    std::vector<std::vector<gp_Pnt>> lib;
    for (int k = 1; k <= ref.NbLines(); ++k) {
      const Handle(Geom_Curve)& c = ref.Line(k);
      std::vector<gp_Pnt> run;
      for (int i = 0; i <= 120; ++i)
        run.push_back(c->Value(c->FirstParameter() + (c->LastParameter() - c->FirstParameter()) * i / 120.0));
      lib.push_back(std::move(run));
    }
    ASSERT_FALSE(lib.empty());
    const std::vector<std::vector<gp_Pnt>> ours = polylines(t);
    const Lines ourLines(ours), libLines(lib);
    double missed = 0.0, astray = 0.0;
    for (const std::vector<gp_Pnt>& l : lib)
      for (const gp_Pnt& q : l) missed = std::max(missed, ourLines.nearest(q));
    for (const std::vector<gp_Pnt>& l : ours)
      for (const gp_Pnt& q : l) astray = std::max(astray, libLines.nearest(q));
    EXPECT_LE(missed, 2.0 * tol) << "the section missed";
    EXPECT_LE(astray, 2.0 * tol) << "a traced point off the section";
  }
}

}  // namespace
