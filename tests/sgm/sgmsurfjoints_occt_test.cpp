// Areas, centroids and inertia of surfaces built of patches and spans
// (power splines, Bezier nets, patch networks, power grids, ruled surfaces,
// surfaces of revolution and tabulated cylinders) whose joints
// lie as near as the evaluator resolves, against Gauss rules over every
// patch in its own parameters (the ruled surface's curves evaluated by the
// modelling library), so that no narrow patch is integrated as if absent.
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geocurvespline.h"
#include "geom/eval/geopsderiv.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfbreaks.h"
#include "geom/eval/geosurfmapped.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmsurface.h"
#include "sgmrandgeom.h"
#include "solidtools/pstools/pssampling.h"
#include "tests/geom/geomtestblobs.h"

namespace sgmsurfjoints {

constexpr unsigned kSeeds[] = {7u, 3301u, 86243u};

struct Props {
  double area = 0, m[3] = {}, t[6] = {};
  void add(const Props& p) {
    area += p.area;
    for (int i = 0; i < 3; ++i) m[i] += p.m[i];
    for (int i = 0; i < 6; ++i) t[i] += p.t[i];
  }
};

constexpr int kRuleNodes = 16;

struct UnitRule {
  double x[kRuleNodes], w[kRuleNodes];
  UnitRule() {
    std::vector<double> gx, gw;
    sgmrand::gaussLegendre(kRuleNodes, gx, gw);
    for (int i = 0; i < kRuleNodes; ++i)
      x[i] = 0.5 * (1 + gx[static_cast<size_t>(i)]), w[i] = 0.5 * gw[static_cast<size_t>(i)];
  }
};

const UnitRule& unitRule() {
  static const UnitRule r;
  return r;
}

// Evaluators give the point and first derivatives at local parameters
// (s, t): f(s, t, x, xs, xt). A Split one makes them of a record computed
// once per s, atS(s, rs), and one once per t, atT(t, rt), then per node
// at(s, t, rs, rt, x, xs, xt).
constexpr int kRecordDoubles = 72;

template <class S, class T, class C>
struct Split {
  S atS;
  T atT;
  C at;
};

template <class S, class T, class C>
Split<S, T, C> split(S s, T t, C c) {
  return {s, t, c};
}

// The rule's nodes' points and derivatives, node (i, j) at i * kRuleNodes + j.
struct RuleNodes {
  double x[kRuleNodes * kRuleNodes][3], xs[kRuleNodes * kRuleNodes][3], xt[kRuleNodes * kRuleNodes][3];
};

template <class F>
void evalNodes(const F& f, const double* us, const double* vs, RuleNodes* n) {
  for (int i = 0; i < kRuleNodes; ++i)
    for (int j = 0; j < kRuleNodes; ++j) {
      const int k = i * kRuleNodes + j;
      f(us[i], vs[j], n->x[k], n->xs[k], n->xt[k]);
    }
}

template <class S, class T, class C>
void evalNodes(const Split<S, T, C>& f, const double* us, const double* vs, RuleNodes* n) {
  double ru[kRuleNodes][kRecordDoubles], rv[kRuleNodes][kRecordDoubles];
  for (int i = 0; i < kRuleNodes; ++i) f.atS(us[i], ru[i]), f.atT(vs[i], rv[i]);
  for (int i = 0; i < kRuleNodes; ++i)
    for (int j = 0; j < kRuleNodes; ++j) {
      const int k = i * kRuleNodes + j;
      f.at(us[i], vs[j], ru[i], rv[j], n->x[k], n->xs[k], n->xt[k]);
    }
}

template <class F>
Props rectRule(const F& f, double u0, double u1, double v0, double v1) {
  const UnitRule& r = unitRule();
  const double hu = u1 - u0, hv = v1 - v0;
  double us[kRuleNodes], vs[kRuleNodes];
  for (int i = 0; i < kRuleNodes; ++i) us[i] = u0 + r.x[i] * hu, vs[i] = v0 + r.x[i] * hv;
  RuleNodes n;
  evalNodes(f, us, vs, &n);
  Props p;
  for (int i = 0; i < kRuleNodes; ++i) {
    const double wi = hu * hv * r.w[i];
    for (int j = 0; j < kRuleNodes; ++j) {
      const int k = i * kRuleNodes + j;
      const double *x = n.x[k], *xs = n.xs[k], *xt = n.xt[k];
      const double n0 = xs[1] * xt[2] - xs[2] * xt[1], n1 = xs[2] * xt[0] - xs[0] * xt[2],
                   n2 = xs[0] * xt[1] - xs[1] * xt[0];
      const double a = wi * r.w[j] * std::sqrt(n0 * n0 + n1 * n1 + n2 * n2);
      const double X = x[0], Y = x[1], Z = x[2];
      p.area += a;
      p.m[0] += X * a, p.m[1] += Y * a, p.m[2] += Z * a;
      p.t[0] += (Y * Y + Z * Z) * a, p.t[1] -= X * Y * a, p.t[2] -= X * Z * a;
      p.t[3] += (X * X + Z * Z) * a, p.t[4] -= Y * Z * a, p.t[5] += (X * X + Y * Y) * a;
    }
  }
  return p;
}

// The rectangle's rule whole, quartered until the quarters agree with
// their whole to tol.
template <class F>
void addRect(const F& f, double u0, double u1, double v0, double v1, const Props& whole, double tol, int depth,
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

// The rectangle's rule whole, halved across u and across v until both
// halvings agree with their whole to tol, the halves across the direction
// that differs more refined further: for integrands that peak along one
// direction.
template <class F>
void addRectAlong(const F& f, double u0, double u1, double v0, double v1, const Props& whole, double tol, int depth,
                  Props* all) {
  const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
  const Props h[4] = {rectRule(f, u0, um, v0, v1), rectRule(f, um, u1, v0, v1), rectRule(f, u0, u1, v0, vm),
                      rectRule(f, u0, u1, vm, v1)};
  const double du = std::fabs(h[0].area + h[1].area - whole.area), dv = std::fabs(h[2].area + h[3].area - whole.area);
  const int d = du >= dv ? 0 : 1;
  if (std::max(du, dv) <= tol || depth == 0) {
    all->add(h[2 * d]), all->add(h[2 * d + 1]);
    return;
  }
  if (d == 0) {
    addRectAlong(f, u0, um, v0, v1, h[0], tol, depth - 1, all);
    addRectAlong(f, um, u1, v0, v1, h[1], tol, depth - 1, all);
  } else {
    addRectAlong(f, u0, u1, v0, vm, h[2], tol, depth - 1, all);
    addRectAlong(f, u0, u1, vm, v1, h[3], tol, depth - 1, all);
  }
}

template <class F>
Props rectProps(const F& f, double u0, double u1, double v0, double v1, double relTol = 1e-13, bool along = false) {
  const Props whole = rectRule(f, u0, u1, v0, v1);
  Props all;
  if (along)
    addRectAlong(f, u0, u1, v0, v1, whole, relTol * std::max(whole.area, 1e-300), 24, &all);
  else
    addRect(f, u0, u1, v0, v1, whole, relTol * std::max(whole.area, 1e-300), 12, &all);
  return all;
}

// Point and first derivative of a library curve.
void curveD1(const sgmrand::Curve& c, double x, double* p, double* d) {
  gp_Pnt q;
  gp_Vec e;
  c.occ->D1(x, q, e);
  p[0] = q.X(), p[1] = q.Y(), p[2] = q.Z(), d[0] = e.X(), d[1] = e.Y(), d[2] = e.Z();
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
  const auto f = [&](double u, double v, double* x, double* xs, double* xt) {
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

// A power grid one of whose cell entries reaches past the blob (its
// coefficients' position or its orders): every whole-surface entry refuses
// it, the integration on entry with its sums untouched, a point on that
// cell is refused, and every other cell evaluates to its own patch.
TEST(SgmSurfaceJoints, PowerGridWithADamagedCellEntry) {
  const int cfg[][2] = {{5, 4}, {9, 2}, {3, 7}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 17);
    for (const auto& c : cfg) {
      const int a = c[0], b = c[1];
      const sgmrand::PatchSurface s = sgmrand::powerGridSurface(g, a, b);
      std::uniform_int_distribution<int> cell(0, a * b - 1);
      for (int word : {0, 2, 3}) {
        const int bad = cell(g);
        std::vector<int32_t> blob = s.blob;
        const int32_t start = blob[5] - 1, words = blob[1] - start;
        blob[static_cast<size_t>(start + 4 * (bad + 1) - 2 + word)] = word == 0 ? words + 1 : 40000;
        const std::string at =
            std::to_string(seed) + " " + s.name + " cell " + std::to_string(bad) + " word " + std::to_string(word);
        EXPECT_FALSE(SgmSurfaceFormDataFits(blob.data())) << at;
        EXPECT_EQ(SgmSurfaceAreaBySpans(blob.data()), -1.0) << at;
        float sums[4] = {7, 7, 7, 7}, m[3], mass = 0, cen[3];
        int st = 0;
        SgmIntegrateSurface(blob.data(), SRF_INTEGRAND_CENTROID, 9, 1, 4, sums, &st);
        EXPECT_EQ(st, 1) << at;
        for (float x : sums) EXPECT_EQ(x, 7.0f) << at;
        EXPECT_NE(SgmCalcSurfaceCentroid(blob.data(), 9, m, &mass, cen), 0) << at;
        for (int k = 0; k < a * b; ++k) {
          // The builder's cells run u outer, v inner.
          const int i = k / b, j = k % b;
          const double sl = 0.37, tl = 0.81;
          double r[SGM_SURFACE_RESULT_DOUBLES] = {};
          int es = -1;
          SrfevlDbl(blob.data(), (i + sl) / a, (j + tl) / b, 1, r, &es);
          if (k == bad) {
            EXPECT_EQ(es, 1) << at;
            continue;
          }
          EXPECT_EQ(es, 0) << at << " at " << k;
          double x[3], xs[3], xt[3];
          sgmrand::powerPatchEval(s.patches[static_cast<size_t>(k)], sl, tl, x, xs, xt);
          for (int q = 0; q < 3; ++q) EXPECT_NEAR(r[q], x[q], 1e-12 * (1 + std::fabs(x[q]))) << at << " at " << k;
        }
      }
    }
  }
}

// A power grid whose data fit but one of whose cells gives no point (a
// coefficient that is not finite, or whose values leave single precision):
// the integration fails with its sums untouched rather than weighing the
// cell's nodes 0, and the area and centroid entries say so.
TEST(SgmSurfaceJoints, PowerGridCellWithoutPointsFailsTheIntegration) {
  const int cfg[][2] = {{4, 3}, {2, 6}, {7, 1}};
  const double bads[] = {std::nan(""), 1e300, -1e39};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 19);
    for (const auto& c : cfg)
      for (double value : bads) {
        const sgmrand::PatchSurface s = sgmrand::powerGridSurface(g, c[0], c[1]);
        const int bad = std::uniform_int_distribution<int>(0, c[0] * c[1] - 1)(g);
        std::vector<int32_t> blob = s.blob;
        const int32_t start = blob[5] - 1;
        const int32_t offset = blob[static_cast<size_t>(start + 4 * (bad + 1) - 2)];
        // The cell's constant term of x.
        std::memcpy(&blob[static_cast<size_t>(start + 2 * (offset - 1))], &value, sizeof value);
        const std::string at =
            std::to_string(seed) + " " + s.name + " cell " + std::to_string(bad) + " value " + std::to_string(value);
        ASSERT_TRUE(SgmSurfaceFormDataFits(blob.data())) << at;
        float sums[4] = {7, 7, 7, 7}, m[3], mass = 0, cen[3], area = 0;
        int st = 0;
        SgmIntegrateSurface(blob.data(), SRF_INTEGRAND_CENTROID, 9, 1, 4, sums, &st);
        EXPECT_EQ(st, 1) << at;
        for (float x : sums) EXPECT_EQ(x, 7.0f) << at;
        EXPECT_NE(SgmCalcSurfaceCentroid(blob.data(), 9, m, &mass, cen), 0) << at;
        SgmCalcSurfaceArea(blob.data(), 10, &area);
        EXPECT_EQ(area, -1.0f) << at;
        // The double-precision area holds a far but finite cell (a shift of its points).
        if (std::isnan(value)) {
          EXPECT_EQ(SgmSurfaceAreaBySpans(blob.data()), -1.0) << at;
        }
        // The sound grid integrates to its patches' sum.
        std::vector<int32_t> sound = s.blob;
        const Props want = patchProps(s);
        st = 0;
        SgmIntegrateSurface(sound.data(), SRF_INTEGRAND_CENTROID, 9, 1, 4, sums, &st);
        EXPECT_EQ(st, 0) << at;
        EXPECT_NEAR(sums[3], want.area, 1e-6 * want.area) << at;
      }
  }
}

// A patch network (form 1003) of kind 1 (power terms in the offsets from
// the knots), 2 (Hermite) or 3 (power terms in the local parameters) whose
// every cell (i, j) lies flat at height 10 (i + 1) + 1000 (j + 1), on knots
// stretched and shifted off [0, 1] with narrow spans down to `narrowest`,
// under parameter ranges [r[0], r[1]] x [r[2], r[3]] inside the knot range.
std::vector<int32_t> markedPatchNetwork(std::mt19937& g, int kind, int su, int sv, double narrowest, const float* r) {
  std::uniform_real_distribution<double> shift(-1.0, 1.0), stretch(1.0, 4.0);
  std::vector<int32_t> data = {kind, su + 1, sv + 1};
  for (int n : {su, sv}) {
    const double k0 = shift(g), k1 = stretch(g);
    double last = -HUGE_VAL;
    for (double x : sgmrand::narrowBreaks(g, n, narrowest)) {
      float k = static_cast<float>(k0 + k1 * x);
      if (k <= last) k = std::nextafter(static_cast<float>(last), 1e30f);
      last = k;
      data.push_back(sgmrand::word(k));
    }
  }
  for (int j = 0; j < sv; ++j)
    for (int i = 0; i < su; ++i) {
      float c[48] = {};
      const float z = static_cast<float>(10 * (i + 1) + 1000 * (j + 1));
      if (kind == 1) c[32] = z;
      if (kind == 2) c[32] = c[33] = c[36] = c[37] = z;
      if (kind == 3) c[47] = z;
      for (float x : c) data.push_back(sgmrand::word(x));
    }
  std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PATCH_NETWORK, 1, 1, data);
  for (int k = 0; k < 4; ++k) blob[static_cast<size_t>(18 + k)] = sgmrand::word(r[k]);
  return blob;
}

