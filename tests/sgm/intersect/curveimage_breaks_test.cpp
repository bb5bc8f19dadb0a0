// Curve images of curves with more joints than the sampler's first room: a
// degree-1 zigzag of 450 to 900 corners turning by 33 to 90 degrees across
// the plane z = 0 over [0, 40]^2 kept on [4, 36]^2. Every corner, projected
// onto the plane by the modelling library, lies on the image, and every
// segment end lies on the curve by the library's projection onto it.
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <gp_Ax3.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "ixfixtures.h"
#include "ixsplit.h"
#include "sgm/intersect/curveimage.h"
#include "sgm/sgmsurface.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/geom/trimarea.h"
#include "tests/sgm/sgmocct.h"

namespace {

class CurveImageBreaks : public ixtest::NearestHookTest {};

// A point of a parameter-plane segment at s in [0, 1].
void ciSegmentPoint(const float* g, double s, double* u, double* v) {
  *u = trimarea::hermite(g[0], g[1], g[2], g[3], s), *v = trimarea::hermite(g[4], g[5], g[6], g[7], s);
}

// The image of a curve on a face as model-space points: each segment at
// eight steps and its last end, mapped by `at` from the face's unit square.
template <class Map>
std::vector<gp_Pnt> ciImagePoints(const std::vector<float>& segs, int nseg, Map at) {
  std::vector<gp_Pnt> image;
  for (int i = 0; i < nseg; ++i)
    for (int k = 0; k <= 8; ++k) {
      if (k == 8 && i + 1 < nseg) continue;
      double u = 0, v = 0;
      ciSegmentPoint(&segs[12 * static_cast<size_t>(i)], k / 8.0, &u, &v);
      image.push_back(at(u, v));
    }
  return image;
}

// Distance to a curve of C0 joints at `breaks`: about the nearest of 65
// samples a span, in that span and two on either side, the nearest sample
// of each polished by Newton steps in its span, the library's projection
// onto it and its ends; where that leaves the point farther than `dense`,
// Newton steps from every sample.
class CiCurveDistance {
 public:
  CiCurveDistance(const Handle(Geom_BSplineCurve) & c, const std::vector<double>& breaks, double dense)
      : c_(c), dense_(dense) {
    at_ = {c->FirstParameter()};
    for (double b : breaks) at_.push_back(geomtest::fl(b));
    at_.push_back(c->LastParameter());
    for (size_t k = 0; k + 1 < at_.size(); ++k)
      for (int i = 0; i <= 64; ++i) {
        const double t = at_[k] + (at_[k + 1] - at_[k]) * i / 64.0;
        samples_.push_back({c->Value(t), k, t});
        xyz_.insert(xyz_.end(), {samples_.back().p.X(), samples_.back().p.Y(), samples_.back().p.Z()});
      }
  }
  double operator()(const gp_Pnt& q) const {
    size_t near = 0;
    double best = 1e30;
    const double qx = q.X(), qy = q.Y(), qz = q.Z();
    const double* x = xyz_.data();
    for (size_t i = 0; i < samples_.size(); ++i, x += 3) {
      const double dx = x[0] - qx, dy = x[1] - qy, dz = x[2] - qz, d = dx * dx + dy * dy + dz * dz;
      if (d < best) best = d, near = samples_[i].span;
    }
    best = std::sqrt(best);
    for (size_t k = near > 1 ? near - 2 : 0; k <= near + 2 && k + 1 < at_.size(); ++k) {
      // Newton steps on the distance from the span's nearest sample, held in
      // the span.
      double t = 0.0, start = 1e30;
      for (int i = 0; i <= 64; ++i)
        if (const Sample& s = samples_[65 * k + static_cast<size_t>(i)]; s.p.Distance(q) < start)
          start = s.p.Distance(q), t = s.t;
      for (int it = 0; it < 30; ++it) {
        gp_Pnt p;
        gp_Vec d1, d2;
        c_->D2(t, p, d1, d2);
        best = std::min(best, p.Distance(q));
        const gp_Vec r(q, p);
        const double f = r.Dot(d1), df = d1.SquareMagnitude() + r.Dot(d2);
        if (!(df > 0.0)) break;
        t = std::clamp(t - f / df, at_[k], at_[k + 1]);
      }
      best = std::min({best, q.Distance(c_->Value(at_[k])), q.Distance(c_->Value(at_[k + 1]))});
      GeomAPI_ProjectPointOnCurve onSpan(q, c_, at_[k], at_[k + 1]);
      if (onSpan.NbPoints() > 0) best = std::min(best, onSpan.LowerDistance());
    }
    // A point left farther than `dense` is measured by Newton steps from
    // every sample of every span.
    if (best > dense_)
      for (const Sample& s : samples_) {
        double t = s.t;
        for (int it = 0; it < 30; ++it) {
          gp_Pnt p;
          gp_Vec d1, d2;
          c_->D2(t, p, d1, d2);
          best = std::min(best, p.Distance(q));
          const gp_Vec r(q, p);
          const double f = r.Dot(d1), df = d1.SquareMagnitude() + r.Dot(d2);
          if (!(df > 0.0)) break;
          t = std::clamp(t - f / df, at_[s.span], at_[s.span + 1]);
        }
      }
    return best;
  }

