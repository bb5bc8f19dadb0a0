// Areas, centroids and inertia of surfaces built of patches and spans
// (power splines, Bezier nets, patch networks, power grids, ruled surfaces,
// surfaces of revolution and tabulated cylinders) whose joints
// lie as near as the evaluator resolves, against Gauss rules over every
// patch in its own parameters (the ruled surface's curves evaluated by the
// modelling library), so that no narrow patch is integrated as if absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geocurvespline.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmmeasure.h"
#include "sgmrandgeom.h"
#include "tests/geom/geomtestblobs.h"

namespace sgmsurfjoints {

constexpr unsigned kSeeds[] = {7u, 3301u, 86243u};

// Point and first derivatives at local parameters (s, t).
using LocalEval = std::function<void(double, double, double*, double*, double*)>;

struct Props {
  double area = 0, m[3] = {}, t[6] = {};
  void add(const Props& p) {
    area += p.area;
    for (int i = 0; i < 3; ++i) m[i] += p.m[i];
    for (int i = 0; i < 6; ++i) t[i] += p.t[i];
  }
};

struct UnitRule {
  std::vector<double> x, w;
  UnitRule() {
    sgmrand::gaussLegendre(16, x, w);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5 * (1 + x[i]), w[i] *= 0.5;
  }
};

const UnitRule& unitRule() {
  static const UnitRule r;
  return r;
}

Props rectRule(const LocalEval& f, double u0, double u1, double v0, double v1) {
  const UnitRule& r = unitRule();
  Props p;
  const double hu = u1 - u0, hv = v1 - v0;
  for (size_t i = 0; i < r.x.size(); ++i)
    for (size_t j = 0; j < r.x.size(); ++j) {
      double x[3], xs[3], xt[3];
      f(u0 + r.x[i] * hu, v0 + r.x[j] * hv, x, xs, xt);
      const double n[3] = {xs[1] * xt[2] - xs[2] * xt[1], xs[2] * xt[0] - xs[0] * xt[2], xs[0] * xt[1] - xs[1] * xt[0]};
      const double a = hu * hv * r.w[i] * r.w[j] * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      const double X = x[0], Y = x[1], Z = x[2];
      p.area += a;
      p.m[0] += X * a, p.m[1] += Y * a, p.m[2] += Z * a;
      p.t[0] += (Y * Y + Z * Z) * a, p.t[1] -= X * Y * a, p.t[2] -= X * Z * a;
      p.t[3] += (X * X + Z * Z) * a, p.t[4] -= Y * Z * a, p.t[5] += (X * X + Y * Y) * a;
    }
  return p;
}

// The rectangle's rule whole, quartered until the quarters agree with
// their whole to tol.
void addRect(const LocalEval& f, double u0, double u1, double v0, double v1, const Props& whole, double tol, int depth,
             Props* all) {
  Props q[4];
  double sum = 0;
  for (int k = 0; k < 4; ++k) {
    const double a = k % 2 ? 0.5 * (u0 + u1) : u0, b = k % 2 ? u1 : 0.5 * (u0 + u1);
    const double c = k / 2 ? 0.5 * (v0 + v1) : v0, d = k / 2 ? v1 : 0.5 * (v0 + v1);
    q[k] = rectRule(f, a, b, c, d);
    sum += q[k].area;
  }
  if (std::fabs(sum - whole.area) <= tol || depth == 0) {
    for (const Props& p : q) all->add(p);
    return;
  }
  for (int k = 0; k < 4; ++k) {
    const double a = k % 2 ? 0.5 * (u0 + u1) : u0, b = k % 2 ? u1 : 0.5 * (u0 + u1);
    const double c = k / 2 ? 0.5 * (v0 + v1) : v0, d = k / 2 ? v1 : 0.5 * (v0 + v1);
    addRect(f, a, b, c, d, q[k], tol, depth - 1, all);
  }
}

Props rectProps(const LocalEval& f, double u0, double u1, double v0, double v1) {
  const Props whole = rectRule(f, u0, u1, v0, v1);
  Props all;
  addRect(f, u0, u1, v0, v1, whole, 1e-13 * std::max(whole.area, 1e-300), 12, &all);
  return all;
}

// Every patch over its own unit square.
Props patchProps(const sgmrand::PatchSurface& s) {
  Props all;
  for (const sgmrand::PowerPatch& p : s.patches)
    all.add(rectProps(
        [&p](double a, double b, double* x, double* xs, double* xt) { sgmrand::powerPatchEval(p, a, b, x, xs, xt); }, 0,
        1, 0, 1));
  return all;
}

// The library's B-spline over its every knot rectangle.
Props bsplineProps(const sgmrand::Surface& s) {
  const LocalEval f = [&](double u, double v, double* x, double* xs, double* xt) {
    gp_Pnt p;
    gp_Vec du, dv;
    s.occ->D1(u, v, p, du, dv);
    x[0] = p.X(), x[1] = p.Y(), x[2] = p.Z();
    xs[0] = du.X(), xs[1] = du.Y(), xs[2] = du.Z();
    xt[0] = dv.X(), xt[1] = dv.Y(), xt[2] = dv.Z();
  };
  Props want;
  for (int a = 1; a < s.occ->NbUKnots(); ++a)
    for (int b = 1; b < s.occ->NbVKnots(); ++b)
      want.add(rectProps(f, s.occ->UKnot(a), s.occ->UKnot(a + 1), s.occ->VKnot(b), s.occ->VKnot(b + 1)));
  return want;
}

// The surface's area, centroid and inertia by every entry that gives them
// (the area alone when areaOnly).
void expectProps(const std::vector<int32_t>& blob, const Props& want, const std::string& at, bool areaOnly = false) {
  EXPECT_NEAR(SgmSurfaceAreaBySpans(blob.data()), want.area, 1e-9 * want.area) << at;
  std::vector<int32_t> copy = blob;
  float area = 0;
  SgmCalcSurfaceArea(copy.data(), 10, &area);
  EXPECT_NEAR(area, want.area, 1e-6 * want.area) << at;
  if (areaOnly) return;
  float m[3], mass = 0, cen[3], t[6];
  ASSERT_EQ(SgmCalcSurfaceCentroid(blob.data(), 9, m, &mass, cen), 0) << at;
  for (int i = 0; i < 3; ++i) {
    const double ci = want.m[i] / want.area;
    EXPECT_NEAR(cen[i], ci, 1e-6 * std::max(1.0, std::fabs(ci))) << at << " " << i;
  }
  ASSERT_EQ(SgmCalcSurfaceInertia(blob.data(), 1.0f, 9, t), 0) << at;
  const double big = std::max({want.t[0], want.t[3], want.t[5]});
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], want.t[i], 1e-6 * big) << at << " " << i;
}