// The parameters in (0, 1) where the cell the evaluator answers changes
// between a (cell ca) and b (cell cb), by bisection; cells grow with the
// parameter.
void cellBorders(const std::function<int(double)>& cell, double a, int ca, double b, int cb, std::vector<double>* out) {
  if (ca == cb) return;
  if (b - a <= 1e-14) {
    for (int k = ca; k < cb; ++k) out->push_back(0.5 * (a + b));
    return;
  }
  const double m = 0.5 * (a + b);
  const int cm = cell(m);
  cellBorders(cell, a, ca, m, cm, out);
  cellBorders(cell, m, cm, b, cb, out);
}

TEST(SgmSurfaceJoints, PatchNetworkJointsOfEveryKindAtTheEvaluatorsCellBorders) {
  const int cfg[][2] = {{6, 4}, {3, 9}, {11, 2}};
  const float ranges[][4] = {{0, 1, 0, 1}, {0.1f, 0.85f, 0.03f, 0.9f}, {0.02f, 0.97f, 0.25f, 1}};
  // Ranges may hold no border of a direction; the whole table holds hundreds.
  size_t borders = 0;
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 23);
    for (int kind = 1; kind <= 3; ++kind)
      for (const auto& c : cfg)
        for (const auto& r : ranges)
          for (double narrowest : {2e-5, 1.2e-6}) {
            const std::vector<int32_t> blob = markedPatchNetwork(g, kind, c[0], c[1], narrowest, r);
            const std::string at = std::to_string(seed) + " kind " + std::to_string(kind) + " patches " +
                                   std::to_string(c[0]) + "x" + std::to_string(c[1]) + " ranges " +
                                   std::to_string(r[0]) + ".." + std::to_string(r[1]) + " narrowest " +
                                   std::to_string(narrowest);
            // The evaluator's borders along u (at a v inside a cell) and along v.
            std::vector<double> want[2];
            for (int d = 0; d < 2; ++d) {
              const double across = 0.5 + 0.1234567 * (d == 0 ? 1 : -1);
              const auto cell = [&](double x) {
                double e[SGM_SURFACE_RESULT_DOUBLES] = {};
                int st = 0;
                SrfevlDbl(blob.data(), d == 0 ? x : across, d == 0 ? across : x, 0, e, &st);
                EXPECT_NE(st, 1) << at << " at " << x;
                const long z = std::lround(e[2]);
                return static_cast<int>(d == 0 ? (z % 1000) / 10 : z / 1000);
              };
              cellBorders(cell, 0.0, cell(0.0), 1.0, cell(1.0), &want[d]);
              borders += want[d].size();
            }
            // The integration's joints: every border, one for one.
            std::vector<double> got[2];
            ASSERT_TRUE(SgmSurfaceKnotBreaks(blob.data(), &got[0], &got[1])) << at;
            for (int d = 0; d < 2; ++d) {
              ASSERT_EQ(got[d].size(), want[d].size()) << at << " direction " << d;
              for (size_t k = 0; k < got[d].size(); ++k)
                EXPECT_NEAR(got[d][k], want[d][k], 1e-9) << at << " direction " << d << " joint " << k;
            }
            // The sampler's lists, merged within 1e-4 and single precision: each value inside the
            // square is a border, and each border farther than that from its neighbours is listed.
            std::vector<float> list(200);
            int nu = 0, nv = 0;
            const int capacity = static_cast<int>(list.size());
            MemWordIndex kept = 0;
            SURFACE_SAMPLE_ARRAYS(blob.data(), &capacity, list.data(), &nu, &nv, &kept);
            ASSERT_EQ(kept, 0) << at;
            for (int d = 0; d < 2; ++d) {
              const std::vector<float> sampled(list.begin() + (d == 0 ? 0 : nu),
                                               list.begin() + (d == 0 ? nu : nu + nv));
              const auto nearest = [](double x, const auto& l) {
                double best = HUGE_VAL;
                for (auto y : l) best = std::min(best, std::fabs(x - static_cast<double>(y)));
                return best;
              };
              for (float x : sampled) {
                if (x > 1e-4f && x < 1.0f - 1e-4f) {
                  EXPECT_LE(nearest(x, want[d]), 1e-6) << at << " direction " << d << " " << x;
                }
              }
              const std::vector<double>& w = want[d];
              for (size_t k = 0; k < w.size(); ++k) {
                const double before = k == 0 ? w[k] : w[k] - w[k - 1];
                const double after = k + 1 == w.size() ? 1.0 - w[k] : w[k + 1] - w[k];
                if (before > 2e-4 && after > 2e-4) {
                  EXPECT_LE(nearest(w[k], sampled), 1e-6) << at << " direction " << d << " " << w[k];
                }
              }
            }
          }
  }
  EXPECT_GT(borders, 500u);
}