 private:
  Handle(Geom_BSplineCurve) c_;
  double dense_;
  std::vector<double> at_;
  struct Sample {
    gp_Pnt p;
    size_t span;
    double t;
  };
  std::vector<Sample> samples_;
  std::vector<double> xyz_;
};

// Farthest image point from the curve.
double ciFarthestFromCurve(const std::vector<gp_Pnt>& image, const CiCurveDistance& toCurve) {
  double worst = 0.0;
  for (const gp_Pnt& q : image) worst = std::max(worst, toCurve(q));
  return worst;
}

// Distance from p to the polyline through the image points.
double ciToImage(const std::vector<gp_Pnt>& image, const gp_Pnt& p) {
  double best = 1e30;
  for (size_t j = 0; j + 1 < image.size(); ++j) {
    const gp_Vec ab(image[j], image[j + 1]), ap(image[j], p);
    const double ll = ab.SquareMagnitude();
    const double s = ll > 0 ? std::clamp(ab.Dot(ap) / ll, 0.0, 1.0) : 0.0;
    best = std::min(best, image[j].Translated(s * ab).Distance(p));
  }
  return best;
}

// The full knot vector of a clamped curve of the given degree whose
// interior knots are `breaks`, each repeated `mult` times.
std::vector<double> ciKnots(int degree, const std::vector<double>& breaks, int mult) {
  std::vector<double> k(static_cast<size_t>(degree) + 1, 0.0);
  for (double b : breaks) k.insert(k.end(), static_cast<size_t>(mult), b);
  k.insert(k.end(), static_cast<size_t>(degree) + 1, 1.0);
  return k;
}

// Interior break values in (0, 1): spans of random widths, one in four of
// them narrow (1e-5 to 1e-4 of the range), as single-precision values.
std::vector<double> ciBreaks(std::mt19937& g, int count) {
  std::uniform_real_distribution<double> wide(0.5, 1.5), narrow(1e-5, 1e-4), pick(0.0, 1.0);
  std::vector<double> w(static_cast<size_t>(count) + 1);
  for (double& x : w) x = wide(g);
  double sum = 0.0;
  for (double x : w) sum += x;
  for (double& x : w) x /= sum;
  for (double& x : w)
    if (pick(g) < 0.25) x = narrow(g);
  sum = 0.0;
  std::vector<double> out;
  for (size_t i = 0; i + 1 < w.size(); ++i) out.push_back(sum += w[i]);
  for (double& x : out) x = geomtest::fl(x / (sum + w.back()));
  return out;
}

}  // namespace

