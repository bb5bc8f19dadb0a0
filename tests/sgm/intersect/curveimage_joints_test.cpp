// The joints of curves of every stored form and the images on a face of
// curves with C0 joints: polylines with vertices from 1.5e-6 to 1e-4 apart
// in their parameter, composites of a polyline and a B-spline with joints
// of multiplicity the degree, and curves on a B-spline surface with poles
// and C0 knot lines running across those lines. Distances to the curves are
// measured by the test's own evaluation (straight sides in closed form, the
// modelling library's curves and surfaces elsewhere).
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geom/build/curvejoints.h"
#include "geom/eval/geocurve.h"
#include "ixfixtures.h"
#include "ixsplit.h"
#include "sgm/intersect/curveimage.h"
#include "sgm/sgmmassprop.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/geom/trimarea.h"
#include "tests/sgm/sgmocct.h"
#include "tests/sgm/sgmrandgeom.h"

namespace {

using geomtest::fl;
using geomtest::word;

class CurveImageJoints : public ixtest::NearestHookTest {};

struct P3 {
  double x, y, z;
};

// Polyline data: stride 3, the breakpoints (single precision), the vertices.
std::vector<int32_t> cjPolylineData(const std::vector<double>& breaks, const std::vector<P3>& v) {
  std::vector<int32_t> d = {3, static_cast<int32_t>(v.size())};
  for (double b : breaks) d.push_back(word(b));
  for (const P3& p : v) d.insert(d.end(), {word(p.x), word(p.y), word(p.z)});
  return d;
}

// Increasing breakpoints from 0 to 1 of n vertices: a third of the gaps
// narrow (1.5e-6 to 1e-4), the rest wide, every value a float.
std::vector<double> cjBreaks(std::mt19937& g, int n) {
  std::uniform_real_distribution<double> unit(0.0, 1.0), narrow(std::log(1.5e-6), std::log(1e-4));
  std::vector<double> gaps(static_cast<size_t>(n - 1));
  for (double& x : gaps) x = 0.5 + unit(g);
  double wide = 0.0;
  std::vector<bool> thin(gaps.size());
  for (size_t i = 0; i < gaps.size(); ++i) {
    thin[i] = i > 0 && i + 1 < gaps.size() && unit(g) < 0.33;
    if (!thin[i]) wide += gaps[i];
  }
  std::vector<double> b = {0.0};
  double at = 0.0;
  for (size_t i = 0; i < gaps.size(); ++i) {
    const double step = thin[i] ? std::exp(narrow(g)) : 0.97 * gaps[i] / wide;
    double next = fl(at + step);
    while (next - at < 1.2e-6) next = fl(next + 1e-7);
    b.push_back(next);
    at = next;
  }
  for (double& x : b) x = fl(x / at);
  b.back() = 1.0;
  return b;
}

// The vertices of a zigzag from (4, 20) to (36, 20) in the plane z = 0:
// x advancing 0.3 to 1 units a side (scaled to the width), y swinging by
// 0.5 to 2.5, so that every vertex is a corner.
std::vector<P3> cjZigzag(std::mt19937& g, int n, double x0 = 4.0, double x1 = 36.0) {
  std::uniform_real_distribution<double> step(0.3, 1.0), swing(0.5, 2.5);
  std::vector<double> xs = {0.0};
  for (int i = 1; i < n; ++i) xs.push_back(xs.back() + step(g));
  std::vector<P3> v;
  for (int i = 0; i < n; ++i) {
    const double y = i == 0 || i == n - 1 ? 20.0 : 20.0 + (i % 2 ? 1 : -1) * swing(g);
    v.push_back({fl(x0 + (x1 - x0) * xs[static_cast<size_t>(i)] / xs.back()), fl(y), 0.0});
  }
  return v;
}

double cjToSide(const P3& a, const P3& b, const P3& q) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z, ll = dx * dx + dy * dy + dz * dz;
  const double s = ll > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy + (q.z - a.z) * dz) / ll, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + s * dx - q.x, a.y + s * dy - q.y, a.z + s * dz - q.z);
}

