// Surface evaluator records by type against the same surfaces built in the
// modelling library (revolution, extrusion, rational B-spline) or formed by
// hand from the library's curves (ruled), with derivatives to the third
// order and normals; the degenerate normals and the span cache.
#include "geom/eval/evrec/evsurf.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "tests/geom/eval/evrec/evtest_util.h"

namespace {

using evt::near;
constexpr EvSurfRequest kAll = 0x7FF;

// The library surface's members at (a, b), named in its own parameters.
struct LibEval {
  gp_Pnt P;
  gp_Vec U, V, UU, VV, UV, UUU, VVV, UUV, UVV;
};

LibEval libD3(const Handle(Geom_Surface) & s, double a, double b) {
  LibEval e;
  s->D3(a, b, e.P, e.U, e.V, e.UU, e.VV, e.UV, e.UUU, e.VVV, e.UUV, e.UVV);
  return e;
}

// Compares every member; swapped: our u is the library's v.
void compareAll(const EvSurfResult& r, const LibEval& e, bool swapped, const std::string& at) {
  const gp_Vec& U = swapped ? e.V : e.U;
  const gp_Vec& V = swapped ? e.U : e.V;
  near(r.v[kEvP], e.P, ("P" + at).c_str());
  near(r.v[kEvU], U, ("Su" + at).c_str());
  near(r.v[kEvV], V, ("Sv" + at).c_str());
  near(r.v[kEvUU], swapped ? e.VV : e.UU, ("Suu" + at).c_str());
  near(r.v[kEvVV], swapped ? e.UU : e.VV, ("Svv" + at).c_str());
  near(r.v[kEvUV], e.UV, ("Suv" + at).c_str());
  near(r.v[kEvUUU], swapped ? e.VVV : e.UUU, ("Suuu" + at).c_str());
  near(r.v[kEvVVV], swapped ? e.UUU : e.VVV, ("Svvv" + at).c_str());
  near(r.v[kEvUUV], swapped ? e.UVV : e.UUV, ("Suuv" + at).c_str());
  near(r.v[kEvUVV], swapped ? e.UUV : e.UVV, ("Suvv" + at).c_str());
  const gp_Vec N = U.Crossed(V);
  near(r.v[kEvN], N, ("N" + at).c_str());
  if (N.Magnitude() > 1e-6) near(r.v[kEvN1], N.Normalized(), ("unit N" + at).c_str());
}

EvSurfResult eval(EvSurfaceRecord* s, double u, double v, EvSurfRequest R = kAll) {
  EvSurfResult r{};
  const double uv[2] = {u, v};
  evsrf(s, R, uv, &r);
  return r;
}

std::string where(double u, double v) { return " at (" + std::to_string(u) + ", " + std::to_string(v) + ")"; }

std::vector<double> vec3(const gp_XYZ& x) { return {x.X(), x.Y(), x.Z()}; }

TEST(EvSurfTypes, RevolvedLineBothVariantsAgainstLibrary) {
  // A slanted line about a tilted axis: a cone frustum.
  const gp_Pnt P(1, 0.5, 0);
  const gp_Vec D(0.3, 0.2, 1.0);
  const gp_Ax1 axis(gp_Pnt(0.2, -0.1, 0.3), gp_Dir(0.1, 0.2, 1.0));
  Handle(Geom_Surface) lib = new Geom_SurfaceOfRevolution(new Geom_Line(P, gp_Dir(D)), axis);
  const double len = D.Magnitude();
  std::vector<double> d = {P.X(), P.Y(), P.Z(), D.X(), D.Y(), D.Z()};
  for (auto x : {vec3(axis.Location().XYZ()), vec3(axis.Direction().XYZ()), std::vector<double>{0, 0}})
    d.insert(d.end(), x.begin(), x.end());
  for (int parametric : {1, 0}) {
    EvSurfaceRecord* s = evt::makeSurface(evt::surface(17, {d}, parametric));
    for (double p : {-0.5, 0.0, 0.4, 2.0})
      for (double th : {0.0, 1.0, 3.5, -2.0}) {
        // The library's line runs at unit speed: parameter p |D|, derivatives |D|^i.
        LibEval e = libD3(lib, th, p * len);
        e.V *= len, e.VV *= len * len, e.VVV *= len * len * len, e.UV *= len, e.UUV *= len, e.UVV *= len * len;
        const bool a = parametric == 1;
        compareAll(eval(s, a ? p : th, a ? th : p), e, a, where(p, th));
      }
    evsrff(s);
  }
}

TEST(EvSurfTypes, RevolvedCircleAndSphereAgainstLibrary) {
  // A torus section: a circle of radius 0.5 about (2, 0, 0) in the xz plane,
  // swept about z; and a sphere whose profile circle is centred on the axis.
  for (double cx : {2.0, 0.0}) {
    gp_Ax2 ax(gp_Pnt(cx, 0, 0), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0));
    Handle(Geom_Curve) circle = new Geom_Circle(ax, 0.5);
    const gp_Ax1 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    Handle(Geom_Surface) lib = new Geom_SurfaceOfRevolution(circle, axis);
    gp_Vec A(ax.XDirection()), B(ax.YDirection());
    A *= 0.5, B *= 0.5;
    std::vector<double> d = {-M_PI / 2, M_PI / 2, 0, cx, 0, 0, A.X(), A.Y(), A.Z(), B.X(),
                             B.Y(),     B.Z(),    0, 0,  0, 0, 0,     1,     0,     0};
    for (int parametric : {1, 0}) {
      EvSurfaceRecord* s = evt::makeSurface(evt::surface(18, {d}, parametric));
      const bool pa = parametric == 1;
      for (double p : {-1.0, 0.3, 1.2})
        for (double th : {0.0, 0.7, 4.0}) {
          const bool a = parametric == 1;
          compareAll(eval(s, a ? p : th, a ? th : p), libD3(lib, th, p), a, where(p, th));
        }
      // The poles of the sphere: the fallback gives the axis direction, outward.
      if (cx == 0.0) {
        EvSurfResult top = eval(s, pa ? M_PI / 2 : 0.3, pa ? 0.3 : M_PI / 2, 0x407);
        EvSurfResult bottom = eval(s, pa ? -M_PI / 2 : 0.3, pa ? 0.3 : -M_PI / 2, 0x407);
        EXPECT_LT(std::fabs(top.v[kEvN][0]) + std::fabs(top.v[kEvN][1]) + std::fabs(top.v[kEvN][2]), 1e-12);
        EXPECT_NEAR(std::fabs(top.v[kEvN1][2]), 1.0, 1e-12);
        EXPECT_NEAR(top.v[kEvN1][2], -bottom.v[kEvN1][2], 1e-12) << "the two poles have opposite normals";
        // Beside the pole the unit normal is the limit of the regular normals.
        EvSurfResult nearTop = eval(s, pa ? M_PI / 2 - 1e-6 : 0.3, pa ? 0.3 : M_PI / 2 - 1e-6, 0x407);
        EXPECT_NEAR(nearTop.v[kEvN1][2], top.v[kEvN1][2], 1e-5);
      }
      evsrff(s);
    }
  }
}