TEST(SgmCurveBuiltSurfaceJoints, RuledSurfacesBetweenWideCurves) {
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
      // Both curves' points and derivatives once per u.
      const auto f = split([&](double u, double* r) { curveD1(a, u, r, r + 3), curveD1(b, u, r + 6, r + 9); },
                           [](double, double*) {},
                           [](double, double v, const double* r, const double*, double* x, double* xs, double* xt) {
                             const double *c1 = r, *e1 = r + 3, *c2 = r + 6, *e2 = r + 9;
                             for (int q = 0; q < 3; ++q) {
                               x[q] = (1 - v) * c1[q] + v * c2[q];
                               xs[q] = (1 - v) * e1[q] + v * e2[q];
                               xt[q] = c2[q] - c1[q];
                             }
                           });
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
TEST(SgmCurveBuiltSurfaceJoints, RevolvedAndTabulatedWideCurves) {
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
      // The curve's point and derivative once per u, the turn's cosine and sine once per v.
      const auto f =
          split([&](double u, double* r) { curveD1(c, u, r, r + 3); },
                [&](double v, double* r) { r[0] = std::cos(angle * v), r[1] = std::sin(angle * v); },
                [&](double, double v, const double* ru, const double* rv, double* x, double* xs, double* xt) {
                  const double *q = ru, *e = ru + 3;
                  if (!revolved) {
                    for (int r = 0; r < 3; ++r) x[r] = q[r] + v * along[r], xs[r] = e[r], xt[r] = along[r];
                    return;
                  }
                  // About x: (y, z) relative to the axis turned by the angle.
                  const double ca = rv[0], sa = rv[1];
                  const double y = q[1] - axis[1], z = q[2] - axis[2];
                  x[0] = q[0], x[1] = axis[1] + ca * y - sa * z, x[2] = axis[2] + sa * y + ca * z;
                  xs[0] = e[0], xs[1] = ca * e[1] - sa * e[2], xs[2] = sa * e[1] + ca * e[2];
                  xt[0] = 0, xt[1] = angle * (-sa * y - ca * z), xt[2] = angle * (ca * y - sa * z);
                });
      Props want;
      for (size_t q = 0; q + 1 < us.size(); ++q) want.add(rectProps(f, us[q], us[q + 1], 0, 1));
      expectProps(blob, want, std::to_string(seed) + (revolved ? " revolved " : " tabulated ") + c.name);
    }
  }
}

// The curve (of the wide family: its poles' x increasing) carried from its
// ends onto the side from a to b: each pole's share of the ends' x onto the
// side, its y and z off the ends' chord a quarter as far across the side
// (an affine image, the same for the rational curve, whose share along the
// side grows with the parameter); the blob and the library's curve on the
// same single-precision poles.
sgmrand::Curve sideCurve(const sgmrand::Curve& c, const gp_Pnt& a, const gp_Pnt& b) {
  const gp_Pnt s0 = c.occ->StartPoint(), s1 = c.occ->EndPoint();
  const gp_Vec side(a, b);
  gp_Vec e1 = side.Crossed(gp_Vec(0, 0, 1));
  if (e1.Magnitude() < 1e-9 * side.Magnitude()) e1 = side.Crossed(gp_Vec(1, 0, 0));
  e1.Normalize();
  const gp_Vec e2 = side.Crossed(e1).Normalized();
  std::vector<sgmocct::Pt> pts;
  std::vector<double> w, knots;
  for (int p = 1; p <= c.occ->NbPoles(); ++p) {
    const gp_Pnt o = c.occ->Pole(p);
    const double share = (o.X() - s0.X()) / (s1.X() - s0.X());
    const double dy = o.Y() - (s0.Y() + share * (s1.Y() - s0.Y())), dz = o.Z() - (s0.Z() + share * (s1.Z() - s0.Z()));
    const gp_Pnt q = a.Translated(share * side + 0.25 * dy * e1 + 0.25 * dz * e2);
    pts.push_back({sgmrand::fl(q.X()), sgmrand::fl(q.Y()), sgmrand::fl(q.Z())});
    if (c.occ->IsRational()) w.push_back(c.occ->Weight(p));
  }
  TColStd_Array1OfReal seq(1, c.occ->NbPoles() + c.occ->Degree() + 1);
  c.occ->KnotSequence(seq);
  for (int k = seq.Lower(); k <= seq.Upper(); ++k) knots.push_back(seq(k));
  const sgmocct::SplineCurve m = sgmocct::splineCurve(c.occ->Degree() + 1, knots, pts, w);
  return {c.name, geomtest::curveBlob(SGM_CURVE_FORM_NURBS, m.data), m.occ};
}