TEST(SgmSurfaceJoints, PowerSplinePatchesDownTo1e6Wide) {
  // Orders u x v, patches u x v, rational.
  const int cfg[][5] = {{4, 4, 6, 5, 0}, {2, 3, 9, 4, 1}, {5, 2, 4, 7, 1}, {3, 3, 12, 3, 0}, {6, 4, 3, 3, 1}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed);
    for (const auto& c : cfg) {
      const sgmrand::PatchSurface s = sgmrand::powerSplineSurface(g, c[0], c[1], c[2], c[3], c[4] != 0);
      expectProps(s.blob, patchProps(s), std::to_string(seed) + " " + s.name);
    }
  }
}

TEST(SgmSurfaceJoints, PatchNetworkKnotsDownTo2e5Apart) {
  const int cfg[][2] = {{7, 4}, {3, 10}, {12, 6}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 1);
    for (const auto& c : cfg) {
      const sgmrand::PatchSurface s = sgmrand::patchNetworkSurface(g, c[0], c[1]);
      expectProps(s.blob, patchProps(s), std::to_string(seed) + " " + s.name);
    }
  }
}

// Knots closer than a single-precision step of the parameter near them.
TEST(SgmSurfaceJoints, PatchNetworkKnotsDownTo1e6Apart) {
  const int cfg[][2] = {{7, 4}, {3, 10}, {12, 6}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 11);
    for (const auto& c : cfg) {
      const sgmrand::PatchSurface s = sgmrand::patchNetworkSurface(g, c[0], c[1], 1.2e-6);
      expectProps(s.blob, patchProps(s), std::to_string(seed) + " " + s.name);
    }
  }
}

TEST(SgmSurfaceJoints, PowerGridsOfMorePatchesThanTheBreakLists) {
  // 1,005 patches along u: more borders than the break lists hold.
  const int cfg[][2] = {{3, 4}, {7, 2}, {1005, 1}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 2);
    for (const auto& c : cfg) {
      if (c[0] > 1000 && seed != kSeeds[0]) continue;
      const sgmrand::PatchSurface s = sgmrand::powerGridSurface(g, c[0], c[1]);
      expectProps(s.blob, patchProps(s), std::to_string(seed) + " " + s.name, c[0] > 1000);
    }
  }
}