TEST(EvSurfTypes, RevolvedCurveAndExtrusionAgainstLibrary) {
  // A cubic B-spline profile in the xz plane, mapped from [t0, t0 + dt].
  const std::vector<double> knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  const std::vector<gp_Pnt> pts = {{1, 0, 0}, {1.5, 0, 0.5}, {1.2, 0, 1.0}, {2.0, 0, 1.5}, {1.0, 0, 2.0}};
  TColgp_Array1OfPnt P(1, 5);
  for (int i = 0; i < 5; ++i) P.SetValue(i + 1, pts[i]);
  TColStd_Array1OfReal K(1, 3);
  TColStd_Array1OfInteger M(1, 3);
  K.SetValue(1, 0), K.SetValue(2, 0.5), K.SetValue(3, 1), M.SetValue(1, 4), M.SetValue(2, 1), M.SetValue(3, 4);
  Handle(Geom_BSplineCurve) prof = new Geom_BSplineCurve(P, K, M, 3);
  std::vector<double> cd = {5, 4, 0};
  cd.insert(cd.end(), knots.begin(), knots.end());
  for (const auto& p : pts) cd.insert(cd.end(), {p.X(), p.Y(), p.Z(), 1.0});
  const double t0 = 0.1, dt = 0.6;
  const gp_Ax1 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  Handle(Geom_Surface) rev = new Geom_SurfaceOfRevolution(prof, axis);
  const std::vector<double> ax = {0, 0, 0, 0, 0, 1, 0, 0};
  for (int parametric : {1, 0})
    for (int option : {1, 0}) {
      std::vector<double> d = ax;
      d.push_back(option);
      EvSurfaceRecord* s = evt::makeSurface(evt::surface(19, {d, evt::curve(9, cd, t0, dt)}, parametric));
      const bool mapped = parametric == 1, pIsU = option == 1;
      for (double p : {0.0, 0.3, 0.7, 1.0})
        for (double th : {0.2, 2.0}) {
          const double t = mapped ? t0 + p * dt : p;
          LibEval e = libD3(rev, th, t);
          const double k = mapped ? dt : 1.0;
          e.V *= k, e.VV *= k * k, e.VVV *= k * k * k, e.UV *= k, e.UUV *= k, e.UVV *= k * k;
          compareAll(eval(s, pIsU ? p : th, pIsU ? th : p), e, pIsU, where(p, th));
        }
      evsrff(s);
    }
  // Extrusion of the same profile along a unit direction.
  const gp_Dir dir(0.2, 0.9, 0.1);
  Handle(Geom_Surface) ext = new Geom_SurfaceOfLinearExtrusion(prof, dir);
  for (int parametric : {1, 0}) {
    EvSurfaceRecord* s =
        evt::makeSurface(evt::surface(20, {{dir.X(), dir.Y(), dir.Z(), 0, 0}, evt::curve(9, cd, t0, dt)}, parametric));
    const bool mapped = parametric == 1;
    for (double u : {0.0, 0.45, 1.0})
      for (double v : {-1.0, 0.5}) {
        LibEval e = libD3(ext, mapped ? t0 + u * dt : u, v);
        const double k = mapped ? dt : 1.0;
        e.U *= k, e.UU *= k * k, e.UUU *= k * k * k, e.UV *= k, e.UUV *= k * k, e.UVV *= k;
        compareAll(eval(s, u, v), e, false, where(u, v));
      }
    evsrff(s);
  }
  // An extrusion along the zero vector: a zero unit normal.
  EvSurfaceRecord* flat = evt::makeSurface(evt::surface(20, {{0, 0, 0, 0, 0}, evt::curve(3, {0, 0, 0, 1, 0, 0})}));
  EvSurfResult r = eval(flat, 0.5, 0.5, 0x407);
  near(r.v[kEvN1], {0, 0, 0}, "zero normal");
  evsrff(flat);
}