// The curve's distinct knots inside (0, 1) with both ends, of every curve given.
std::vector<double> curveJoints(std::initializer_list<const sgmrand::Curve*> curves) {
  std::vector<double> out = {0.0, 1.0};
  for (const sgmrand::Curve* c : curves)
    for (int k = 1; k <= c->occ->NbKnots(); ++k)
      if (c->occ->Knot(k) > 0.0 && c->occ->Knot(k) < 1.0) out.push_back(c->occ->Knot(k));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

template <class F>
Props propsOver(const F& f, const std::vector<double>& us, const std::vector<double>& vs, double relTol = 1e-13,
                bool along = false) {
  Props want;
  for (size_t i = 0; i + 1 < us.size(); ++i)
    for (size_t j = 0; j + 1 < vs.size(); ++j)
      want.add(rectProps(f, us[i], us[i + 1], vs[j], vs[j + 1], relTol, along));
  return want;
}

// A wide curve of kind 0 (clamped) or 2 (polyline), orders 2 to 6:
// narrow spans down to 1.2e-6, C0 joints; polynomial unless rational.
sgmrand::Curve wideSide(std::mt19937& g, int i, bool rational = false) {
  const int kind = i % 3 == 2 ? 2 : 0, k = 2 + (i * 5) % 5;
  return sgmrand::wideCurve(g, kind, k, 4 + (i * 7) % 9, rational);
}

// Coons surfaces (form 1011) of four wide curves carried onto the sides of
// a jittered square of side 6 (the sides of constant v run by u, of
// constant u by v), their corners the curves' ends; against the bilinearly
// blended patch of the library's curves over every rectangle of their
// knots.
void expectCoonsOfWideCurves(unsigned salt, int count, bool rational) {
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + salt);
    for (int i = 0; i < count; ++i) {
      // Corners (0, 0), (0, 1), (1, 1), (1, 0) about a square of side 6.
      std::uniform_real_distribution<double> jitter(-0.5, 0.5);
      const gp_Pnt q00{jitter(g), jitter(g), jitter(g)}, q01{jitter(g), 6 + jitter(g), jitter(g)},
          q11{6 + jitter(g), 6 + jitter(g), jitter(g)}, q10{6 + jitter(g), jitter(g), jitter(g)};
      const sgmrand::Curve cv0 = sideCurve(wideSide(g, i, rational), q00, q10),
                           cv1 = sideCurve(wideSide(g, i + 1, rational), q01, q11);
      const sgmrand::Curve cu0 = sideCurve(wideSide(g, i + 2, rational), q00, q01),
                           cu1 = sideCurve(wideSide(g, i + 3, rational), q10, q11);
      // Curves of constant u at v, of v = 1 at u, of u = 1 at v, of v = 0 at u; then the
      // corners (0, 0), (0, 1), (1, 1), (1, 0).
      const sgmrand::Curve* order[4] = {&cu0, &cv1, &cu1, &cv0};
      std::vector<int32_t> data(5, 0);
      for (int k = 0; k < 4; ++k) {
        data[static_cast<size_t>(k)] = static_cast<int32_t>(data.size()) + 1;
        data.insert(data.end(), order[k]->blob.begin(), order[k]->blob.end());
      }
      double corner[4][3], d[3];
      curveD1(cu0, 0, corner[0], d), curveD1(cu0, 1, corner[1], d);
      curveD1(cu1, 1, corner[2], d), curveD1(cu1, 0, corner[3], d);
      data[4] = static_cast<int32_t>(data.size()) + 1;
      for (const auto& c : corner)
        for (double x : c) data.push_back(sgmrand::word(static_cast<float>(x)));
      double p[4][3];
      for (int k = 0; k < 4; ++k)
        for (int q = 0; q < 3; ++q) p[k][q] = sgmrand::fl(corner[k][q]);
      const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_COONS, 1, 1, data);
      // The sides of constant v once per u, those of constant u once per v.
      const auto f =
          split([&](double u, double* r) { curveD1(cv0, u, r, r + 3), curveD1(cv1, u, r + 6, r + 9); },
                [&](double v, double* r) { curveD1(cu0, v, r, r + 3), curveD1(cu1, v, r + 6, r + 9); },
                [&](double u, double v, const double* ru, const double* rv, double* x, double* xs, double* xt) {
                  const double *b0 = ru, *db0 = ru + 3, *b1 = ru + 6, *db1 = ru + 9;
                  const double *a0 = rv, *da0 = rv + 3, *a1 = rv + 6, *da1 = rv + 9;
                  for (int q = 0; q < 3; ++q) {
                    const double bl =
                        (1 - u) * (1 - v) * p[0][q] + (1 - u) * v * p[1][q] + u * v * p[2][q] + u * (1 - v) * p[3][q];
                    x[q] = (1 - u) * a0[q] + u * a1[q] + (1 - v) * b0[q] + v * b1[q] - bl;
                    xs[q] = a1[q] - a0[q] + (1 - v) * db0[q] + v * db1[q] -
                            (-(1 - v) * p[0][q] - v * p[1][q] + v * p[2][q] + (1 - v) * p[3][q]);
                    xt[q] = (1 - u) * da0[q] + u * da1[q] + b1[q] - b0[q] -
                            (-(1 - u) * p[0][q] + (1 - u) * p[1][q] + u * p[2][q] - u * p[3][q]);
                  }
                });
      const Props want =
          propsOver(f, curveJoints({&cv0, &cv1}), curveJoints({&cu0, &cu1}), rational ? 1e-10 : 1e-13, rational);
      expectProps(blob, want, std::to_string(seed) + " coons " + std::to_string(i) + " " + cv0.name);
    }
  }
}

TEST(SgmCurveBuiltSurfaceJoints, CoonsSurfacesOfWideCurves) { expectCoonsOfWideCurves(29, 4, false); }

// The same of rational curves, weights 0.05 to 20: the speed of a side
// peaks where its weights jump, along one direction of the patch.
TEST(SgmCurveBuiltSurfaceJoints, CoonsSurfacesOfRationalWideCurves) { expectCoonsOfWideCurves(59, 1, true); }

// The offset of a library surface, P + d n, with its derivatives from the
// surface's second derivatives.
auto offsetOf(const Handle(Geom_BSplineSurface) & occ, double d) {
  return [occ, d](double u, double v, double* x, double* xs, double* xt) {
    gp_Pnt P;
    gp_Vec Pu, Pv, Puu, Pvv, Puv;
    occ->D2(u, v, P, Pu, Pv, Puu, Pvv, Puv);
    const gp_Vec N = Pu.Crossed(Pv), Nu = Puu.Crossed(Pv) + Pu.Crossed(Puv), Nv = Puv.Crossed(Pv) + Pu.Crossed(Pvv);
    const double r = N.Magnitude();
    const gp_Vec n = N / r, nu = (Nu - n * n.Dot(Nu)) / r, nv = (Nv - n * n.Dot(Nv)) / r;
    const gp_Vec X = gp_Vec(P.XYZ()) + d * n, Xs = Pu + d * nu, Xt = Pv + d * nv;
    x[0] = X.X(), x[1] = X.Y(), x[2] = X.Z();
    xs[0] = Xs.X(), xs[1] = Xs.Y(), xs[2] = Xs.Z();
    xt[0] = Xt.X(), xt[1] = Xt.Y(), xt[2] = Xt.Z();
  };
}