// Curves of degree 2 and 3 with 20 to 50 C0 joints (every interior knot of
// multiplicity the degree), sharp turns between curved spans and narrow
// spans, across a plane face: the image lies within the tolerance of the
// curve at every point of every segment, and every joint lies on the image.
TEST_F(CurveImageBreaks, TheImageOfACurveWithCornersFollowsBothSidesOfEachCorner) {
  for (unsigned seed = 11; seed <= 16; ++seed) {
    std::mt19937 g(seed);
    const int degree = seed % 2 == 0 ? 2 : 3;
    const int joints = std::uniform_int_distribution<int>(20, 50)(g);
    std::uniform_real_distribution<double> swing(-1.5, 1.5);
    const std::vector<double> breaks = ciBreaks(g, joints);
    const std::vector<double> knots = ciKnots(degree, breaks, degree);
    // Poles advance in x from 4 to 36 at the parameter's pace and swing in
    // y about 20, so each joint turns sharply and the curve stays on the
    // face's kept square.
    const int n = static_cast<int>(knots.size()) - degree - 1;
    std::vector<sgmocct::Pt> pts;
    for (int i = 0; i < n; ++i) {
      double greville = 0.0;
      for (int j = 1; j <= degree; ++j) greville += knots[static_cast<size_t>(i + j)];
      greville /= degree;
      const double y = i == 0 || i == n - 1 ? 20.0 : 20.0 + swing(g);
      pts.push_back({4.0 + 32.0 * greville, y, 0.0});
    }
    const sgmocct::SplineCurve sc = sgmocct::splineCurve(degree + 1, knots, pts, {});
    std::vector<int32_t> curve = geomtest::curveBlob(102, sc.data);
    std::vector<int32_t> face =
        ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 40, 0, 40), {{0.1f, 0.9f, 0.1f, 0.9f}}, true);
    const float tol = 0.005f;
    std::vector<float> segs(12 * static_cast<size_t>(TsCurveImageRoom(curve.data(), face.data(), &tol)));
    std::vector<int> runs(segs.size() / 12);
    float box[4];
    int start = 4, end = 2, nseg = 0, nruns = 0, status = -1, extend = 0;
    TS_CURVE_TO_TRIM_SEGMENTS(curve.data(), face.data(), &tol, &extend, &start, &end, &nseg, segs.data(), &nruns,
                              runs.data(), box, &status);
    ASSERT_EQ(status, 0) << "seed " << seed;
    ASSERT_GT(nseg, 0) << "seed " << seed;
    EXPECT_EQ(nruns, 1) << "seed " << seed;
    const std::vector<gp_Pnt> image =
        ciImagePoints(segs, nseg, [](double u, double v) { return gp_Pnt(40 * u, 40 * v, 0); });
    EXPECT_LT(ciFarthestFromCurve(image, CiCurveDistance(sc.occ, breaks, tol)), tol)
        << "seed " << seed << ": image point off the curve";
    double worstJoint = 0.0;
    for (double b : breaks) worstJoint = std::max(worstJoint, ciToImage(image, sc.occ->Value(sgmocct::fl(b))));
    EXPECT_LT(worstJoint, tol) << "seed " << seed << ": a joint cut off";
  }
}