// The ruled surface between two library curves, by its closed form.
TEST(EvSurfTypes, RuledSurfaceByClosedForm) {
  gp_Ax2 ax(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
  Handle(Geom_Curve) c1 = new Geom_Circle(ax, 2.0);
  Handle(Geom_Curve) c2 = new Geom_Line(gp_Pnt(0, -1, 0), gp_Dir(1, 0, 0));
  const double t01 = 0.5, dt1 = 2.0, t02 = -1.0, dt2 = 3.0;
  auto circle = evt::curve(5, {0, 6, 0, 0, 0, 1, 2, 0, 0, 0, 2, 0}, t01, dt1);
  auto line = evt::curve(3, {0, -1, 0, 1, 0, 0}, t02, dt2);
  for (int variant = 0; variant < 3; ++variant) {
    // 16 A, 16 B, 21 (always A).
    EvSurfaceRecord* s =
        variant == 2 ? evt::makeSurface(evt::surface(21, {circle, line}))
                     : evt::makeSurface(evt::surface(16, {{0, 0, 0, 0, 0, 0, 0}, circle, line}, variant == 0 ? 1 : 0));
    const bool mapped = variant != 1;
    for (double u : {0.0, 0.4, 1.0, 2.0})
      for (double v : {0.0, 0.3, 1.0}) {
        const double k1 = mapped ? dt1 : 1, k2 = mapped ? dt2 : 1;
        gp_Pnt A, B;
        gp_Vec A1, A2, A3, B1, B2, B3;
        c1->D3(mapped ? t01 + u * dt1 : u, A, A1, A2, A3);
        c2->D3(mapped ? t02 + u * dt2 : u, B, B1, B2, B3);
        const EvSurfResult r = eval(s, u, v);
        const std::string at = where(u, v);
        near(r.v[kEvP], gp_Vec(A.XYZ() + v * (B.XYZ() - A.XYZ())), ("P" + at).c_str());
        const gp_Vec Su = (1 - v) * k1 * A1 + v * k2 * B1, Sv(A, B);
        near(r.v[kEvU], Su, ("Su" + at).c_str());
        near(r.v[kEvV], Sv, ("Sv" + at).c_str());
        near(r.v[kEvUU], (1 - v) * k1 * k1 * A2 + v * k2 * k2 * B2, ("Suu" + at).c_str());
        near(r.v[kEvUV], k2 * B1 - k1 * A1, ("Suv" + at).c_str());
        near(r.v[kEvUUU], (1 - v) * k1 * k1 * k1 * A3 + v * k2 * k2 * k2 * B3, ("Suuu" + at).c_str());
        near(r.v[kEvUUV], k2 * k2 * B2 - k1 * k1 * A2, ("Suuv" + at).c_str());
        for (int z : {kEvVV, kEvUVV, kEvVVV}) near(r.v[z], {0, 0, 0}, ("zero" + at).c_str());
        near(r.v[kEvN], Su.Crossed(Sv), ("N" + at).c_str());
        near(r.v[kEvN1], Su.Crossed(Sv).Normalized(), ("unit N" + at).c_str());
      }
    evsrff(s);
  }
}

TEST(EvSurfTypes, RuledDegenerateNormals) {
  // A cone: curve 1 a point, curve 2 a circle; at the apex v = 0 N = 0 and
  // the unit normal is C2' x (C2 - C1), normalised.
  auto apex = evt::curve(2, {0, 0, 2});
  auto circle = evt::curve(5, {0, 6, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, 0.0, 2 * M_PI);
  EvSurfaceRecord* cone = evt::makeSurface(evt::surface(21, {apex, circle}));
  EvSurfResult r = eval(cone, 0.25, 0.0, 0x407);
  near(r.v[kEvN], {0, 0, 0}, "apex N");
  // At u = 0.25: C2 = (0, 1, 0), C2' = (-1, 0, 0), C2 - C1 = (0, 1, -2).
  const gp_Vec want = gp_Vec(-1, 0, 0).Crossed(gp_Vec(0, 1, -2)).Normalized();
  near(r.v[kEvN1], want, "apex unit normal");
  evsrff(cone);
  // Two lines crossing at u = 0.5: Sv = 0 there, unit normal C2' x C1'.
  auto l1 = evt::curve(3, {0, 0, 0, 1, 0, 0});
  auto l2 = evt::curve(3, {0, -0.5, 0, 1, 1, 0});
  EvSurfaceRecord* twist = evt::makeSurface(evt::surface(16, {{0, 0, 0, 0, 0, 0, 0}, l1, l2}, 0));
  r = eval(twist, 0.5, 0.5, 0x407);
  near(r.v[kEvN1], gp_Vec(1, 1, 0).Crossed(gp_Vec(1, 0, 0)).Normalized(), "touching curves");
  evsrff(twist);
  // The reversal flag negates both normals.
  EvSurfaceRecord* rev = evt::makeSurface(evt::surface(16, {{0, 0, 0, 0, 0, 0, 0}, l1, l2}, 1, 1));
  EvSurfaceRecord* fwd = evt::makeSurface(evt::surface(16, {{0, 0, 0, 0, 0, 0, 0}, l1, l2}, 1, 0));
  const EvSurfResult a = eval(rev, 0.2, 0.7, 0x407), b = eval(fwd, 0.2, 0.7, 0x407);
  near(a.v[kEvN], {-b.v[kEvN][0], -b.v[kEvN][1], -b.v[kEvN][2]}, "reversed N");
  near(a.v[kEvN1], {-b.v[kEvN1][0], -b.v[kEvN1][1], -b.v[kEvN1][2]}, "reversed unit N");
  evsrff(rev), evsrff(fwd);
}

TEST(EvSurfTypes, PlaneAndRequestZero) {
  EvSurfaceRecord* s = evt::makeSurface(evt::surface(22, {{2.5, 1, 2, 3, 1, 0, 0, 0, 2, 0, 0, 0, 1}}));
  EvSurfResult r;
  for (auto& v : r.v) v[0] = v[1] = v[2] = 7.0;
  r = eval(s, 0.5, 2.0, 0x7FF);
  near(r.v[kEvP], {1.5, 6, 3}, "plane point");
  near(r.v[kEvU], {1, 0, 0}, "A");
  near(r.v[kEvV], {0, 2, 0}, "B");
  near(r.v[kEvN1], {0, 0, 1}, "n");
  near(r.v[kEvN], {0, 0, 2.5}, "s n");
  for (int z = kEvUU; z <= kEvVVV; ++z) near(r.v[z], {0, 0, 0}, "zero");
  EvSurfResult p;
  for (auto& v : p.v) v[0] = v[1] = v[2] = 7.0;
  const double uv[2] = {0, 0};
  evsrf(s, 0, uv, &p);
  near(p.v[kEvP], {1, 2, 3}, "point alone");
  for (int m = 1; m < 12; ++m) near(p.v[m], {7, 7, 7}, "untouched");
  evsrff(s);
}

// ---- Rational B-spline surface ----

struct NetCase {
  int nu, nv, ku, kv;
  std::vector<double> uk, vk;
};

std::vector<double> netPoint(int i, int j) {
  return {i + 0.3 * j, j + 0.2 * std::sin(i), 0.5 * std::cos(i + j) + 0.1 * i * j, 1.0 + 0.3 * ((i * 7 + j * 3) % 4)};
}

std::pair<EvSurfaceRecord*, Handle(Geom_BSplineSurface)> makeNet(const NetCase& c, bool rational) {
  std::vector<double> d = {double(c.nu),        double(c.nv),       double(c.ku), double(c.kv), 0, 0,
                           double(c.nu + c.ku), double(c.nv + c.kv)};
  d.insert(d.end(), c.uk.begin(), c.uk.end());
  d.insert(d.end(), c.vk.begin(), c.vk.end());
  TColgp_Array2OfPnt P(1, c.nu, 1, c.nv);
  TColStd_Array2OfReal W(1, c.nu, 1, c.nv);
  for (int j = 0; j < c.nv; ++j)
    for (int i = 0; i < c.nu; ++i) {
      auto p = netPoint(i, j);
      const double w = rational ? p[3] : 1.0;
      d.insert(d.end(), {w * p[0], w * p[1], w * p[2], w});
      P.SetValue(i + 1, j + 1, gp_Pnt(p[0], p[1], p[2]));
      W.SetValue(i + 1, j + 1, w);
    }
  auto split = [](const std::vector<double>& U, std::vector<double>& k, std::vector<int>& m) {
    for (double x : U)
      if (!k.empty() && k.back() == x)
        ++m.back();
      else
        k.push_back(x), m.push_back(1);
  };
  std::vector<double> ku, kv;
  std::vector<int> mu, mv;
  split(c.uk, ku, mu), split(c.vk, kv, mv);
  TColStd_Array1OfReal UK(1, int(ku.size())), VK(1, int(kv.size()));
  TColStd_Array1OfInteger UM(1, int(ku.size())), VM(1, int(kv.size()));
  for (size_t i = 0; i < ku.size(); ++i) UK.SetValue(int(i) + 1, ku[i]), UM.SetValue(int(i) + 1, mu[i]);
  for (size_t i = 0; i < kv.size(); ++i) VK.SetValue(int(i) + 1, kv[i]), VM.SetValue(int(i) + 1, mv[i]);
  Handle(Geom_BSplineSurface) g = new Geom_BSplineSurface(P, W, UK, VK, UM, VM, c.ku - 1, c.kv - 1);
  return {evt::makeSurface(evt::surface(43, {d})), g};
}

// The library's members in the left-open spans that hold (u, v).
LibEval libSpanD3(const Handle(Geom_BSplineSurface) & g, double u, double v) {
  int a = 1, b = 1;
  while (a + 1 < g->NbUKnots() && g->UKnot(a + 1) < u) ++a;
  while (b + 1 < g->NbVKnots() && g->VKnot(b + 1) < v) ++b;
  LibEval e;
  g->LocalD3(u, v, a, a + 1, b, b + 1, e.P, e.U, e.V, e.UU, e.VV, e.UV, e.UUU, e.VVV, e.UUV, e.UVV);
  return e;
}

TEST(EvSurfTypes, RationalSplineAgainstLibrary) {
  const std::vector<NetCase> cases = {
      {5, 4, 4, 3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}},
      {6, 5, 3, 4, {0, 0, 0, 0.3, 0.3, 0.8, 1, 1, 1}, {0, 0, 0, 0, 0.6, 1, 1, 1, 1}},
      // Degree 5 along u: the scaled sums of higher degree.
      {6, 2, 6, 2, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, {0, 0, 1, 1}},
  };
  for (const auto& c : cases)
    for (bool rational : {false, true}) {
      SCOPED_TRACE(std::to_string(c.ku) + "x" + std::to_string(c.kv) + (rational ? " rational" : ""));
      auto [s, g] = makeNet(c, rational);
      // Points through every span, at knots, and on both sides of s = 0.5.
      for (double u : {0.0, 0.1, 0.3, 0.35, 0.4, 0.49999999, 0.5, 0.50000001, 0.8, 0.97, 1.0})
        for (double v : {0.0, 0.25, 0.5, 0.6, 0.9, 1.0})
          compareAll(eval(s, u, v), libSpanD3(g, u, v), false, where(u, v));
      evsrff(s);
    }
}

TEST(EvSurfTypes, RationalSplineRequestsCacheAndPeriodic) {
  const NetCase c = {7, 4, 3, 3, {0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}};
  auto [s, g] = makeNet(c, true);
  // A request of 0x040 alone writes the point, Su, Suu and Suuu and nothing else.
  EvSurfResult r;
  for (auto& v : r.v) v[0] = v[1] = v[2] = 5.0;
  const double uv[2] = {0.3, 0.7};
  evsrf(s, kEvSuuu, uv, &r);
  LibEval e = libSpanD3(g, 0.3, 0.7);
  near(r.v[kEvU], e.U, "Su");
  near(r.v[kEvUU], e.UU, "Suu");
  near(r.v[kEvUUU], e.UUU, "Suuu");
  for (int m : {kEvV, kEvN1, kEvUV, kEvVV, kEvUUV, kEvUVV, kEvVVV, kEvN}) near(r.v[m], {5, 5, 5}, "untouched");
  // Five spans in turn: the fifth replaces the least recently used.
  auto* o = static_cast<EvSplineSurface*>(s->data);
  for (double u : {0.1, 0.3, 0.5, 0.7}) eval(s, u, 0.2, 0x3);
  eval(s, 0.1, 0.2, 0x3);  // the span of 0.1 used again: 0.3 is now the oldest
  eval(s, 0.9, 0.2, 0x3);
  int spans[4];
  for (int k = 0; k < 4; ++k) spans[k] = o->slots[k].span[0];
  std::sort(spans, spans + 4);
  EXPECT_EQ(spans[0], 2);  // u = 0.1
  EXPECT_EQ(spans[1], 4);  // u = 0.5
  EXPECT_EQ(spans[2], 5);  // u = 0.7
  EXPECT_EQ(spans[3], 6);  // u = 0.9
  // Orders (0, 0) then (1, 2) on a fresh span: the entry is filled again.
  eval(s, 0.35, 0.8, 0);
  compareAll(eval(s, 0.35, 0.8, kAll), libSpanD3(g, 0.35, 0.8), false, " refilled");
  evsrff(s);
  // Periodic u: 1.0 and -1.0 reduce to 0, -0.25 to 0.75, 0.99999999995 to 0.
  auto [p, pg] = makeNet(c, true);
  static_cast<EvSplineSurface*>(p->data)->i5 = 1;
  const EvSurfResult zero = eval(p, 0.0, 0.4), q = eval(p, 0.75, 0.4);
  for (double u : {1.0, -1.0, 0.99999999995})
    near(eval(p, u, 0.4).v[kEvP], {zero.v[0][0], zero.v[0][1], zero.v[0][2]}, "reduced to 0");
  near(eval(p, -0.25, 0.4).v[kEvP], {q.v[0][0], q.v[0][1], q.v[0][2]}, "reduced to 0.75");
  evsrff(p);
}

TEST(EvSurfTypes, RationalSplineCollapsedEdgeWalksToANormal) {
  // A bilinear-in-v patch whose row v = 0 collapses to one point: N = 0 on
  // that edge, and the walk toward the span's middle finds the normal.
  std::vector<double> d = {3, 2, 3, 2, 0, 0, 6, 4, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1};
  for (int i = 0; i < 3; ++i) d.insert(d.end(), {0, 0, 0, 1});
  d.insert(d.end(), {1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1});
  EvSurfaceRecord* s = evt::makeSurface(evt::surface(43, {d}));
  const EvSurfResult r = eval(s, 0.5, 0.0, 0x407);
  near(r.v[kEvN], {0, 0, 0}, "collapsed N");
  EXPECT_NEAR(std::fabs(r.v[kEvN1][2]), 1.0, 1e-9) << "the patch lies in z = 0";
  const EvSurfResult in = eval(s, 0.5, 0.01, 0x407);
  EXPECT_NEAR(r.v[kEvN1][2], in.v[kEvN1][2], 1e-9) << "the walk keeps the side of the regular normals";
  evsrff(s);
}

}  // namespace