// Offsets (form 1012) by 0.005 to 0.02 either side of B-spline surfaces:
// curved ones of the first family (knots 1e-3 apart or more, weights 0.4
// to 2.5), within their curvature radius, and flat ones of the wide family
// (narrow spans, C0 knot lines, weights 0.05 to 20), whose narrow spans
// turn a curved surface within less than any offset; against the offset of
// the library's surface over every knot rectangle.
TEST(SgmDerivedSurfaceJoints, OffsetsOfSplineSurfaces) {
  const int cfg[][5] = {{4, 3, 5, 4, 1}, {3, 4, 4, 6, 0}, {2, 3, 6, 3, 1}, {5, 2, 3, 5, 0}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 31);
    std::uniform_real_distribution<double> dist(0.005, 0.02);
    for (const auto& c : cfg)
      for (bool wide : {false, true}) {
        sgmrand::Surface base = wide ? sgmrand::wideSurface(g, c[0], c[1], c[2], c[3], c[4] != 0, 0)
                                     : sgmrand::randomSurface(g, c[0], c[1], c[2], c[3], c[4] != 0);
        if (wide) {
          // Every pole into the plane z = 0: words 27 on hold the counts, knots and weights, then
          // the poles.
          const int a = c[2] + c[0] - 1, b = c[3] + c[1] - 1;
          const size_t poles = 27 + 5 + static_cast<size_t>(a + c[0] + b + c[1] + (c[4] != 0 ? a * b : 0));
          for (int j = 0; j < b; ++j)
            for (int i = 0; i < a; ++i) {
              base.blob[poles + 3 * static_cast<size_t>(j * a + i) + 2] = sgmrand::word(0.0f);
              const gp_Pnt q = base.occ->Pole(i + 1, j + 1);
              base.occ->SetPole(i + 1, j + 1, gp_Pnt(q.X(), q.Y(), 0.0));
            }
        }
        const float d = static_cast<float>(g() % 2 ? dist(g) : -dist(g));
        std::vector<int32_t> data = {1, 4, sgmrand::word(d)};
        data.insert(data.end(), base.blob.begin(), base.blob.end());
        const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_OFFSET, 1, 1, data);
        std::vector<double> us, vs;
        for (int a = 1; a <= base.occ->NbUKnots(); ++a) us.push_back(base.occ->UKnot(a));
        for (int b = 1; b <= base.occ->NbVKnots(); ++b) vs.push_back(base.occ->VKnot(b));
        expectProps(blob, propsOver(offsetOf(base.occ, d), us, vs),
                    std::to_string(seed) + " offset " + std::to_string(d) + " " + base.name);
      }
  }
}

// Offsets (form 1012) by 0.002 of curved rational B-spline surfaces of the
// wide family (narrow spans, C0 knot lines, weights 0.05 to 20), one of
// each order pair to a seed: the area against the offset of the library's
// surface over every knot rectangle.
TEST(SgmDerivedSurfaceJoints, OffsetsOfCurvedRationalWideSurfaces) {
  const int cfg[][4] = {{4, 3, 5, 4}, {3, 4, 4, 6}, {2, 3, 6, 3}};
  for (size_t si = 0; si < std::size(kSeeds); ++si) {
    std::mt19937 g(kSeeds[si] + 61);
    const auto& c = cfg[si];
    const sgmrand::Surface base = sgmrand::wideSurface(g, c[0], c[1], c[2], c[3], true, 0);
    const float d = 0.002f;
    std::vector<int32_t> data = {1, 4, sgmrand::word(d)};
    data.insert(data.end(), base.blob.begin(), base.blob.end());
    const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_OFFSET, 1, 1, data);
    std::vector<double> us, vs;
    for (int a = 1; a <= base.occ->NbUKnots(); ++a) us.push_back(base.occ->UKnot(a));
    for (int b = 1; b <= base.occ->NbVKnots(); ++b) vs.push_back(base.occ->VKnot(b));
    expectProps(blob, propsOver(offsetOf(base.occ, d), us, vs, 1e-11, true),
                std::to_string(kSeeds[si]) + " offset of " + base.name, true);
  }
}

// Sweeps (form 1027, kind 1: the profile moved along the path, world axes
// kept, scaled from 1 to m) of wide curves, against B(t) + q(t) (A(s) - O)
// of the library's curves over every rectangle of their knots.
TEST(SgmCurveBuiltSurfaceJoints, SweepsOfWideCurves) {
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 37);
    std::uniform_real_distribution<double> scale(0.8, 1.25);
    for (int i = 0; i < 5; ++i) {
      // The profile across x, the path along y, scaled by 0.8 to 1.25.
      const sgmrand::Curve profile = sideCurve(wideSide(g, i), gp_Pnt(0, 0, 0), gp_Pnt(3, 0, 0.5));
      const sgmrand::Curve path = sideCurve(wideSide(g, i + 1), gp_Pnt(0, 0, 0), gp_Pnt(0.5, 8, 0));
      const float O[3] = {0.3f, -0.2f, 0.1f}, m = static_cast<float>(scale(g));
      std::vector<int32_t> data = {1};
      for (float x : {O[0], O[1], O[2], m}) data.push_back(sgmrand::word(x));
      data.insert(data.end(), profile.blob.begin(), profile.blob.end());
      data.insert(data.end(), path.blob.begin(), path.blob.end());
      const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_TWO_RAIL_SWEEP, 1, 1, data);
      const auto f = [&](double s, double t, double* x, double* xs, double* xt) {
        double a[3], da[3], b[3], db[3];
        curveD1(profile, s, a, da), curveD1(path, t, b, db);
        const double q = 1 + (m - 1.0) * t;
        for (int c = 0; c < 3; ++c) {
          x[c] = b[c] + q * (a[c] - O[c]);
          xs[c] = q * da[c];
          xt[c] = db[c] + (m - 1.0) * (a[c] - O[c]);
        }
      };
      const Props want = propsOver(f, curveJoints({&profile}), curveJoints({&path}));
      expectProps(blob, want, std::to_string(seed) + " sweep " + profile.name + " / " + path.name);
    }
  }
}

// Point, first and second derivatives of a library curve.
void curveD2(const sgmrand::Curve& c, double x, double* p, double* d, double* dd) {
  gp_Pnt q;
  gp_Vec e, f;
  c.occ->D2(x, q, e, f);
  p[0] = q.X(), p[1] = q.Y(), p[2] = q.Z(), d[0] = e.X(), d[1] = e.Y(), d[2] = e.Z();
  dd[0] = f.X(), dd[1] = f.Y(), dd[2] = f.Z();
}