// Distance from q to a curve given as a function of t with smooth pieces
// between `breaks` (0 and 1 included): each piece cut until its chords are
// shorter than `chord` (a rational surface's weights to 20 move a curve on
// it fast over short stretches of its parameter), then golden sections
// over the three chords about the nearest.
class CjCurveDistance {
 public:
  CjCurveDistance(std::function<P3(double)> f, const std::vector<double>& breaks, double chord) : f_(std::move(f)) {
    for (size_t k = 0; k + 1 < breaks.size(); ++k) {
      if (k == 0) add(breaks[0]);
      cut(breaks[k], f_(breaks[k]), breaks[k + 1], f_(breaks[k + 1]), chord, 0);
    }
  }
  double operator()(const P3& q) const {
    size_t near = 0;
    double best = 1e30;
    for (size_t j = 0; j + 1 < p_.size(); ++j)
      if (const double d = cjToSide(p_[j], p_[j + 1], q); d < best) best = d, near = j;
    auto dist = [&](double t) {
      const P3 p = f_(t);
      return std::hypot(p.x - q.x, p.y - q.y, p.z - q.z);
    };
    double lo = t_[near > 0 ? near - 1 : 0], hi = t_[std::min(near + 2, t_.size() - 1)];
    double out = std::min(dist(t_[near]), dist(t_[near + 1]));
    const double r = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int it = 0; it < 80; ++it) {
      const double m1 = hi - r * (hi - lo), m2 = lo + r * (hi - lo);
      if (dist(m1) < dist(m2))
        hi = m2;
      else
        lo = m1;
    }
    return std::min(out, dist(0.5 * (lo + hi)));
  }

 private:
  void add(double t) { t_.push_back(t), p_.push_back(f_(t)); }
  void cut(double a, const P3& pa, double b, const P3& pb, double chord, int depth) {
    const double m = 0.5 * (a + b);
    const P3 pm = f_(m);
    const bool longer = std::hypot(pb.x - pa.x, pb.y - pa.y, pb.z - pa.z) > chord ||
                        std::hypot(pm.x - pa.x, pm.y - pa.y, pm.z - pa.z) > chord;
    if (depth < 40 && (depth < 6 || longer)) {
      cut(a, pa, m, pm, chord, depth + 1);
      cut(m, pm, b, pb, chord, depth + 1);
      return;
    }
    add(b);
  }
  std::function<P3(double)> f_;
  std::vector<double> t_;
  std::vector<P3> p_;
};

struct CjImage {
  int status = -1, nseg = 0, nruns = 0;
  std::vector<float> segs;
};

CjImage cjImage(std::vector<int32_t> curve, std::vector<int32_t> face, float tol, int start = 4, int end = 2) {
  CjImage o;
  const int room = TsCurveImageRoom(curve.data(), face.data(), &tol);
  o.segs.assign(12 * static_cast<size_t>(room), 0.0f);
  std::vector<int> runs(static_cast<size_t>(room));
  float box[4];
  const int extend = 0;
  TS_CURVE_TO_TRIM_SEGMENTS(curve.data(), face.data(), &tol, &extend, &start, &end, &o.nseg, o.segs.data(), &o.nruns,
                            runs.data(), box, &o.status);
  return o;
}