namespace {

// ---- Curve network ----

// A surface that the network's blend reproduces exactly: sums and products
// of cubics in u and in v.
gp_Vec netS(double u, double v, int du, int dv) {
  auto f = [](double u, int d) {  // 1 + u + u^2
    return d == 0 ? 1 + u + u * u : d == 1 ? 1 + 2 * u : d == 2 ? 2.0 : 0.0;
  };
  auto g = [](double v, int d) {  // 2 - v + 0.5 v^3
    return d == 0 ? 2 - v + 0.5 * v * v * v : d == 1 ? -1 + 1.5 * v * v : d == 2 ? 3 * v : d == 3 ? 3.0 : 0.0;
  };
  double x = 0, y = 0;
  if (dv == 0) x += du == 0 ? u : du == 1 ? 1 : 0;
  if (du == 0) x += dv == 0 ? 0.1 * v * v : dv == 1 ? 0.2 * v : dv == 2 ? 0.2 : 0;
  if (du == 0) y += dv == 0 ? v : dv == 1 ? 1 : 0;
  if (dv == 0) y += du == 0 ? 0.2 * u * u * u : du == 1 ? 0.6 * u * u : du == 2 ? 1.2 * u : du == 3 ? 1.2 : 0;
  return gp_Vec(x, y, f(u, du) * g(v, dv));
}

// A cubic Bezier curve (type 9) through an iso-curve over t in [0, 1].
std::vector<double> netIso(bool alongU, double fixed, double t0, double dt) {
  auto at = [&](double t, int d) { return alongU ? netS(t, fixed, d, 0) : netS(fixed, t, 0, d); };
  const gp_Vec P0 = at(0, 0), P3 = at(1, 0), P1 = P0 + at(0, 1) / 3.0, P2 = P3 - at(1, 1) / 3.0;
  std::vector<double> d = {4, 4, 0, 0, 0, 0, 0, 1, 1, 1, 1};
  for (const gp_Vec& p : {P0, P1, P2, P3}) d.insert(d.end(), {p.X(), p.Y(), p.Z(), 1.0});
  return evt::curve(9, d, t0, dt);
}

TEST(EvSurfTypes, CurveNetworkReproducesItsSurface) {
  const std::vector<double> uk = {0, 0.4, 1}, vk = {0, 0.5, 1};
  const int nu = 3, nv = 3;
  std::vector<double> d = {double(nv), double(nu)};
  for (double v : vk) {
    auto c = netIso(true, v, 0, 1);
    d.insert(d.end(), c.begin(), c.end());
  }
  for (double u : uk) {
    auto c = netIso(false, u, 0, 1);
    d.insert(d.end(), c.begin(), c.end());
  }
  d.insert(d.end(), uk.begin(), uk.end());
  d.insert(d.end(), vk.begin(), vk.end());
  for (double u : uk)
    for (double v : vk) {
      const gp_Vec T = netS(u, v, 1, 1);
      d.insert(d.end(), {u, v, 1, 1, T.X(), T.Y(), T.Z()});
    }
  for (double u : uk)
    for (double v : vk) {
      const gp_Vec P = netS(u, v, 0, 0);
      d.insert(d.end(), {P.X(), P.Y(), P.Z()});
    }
  EvSurfaceRecord* s = evt::makeSurface(evt::surface(24, {d}));
  ASSERT_NE(s, nullptr);
  // Across both spans, at the knots (a knot starts its span), and beyond
  // both ends by extrapolation of the end patches.
  for (double u : {0.0, 0.2, 0.4, 0.7, 1.0, 1.1, -0.1})
    for (double v : {0.0, 0.3, 0.5, 0.8, 1.0}) {
      const EvSurfResult r = eval(s, u, v);
      const std::string at = where(u, v);
      const int member[10] = {kEvP, kEvU, kEvV, kEvUU, kEvUV, kEvVV, kEvUUU, kEvUUV, kEvUVV, kEvVVV};
      const int order[10][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1}, {1, 2}, {0, 3}};
      for (int k = 0; k < 10; ++k)
        near(r.v[member[k]], netS(u, v, order[k][0], order[k][1]), (std::to_string(k) + at).c_str());
      const gp_Vec N = netS(u, v, 1, 0).Crossed(netS(u, v, 0, 1));
      near(r.v[kEvN], N, ("N" + at).c_str());
      near(r.v[kEvN1], N.Normalized(), ("unit N" + at).c_str());
    }
  // A request of 0 writes the point alone.
  EvSurfResult p;
  for (auto& m : p.v) m[0] = m[1] = m[2] = 4.0;
  const double uv[2] = {0.3, 0.6};
  evsrf(s, 0, uv, &p);
  near(p.v[kEvP], netS(0.3, 0.6, 0, 0), "point");
  for (int m = 1; m < 12; ++m) near(p.v[m], {4, 4, 4}, "untouched");
  // Suuu after a first-order request on the same patch prepares it again.
  eval(s, 0.7, 0.6, 0x3);
  near(eval(s, 0.7, 0.6, kEvSuuu).v[kEvUUU], netS(0.7, 0.6, 3, 0), "Suuu after order 1");
  // The three derivative routines work on the point evaluated last: after a
  // third-order evaluation in the second u span they fill a fresh result.
  eval(s, 0.55, 0.2, 0x3FF);
  EvSurfResult q;
  for (auto& m : q.v) m[0] = m[1] = m[2] = 7.0;
  EvSurfType24FirstDerivs(kEvSv, &q);
  EvSurfType24SecondDerivs(kEvSuu | kEvSuv | kEvSvv, &q);
  EvSurfType24ThirdDerivs(kEvSuuv | kEvSvvv, &q);
  near(q.v[kEvU], {7, 7, 7}, "Su not asked for");
  near(q.v[kEvV], netS(0.55, 0.2, 0, 1), "Sv of the last point");
  near(q.v[kEvUU], netS(0.55, 0.2, 2, 0), "Suu of the last point");
  near(q.v[kEvUV], netS(0.55, 0.2, 1, 1), "Suv of the last point");
  near(q.v[kEvVV], netS(0.55, 0.2, 0, 2), "Svv of the last point");
  near(q.v[kEvUUU], {7, 7, 7}, "Suuu not asked for");
  near(q.v[kEvUUV], netS(0.55, 0.2, 2, 1), "Suuv of the last point");
  near(q.v[kEvVVV], netS(0.55, 0.2, 0, 3), "Svvv of the last point");
  evsrff(s);
}