using V3 = std::array<double, 3>;
V3 v3(const double* a) { return {a[0], a[1], a[2]}; }
V3 cross3(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot3(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 axpy(double a, const V3& x, const V3& y) { return {a * x[0] + y[0], a * x[1] + y[1], a * x[2] + y[2]}; }
V3 scaled(double a, const V3& x) { return {a * x[0], a * x[1], a * x[2]}; }
// The unit vector of w and its derivative from w's derivative dw.
void unitOf(const V3& w, const V3& dw, V3* e, V3* de) {
  const double l = std::sqrt(dot3(w, w));
  *e = scaled(1.0 / l, w);
  *de = scaled(1.0 / l, axpy(-dot3(dw, *e), *e, dw));
}

// Sweeps of form 1027 of the other kinds, of wide curves: kind 0 (the
// profile's coordinates in the axes E turned into the path's moving frame:
// unit tangent T, b the unit of r x T for the fixed reference direction r a
// path without a second member takes, n = T x b; scaled from 1 to m) and
// kinds 2 and 3 (the profile's coordinates in the axes E set in the frame of
// two rails: U the unit of R2 - R1, n the unit of U x R1', B = n x U, at
// R1; kind 3 scaled by the rails' distance over the reference r), against
// those forms of the library's curves over every rectangle of their knots.
TEST(SgmCurveBuiltSurfaceJoints, SweepsOfMovingFramesAndRails) {
  for (size_t si = 0; si < std::size(kSeeds); ++si) {
    const unsigned seed = kSeeds[si];
    std::mt19937 g(seed + 53);
    std::uniform_real_distribution<double> scale(0.8, 1.25), tilt(-0.2, 0.2);
    // Each seed its own orders and kinds of wide curves.
    {
      const int i = 2 * static_cast<int>(si);
      // Axes E: the world's turned a little about z, then about x.
      const double a = tilt(g), c = tilt(g);
      const double E[3][3] = {{std::cos(a), std::sin(a), 0.0},
                              {-std::sin(a) * std::cos(c), std::cos(a) * std::cos(c), std::sin(c)},
                              {std::sin(a) * std::sin(c), -std::cos(a) * std::sin(c), std::cos(c)}};
      float Ef[3][3];
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) Ef[r][k] = static_cast<float>(E[r][k]);
      const float O[3] = {0.3f, -0.2f, 0.1f};
      const auto coords = [&](const double* p, const double* dp, V3* x, V3* dx) {
        for (int r = 0; r < 3; ++r) {
          (*x)[static_cast<size_t>(r)] = (*dx)[static_cast<size_t>(r)] = 0.0;
          for (int k = 0; k < 3; ++k) {
            (*x)[static_cast<size_t>(r)] += Ef[r][k] * (p[k] - O[k]);
            (*dx)[static_cast<size_t>(r)] += Ef[r][k] * dp[k];
          }
        }
      };
      std::vector<int32_t> frame;
      for (float x : O) frame.push_back(sgmrand::word(x));
      for (const auto& row : Ef)
        for (float x : row) frame.push_back(sgmrand::word(x));
      {
        // Kind 0: the profile across y and z, the path along x.
        const sgmrand::Curve profile = sideCurve(wideSide(g, i), gp_Pnt(0, 0, 0), gp_Pnt(0, 3, 0.5));
        const sgmrand::Curve path = sideCurve(wideSide(g, i + 1), gp_Pnt(0, 0, 0), gp_Pnt(8, 0.5, 0));
        const float m = static_cast<float>(scale(g));
        std::vector<int32_t> data = {0};
        data.insert(data.end(), frame.begin(), frame.end());
        data.push_back(sgmrand::word(m));
        data.insert(data.end(), profile.blob.begin(), profile.blob.end());
        data.insert(data.end(), path.blob.begin(), path.blob.end());
        const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_TWO_RAIL_SWEEP, 1, 1, data);
        const V3 r = {0.1234567, 0.9876543, 0.2468975};
        const auto f = [&](double s, double t, double* X, double* Xs, double* Xt) {
          double A[3], dA[3], P[3], dP[3], ddP[3];
          curveD1(profile, s, A, dA), curveD2(path, t, P, dP, ddP);
          V3 T, dT, b, db;
          unitOf(v3(dP), v3(ddP), &T, &dT);
          unitOf(cross3(r, T), cross3(r, dT), &b, &db);
          const V3 n = cross3(T, b), dn = axpy(1.0, cross3(dT, b), cross3(T, db));
          V3 x, dx;
          coords(A, dA, &x, &dx);
          const V3 e[3] = {T, b, n}, de[3] = {dT, db, dn};
          const double q = 1 + (m - 1.0) * t;
          for (int k = 0; k < 3; ++k) {
            double F = 0, Ft = 0, Fs = 0;
            for (size_t j = 0; j < 3; ++j)
              F += x[j] * e[j][static_cast<size_t>(k)], Ft += x[j] * de[j][static_cast<size_t>(k)],
                  Fs += dx[j] * e[j][static_cast<size_t>(k)];
            X[k] = P[k] + q * F, Xs[k] = q * Fs, Xt[k] = dP[k] + (m - 1.0) * F + q * Ft;
          }
        };
        expectProps(blob, propsOver(f, curveJoints({&profile}), curveJoints({&path}), 1e-11),
                    std::to_string(seed) + " moving-frame sweep " + profile.name + " / " + path.name);
      }
      for (int kind : {2, 3}) {
        // The profile across x and z, the rails along y about 3 apart.
        const sgmrand::Curve profile = sideCurve(wideSide(g, i + kind), gp_Pnt(0, 0, 0), gp_Pnt(3, 0, 0.5));
        const sgmrand::Curve rail1 = sideCurve(wideSide(g, i + kind + 1), gp_Pnt(0, 0, 0), gp_Pnt(0.5, 8, 0));
        const sgmrand::Curve rail2 = sideCurve(wideSide(g, i + kind + 2), gp_Pnt(3, 0, 0.2), gp_Pnt(3.4, 8, -0.3));
        const float ref = 3.0f;
        std::vector<int32_t> data = {kind, rail1.blob[1], rail1.blob[1] + rail2.blob[1], sgmrand::word(ref)};
        data.insert(data.end(), frame.begin(), frame.end());
        data.insert(data.end(), rail1.blob.begin(), rail1.blob.end());
        data.insert(data.end(), rail2.blob.begin(), rail2.blob.end());
        data.insert(data.end(), profile.blob.begin(), profile.blob.end());
        const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_TWO_RAIL_SWEEP, 1, 1, data);
        const auto f = [&](double u, double v, double* X, double* Xu, double* Xv) {
          double C[3], dC[3], R1[3], dR1[3], ddR1[3], R2[3], dR2[3], ddR2[3];
          curveD1(profile, u, C, dC), curveD2(rail1, v, R1, dR1, ddR1), curveD2(rail2, v, R2, dR2, ddR2);
          const V3 D = axpy(-1.0, v3(R1), v3(R2)), dD = axpy(-1.0, v3(dR1), v3(dR2));
          V3 U, dU, n, dn;
          unitOf(D, dD, &U, &dU);
          unitOf(cross3(U, v3(dR1)), axpy(1.0, cross3(dU, v3(dR1)), cross3(U, v3(ddR1))), &n, &dn);
          const V3 B = cross3(n, U), dB = axpy(1.0, cross3(dn, U), cross3(n, dU));
          const double dist = std::sqrt(dot3(D, D));
          const double sc = kind == 2 ? 1.0 : dist / ref, dsc = kind == 2 ? 0.0 : dot3(D, dD) / (dist * ref);
          V3 x, dx;
          coords(C, dC, &x, &dx);
          const V3 e[3] = {U, B, n}, de[3] = {dU, dB, dn};
          for (int k = 0; k < 3; ++k) {
            double F = 0, Fv = 0, Fu = 0;
            for (size_t j = 0; j < 3; ++j)
              F += x[j] * e[j][static_cast<size_t>(k)], Fv += x[j] * de[j][static_cast<size_t>(k)],
                  Fu += dx[j] * e[j][static_cast<size_t>(k)];
            X[k] = R1[k] + sc * F, Xu[k] = sc * Fu, Xv[k] = dR1[k] + sc * Fv + dsc * F;
          }
        };
        expectProps(blob, propsOver(f, curveJoints({&profile}), curveJoints({&rail1, &rail2}), 1e-11),
                    std::to_string(seed) + " rail sweep kind " + std::to_string(kind) + " " + profile.name + " / " +
                        rail1.name + " / " + rail2.name);
      }
    }
  }
}

