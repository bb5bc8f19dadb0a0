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
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geocurvespline.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfbreaks.h"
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
