// Nearest points on B-spline surfaces of more knot spans than the nearest
// point samples at its full rate (250 to 700 spans along u): a narrow
// spike or bump at one knot line, a point beside its top far above the
// flat remainder, against the modelling library's distance to the same
// face.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Extrema_GenLocateExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sgm/sgmsurface.h"
#include "sgmrandgeom.h"

namespace sgmsurfnearspan {
namespace {

using sgmrand::fl;
using sgmrand::word;

// The squared distances and indices of the two samples nearest to p.
std::array<std::pair<double, size_t>, 2> twoNearest(const std::vector<gp_Pnt>& dense, const gp_Pnt& p) {
  std::array<std::pair<double, size_t>, 2> best = {{{HUGE_VAL, 0}, {HUGE_VAL, 0}}};
  for (size_t k = 0; k < dense.size(); ++k) {
    const double d = dense[k].SquareDistance(p);
    if (d < best[1].first) {
      best[1] = {d, k};
      if (d < best[0].first) std::swap(best[0], best[1]);
    }
  }
  return best;
}

struct Bumped {
  std::vector<int32_t> blob;
  Handle(Geom_BSplineSurface) occ;
  double peak = 0;  // u of the bump's top
};

// Order ku (2: a spike, 3: a smooth bump) along u over n equal spans,
// linear along v over two, on [0, 10] x [0, 2]: flat but for pole k raised
// to height h.
Bumped bumped(int ku, int n, int k, double h) {
  const int a = n + ku - 1, b = 3;
  std::vector<double> uk(static_cast<size_t>(ku), 0.0), vk = {0.0, 0.0, 0.5, 1.0, 1.0};
  for (int i = 1; i < n; ++i) uk.push_back(fl(static_cast<double>(i) / n));
  uk.insert(uk.end(), static_cast<size_t>(ku), 1.0);
  std::vector<int32_t> data = {a, b, ku, 2, 0};
  for (double x : uk) data.push_back(word(x));
  for (double x : vk) data.push_back(word(x));
  TColgp_Array2OfPnt net(1, a, 1, b);
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      const double x = fl(10.0 * i / (a - 1)), y = j, z = i == k ? fl(h) : 0.0;
      data.insert(data.end(), {word(x), word(y), word(z)});
      net.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
    }
  TColStd_Array1OfReal uks(1, 1), vks(1, 1);
  TColStd_Array1OfInteger ums(1, 1), vms(1, 1);
  sgmocct::splitKnots(uk, uks, ums);
  sgmocct::splitKnots(vk, vks, vms);
  Bumped s;
  s.blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, data);
  s.occ = new Geom_BSplineSurface(net, uks, vks, ums, vms, ku - 1, 1);
  // The pole's basis function peaks at the middle of its support.
  s.peak = 0.5 * (uk[static_cast<size_t>(k)] + uk[static_cast<size_t>(k + ku)]);
  return s;
}

// Spikes (order 2) and smooth bumps (order 3, the raised pole's support
// three spans whose ends lie on every third knot) on 250 to 700 spans; a
// point beside the top (above the spike's ridge), whose foot on the flat part is a
// local minimum far farther than the top.
TEST(SgmSurfaceNearestSpans, BumpOnOneOfHundredsOfKnotLines) {
  for (unsigned seed : {3u, 404u, 7919u}) {
    std::mt19937 g(seed);
    std::uniform_int_distribution<int> spans(250, 700);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), height(3.0, 6.0);
    for (int c = 0; c < 8; ++c) {
      const int ku = 2 + c % 2, n = spans(g);
      const int k = ku == 2 ? 1 + static_cast<int>(g() % static_cast<unsigned>(n - 1))
                            : 3 * static_cast<int>(g() % static_cast<unsigned>(n / 3 - 1)) + 2;
      const Bumped s = bumped(ku, n, k, height(g));
      const TopoDS_Face face = BRepBuilderAPI_MakeFace(s.occ, 1e-9);
      const gp_Pnt top = s.occ->Value(s.peak, 0.5);
      const double side = (c % 4 < 2 ? 1.0 : -1.0) * (0.4 + 0.2 * unit(g));
      const gp_Pnt p{top.X() + side, top.Y() + 0.3 * unit(g), top.Z() + (ku == 2 ? 0.5 : 0.0) + 0.3 * unit(g)};
      const double theirs = BRepExtrema_DistShapeShape(BRepBuilderAPI_MakeVertex(p), face).Value();
      const double P[3] = {p.X(), p.Y(), p.Z()};
      double u = -1, v = -1, r[12] = {};
      MDPTSF_KERNEL_E10(P, s.blob.data(), &u, &v, r);
      const double ours = p.Distance(gp_Pnt(r[0], r[1], r[2]));
      const std::string at = std::to_string(seed) + " order " + std::to_string(ku) + " spans " + std::to_string(n) +
                             " pole " + std::to_string(k);
      EXPECT_LE(ours, theirs * (1 + 1e-9) + 5e-11) << at << " ours " << ours << " theirs " << theirs;
      EXPECT_LT(theirs, 1.5) << at;
      ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1) << at;
      EXPECT_LT(s.occ->Value(u, v).Distance(gp_Pnt(r[0], r[1], r[2])), 1e-9) << at;
    }
  }
}