TEST(EvSurfTypes, CurveNetworkNormalWalksOffACollapsedEdge) {
  // One patch of S(u, v) = (u v, v (1 - u), 1 - v): the edge v = 0 is the
  // point (0, 0, 1), where Su vanishes. The unit normal there comes from a
  // point walked towards the patch's middle, (1, 1, 1) / sqrt 3 everywhere
  // inside; the normal N of the requested point stays zero.
  std::vector<double> d = {2, 2};
  for (const auto& c : {evt::curve(2, {0, 0, 1}), evt::curve(3, {0, 1, 0, 1, -1, 0})})
    d.insert(d.end(), c.begin(), c.end());
  for (const auto& c : {evt::curve(3, {0, 0, 1, 0, 1, -1}), evt::curve(3, {0, 0, 1, 1, 0, -1})})
    d.insert(d.end(), c.begin(), c.end());
  d.insert(d.end(), {0, 1, 0, 1});
  for (double u : {0.0, 1.0})
    for (double v : {0.0, 1.0}) d.insert(d.end(), {u, v, 1, 1, 1, -1, 0});
  for (double u : {0.0, 1.0})
    for (double v : {0.0, 1.0}) d.insert(d.end(), {u * v, v * (1 - u), 1 - v});
  EvSurfaceRecord* s = evt::makeSurface(evt::surface(24, {d}));
  ASSERT_NE(s, nullptr);
  const double k = 1.0 / std::sqrt(3.0);
  for (double u : {0.2, 0.5, 0.9}) {
    // Inside, the patch is the surface.
    const EvSurfResult in = eval(s, u, 0.6, kEvSu | kEvSv | kEvUnitNormal);
    near(in.v[kEvP], {0.6 * u, 0.6 * (1 - u), 0.4}, "point");
    near(in.v[kEvN1], {k, k, k}, "unit normal inside");
    EvSurfResult r;
    for (auto& m : r.v) m[0] = m[1] = m[2] = 9.0;
    const double uv[2] = {u, 0.0};
    evsrf(s, kEvSu | kEvSv | kEvUnitNormal | kEvNormal, uv, &r);
    near(r.v[kEvP], {0, 0, 1}, "apex");
    near(r.v[kEvN], {0, 0, 0}, "N of the apex");
    // The walked point's normal, formed from derivatives of size 1e-8.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(r.v[kEvN1][c], k, 1e-6) << "unit normal by the walk at u = " << u;
  }
  evsrff(s);
}

}  // namespace