TEST(SgmSurfaceJoints, RuledSurfacesBetweenWideCurves) {
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 3);
    for (int i = 0; i < 4; ++i) {
      const int k1 = 2 + i % 4, k2 = 2 + (i + 2) % 5;
      const sgmrand::Curve a = sgmrand::wideCurve(g, i % 3 == 1 ? 1 : 0, k1, 3 + 2 * i + (i % 3 == 1 ? k1 : 0), i % 2);
      sgmrand::Curve b = sgmrand::wideCurve(g, i % 3 == 2 ? 2 : 0, k2, 4 + i, i % 2 == 0);
      // The second curve lifted 3 above the first.
      for (int p = 1; p <= b.occ->NbPoles(); ++p) {
        gp_Pnt q = b.occ->Pole(p);
        q.SetZ(q.Z() + 3.0);
        b.occ->SetPole(p, q);
      }
      {
        std::vector<sgmocct::Pt> pts;
        std::vector<double> w, knots;
        for (int p = 1; p <= b.occ->NbPoles(); ++p)
          pts.push_back({b.occ->Pole(p).X(), b.occ->Pole(p).Y(), b.occ->Pole(p).Z()});
        if (b.occ->IsRational())
          for (int p = 1; p <= b.occ->NbPoles(); ++p) w.push_back(b.occ->Weight(p));
        TColStd_Array1OfReal seq(1, b.occ->NbPoles() + b.occ->Degree() + 1);
        b.occ->KnotSequence(seq);
        for (int k = seq.Lower(); k <= seq.Upper(); ++k) knots.push_back(seq(k));
        for (auto& p : pts) p = {sgmrand::fl(p.x), sgmrand::fl(p.y), sgmrand::fl(p.z)};
        const sgmocct::SplineCurve c = sgmocct::splineCurve(b.occ->Degree() + 1, knots, pts, w);
        b.blob = geomtest::curveBlob(SGM_CURVE_FORM_NURBS, c.data), b.occ = c.occ;
      }
      const std::vector<int32_t> ruled = sgmrand::ruledSurface(a.blob, b.blob);
      std::vector<double> us;
      for (const sgmrand::Curve* c : {&a, static_cast<const sgmrand::Curve*>(&b)})
        for (int k = 1; k <= c->occ->NbKnots(); ++k)
          if (c->occ->Knot(k) > 0.0 && c->occ->Knot(k) < 1.0) us.push_back(c->occ->Knot(k));
      us.push_back(0.0), us.push_back(1.0);
      std::sort(us.begin(), us.end());
      us.erase(std::unique(us.begin(), us.end()), us.end());
      const LocalEval f = [&](double u, double v, double* x, double* xs, double* xt) {
        gp_Pnt p1, p2;
        gp_Vec d1, d2;
        a.occ->D1(u, p1, d1);
        b.occ->D1(u, p2, d2);
        const double c1[3] = {p1.X(), p1.Y(), p1.Z()}, c2[3] = {p2.X(), p2.Y(), p2.Z()};
        const double e1[3] = {d1.X(), d1.Y(), d1.Z()}, e2[3] = {d2.X(), d2.Y(), d2.Z()};
        for (int q = 0; q < 3; ++q) {
          x[q] = (1 - v) * c1[q] + v * c2[q];
          xs[q] = (1 - v) * e1[q] + v * e2[q];
          xt[q] = c2[q] - c1[q];
        }
      };
      Props want;
      for (size_t k = 0; k + 1 < us.size(); ++k) want.add(rectProps(f, us[k], us[k + 1], 0, 1));
      expectProps(ruled, want, std::to_string(seed) + " ruled " + a.name + " / " + b.name);
    }
  }
}

// Bezier nets (form 1007), polynomial and rational, against the library's B-spline of the
// same patches, over its every knot rectangle.
TEST(SgmSurfaceJoints, BezierNetSpansDownTo2e5Wide) {
  const int cfg[][5] = {{4, 4, 6, 3, 0}, {3, 2, 9, 4, 0}, {2, 5, 5, 6, 0}, {3, 3, 5, 4, 1}, {4, 2, 3, 6, 1}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 5);
    for (const auto& c : cfg) {
      const sgmrand::Surface s = sgmrand::bezierNetSurface(g, c[0], c[1], c[2], c[3], c[4] != 0);
      ASSERT_FALSE(s.blob.empty()) << s.name;
      expectProps(s.blob, bsplineProps(s), std::to_string(seed) + " " + s.name);
    }
  }
}