// Checks an image: every (u, v) of it in the unit square; every segment end
// and quarter point, mapped by `at`, within tol of the curve; every corner
// within tol of the image.
void cjCheck(const CjImage& im, const std::function<P3(double, double)>& at, const std::function<double(P3)>& toCurve,
             const std::vector<P3>& corners, double tol, const std::string& what) {
  ASSERT_EQ(im.status, 0) << what;
  ASSERT_GT(im.nseg, 0) << what;
  double worst = 0.0, outside = 0.0;
  std::vector<P3> dense;
  for (int i = 0; i < im.nseg; ++i) {
    const float* g = &im.segs[12 * static_cast<size_t>(i)];
    for (int k = 0; k <= 16; ++k) {
      const double s = k / 16.0;
      const double u = trimarea::hermite(g[0], g[1], g[2], g[3], s), v = trimarea::hermite(g[4], g[5], g[6], g[7], s);
      outside = std::max({outside, -u, u - 1.0, -v, v - 1.0});
      const P3 p = at(std::clamp(u, 0.0, 1.0), std::clamp(v, 0.0, 1.0));
      dense.push_back(p);
      if (k % 4 == 0) worst = std::max(worst, toCurve(p));
    }
  }
  EXPECT_LE(outside, 1e-6) << what << ": image outside the face's square";
  EXPECT_LT(worst, tol) << what << ": image point off the curve (" << im.nseg << " segments)";
  // A corner's distance to the image: the nearest chord of the dense
  // points, then golden sections along that segment beside it.
  double worstCorner = 0.0;
  for (const P3& c : corners) {
    double best = 1e30;
    size_t near = 0;
    for (size_t j = 0; j + 1 < dense.size(); ++j)
      if (const double d = cjToSide(dense[j], dense[j + 1], c); d < best) best = d, near = j;
    const size_t seg = near / 17;
    const float* g = &im.segs[12 * seg];
    auto dist = [&](double s) {
      const P3 p = at(std::clamp(trimarea::hermite(g[0], g[1], g[2], g[3], s), 0.0, 1.0),
                      std::clamp(trimarea::hermite(g[4], g[5], g[6], g[7], s), 0.0, 1.0));
      return std::hypot(p.x - c.x, p.y - c.y, p.z - c.z);
    };
    double lo = std::max(0.0, (static_cast<double>(near % 17) - 1) / 16.0), hi = std::min(1.0, (near % 17 + 2) / 16.0);
    const double r = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int it = 0; it < 60; ++it) {
      const double m1 = hi - r * (hi - lo), m2 = lo + r * (hi - lo);
      if (dist(m1) < dist(m2))
        hi = m2;
      else
        lo = m1;
    }
    best = std::min(best, dist(0.5 * (lo + hi)));
    worstCorner = std::max(worstCorner, best);
  }
  EXPECT_LT(worstCorner, tol) << what << ": a corner cut off";
}

std::vector<int32_t> cjPlaneFace() {
  return ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 40, 0, 40), {{0.1f, 0.9f, 0.1f, 0.9f}}, true);
}

}  // namespace