// A monotone piecewise cubic from [0, 1] onto itself: breaks down to
// `narrowest` apart, at which it takes the values of (x + x^2) / 2 with
// slopes 0.7 to 1.3 times that curve's (the tangents of neighbouring
// segments rounded apart: a kink at every break).
struct MonotoneMap {
  // Breaks, values, and each segment's end tangents in its own parameter
  // (single precision, as the blob holds them).
  std::vector<double> x, y, t0, t1;
  int segment(double t) const {
    int i = 0;
    while (i + 2 < static_cast<int>(x.size()) && t > x[static_cast<size_t>(i) + 1]) ++i;
    return i;
  }
  void eval(double t, double* value, double* slope) const {
    const size_t i = static_cast<size_t>(segment(t));
    const double h = x[i + 1] - x[i], s = (t - x[i]) / h, s2 = s * s, s3 = s2 * s;
    *value =
        (2 * s3 - 3 * s2 + 1) * y[i] + (-2 * s3 + 3 * s2) * y[i + 1] + (s3 - 2 * s2 + s) * t0[i] + (s3 - s2) * t1[i];
    *slope = ((6 * s2 - 6 * s) * y[i] + (-6 * s2 + 6 * s) * y[i + 1] + (3 * s2 - 4 * s + 1) * t0[i] +
              (3 * s2 - 2 * s) * t1[i]) /
             h;
  }
  // The parameter where the map takes the value, by bisection.
  double inverse(double value) const {
    double a = 0.0, b = 1.0;
    for (int it = 0; it < 200 && b - a > 1e-16; ++it) {
      const double mid = 0.5 * (a + b);
      double v, d;
      eval(mid, &v, &d);
      (v < value ? a : b) = mid;
    }
    return 0.5 * (a + b);
  }
};

MonotoneMap monotoneMap(std::mt19937& g, int n, double narrowest) {
  std::uniform_real_distribution<double> factor(0.7, 1.3);
  MonotoneMap f;
  f.x = sgmrand::narrowBreaks(g, n, narrowest);
  std::vector<double> m;
  for (double x : f.x) {
    f.y.push_back(static_cast<float>(0.5 * (x + x * x)));
    m.push_back(factor(g) * (0.5 + x));
  }
  for (size_t k = 0; k + 1 < f.x.size(); ++k) {
    const double h = f.x[k + 1] - f.x[k];
    f.t0.push_back(static_cast<float>(h * m[k]));
    f.t1.push_back(static_cast<float>(h * m[k + 1]));
  }
  return f;
}

// A side of the parameter map: the constant `fixed` in coordinate 1 -
// which, the map in coordinate which, over the map's breaks.
void appendMapSide(const MonotoneMap& f, int which, float fixed, std::vector<int32_t>* data) {
  const int segments = static_cast<int>(f.x.size()) - 1;
  data->push_back(segments);
  for (double x : f.x) data->push_back(sgmrand::word(static_cast<float>(x)));
  for (int i = 0; i < segments; ++i) {
    const size_t k = static_cast<size_t>(i);
    const float along[4] = {static_cast<float>(f.y[k]), static_cast<float>(f.y[k + 1]), static_cast<float>(f.t0[k]),
                            static_cast<float>(f.t1[k])};
    const float still[4] = {fixed, fixed, 0.0f, 0.0f};
    for (int c = 0; c < 2; ++c)
      for (float x : c == which ? along : still) data->push_back(sgmrand::word(x));
  }
}

// Surfaces mapped (form 1008) over wide B-spline surfaces by s = g(S),
// t = h(T) of monotone piecewise cubics with breaks down to 1.2e-6, given as
// the four sides of the parameter map: against the library's surface at
// (g(S), h(T)) over the rectangles of the maps' breaks and of the
// parameters the maps carry onto the surface's knots.
TEST(SgmDerivedSurfaceJoints, MappedSurfacesOverWideSurfaces) {
  const int cfg[][5] = {{4, 3, 5, 4, 1}, {3, 3, 4, 6, 0}, {2, 4, 6, 3, 1}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 41);
    for (const auto& c : cfg) {
      const sgmrand::Surface base = sgmrand::wideSurface(g, c[0], c[1], c[2], c[3], c[4] != 0, 0);
      const MonotoneMap fs = monotoneMap(g, 3 + c[2] % 3, 1.2e-6), ft = monotoneMap(g, 2 + c[3] % 4, 1.2e-6);
      // Sides at v (S = 0, S = 1) and at u (T = 1, T = 0), in the order A (S = 0), B (T = 1),
      // C (S = 1), D (T = 0), then the corners' images (0, 0), (0, 1), (1, 1), (1, 0).
      std::vector<int32_t> data = {0};
      appendMapSide(ft, 1, 0.0f, &data);
      appendMapSide(fs, 0, 1.0f, &data);
      appendMapSide(ft, 1, 1.0f, &data);
      appendMapSide(fs, 0, 0.0f, &data);
      for (float x : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f}) data.push_back(sgmrand::word(x));
      data[0] = static_cast<int32_t>(data.size());
      data.insert(data.end(), base.blob.begin(), base.blob.end());
      const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_MAPPED, 1, 1, data);
      // The map's own evaluation along the middle agrees with the maps.
      for (double x : {0.1234, 0.5, 0.8765}) {
        double m[12] = {};
        int st = 0;
        const int zero = 0;
        COONS_UV_MAP_EVAL_DBL(blob.data() + blob[5] - 1, &x, &x, &zero, m, &st);
        double ws, wt, d;
        fs.eval(x, &ws, &d), ft.eval(x, &wt, &d);
        ASSERT_NEAR(m[0], ws, 1e-6) << seed;
        ASSERT_NEAR(m[1], wt, 1e-6) << seed;
      }
      // The maps once per S and per T.
      const auto f =
          split([&](double S, double* r) { fs.eval(S, r, r + 1); }, [&](double T, double* r) { ft.eval(T, r, r + 1); },
                [&](double, double, const double* rs, const double* rt, double* x, double* xs, double* xt) {
                  const double s = rs[0], ds = rs[1], t = rt[0], dt = rt[1];
                  gp_Pnt P;
                  gp_Vec Pu, Pv;
                  base.occ->D1(s, t, P, Pu, Pv);
                  x[0] = P.X(), x[1] = P.Y(), x[2] = P.Z();
                  xs[0] = ds * Pu.X(), xs[1] = ds * Pu.Y(), xs[2] = ds * Pu.Z();
                  xt[0] = dt * Pv.X(), xt[1] = dt * Pv.Y(), xt[2] = dt * Pv.Z();
                });
      std::vector<double> us = fs.x, vs = ft.x;
      for (int a = 2; a < base.occ->NbUKnots(); ++a) us.push_back(fs.inverse(base.occ->UKnot(a)));
      for (int b = 2; b < base.occ->NbVKnots(); ++b) vs.push_back(ft.inverse(base.occ->VKnot(b)));
      for (std::vector<double>* l : {&us, &vs}) {
        std::sort(l->begin(), l->end());
        l->erase(std::unique(l->begin(), l->end()), l->end());
      }
      expectProps(blob, propsOver(f, us, vs), std::to_string(seed) + " mapped " + base.name);
    }
  }
}