// A staircase on a cylinder of radius 2: rational arcs about the axis
// joined at right angles by straight steps up or down its side (degree 2,
// every joint of multiplicity 2), some steps on narrow knot spans. The
// image lies on the curve and every corner on the image.
TEST_F(CurveImageBreaks, TheImageOfAStaircaseOnACylinderKeepsItsCorners) {
  const double R = 2.0, H = 4.0;
  for (unsigned seed = 21; seed <= 24; ++seed) {
    std::mt19937 g(seed);
    const int treads = std::uniform_int_distribution<int>(8, 20)(g);
    std::uniform_real_distribution<double> rise(0.05, 0.3), sign(-1.0, 1.0);
    // Angles from 0.1 to 0.9 of the turn, even treads.
    const double a0 = 0.2 * M_PI, span = 1.6 * M_PI / treads;
    std::vector<sgmocct::Pt> pts;
    std::vector<double> w;
    double z = 0.5 * H;
    const int pieces = 2 * treads - 1;
    const std::vector<double> breaks = ciBreaks(g, pieces - 1);
    for (int t = 0; t < treads; ++t) {
      const double s0 = a0 + t * span, s1 = s0 + span, h = 0.5 * span;
      if (t > 0) {
        // The step up or down from the last tread's end.
        const int up = sign(g) < 0 ? -1 : 1;
        const double nz = std::clamp(z + up * rise(g), 0.15 * H, 0.85 * H);
        pts.push_back({R * std::cos(s0), R * std::sin(s0), 0.5 * (z + nz)});
        w.push_back(1.0);
        z = nz;
      }
      if (t == 0)
        pts.push_back({R * std::cos(s0), R * std::sin(s0), z}), w.push_back(1.0);
      else
        pts.push_back({R * std::cos(s0), R * std::sin(s0), z}), w.push_back(1.0);
      pts.push_back({R / std::cos(h) * std::cos(s0 + h), R / std::cos(h) * std::sin(s0 + h), z});
      w.push_back(std::cos(h));
      pts.push_back({R * std::cos(s1), R * std::sin(s1), z});
      w.push_back(1.0);
    }
    (void)pieces;
    ASSERT_EQ(pts.size(), 1 + 2 * static_cast<size_t>(pieces));
    const std::vector<double> knots = ciKnots(2, breaks, 2);
    ASSERT_EQ(knots.size(), pts.size() + 3);
    const sgmocct::SplineCurve sc = sgmocct::splineCurve(3, knots, pts, w);
    std::vector<int32_t> curve = geomtest::curveBlob(102, sc.data);
    std::vector<int32_t> face = ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, H, {R}),
                                                {{0.1f, 0.9f, 0.1f, 0.9f}}, true);
    const float tol = 0.002f;
    std::vector<float> segs(12 * static_cast<size_t>(TsCurveImageRoom(curve.data(), face.data(), &tol)));
    std::vector<int> runs(segs.size() / 12);
    float box[4];
    int start = 4, end = 2, nseg = 0, nruns = 0, status = -1, extend = 0;
    TS_CURVE_TO_TRIM_SEGMENTS(curve.data(), face.data(), &tol, &extend, &start, &end, &nseg, segs.data(), &nruns,
                              runs.data(), box, &status);
    ASSERT_EQ(status, 0) << "seed " << seed;
    ASSERT_GT(nseg, 0) << "seed " << seed;
    const std::vector<gp_Pnt> image = ciImagePoints(segs, nseg, [&](double u, double v) {
      return gp_Pnt(R * std::cos(2 * M_PI * u), R * std::sin(2 * M_PI * u), H * v);
    });
    EXPECT_LT(ciFarthestFromCurve(image, CiCurveDistance(sc.occ, breaks, tol)), tol)
        << "seed " << seed << ": image point off the curve";
    double worstCorner = 0.0;
    for (double b : breaks) worstCorner = std::max(worstCorner, ciToImage(image, sc.occ->Value(sgmocct::fl(b))));
    EXPECT_LT(worstCorner, tol) << "seed " << seed << ": a corner cut off";
  }
}