// Joints of every form read exactly from the stored values: a polyline's
// vertices (gaps down to 1.5e-6) through a reversed, narrowed range; the
// breaks of piecewise Hermite and power cubics; an offset's base's; a
// composite's member bounds and its members' own joints; a B-spline's knots
// however close; a curve on a surface at its chain's bounds and at its
// crossings of the surface's joints. Each corner's one-sided derivatives
// are the sides' own.
TEST(CurveJoints, EveryFormListsItsExactJointsAndCorners) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 g(seed);
    const int n = std::uniform_int_distribution<int>(12, 40)(g);
    const std::vector<double> b = cjBreaks(g, n);
    const std::vector<P3> v = cjZigzag(g, n);
    // A range [r0, r1] inside [0, 1], read backwards: the blob's t at a
    // break x is (r1 - x) / (r1 - r0).
    const double r0 = fl(b[1] * 0.5), r1 = fl(1.0 - 0.5 * (1.0 - b[static_cast<size_t>(n - 2)]));
    const std::vector<int32_t> poly = geomtest::curveBlob(108, cjPolylineData(b, v), r0, r1, 1);
    const std::vector<double> joints = GeomCurveJointParams(poly.data());
    std::vector<double> want;
    for (double x : b)
      if (x > r0 && x < r1) want.push_back((r1 - x) / (r1 - r0));
    std::sort(want.begin(), want.end());
    ASSERT_EQ(joints.size(), want.size()) << "seed " << seed;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(joints[i], want[i], 1e-14) << "seed " << seed;
    // Every vertex inside the range is a corner; the derivative on each
    // side is that side's vector over its parameter step, times the
    // range's step (reversed).
    const std::vector<GeomCurveCorner> corners = GeomCurveCorners(poly.data(), 1.0, 0.0);
    ASSERT_EQ(corners.size(), want.size()) << "seed " << seed;
    for (const GeomCurveCorner& c : corners) {
      const double x = r1 - c.t * (r1 - r0);
      const size_t i = static_cast<size_t>(std::lower_bound(b.begin(), b.end(), x - 1e-9) - b.begin());
      ASSERT_TRUE(i > 0 && i + 1 < b.size());
      // t grows against x: the left side (smaller t) is the side after the vertex.
      const P3 &a = v[i], &after = v[i + 1], &before = v[i - 1];
      const double ka = -(r1 - r0) / (b[i + 1] - b[i]), kb = -(r1 - r0) / (b[i] - b[i - 1]);
      EXPECT_NEAR(c.left[0], (after.x - a.x) * ka, 1e-6 * std::fabs(ka)) << "seed " << seed;
      EXPECT_NEAR(c.left[1], (after.y - a.y) * ka, 1e-6 * std::fabs(ka)) << "seed " << seed;
      EXPECT_NEAR(c.right[0], (a.x - before.x) * kb, 1e-6 * std::fabs(kb)) << "seed " << seed;
      EXPECT_NEAR(c.right[1], (a.y - before.y) * kb, 1e-6 * std::fabs(kb)) << "seed " << seed;
    }
    EXPECT_TRUE(std::is_sorted(corners.begin(), corners.end(),
                               [](const GeomCurveCorner& p, const GeomCurveCorner& q) { return p.t > q.t; }));

    // The same zigzag as piecewise Hermite cubics (101) over the breaks and
    // as power cubics (103) over the breaks stretched to [2, 5], which the
    // evaluator runs over from first to last.
    for (const int32_t form : {101, 103}) {
      std::vector<int32_t> d = {n - 1};
      std::vector<double> stored;
      for (double x : b) stored.push_back(fl(form == 101 ? x : 2.0 + 3.0 * x));
      for (double x : stored) d.push_back(word(x));
      for (int i = 0; i + 1 < n; ++i) {
        const P3 &p = v[static_cast<size_t>(i)], &q = v[static_cast<size_t>(i) + 1];
        const double h = stored[static_cast<size_t>(i) + 1] - stored[static_cast<size_t>(i)];
        for (const auto& [a0, a1] : {std::pair{p.x, q.x}, std::pair{p.y, q.y}, std::pair{p.z, q.z}}) {
          if (form == 101)
            geomtest::append(d, {a0, a1, a1 - a0, a1 - a0});
          else
            geomtest::append(d, {0.0, 0.0, (a1 - a0) / h, a0});
        }
      }
      const std::vector<int32_t> pw = geomtest::curveBlob(form, d);
      std::vector<double> pwant;
      for (size_t i = 1; i + 1 < stored.size(); ++i)
        pwant.push_back((stored[i] - stored.front()) / (form == 101 ? 1.0 : stored.back() - stored.front()));
      const std::vector<double> pj = GeomCurveJointParams(pw.data());
      ASSERT_EQ(pj.size(), pwant.size()) << "form " << form << " seed " << seed;
      for (size_t i = 0; i < pwant.size(); ++i) EXPECT_NEAR(pj[i], pwant[i], 1e-14) << "form " << form;
      EXPECT_EQ(GeomCurveCorners(pw.data(), 0.0, 1.0).size(), pwant.size()) << "form " << form << " seed " << seed;
    }

    // An offset (113) of the zigzag by 0.3 in its plane, about the z axis:
    // the base's joints and corners.
    {
      const std::vector<int32_t> base = geomtest::curveBlob(108, cjPolylineData(b, v));
      std::vector<int32_t> d = {9, 1, 0};
      geomtest::append(d, {0.0, 0.0, 1.0, 0.3, 0.0});
      d.insert(d.end(), base.begin(), base.end());
      const std::vector<int32_t> off = geomtest::curveBlob(113, d);
      const std::vector<double> oj = GeomCurveJointParams(off.data());
      ASSERT_EQ(oj.size(), b.size() - 2) << "seed " << seed;
      for (size_t i = 0; i < oj.size(); ++i) EXPECT_NEAR(oj[i], b[i + 1], 1e-14) << "seed " << seed;
      EXPECT_EQ(GeomCurveCorners(off.data(), 0.0, 1.0).size(), oj.size()) << "seed " << seed;
    }

    // A composite of the whole polyline over [0, s] and a B-spline of
    // degree 2 with knots of multiplicity 2 over [s, 1].
    const double s = fl(0.3 + 0.4 * std::uniform_real_distribution<double>(0, 1)(g));
    const std::vector<int32_t> whole = geomtest::curveBlob(108, cjPolylineData(b, v));
    const double k1 = fl(0.5), k2 = fl(0.5 + 3e-6);
    const std::vector<double> knots = {0, 0, 0, k1, k1, k2, k2, 1, 1, 1};
    std::vector<sgmocct::Pt> pts = {{36, 20, 0}, {37, 22, 0}, {38, 20, 0}, {39, 21, 0},
                                    {39, 23, 0}, {38, 24, 0}, {37, 25, 0}};
    const sgmocct::SplineCurve sc = sgmocct::splineCurve(3, knots, pts, {});
    const std::vector<int32_t> spline = geomtest::curveBlob(102, sc.data);
    std::vector<int32_t> data = {2, word(0.0), word(s), word(1.0), 7, static_cast<int32_t>(7 + whole.size())};
    data.insert(data.end(), whole.begin(), whole.end());
    data.insert(data.end(), spline.begin(), spline.end());
    const std::vector<int32_t> comp = geomtest::curveBlob(105, data);
    std::vector<double> cw;
    for (size_t i = 1; i + 1 < b.size(); ++i) cw.push_back(fl(0.0) + b[i] * s);
    cw.push_back(s);
    cw.push_back(s + k1 * (1.0 - s));
    cw.push_back(s + k2 * (1.0 - s));
    const std::vector<double> cj = GeomCurveJointParams(comp.data());
    ASSERT_EQ(cj.size(), cw.size()) << "seed " << seed;
    for (size_t i = 0; i < cw.size(); ++i) EXPECT_NEAR(cj[i], cw[i], 1e-14) << "seed " << seed;
    // Every one a corner: the zigzag's vertices, the turn where the spline
    // begins, and both ends of the knot pair 3e-6 apart.
    const std::vector<GeomCurveCorner> cc = GeomCurveCorners(comp.data(), 0.0, 1.0);
    EXPECT_EQ(cc.size(), cw.size()) << "seed " << seed;
  }

  // A curve on a B-spline surface with C0 knot lines and a pole, its chain
  // one straight segment across the square: the chain's crossings of the
  // surface's joints, to the rounding of the chain's cubic.
  for (unsigned seed = 5; seed <= 7; ++seed) {
    std::mt19937 g(seed);
    const sgmrand::Surface surf = sgmrand::wideSurface(g, 3, 3, 6, 5, seed % 2 == 1, 1);
    std::vector<double> ju, jv;
    ASSERT_TRUE(SgmSurfaceKnotBreaks(surf.blob.data(), &ju, &jv));
    // Values exact in single precision and their differences too: the
    // chain is a straight line of the parameters.
    const double u0 = 1.0 / 32, u1 = 31.0 / 32, v0 = (16.0 + seed) / 64, v1 = (48.0 - seed) / 64;
    std::vector<int32_t> d = {2,
                              14,
                              1,
                              word(0.0),
                              word(1.0),
                              word(u0),
                              word(u1),
                              word(u1 - u0),
                              word(u1 - u0),
                              word(v0),
                              word(v1),
                              word(v1 - v0),
                              word(v1 - v0)};
    d.insert(d.end(), surf.blob.begin(), surf.blob.end());
    const std::vector<int32_t> on = geomtest::curveBlob(110, d);
    std::vector<double> want;
    for (double x : ju) want.push_back((x - u0) / (u1 - u0));
    for (double y : jv) want.push_back((y - v0) / (v1 - v0));
    want.erase(std::remove_if(want.begin(), want.end(), [](double t) { return !(t > 1e-9 && t < 1 - 1e-9); }),
               want.end());
    std::sort(want.begin(), want.end());
    const std::vector<double> got = GeomCurveJointParams(on.data(), SgmSurfaceKnotBreaks);
    ASSERT_EQ(got.size(), want.size()) << surf.name;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << surf.name;
    // Without the surface's joints only the chain's own bounds: none inside.
    EXPECT_TRUE(GeomCurveJointParams(on.data()).empty());
  }
}