// The hooks of the evaluators for the span of one test, given back after.
class DerivHooksScope {
 public:
  explicit DerivHooksScope(const SgmPsDerivHooks& hooks) : saved_(SgmPsGetDerivHooks()) { SgmPsSetDerivHooks(hooks); }
  ~DerivHooksScope() { SgmPsSetDerivHooks(saved_); }
  DerivHooksScope(const DerivHooksScope&) = delete;
  DerivHooksScope& operator=(const DerivHooksScope&) = delete;

 private:
  SgmPsDerivHooks saved_;
};

// Power grids of more cells along u than the trimmed area's first room of
// break values holds (chord breaks at every cell edge and middle), trimmed
// to a box with a square hole: the area by the loops' line integrals
// against the patches' rules over their parts inside the box and outside
// the hole.
// Point and first derivatives of a polynomial patch at (s, t), as
// sgmrand::powerPatchEval gives them, by running powers: for each coordinate
// and power of t, the sum over the powers of s and its s-derivative once per
// s, the powers of t and their derivatives once per t.
auto polyPatchSplit(const sgmrand::PowerPatch& p) {
  const int ku = std::min(p.ku, 12), kv = std::min(p.kv, 12);
  return split(
      [&p, ku, kv](double s, double* r) {
        double sp[12] = {1.0};
        for (int i = 1; i < ku; ++i) sp[i] = sp[i - 1] * s;
        for (int d = 0; d < 3; ++d)
          for (int j = 0; j < kv; ++j) {
            double a = 0.0, as = 0.0;
            for (int i = 0; i < ku; ++i) {
              const double c = p.c[static_cast<size_t>((d * p.kv + j) * p.ku + i)];
              a += c * sp[i];
              if (i > 0) as += c * i * sp[i - 1];
            }
            r[2 * (d * kv + j)] = a, r[2 * (d * kv + j) + 1] = as;
          }
      },
      [kv](double t, double* r) {
        r[0] = 1.0, r[1] = 0.0;
        for (int j = 1; j < kv; ++j) r[2 * j] = r[2 * j - 2] * t, r[2 * j + 1] = j * r[2 * j - 2];
      },
      [kv](double, double, const double* rs, const double* rt, double* x, double* xs, double* xt) {
        for (int d = 0; d < 3; ++d) {
          x[d] = xs[d] = xt[d] = 0.0;
          for (int j = 0; j < kv; ++j) {
            const double a = rs[2 * (d * kv + j)], as = rs[2 * (d * kv + j) + 1];
            x[d] += a * rt[2 * j], xs[d] += as * rt[2 * j], xt[d] += a * rt[2 * j + 1];
          }
        }
      });
}

// Grids drawn from the seeds plus salt.
void expectTrimmedPowerGridAreas(unsigned salt) {
  const int cfg[][2] = {{1100, 1}, {1030, 2}};
  for (unsigned seed : {kSeeds[0], kSeeds[2]}) {
    std::mt19937 g(seed + salt);
    for (const auto& c : cfg) {
      if (c[1] > 1 && seed != kSeeds[0]) continue;
      const int a = c[0], b = c[1];
      const sgmrand::PatchSurface s = sgmrand::powerGridSurface(g, a, b);
      const float outer[4] = {0.1f, 0.93f, 0.05f, 0.8f}, hole[4] = {0.4f, 0.6f, 0.3f, 0.55f};
      const std::vector<int32_t> blob = sgmtest::trimmedWithHole(s.blob, outer, hole);
      // Each cell's share of a box, in the cell's own parameters.
      const auto part = [&](const sgmrand::PowerPatch& p, int i, int j, const float* box) {
        const double s0 = std::max(0.0, a * static_cast<double>(box[0]) - i),
                     s1 = std::min(1.0, a * static_cast<double>(box[1]) - i);
        const double t0 = std::max(0.0, b * static_cast<double>(box[2]) - j),
                     t1 = std::min(1.0, b * static_cast<double>(box[3]) - j);
        if (!(s1 > s0) || !(t1 > t0)) return 0.0;
        return rectProps(polyPatchSplit(p), s0, s1, t0, t1, 1e-11).area;
      };
      double want = 0.0;
      for (int k = 0; k < a * b; ++k) {
        const sgmrand::PowerPatch& p = s.patches[static_cast<size_t>(k)];
        ASSERT_FALSE(p.rational) << s.name;
        want += part(p, k / b, k % b, outer) - part(p, k / b, k % b, hole);
      }
      EXPECT_NEAR(SgmBlobSurfaceArea(blob.data()), want, 1e-7 * want) << seed << " " << s.name;
    }
  }
}

TEST(SgmSurfaceJoints, TrimmedPowerGridsOfMoreCellsThanTheFirstBreakRoom) {
  // The breaks of the geometry itself: without the modeller tools' chord
  // parameters, which a session or an earlier test may have installed.
  const DerivHooksScope scope{SgmPsDerivHooks{}};
  expectTrimmedPowerGridAreas(43);
}

// The same grids with the modeller tools' chord parameters installed, as a
// running session has them: their lists of cell edges and middles join the
// breaks the area is measured between.
TEST(SgmSurfaceJoints, TrimmedPowerGridsWithTheModellerToolsChordParameters) {
  SgmPsDerivHooks hooks = SgmPsGetDerivHooks();
  hooks.paramBreaksA = SURFACE_CHORD_PARAMS;
  hooks.paramBreaksB = SURFACE_CHORD_PARAMS_B;
  const DerivHooksScope scope{hooks};
  // Grids of their own: an area measured before is remembered by its words.
  expectTrimmedPowerGridAreas(53);
}

// Single bicubic Bezier patches (form 1009, no joints: the unit square
// whole) over jittered nets with heights up to 1.5, against the Bernstein
// form of the same single-precision net.
TEST(SgmSurfaceJoints, BezierPatchesWhole) {
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 47);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int n = 0; n < 4; ++n) {
      // Control point (k along u, m along v) of coordinate c at word 16 c + 4 m + k.
      double net[3][16];
      for (int m = 0; m < 4; ++m)
        for (int k = 0; k < 4; ++k) {
          net[0][4 * m + k] = sgmrand::fl(2.0 * k + 0.4 * unit(g));
          net[1][4 * m + k] = sgmrand::fl(1.5 * m + 0.4 * unit(g));
          net[2][4 * m + k] = sgmrand::fl(1.5 * unit(g));
        }
      std::vector<int32_t> data;
      for (const auto& c : net)
        for (double x : c) data.push_back(sgmrand::word(static_cast<float>(x)));
      const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BEZIER_PATCH, 1, 1, data);
      const auto bernstein = [](double t, double* b, double* d) {
        const double a = 1 - t;
        b[0] = a * a * a, b[1] = 3 * t * a * a, b[2] = 3 * t * t * a, b[3] = t * t * t;
        d[0] = -3 * a * a, d[1] = 3 * a * a - 6 * t * a, d[2] = 6 * t * a - 3 * t * t, d[3] = 3 * t * t;
      };
      const auto f = [&](double u, double v, double* x, double* xs, double* xt) {
        double bu[4], du[4], bv[4], dv[4];
        bernstein(u, bu, du), bernstein(v, bv, dv);
        for (int c = 0; c < 3; ++c) {
          x[c] = xs[c] = xt[c] = 0.0;
          for (int m = 0; m < 4; ++m)
            for (int k = 0; k < 4; ++k) {
              const double p = net[c][4 * m + k];
              x[c] += bu[k] * bv[m] * p, xs[c] += du[k] * bv[m] * p, xt[c] += bu[k] * dv[m] * p;
            }
        }
      };
      expectProps(blob, propsOver(f, {0.0, 1.0}, {0.0, 1.0}),
                  std::to_string(seed) + " bezier patch " + std::to_string(n));
    }
  }
}

}  // namespace sgmsurfjoints