// Surfaces of the wide family with hundreds of knot spans in one or both
// directions (narrow spans, C0 knot lines, weights 0.05 to 20, poles; with
// so many spans the jittered net folds the surface back on itself): points
// on knot lines, inside, 2 to 20 off, far away, 1e-7 to 1e-3 beside a knot
// line and beside an edge (a collapsed one where the surface has poles).
// The reference is the nearest of a dense sample (three values on every
// distinct knot span, the ends included), the library's local search from
// the two nearest samples, and for one point of each surface (a kind
// that changes with the seed) the library's projection (its parameters put
// back on the square). The double-precision
// entries, in turn, answer the global nearest point, on the surface.
TEST(SgmSurfaceNearestSpans, RationalSurfacesOfHundredsOfKnots) {
  const int cfg[][6] = {{4, 3, 300, 6, 1, 0},   {3, 4, 7, 420, 1, 1}, {2, 3, 520, 4, 1, 0},
                        {4, 4, 160, 180, 1, 0}, {5, 2, 350, 3, 1, 2}, {3, 3, 240, 40, 0, 1}};
  constexpr int kPoints = 18;
  for (unsigned seed : {11u, 2024u, 31337u, 77777u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), in01(0.0, 1.0), away(std::log(1e-7), std::log(20.0)),
        beside(std::log(1e-7), std::log(1e-3));
    for (unsigned ci = 0; ci < std::size(cfg); ++ci) {
      const int* c = cfg[ci];
      const sgmrand::Surface s = sgmrand::wideSurface(g, c[0], c[1], c[2], c[3], c[4] != 0, c[5]);
      std::vector<double> us, vs;
      const auto fill = [](std::vector<double>& out, int n, auto knot) {
        for (int k = 1; k < n; ++k)
          for (int q = 0; q < 3; ++q) out.push_back(knot(k) + (knot(k + 1) - knot(k)) * q / 3.0);
        out.push_back(knot(n));
      };
      fill(us, s.occ->NbUKnots(), [&](int k) { return s.occ->UKnot(k); });
      fill(vs, s.occ->NbVKnots(), [&](int k) { return s.occ->VKnot(k); });
      GeomAPI_ProjectPointOnSurf proj;
      proj.Init(s.occ, 0, 1, 0, 1);
      const GeomAdaptor_Surface adaptor(s.occ);
      Extrema_GenLocateExtPS local(adaptor);
      std::vector<gp_Pnt> dense;
      dense.reserve(us.size() * vs.size());
      for (double b : vs)
        for (double a : us) dense.push_back(s.occ->Value(a, b));
      for (int i = 0; i < kPoints; ++i) {
        const int kind = i % 6;
        double a = in01(g), b = in01(g);
        const auto knot = [&](bool alongU) {
          return alongU ? s.occ->UKnot(1 + static_cast<int>(g() % static_cast<unsigned>(s.occ->NbUKnots())))
                        : s.occ->VKnot(1 + static_cast<int>(g() % static_cast<unsigned>(s.occ->NbVKnots())));
        };
        if (kind == 0) a = knot(true), b = knot(false);
        if (kind == 4) {
          const double k = knot(true);
          a = std::clamp(k + 1e-5 * unit(g), 0.0, 1.0);
        }
        if (kind == 5) {
          const double edge = g() % 2 == 0 ? 0.0 : 1.0;
          b = edge + (g() % 2 == 0 ? 0.0 : 1e-4 * unit(g)), b = std::clamp(b, 0.0, 1.0);
        }
        gp_Vec dir{unit(g), unit(g), unit(g)};
        if (dir.Magnitude() < 1e-3) dir = gp_Vec(0, 0, 1);
        const double off = kind == 3   ? 1e5 * (1 + in01(g))
                           : kind == 2 ? 2 + 18 * in01(g)
                           : kind >= 4 ? std::exp(beside(g))
                                       : std::exp(away(g));
        const gp_Pnt p = s.occ->Value(a, b).Translated(dir.Normalized() * off);
        const auto nearest = twoNearest(dense, p);
        double theirs = std::sqrt(nearest[0].first);
        for (int k = 0; k < 2; ++k) {
          const size_t at = nearest[static_cast<size_t>(k)].second;
          local.Perform(p, us[at % us.size()], vs[at / us.size()], Standard_True);
          if (!local.IsDone()) continue;
          double pu = 0, pv = 0;
          local.Point().Parameter(pu, pv);
          theirs = std::min(theirs, s.occ->Value(std::clamp(pu, 0.0, 1.0), std::clamp(pv, 0.0, 1.0)).Distance(p));
        }
        if (static_cast<unsigned>(i) == (seed + 5 * ci) % static_cast<unsigned>(kPoints)) {
          proj.Perform(p);
          if (proj.NbPoints() > 0) {
            double pu = 0, pv = 0;
            proj.LowerDistanceParameters(pu, pv);
            theirs = std::min(theirs, s.occ->Value(std::clamp(pu, 0.0, 1.0), std::clamp(pv, 0.0, 1.0)).Distance(p));
          }
        }
        const double P[3] = {p.X(), p.Y(), p.Z()};
        const int entry = i / 6 % 2;
        double u = -1, v = -1, r[12] = {};
        const MemWordIndex none = 0;
        if (entry == 0)
          MDPTSF_KERNEL_E10(P, s.blob.data(), &u, &v, r);
        else
          MDPTSF_KERNEL_E9(P, s.blob.data(), &none, &u, &v, r);
        const double ours = p.Distance(gp_Pnt(r[0], r[1], r[2]));
        const std::string at = std::to_string(seed) + " " + s.name + " kind " + std::to_string(kind) + " entry " +
                               std::to_string(entry) + " at (" + std::to_string(a) + ", " + std::to_string(b) +
                               ") off " + std::to_string(off);
        EXPECT_LE(ours, theirs * (1 + 1e-9) + 5e-11)
            << at << " ours " << ours << " theirs " << theirs << " at (" << u << ", " << v << ")";
        ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1) << at;
        EXPECT_LT(s.occ->Value(u, v).Distance(gp_Pnt(r[0], r[1], r[2])), 1e-9) << at;
      }
    }
  }
}