// Images of jointed curves on a plane face: polylines of 12 to 60 corners
// with vertices down to 1.5e-6 apart in their parameter (many pairs closer
// than 1e-4), and composites of such a polyline and a B-spline whose knot
// pairs 3e-6 apart make C0 joints.
TEST_F(CurveImageJoints, PolylinesAndCompositesOnAPlaneFace) {
  const float tol = 0.005f;
  const std::vector<int32_t> face = cjPlaneFace();
  auto at = [](double u, double v) { return P3{40 * u, 40 * v, 0}; };
  for (unsigned seed = 31; seed <= 35; ++seed) {
    std::mt19937 g(seed);
    const int n = std::uniform_int_distribution<int>(12, 60)(g);
    const std::vector<double> b = cjBreaks(g, n);
    const std::vector<P3> v = cjZigzag(g, n);
    auto toPoly = [&](const P3& q) {
      double best = 1e30;
      for (size_t i = 0; i + 1 < v.size(); ++i) best = std::min(best, cjToSide(v[i], v[i + 1], q));
      return best;
    };
    const std::vector<P3> inner(v.begin() + 1, v.end() - 1);
    cjCheck(cjImage(geomtest::curveBlob(108, cjPolylineData(b, v)), face, tol), at, toPoly, inner, tol,
            "polyline seed " + std::to_string(seed));

    // The same zigzag squeezed into [4, 26], then a B-spline on to x = 36
    // with C0 joints at two knot pairs.
    const std::vector<P3> w = cjZigzag(g, n, 4.0, 26.0);
    const std::vector<int32_t> poly = geomtest::curveBlob(108, cjPolylineData(b, w));
    const double k1 = fl(0.35), k2 = fl(0.35 + 3e-6), k3 = fl(0.7), k4 = fl(0.7 + 2e-5);
    const std::vector<double> knots = {0, 0, 0, k1, k1, k2, k2, k3, k3, k4, k4, 1, 1, 1};
    std::vector<sgmocct::Pt> pts = {{26, 20, 0}, {27.5, 22, 0}, {29, 20, 0},   {30, 18.5, 0}, {31, 21, 0}, {32, 23, 0},
                                    {33, 20, 0}, {34, 22, 0},   {34.5, 19, 0}, {35, 21, 0},   {36, 20, 0}};
    ASSERT_EQ(pts.size() + 3, knots.size());
    const sgmocct::SplineCurve sc = sgmocct::splineCurve(3, knots, pts, {});
    const std::vector<int32_t> spline = geomtest::curveBlob(102, sc.data);
    const double s = 0.6;
    std::vector<int32_t> data = {2, word(0.0), word(s), word(1.0), 7, static_cast<int32_t>(7 + poly.size())};
    data.insert(data.end(), poly.begin(), poly.end());
    data.insert(data.end(), spline.begin(), spline.end());
    std::vector<P3> corners(w.begin() + 1, w.end());
    for (double k : {k1, k2, k3, k4}) {
      const gp_Pnt p = sc.occ->Value(k);
      corners.push_back({p.X(), p.Y(), p.Z()});
    }
    const CjCurveDistance toSpline(
        [&](double t) {
          const gp_Pnt p = sc.occ->Value(t);
          return P3{p.X(), p.Y(), p.Z()};
        },
        {0.0, k1, k2, k3, k4, 1.0}, 0.02);
    auto toComp = [&](const P3& q) {
      double best = 1e30;
      for (size_t i = 0; i + 1 < w.size(); ++i) best = std::min(best, cjToSide(w[i], w[i + 1], q));
      return std::min(best, toSpline(q));
    };
    cjCheck(cjImage(geomtest::curveBlob(105, data), face, tol), at, toComp, corners, tol,
            "composite seed " + std::to_string(seed));
  }
}

