// The toolkit's curve length of seeded random B-splines (orders 2 to 5, 1 to
// 40 non-uniform spans, rational halves) against a fine Gauss rule on every
// knot span of the modelling library's curve on the same data, also as the
// conversion of parameters to arc-length fractions leaves it in word 20.
#include <gtest/gtest.h>

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "sgm/sgmmassprop.h"
#include "sgm/toolkit/sgmarclength.h"
#include "sgm/toolkit/sgmcurvewalk.h"
#include "tests/sgm/sgmrandgeom.h"

namespace {

double libraryLength(const Handle(Geom_BSplineCurve) & c) {
  const int ng = 24;
  std::vector<double> x, wt;
  sgmrand::gaussLegendre(ng, x, wt);
  double length = 0;
  const int pieces = 16;
  for (int s = 1; s < c->NbKnots(); ++s) {
    const double h = (c->Knot(s + 1) - c->Knot(s)) / pieces;
    for (int q = 0; q < pieces; ++q)
      for (int i = 0; i < ng; ++i)
        length += 0.5 * h * wt[static_cast<size_t>(i)] *
                  c->DN(c->Knot(s) + h * (q + 0.5 + 0.5 * x[static_cast<size_t>(i)]), 1).Magnitude();
  }
  return length;
}

float word20(const std::vector<int32_t>& b) {
  float f;
  std::memcpy(&f, &b[20], 4);
  return f;
}

TEST(SgmArcLengthRandom, LengthOverEveryKnotSpanAndAfterConversion) {
  const int spans[] = {1, 2, 5, 9, 14, 20, 30, 40};
  for (unsigned seed : {1001u, 2002u, 3003u}) {
    std::mt19937 g(seed);
    for (int i = 0; i < 16; ++i) {
      sgmrand::Curve c = sgmrand::randomCurve(g, 2 + i % 4, spans[i % 8], i % 3 != 0);
      const double want = libraryLength(c.occ);
      std::vector<int32_t> a = c.blob;
      // Single precision: within the rounding of the returned real.
      EXPECT_NEAR(SgmCurveLengthFromBlob(a.data()), want, 1e-7 * want) << seed << " " << c.name;
      EXPECT_NEAR(word20(a), want, 1e-7 * want) << seed << " " << c.name;
      std::vector<int32_t> b = c.blob;
      const float u[5] = {0.0f, 0.2f, 0.5f, 0.9f, 1.0f};
      float s[5] = {};
      const int n = 5;
      int st = -1;
      SGM_CURVE_CONVERT_U_TO_S(b.data(), &n, u, s, &st);
      ASSERT_EQ(st, 0) << seed << " " << c.name;
      EXPECT_EQ(s[0], 0.0f);
      EXPECT_EQ(s[4], 1.0f);
      for (int k = 1; k < 5; ++k) EXPECT_GE(s[k], s[k - 1]) << seed << " " << c.name;
      EXPECT_NEAR(word20(b), want, 1e-6 * want) << seed << " " << c.name;
      float stored = 0;
      SgmCalcCurveLength(b.data(), &stored);
      EXPECT_NEAR(stored, want, 1e-6 * want) << seed << " " << c.name;
    }
  }
}

// A walk of a third of the length from 0.3 forwards ends where the
// library's arc length from 0.3 is that third.
TEST(SgmArcLengthRandom, WalkAlongEverySpan) {
  const int spans[] = {1, 2, 5, 9, 14, 20, 30, 40};
  for (unsigned seed : {1001u, 2002u, 3003u}) {
    std::mt19937 g(seed);
    for (int i = 0; i < 16; ++i) {
      sgmrand::Curve c = sgmrand::randomCurve(g, 2 + i % 4, spans[i % 8], i % 3 != 0);
      const double total = libraryLength(c.occ);
      float us = 0.3f, ds = static_cast<float>(total / 3), totl = static_cast<float>(total), eps = 1e-7f;
      float point[3], t = -1, residual = 0;
      int dir = 1, maxit = 50, iterations = 0, st = -1;
      MOV_ON_CRV(c.blob.data(), &us, &dir, &ds, &totl, &maxit, &eps, point, &t, &residual, &iterations, &st);
      ASSERT_EQ(st, MOV_ON_CRV_CONVERGED) << seed << " " << c.name;
      const double got = GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(c.occ), static_cast<double>(us), t, 1e-12);
      EXPECT_NEAR(got, ds, 1e-5 * total) << seed << " " << c.name;
    }
  }
}

}  // namespace