namespace {

// ---- Three-curve loft ----

// A two-breakpoint piecewise cubic (type 8) over [0, 1] with span dt.
std::vector<double> loftCurve(const gp_Vec& P0, const gp_Vec& T0, const gp_Vec& P1, const gp_Vec& T1, double dt) {
  return evt::curve(
      8, {2, 0, 0, P0.X(), P0.Y(), P0.Z(), T0.X(), T0.Y(), T0.Z(), 1, P1.X(), P1.Y(), P1.Z(), T1.X(), T1.Y(), T1.Z()},
      0.0, dt);
}

// The same curve by the Hermite basis at t in [0, 1].
gp_Vec hermite(const gp_Vec& P0, const gp_Vec& T0, const gp_Vec& P1, const gp_Vec& T1, double t) {
  const double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t, h01 = -2 * t * t * t + 3 * t * t,
               h11 = t * t * t - t * t;
  return h00 * P0 + h10 * T0 + h01 * P1 + h11 * T1;
}

TEST(EvSurfTypes, ThreeCurveLoftInterpolatesAndDifferentiates) {
  const gp_Vec a0(0, 0, 1.5), a1(2, 0, 1.8), ta0(2, 0.3, 0), ta1(2, -0.2, 0.1);
  const gp_Vec b0(0, -1, 0), b1(2, -1, 0.2), tb0(2, 0, 0.5), tb1(2, 0, -0.3);
  const gp_Vec c0(0, 1, 0), c1(2, 1.2, 0), tc0(2, 0.2, 0), tc1(2, 0, 0.4);
  // The curves run over [0, 1]; their spans scale u (dt = 1 here, 0.5 for b).
  EvSurfaceRecord* s = evt::makeSurface(evt::surface(
      23, {loftCurve(a0, ta0, a1, ta1, 1.0), loftCurve(b0, tb0, b1, tb1, 0.5), loftCurve(c0, tc0, c1, tc1, 1.0)}));
  for (double u : {0.0, 0.3, 0.8, 1.0}) {
    const std::string at = " at u=" + std::to_string(u);
    near(eval(s, u, 0.0).v[kEvP], hermite(b0, tb0, b1, tb1, 0.5 * u), ("edge b" + at).c_str());
    near(eval(s, u, 1.0).v[kEvP], hermite(c0, tc0, c1, tc1, u), ("edge c" + at).c_str());
    near(eval(s, u, 0.5).v[kEvP], hermite(a0, ta0, a1, ta1, u), ("middle a" + at).c_str());
  }
  // Every derivative member against central differences of the members below it.
  const double h = 1e-5;
  for (double u : {0.25, 0.6})
    for (double v : {0.2, 0.7}) {
      const EvSurfResult r = eval(s, u, v);
      const EvSurfResult up = eval(s, u + h, v), um = eval(s, u - h, v), vp = eval(s, u, v + h), vm = eval(s, u, v - h);
      auto cd = [&](const EvSurfResult& p, const EvSurfResult& m, int member) {
        return gp_Vec((p.v[member][0] - m.v[member][0]) / (2 * h), (p.v[member][1] - m.v[member][1]) / (2 * h),
                      (p.v[member][2] - m.v[member][2]) / (2 * h));
      };
      const std::string at = where(u, v);
      near(r.v[kEvU], cd(up, um, kEvP), ("Su" + at).c_str(), 1e-7);
      near(r.v[kEvV], cd(vp, vm, kEvP), ("Sv" + at).c_str(), 1e-7);
      near(r.v[kEvUU], cd(up, um, kEvU), ("Suu" + at).c_str(), 1e-7);
      near(r.v[kEvUV], cd(vp, vm, kEvU), ("Suv" + at).c_str(), 1e-7);
      near(r.v[kEvVV], cd(vp, vm, kEvV), ("Svv" + at).c_str(), 1e-7);
      near(r.v[kEvUUU], cd(up, um, kEvUU), ("Suuu" + at).c_str(), 1e-6);
      near(r.v[kEvUUV], cd(vp, vm, kEvUU), ("Suuv" + at).c_str(), 1e-6);
      near(r.v[kEvUVV], cd(vp, vm, kEvUV), ("Suvv" + at).c_str(), 1e-6);
      near(r.v[kEvVVV], cd(vp, vm, kEvVV), ("Svvv" + at).c_str(), 1e-6);
      EXPECT_GT(std::fabs(r.v[kEvVVV][0]) + std::fabs(r.v[kEvVVV][1]) + std::fabs(r.v[kEvVVV][2]), 1e-6)
          << "rational in v";
      const gp_Vec N =
          gp_Vec(r.v[kEvU][0], r.v[kEvU][1], r.v[kEvU][2]).Crossed(gp_Vec(r.v[kEvV][0], r.v[kEvV][1], r.v[kEvV][2]));
      near(r.v[kEvN1], N.Normalized(), ("unit N" + at).c_str());
    }
  // Request 0x040 alone: the point, Su, Suu and Suuu.
  EvSurfResult q;
  for (auto& m : q.v) m[0] = m[1] = m[2] = 6.0;
  const double uv[2] = {0.4, 0.3};
  evsrf(s, kEvSuuu, uv, &q);
  const EvSurfResult full = eval(s, 0.4, 0.3);
  for (int m : {kEvP, kEvU, kEvUU, kEvUUU}) near(q.v[m], {full.v[m][0], full.v[m][1], full.v[m][2]}, "written");
  for (int m : {kEvV, kEvN1, kEvUV, kEvVV, kEvUUV, kEvUVV, kEvVVV, kEvN}) near(q.v[m], {6, 6, 6}, "untouched");
  evsrff(s);
  // |c - b| = 2 |a - b| everywhere (a the midpoint of b and c): e = 1, the
  // plain quadratic Lagrange interpolant, here the straight line between.
  EvSurfaceRecord* flat = evt::makeSurface(
      evt::surface(23, {loftCurve(gp_Vec(0, 0, 0), gp_Vec(1, 0, 0), gp_Vec(1, 0, 0), gp_Vec(1, 0, 0), 1.0),
                        loftCurve(gp_Vec(0, -1, 0), gp_Vec(1, 0, 0), gp_Vec(1, -1, 0), gp_Vec(1, 0, 0), 1.0),
                        loftCurve(gp_Vec(0, 1, 0), gp_Vec(1, 0, 0), gp_Vec(1, 1, 0), gp_Vec(1, 0, 0), 1.0)}));
  const EvSurfResult lin = eval(flat, 0.3, 0.25);
  near(lin.v[kEvP], {0.3, -0.5, 0}, "Lagrange point");
  near(lin.v[kEvV], {0, 2, 0}, "Lagrange Sv");
  near(lin.v[kEvVVV], {0, 0, 0}, "constant weight: Svvv = 0");
  evsrff(flat);
}

}  // namespace