TEST_F(CurveImageBreaks, EveryCornerOfAManyJointedCurveLiesOnTheImage) {
  Handle(Geom_Plane) plane = new Geom_Plane(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)));
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 g(seed);
    std::uniform_int_distribution<int> cornerCount(450, 900);
    std::uniform_real_distribution<double> slope(0.3, 1.0), jitter(0.5, 1.0);
    const int corners = cornerCount(g);
    // Poles: the two ends on the kept boundary and the corners between.
    std::vector<sgmocct::Pt> pts;
    std::vector<double> xs(static_cast<size_t>(corners) + 2, 0.0);
    double run = 0.0;
    for (int i = 1; i < corners + 2; ++i) xs[static_cast<size_t>(i)] = run += jitter(g);
    // Corners alternate about y = 2 at slopes of 0.3 to 1, so each turns
    // by 33 to 90 degrees.
    const double dx = 32.0 / run;
    for (int i = 0; i < corners + 2; ++i) {
      const double x = 4.0 + 32.0 * xs[static_cast<size_t>(i)] / run;
      const double a = 0.5 * slope(g) * dx;
      const double y = i == 0 || i == corners + 1 ? 20.0 : 20.0 + (i % 2 == 1 ? a : -a);
      pts.push_back({x, y, 0.0});
    }
    std::vector<double> knots = {0.0, 0.0};
    for (int i = 1; i <= corners; ++i) knots.push_back(xs[static_cast<size_t>(i)] / run);
    knots.insert(knots.end(), {1.0, 1.0});
    const sgmocct::SplineCurve sc = sgmocct::splineCurve(2, knots, pts, {});
    std::vector<int32_t> curve = geomtest::curveBlob(102, sc.data);

    std::vector<int32_t> face =
        ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 40, 0, 40), {{0.1f, 0.9f, 0.1f, 0.9f}}, true);
    const float tol = 0.005f;
    std::vector<float> segs(12 * static_cast<size_t>(TsCurveImageRoom(curve.data(), face.data(), &tol)));
    std::vector<int> runs(segs.size() / 12);
    float box[4];
    int start = 4, end = 2, nseg = 0, nruns = 0, status = -1, extend = 0;
    TS_CURVE_TO_TRIM_SEGMENTS(curve.data(), face.data(), &tol, &extend, &start, &end, &nseg, segs.data(), &nruns,
                              runs.data(), box, &status);
    ASSERT_EQ(status, 0) << "seed " << seed;
    ASSERT_GT(nseg, 0) << "seed " << seed;

    // The image, densely, in model space (x = 40u, y = 40v).
    std::vector<std::array<double, 2>> image;
    double worstOff = 0.0;
    for (int i = 0; i < nseg; ++i)
      for (int k = 0; k <= 4; ++k) {
        double u = 0, v = 0;
        ciSegmentPoint(&segs[12 * static_cast<size_t>(i)], k / 4.0, &u, &v);
        image.push_back({40 * u, 40 * v});
        if (k != 0 && k != 4) continue;
        GeomAPI_ProjectPointOnCurve onCurve(gp_Pnt(40 * u, 40 * v, 0), sc.occ);
        ASSERT_GT(onCurve.NbPoints(), 0);
        worstOff = std::max(worstOff, onCurve.LowerDistance());
      }
    EXPECT_LT(worstOff, 2.0 * tol) << "seed " << seed << ": image point off the curve";
    // Every point of the image, densely, lies within the tolerance of the
    // zigzag (its sides that reach within 2 tol of the point in x, the
    // corners' x rising).
    double worstInside = 0.0;
    for (const gp_Pnt& q : ciImagePoints(segs, nseg, [](double u, double v) { return gp_Pnt(40 * u, 40 * v, 0); })) {
      double best = 1e30;
      const auto from = std::lower_bound(pts.begin(), pts.end(), q.X() - 2 * tol,
                                         [](const sgmocct::Pt& p, double x) { return p.x < x; });
      for (size_t j = from == pts.begin() ? 0 : static_cast<size_t>(from - pts.begin()) - 1;
           j + 1 < pts.size() && pts[j].x <= q.X() + 2 * tol; ++j) {
        const gp_Pnt a(pts[j].x, pts[j].y, 0), b(pts[j + 1].x, pts[j + 1].y, 0);
        const gp_Vec ab(a, b), aq(a, q);
        const double ll = ab.SquareMagnitude();
        const double s = ll > 0 ? std::clamp(ab.Dot(aq) / ll, 0.0, 1.0) : 0.0;
        best = std::min(best, a.Translated(s * ab).Distance(q));
      }
      worstInside = std::max(worstInside, best);
    }
    EXPECT_LT(worstInside, tol) << "seed " << seed << ": image segment off the curve";

    double worstCorner = 0.0;
    for (int i = 1; i <= corners; ++i) {
      GeomAPI_ProjectPointOnSurf onPlane(sc.occ->Pole(i + 1), plane);
      ASSERT_GT(onPlane.NbPoints(), 0);
      double pu = 0, pv = 0;
      onPlane.LowerDistanceParameters(pu, pv);
      double best = 1e30;
      for (size_t j = 0; j + 1 < image.size(); ++j) {
        const double ax = image[j][0], ay = image[j][1], bx = image[j + 1][0], by = image[j + 1][1];
        const double dx = bx - ax, dy = by - ay, ll = dx * dx + dy * dy;
        const double s = ll > 0 ? std::clamp(((pu - ax) * dx + (pv - ay) * dy) / ll, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + s * dx - pu, ay + s * dy - pv));
      }
      worstCorner = std::max(worstCorner, best);
    }
    EXPECT_LT(worstCorner, 2.0 * tol) << "seed " << seed << ": " << corners << " corners, a corner cut off";
  }
}