// Points 1e-7 to 1e-3 beside the C0 knot lines (knots of multiplicity
// the degree: creases) and beside the edges of wide surfaces of tens of
// spans, some with collapsed edges, where a descent stops on a crease or on
// the wrong side of a pole. The reference is the nearest of a dense sample
// (three values on every distinct knot span) and the library's local search
// from the point's own parameters and from the two nearest samples.
TEST(SgmSurfaceNearestSpans, PointsBesideCreasesAndPoles) {
  const int cfg[][6] = {{3, 3, 24, 16, 1, 1}, {4, 3, 30, 10, 1, 2}, {2, 4, 40, 8, 0, 0}, {4, 4, 20, 20, 1, 0}};
  constexpr int kPoints = 30;
  for (unsigned seed : {5u, 4242u, 31337u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), in01(0.0, 1.0), beside(std::log(1e-7), std::log(1e-3));
    for (const auto& c : cfg) {
      const sgmrand::Surface s = sgmrand::wideSurface(g, c[0], c[1], c[2], c[3], c[4] != 0, c[5]);
      std::vector<double> us, vs, creaseU, creaseV;
      const auto fill = [](std::vector<double>& out, std::vector<double>& creases, int n, int degree, auto knot,
                           auto mult) {
        for (int k = 1; k < n; ++k)
          for (int q = 0; q < 3; ++q) out.push_back(knot(k) + (knot(k + 1) - knot(k)) * q / 3.0);
        out.push_back(knot(n));
        for (int k = 2; k < n; ++k)
          if (mult(k) >= degree) creases.push_back(knot(k));
        if (creases.empty())
          for (int k = 2; k < n; ++k) creases.push_back(knot(k));
      };
      fill(
          us, creaseU, s.occ->NbUKnots(), s.occ->UDegree(), [&](int k) { return s.occ->UKnot(k); },
          [&](int k) { return s.occ->UMultiplicity(k); });
      fill(
          vs, creaseV, s.occ->NbVKnots(), s.occ->VDegree(), [&](int k) { return s.occ->VKnot(k); },
          [&](int k) { return s.occ->VMultiplicity(k); });
      const GeomAdaptor_Surface adaptor(s.occ);
      Extrema_GenLocateExtPS local(adaptor);
      std::vector<gp_Pnt> dense;
      dense.reserve(us.size() * vs.size());
      for (double b : vs)
        for (double a : us) dense.push_back(s.occ->Value(a, b));
      for (int i = 0; i < kPoints; ++i) {
        const int kind = i % 3;
        double a = in01(g), b = in01(g);
        const auto pick = [&](const std::vector<double>& from) { return from[g() % from.size()]; };
        if (kind == 0) {
          const double k = pick(creaseU), e = unit(g);
          a = std::clamp(k + 1e-4 * e * in01(g), 0.0, 1.0);
        }
        if (kind == 1) {
          const double k = pick(creaseV), e = unit(g);
          b = std::clamp(k + 1e-4 * e * in01(g), 0.0, 1.0);
        }
        if (kind == 2) {
          const double edge = g() % 2 == 0 ? 0.0 : 1.0, e = unit(g);
          b = std::clamp(edge + 1e-3 * e * in01(g), 0.0, 1.0);
        }
        gp_Vec dir{unit(g), unit(g), unit(g)};
        if (dir.Magnitude() < 1e-3) dir = gp_Vec(0, 0, 1);
        const double off = std::exp(beside(g));
        const gp_Pnt p = s.occ->Value(a, b).Translated(dir.Normalized() * off);
        const auto nearest = twoNearest(dense, p);
        double theirs = std::sqrt(nearest[0].first);
        for (int k = 0; k < 3; ++k) {
          const size_t at = nearest[static_cast<size_t>(std::min(k, 1))].second;
          local.Perform(p, k == 2 ? a : us[at % us.size()], k == 2 ? b : vs[at / us.size()], Standard_True);
          if (!local.IsDone()) continue;
          double pu = 0, pv = 0;
          local.Point().Parameter(pu, pv);
          theirs = std::min(theirs, s.occ->Value(std::clamp(pu, 0.0, 1.0), std::clamp(pv, 0.0, 1.0)).Distance(p));
        }
        const double P[3] = {p.X(), p.Y(), p.Z()};
        double u = -1, v = -1, r[12] = {};
        MDPTSF_KERNEL_E10(P, s.blob.data(), &u, &v, r);
        const double ours = p.Distance(gp_Pnt(r[0], r[1], r[2]));
        const std::string at = std::to_string(seed) + " " + s.name + " kind " + std::to_string(kind) + " at (" +
                               std::to_string(a) + ", " + std::to_string(b) + ") off " + std::to_string(off);
        EXPECT_LE(ours, theirs * (1 + 1e-9) + 5e-11)
            << at << " ours " << ours << " theirs " << theirs << " at (" << u << ", " << v << ")";
        ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1) << at;
        EXPECT_LT(s.occ->Value(u, v).Distance(gp_Pnt(r[0], r[1], r[2])), 1e-9) << at;
      }
    }
  }
}

}  // namespace
}  // namespace sgmsurfnearspan