namespace {

// ---- Offset surfaces ----

// Compares the offset's point, first and second derivatives and normals
// with the library's offset of the same base.
void compareOffset(const EvSurfResult& r, const Handle(Geom_Surface) & lib, double u, double v, double sign,
                   const std::string& at) {
  gp_Pnt P;
  gp_Vec U, V, UU, VV, UV;
  lib->D2(u, v, P, U, V, UU, VV, UV);
  near(r.v[kEvP], P, ("P" + at).c_str());
  near(r.v[kEvU], U, ("Su" + at).c_str());
  near(r.v[kEvV], V, ("Sv" + at).c_str());
  near(r.v[kEvUU], UU, ("Suu" + at).c_str());
  near(r.v[kEvUV], UV, ("Suv" + at).c_str());
  near(r.v[kEvVV], VV, ("Svv" + at).c_str());
  const gp_Vec N = sign * U.Crossed(V);
  near(r.v[kEvN], N, ("N" + at).c_str());
  near(r.v[kEvN1], N.Normalized(), ("unit N" + at).c_str());
}

std::vector<double> packedNet(const NetCase& c) {
  std::vector<double> d = {double(c.nu),        double(c.nv),       double(c.ku), double(c.kv), 0, 0,
                           double(c.nu + c.ku), double(c.nv + c.kv)};
  d.insert(d.end(), c.uk.begin(), c.uk.end());
  d.insert(d.end(), c.vk.begin(), c.vk.end());
  for (int j = 0; j < c.nv; ++j)
    for (int i = 0; i < c.nu; ++i) {
      auto p = netPoint(i, j);
      d.insert(d.end(), {p[3] * p[0], p[3] * p[1], p[3] * p[2], p[3]});
    }
  return d;
}

TEST(EvSurfTypes, OffsetsOfSplineAndRevolvedBasesAgainstLibrary) {
  const NetCase c = {5, 4, 4, 3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}};
  auto [plain, g] = makeNet(c, true);
  evsrff(plain);
  for (double d : {0.3, -0.2}) {
    EvSurfaceRecord* s = evt::makeSurface(evt::surface(65, {{d}, evt::surface(43, {packedNet(c)})}));
    Handle(Geom_Surface) lib = new Geom_OffsetSurface(g, d);
    for (double u : {0.1, 0.55, 0.9})
      for (double v : {0.2, 0.7})
        compareOffset(eval(s, u, v, 0x43F), lib, u, v, 1.0, where(u, v) + " d=" + std::to_string(d));
    evsrff(s);
  }
  // A torus (circle about an axis, angle along u) offset outward and inward.
  gp_Ax2 ax(gp_Pnt(2, 0, 0), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0));
  Handle(Geom_Surface) torus =
      new Geom_SurfaceOfRevolution(new Geom_Circle(ax, 0.5), gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
  std::vector<double> td = {-M_PI, M_PI, 0, 2, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0, 1, 0, 0};
  for (double d : {0.1, -0.2}) {
    EvSurfaceRecord* s = evt::makeSurface(evt::surface(65, {{d}, evt::surface(18, {td}, 0)}));
    Handle(Geom_Surface) lib = new Geom_OffsetSurface(torus, d);
    for (double u : {0.3, 2.0})
      for (double v : {-1.0, 0.4, 2.5}) compareOffset(eval(s, u, v, 0x43F), lib, u, v, 1.0, where(u, v));
    evsrff(s);
  }
  // A reversed base: the point on the reversed side, N = Sv x Su, and the
  // derivatives of that point.
  EvSurfaceRecord* rev = evt::makeSurface(evt::surface(65, {{0.3}, evt::surface(43, {packedNet(c)}, 1, 1)}));
  Handle(Geom_Surface) libRev = new Geom_OffsetSurface(g, -0.3);
  compareOffset(eval(rev, 0.35, 0.45, 0x43F), libRev, 0.35, 0.45, -1.0, " reversed base");
  evsrff(rev);
}

