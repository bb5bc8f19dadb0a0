// Curve images of curves with more joints than the sampler's first room: a
// degree-1 zigzag of 450 to 900 corners turning by 33 to 90 degrees across
// the plane z = 0 over [0, 40]^2 kept on [4, 36]^2. Every corner, projected
// onto the plane by the modelling library, lies on the image, and every
// segment end lies on the curve by the library's projection onto it.
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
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

}  // namespace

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
    std::vector<float> segs(12 * TS_CURVE_IMAGE_MAX_SEGMENTS);
    std::vector<int> runs(TS_CURVE_IMAGE_MAX_SEGMENTS);
    float box[4];
    int start = 4, end = 2, nseg = 0, nruns = 0, status = -1, extend = 0;
    const float tol = 0.005f;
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