// Curves on B-spline faces with C0 knot lines, narrow spans and a pole,
// running across the face in a straight line of the surface's parameters:
// their model-space corners lie where the line crosses the C0 lines. The
// image follows the curve (the library's surface along the line) and keeps
// every crossing of a knot line.
TEST_F(CurveImageJoints, CurvesOnASplineFaceAcrossItsKnotLines) {
  for (unsigned seed = 41; seed <= 44; ++seed) {
    std::mt19937 g(seed);
    const sgmrand::Surface surf = sgmrand::wideSurface(g, 3, 3, 5, 4, seed % 2 == 0, 1 + seed % 2);
    const std::vector<int32_t> face = ixtest::trimmed(surf.blob, {{0.03125f, 0.96875f, 0.03125f, 0.96875f}}, true);
    // A straight line of the parameters from the kept square's left side
    // to its right, every value and difference exact in single precision.
    const double u0 = 1.0 / 32, u1 = 31.0 / 32;
    const double v0 = (20.0 + 6 * (seed % 3)) / 64, v1 = (44.0 - 6 * (seed % 2)) / 64;
    std::vector<int32_t> d = {2,
                              14,
                              1,
                              word(0.0),
                              word(1.0),
                              word(u0),
                              word(u1),
                              word(u1 - u0),
                              word(u1 - u0),
                              word(v0),
                              word(v1),
                              word(v1 - v0),
                              word(v1 - v0)};
    d.insert(d.end(), surf.blob.begin(), surf.blob.end());
    const std::vector<int32_t> curve = geomtest::curveBlob(110, d);
    auto onCurve = [&](double t) {
      const gp_Pnt p = surf.occ->Value(u0 + t * (u1 - u0), v0 + t * (v1 - v0));
      return P3{p.X(), p.Y(), p.Z()};
    };
    // The curve's own evaluation is the library's surface along the line.
    double r[12] = {};
    int st = 1;
    CrvevlDbl(curve.data(), 0.37, 0, r, &st);
    ASSERT_EQ(st, 0);
    const P3 mid = onCurve(0.37);
    ASSERT_LT(std::hypot(r[0] - mid.x, r[1] - mid.y, r[2] - mid.z), 1e-5) << surf.name;
    std::vector<double> ju, jv, spans = {0.0, 1.0};
    ASSERT_TRUE(SgmSurfaceKnotBreaks(surf.blob.data(), &ju, &jv));
    for (double x : ju) spans.push_back((x - u0) / (u1 - u0));
    for (double y : jv) spans.push_back((y - v0) / (v1 - v0));
    spans.erase(std::remove_if(spans.begin(), spans.end(), [](double t) { return t < 0.0 || t > 1.0; }), spans.end());
    std::sort(spans.begin(), spans.end());
    std::vector<P3> corners;
    for (double t : spans)
      if (t > 0.0 && t < 1.0) corners.push_back(onCurve(t));
    const float tol = 0.002f;
    const CjCurveDistance toCurve(onCurve, spans, 0.01);
    cjCheck(
        cjImage(curve, face, tol),
        [&](double u, double v) {
          // The trimming box is the surface's unit square.
          const gp_Pnt p = surf.occ->Value(u, v);
          return P3{p.X(), p.Y(), p.Z()};
        },
        [&](const P3& q) { return toCurve(q); }, corners, tol, surf.name);
  }
}