TEST(EvSurfTypes, OffsetOfAPlaneAndDegenerateBases) {
  EvSurfaceRecord* s =
      evt::makeSurface(evt::surface(65, {{2.0}, evt::surface(22, {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}})}));
  EvSurfResult r;
  for (auto& m : r.v) m[0] = m[1] = m[2] = 8.0;
  const double uv[2] = {0.5, 0.25};
  evsrf(s, 0x7FF, uv, &r);
  near(r.v[kEvP], {0.5, 0.25, 2.0}, "moved by 2 along the normal");
  near(r.v[kEvU], {1, 0, 0}, "Su");
  near(r.v[kEvV], {0, 1, 0}, "Sv");
  for (int m : {kEvUU, kEvUV, kEvVV}) near(r.v[m], {0, 0, 0}, "second derivatives");
  for (int m : {kEvUUU, kEvUUV, kEvUVV, kEvVVV}) near(r.v[m], {8, 8, 8}, "third derivatives untouched");
  EvSurfResult p{};
  evsrf(s, 0, uv, &p);
  near(p.v[kEvP], {0.5, 0.25, 2.0}, "request 0");
  evsrff(s);
  // A cone offset at its apex (Sv vanishes along the edge u = 0 of a
  // revolved line starting on the axis): finite members, the unit normal
  // from the moved parameters.
  EvSurfaceRecord* cone =
      evt::makeSurface(evt::surface(65, {{0.1}, evt::surface(17, {{0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0}}, 1)}));
  const double apex[2] = {0.0, 0.7};
  EvSurfResult a{};
  evsrf(cone, 0x43F, apex, &a);
  for (const auto& m : a.v)
    for (double x : m) EXPECT_TRUE(std::isfinite(x));
  EXPECT_NEAR(std::sqrt(a.v[kEvN1][0] * a.v[kEvN1][0] + a.v[kEvN1][1] * a.v[kEvN1][1] + a.v[kEvN1][2] * a.v[kEvN1][2]),
              1.0, 1e-9);
  evsrff(cone);
}

// ---- Externally evaluated surface ----

// An external surface (u, v, u^2 + u v / 2 + v^3) and a matrix by rows.
void extEvaluate(const double*, const double* u, const double* v, const int* order, const int*, double* out, int*) {
  const double U = *u, V = *v;
  const double p[6][3] = {{U, V, U * U + 0.5 * U * V + V * V * V},
                          {1, 0, 2 * U + 0.5 * V},
                          {0, 1, 0.5 * U + 3 * V * V},
                          {0, 0, 2},
                          {0, 0, 6 * V},
                          {0, 0, 0.5}};
  for (int m = 0; m < (*order == 2 ? 6 : 3); ++m)
    for (int k = 0; k < 3; ++k) out[3 * m + k] = p[m][k];
}
void extTransform(const double* x, const double* M, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = M[3 * i] * x[0] + M[3 * i + 1] * x[1] + M[3 * i + 2] * x[2];
}

TEST(EvSurfTypes, ExternalSurfacePlacedByItsMatrix) {
  std::vector<double> d(141, 0.0);
  const double T[3] = {1, 2, 3};
  const double M[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // a quarter turn about z
  for (int k = 0; k < 3; ++k) d[3 + k] = T[k];
  for (int k = 0; k < 9; ++k) d[6 + k] = M[k];
  EvSurfaceRecord* s = evt::makeSurface(evt::surface(66, {d}));
  // Without an external routine: the translation, nothing undefined.
  const EvSurfResult none = eval(s, 0.3, 0.4, 0x7FF);
  near(none.v[kEvP], {1, 2, 3}, "no external routine");
  for (const auto& m : none.v)
    for (double x : m) EXPECT_TRUE(std::isfinite(x));
  EvSetExternalSurfaceRoutines(extEvaluate, extTransform);
  const double u = 0.3, v = 0.4;
  const EvSurfResult r = eval(s, u, v, 0x7FF);
  const double z = u * u + 0.5 * u * v + v * v * v;
  near(r.v[kEvP], {-v + 1, u + 2, z + 3}, "M P + T");
  near(r.v[kEvU], {0, 1, 2 * u + 0.5 * v}, "M Pu");
  near(r.v[kEvV], {-1, 0, 0.5 * u + 3 * v * v}, "M Pv");
  near(r.v[kEvUU], {0, 0, 2}, "Puu as given");
  near(r.v[kEvUV], {0, 0, 0.5}, "Puv as given");
  near(r.v[kEvVV], {0, 0, 6 * v}, "Pvv as given");
  near(r.v[kEvVVV], {0, 0, 6}, "Svvv by difference", 1e-6);
  near(r.v[kEvUUU], {0, 0, 0}, "Suuu by difference", 1e-6);
  const gp_Vec N = gp_Vec(0, 1, 2 * u + 0.5 * v).Crossed(gp_Vec(-1, 0, 0.5 * u + 3 * v * v));
  near(r.v[kEvN], N, "N");
  near(r.v[kEvN1], N.Normalized(), "unit N");
  // Request 0: the point alone.
  EvSurfResult p;
  for (auto& m : p.v) m[0] = m[1] = m[2] = 5.0;
  const double uv[2] = {u, v};
  evsrf(s, 0, uv, &p);
  for (int m = 1; m < 12; ++m) near(p.v[m], {5, 5, 5}, "untouched");
  EvSetExternalSurfaceRoutines(nullptr, nullptr);
  evsrff(s);
}

}  // namespace