// Bezier nets, polynomial and rational (weights 0.05 to 20), with spans
// down to 1.2e-6 against the library's B-spline over its every knot
// rectangle.
TEST(SgmSurfaceJoints, BezierNetSpansDownTo1e6Wide) {
  const int cfg[][5] = {{4, 4, 6, 3, 0}, {3, 2, 9, 4, 1}, {2, 5, 5, 6, 0}, {4, 3, 4, 5, 1}, {3, 3, 7, 2, 1}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 13);
    for (const auto& c : cfg) {
      const sgmrand::Surface s = sgmrand::bezierNetSurface(g, c[0], c[1], c[2], c[3], c[4] != 0, 1.2e-6);
      ASSERT_FALSE(s.blob.empty()) << s.name;
      expectProps(s.blob, bsplineProps(s), std::to_string(seed) + " " + s.name);
    }
  }
}

// Surfaces of revolution (about the line through (0, -3, 0) along x, 0 to
// 1.5 radians) and tabulated cylinders (along (0.3, -0.4, 2)) of wide
// curves: narrow spans, C0 joints, polylines, weights up to 20.
TEST(SgmSurfaceJoints, RevolvedAndTabulatedWideCurves) {
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 4);
    for (int i = 0; i < 6; ++i) {
      const int k = 2 + (i * 3) % 6, kind = i % 3 == 1 ? 2 : 0;
      const sgmrand::Curve c = sgmrand::wideCurve(g, kind, k, 4 + 3 * i, i % 2 == 0);
      const bool revolved = i < 3;
      std::vector<int32_t> data;
      const double axis[3] = {0.0, -3.0, 0.0}, along[3] = {sgmrand::fl(0.3), sgmrand::fl(-0.4), 2.0}, angle = 1.5;
      if (revolved) {
        for (float x : {0.0f, -3.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.5f}) data.push_back(sgmrand::word(x));
      } else {
        for (float x : {0.3f, -0.4f, 2.0f}) data.push_back(sgmrand::word(x));
      }
      data.insert(data.end(), c.blob.begin(), c.blob.end());
      const std::vector<int32_t> blob =
          sgmtest::surfaceBlob(revolved ? SGM_SURFACE_FORM_REVOLUTION : SGM_SURFACE_FORM_TABULATED, 1, 1, data);
      std::vector<double> us = {0.0, 1.0};
      for (int q = 1; q <= c.occ->NbKnots(); ++q)
        if (c.occ->Knot(q) > 0.0 && c.occ->Knot(q) < 1.0) us.push_back(c.occ->Knot(q));
      std::sort(us.begin(), us.end());
      const LocalEval f = [&](double u, double v, double* x, double* xs, double* xt) {
        gp_Pnt p;
        gp_Vec d;
        c.occ->D1(u, p, d);
        const double q[3] = {p.X(), p.Y(), p.Z()}, e[3] = {d.X(), d.Y(), d.Z()};
        if (!revolved) {
          for (int r = 0; r < 3; ++r) x[r] = q[r] + v * along[r], xs[r] = e[r], xt[r] = along[r];
          return;
        }
        // About x: (y, z) relative to the axis turned by the angle.
        const double a = angle * v, ca = std::cos(a), sa = std::sin(a);
        const double y = q[1] - axis[1], z = q[2] - axis[2];
        x[0] = q[0], x[1] = axis[1] + ca * y - sa * z, x[2] = axis[2] + sa * y + ca * z;
        xs[0] = e[0], xs[1] = ca * e[1] - sa * e[2], xs[2] = sa * e[1] + ca * e[2];
        xt[0] = 0, xt[1] = angle * (-sa * y - ca * z), xt[2] = angle * (ca * y - sa * z);
      };
      Props want;
      for (size_t q = 0; q + 1 < us.size(); ++q) want.add(rectProps(f, us[q], us[q + 1], 0, 1));
      expectProps(blob, want, std::to_string(seed) + (revolved ? " revolved " : " tabulated ") + c.name);
    }
  }
}

}  // namespace sgmsurfjoints