// A polyline of 1,300 to 1,400 corners needs more segments than the least
// room of 1,200: the room follows the curve's joints and the image is
// delivered whole (status 2 with the fixed room).
TEST_F(CurveImageJoints, TheRoomFollowsTheCurvesJoints) {
  const float tol = 0.005f;
  const std::vector<int32_t> face = cjPlaneFace();
  std::mt19937 g(51);
  const int n = std::uniform_int_distribution<int>(1300, 1400)(g);
  const std::vector<double> b = cjBreaks(g, n);
  const std::vector<P3> v = cjZigzag(g, n);
  std::vector<int32_t> curve = geomtest::curveBlob(108, cjPolylineData(b, v));
  std::vector<int32_t> f = face;
  float t = tol;
  EXPECT_GE(TsCurveImageRoom(curve.data(), f.data(), &t), 16 * (n - 1));
  const CjImage im = cjImage(curve, face, tol);
  ASSERT_EQ(im.status, 0);
  EXPECT_GT(im.nseg, TS_CURVE_IMAGE_MAX_SEGMENTS);
  // Every vertex is an end of a segment of the image.
  double worst = 0.0;
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    double best = 1e30;
    for (int k = 0; k < im.nseg; ++k) {
      const float* s = &im.segs[12 * static_cast<size_t>(k)];
      best = std::min(best, std::hypot(40.0 * s[1] - v[i].x, 40.0 * s[5] - v[i].y));
    }
    worst = std::max(worst, best);
  }
  EXPECT_LT(worst, tol);
}
