// Equal-arc division of curves whose spans hold more joints than the
// sampler's first room: degree-1 zigzags of 450 to 900 corners turning by
// 33 to 90 degrees, divided into 1 to 3 pieces. The pieces meet at the
// modelling library's equal-abscissa points of the same curve, and every
// corner lies on its piece.
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_UniformAbscissa.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geom/eval/geocurve.h"
#include "sgm/toolkit/sgmequalarc.h"
#include "tests/sgm/sgmocct.h"

namespace {

struct EaZigzag {
  std::vector<int32_t> blob;
  Handle(Geom_BSplineCurve) occ;
  std::vector<sgmocct::Pt> corners;
};

// Corners alternating about y = 0 along x in [0, 32] at slopes of 0.3 to 1.
EaZigzag eaZigzag(std::mt19937& g, int corners) {
  std::uniform_real_distribution<double> slope(0.3, 1.0), jitter(0.5, 1.0);
  std::vector<double> xs(static_cast<size_t>(corners) + 2, 0.0);
  double run = 0.0;
  for (int i = 1; i < corners + 2; ++i) xs[static_cast<size_t>(i)] = run += jitter(g);
  const double dx = 32.0 / run;
  std::vector<sgmocct::Pt> pts;
  for (int i = 0; i < corners + 2; ++i) {
    const double a = 0.5 * slope(g) * dx;
    const double y = i == 0 || i == corners + 1 ? 0.0 : (i % 2 == 1 ? a : -a);
    pts.push_back({32.0 * xs[static_cast<size_t>(i)] / run, y, 0.1 * y});
  }
  std::vector<double> knots = {0.0, 0.0};
  for (int i = 1; i <= corners; ++i) knots.push_back(xs[static_cast<size_t>(i)] / run);
  knots.insert(knots.end(), {1.0, 1.0});
  const sgmocct::SplineCurve sc = sgmocct::splineCurve(2, knots, pts, {});
  EaZigzag z;
  z.blob.assign(21, 0);
  z.blob[0] = 102, z.blob[5] = 22;
  z.blob[18] = geomtest::word(0.0f), z.blob[19] = geomtest::word(1.0f), z.blob[20] = geomtest::word(-1.0f);
  z.blob.insert(z.blob.end(), sc.data.begin(), sc.data.end());
  z.blob[1] = static_cast<int32_t>(z.blob.size());
  z.occ = sc.occ;
  z.corners.assign(pts.begin() + 1, pts.end() - 1);
  return z;
}

void eaPoint(const int32_t* blob, float t, double* p) {
  float r[12];
  int st = 0;
  const int order = 0;
  SGM_CURVE_EVALUATE(blob, &t, &order, r, &st);
  ASSERT_NE(st, 1);
  for (int c = 0; c < 3; ++c) p[c] = r[c];
}

}  // namespace

TEST(CurveEqualArcBreaks, ManyJointedCurvesAreDividedAtTheLibrarysAbscissae) {
  const float tol = 0.001f;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 g(seed);
    const int corners = std::uniform_int_distribution<int>(450, 900)(g);
    const int n = std::uniform_int_distribution<int>(1, 3)(g);
    const EaZigzag z = eaZigzag(g, corners);
    GeomAdaptor_Curve adaptor(z.occ);
    const double total = GCPnts_AbscissaPoint::Length(adaptor);
    GCPnts_UniformAbscissa division(adaptor, n + 1, 1e-9);
    ASSERT_TRUE(division.IsDone());
    ASSERT_EQ(division.NbPoints(), n + 1);

    const int nc = 1, capacity = 2000000;
    std::vector<int> positions(static_cast<size_t>(n) + 1, 0);
    std::vector<int32_t> output(static_cast<size_t>(capacity) + 16, 0);
    int status = -1;
    CURVE_EQUAL_ARC_POINTS_A(&nc, z.blob.data(), &n, &capacity, &tol, positions.data(), output.data(), &status);
    ASSERT_EQ(status, 0) << "seed " << seed;

    std::vector<std::array<double, 3>> dense;
    for (int k = 0; k < n; ++k) {
      int32_t* piece = output.data() + positions[static_cast<size_t>(k)] - 1;
      ASSERT_EQ(piece[0], 101);
      double a[3], b[3];
      eaPoint(piece, 0.0f, a);
      eaPoint(piece, 1.0f, b);
      const gp_Pnt qa = adaptor.Value(division.Parameter(k + 1)), qb = adaptor.Value(division.Parameter(k + 2));
      EXPECT_LT(std::hypot(a[0] - qa.X(), a[1] - qa.Y(), a[2] - qa.Z()), 1e-5 * total)
          << "seed " << seed << " piece " << k;
      EXPECT_LT(std::hypot(b[0] - qb.X(), b[1] - qb.Y(), b[2] - qb.Z()), 1e-5 * total)
          << "seed " << seed << " piece " << k;
      const int steps = 200 * corners / n;
      for (int i = 0; i <= steps; ++i) {
        double p[3];
        eaPoint(piece, static_cast<float>(i) / static_cast<float>(steps), p);
        dense.push_back({p[0], p[1], p[2]});
      }
    }
    double worstCorner = 0.0;
    size_t from = 0;
    for (const sgmocct::Pt& c : z.corners) {
      double best = 1e30;
      size_t at = from;
      for (size_t j = from; j < dense.size(); ++j) {
        const double d = std::hypot(dense[j][0] - c.x, dense[j][1] - c.y, dense[j][2] - c.z);
        if (d < best) best = d, at = j;
        if (dense[j][0] > c.x + 1.0) break;
      }
      from = at;
      worstCorner = std::max(worstCorner, best);
    }
    EXPECT_LT(worstCorner, 4.0 * tol) << "seed " << seed << ": " << corners << " corners, a corner cut off";
  }
}
