// Ruled surfaces between two curves: points paired by arc length (mode 0)
// or by parameter, against the closed forms of a straight line and an
// eased straight line whose parameter runs unevenly.
#include "geom/build/ruledsurface.h"
#include "tests/geom/build/buildfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace h59_ruledsurface_test {

std::vector<int32_t> line(float x0, float y0, float x1, float y1) {
  return buildfixtures::lineBlob(x0, y0, 0, x1, y1, 0);
}

// From (0, 1, 0) to (1, 1, 0) with x(t) = (t^2 + t) / 2.
std::vector<int32_t> easedLine() {
  std::vector<int32_t> c(21 + 15, 0);
  GeomBlobHeaderInit(GEOM_CURVE_BODY, SGM_CURVE_FORM_HERMITE, GEOM_ORIGIN_OWN, 0, nullptr, c.data());
  c[21] = 1;
  const float body[14] = {0, 1, 0, 1, 0.5f, 1.5f, 1, 1, 0, 0, 0, 0, 0, 0};
  GeomBlobSetReals(c.data(), 22, body, 14);
  c[1] = static_cast<int32_t>(c.size());
  return c;
}

TEST(TwoCurveSurface, PairsByArcLengthOrByParameter) {
  const std::vector<int32_t> c1 = line(0, 0, 2, 0), c2 = easedLine();
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    std::vector<int32_t> blob(SgmTwoCurveSurfaceWords(27, static_cast<int>(c2.size())) + 1, -6);
    float work[606];
    const int flag = 0, origin = 40686;
    int status = -1;
    SGM_BUILD_TWO_CURVE_SURFACE(&mode, c1.data(), c2.data(), work, &flag, nullptr, &origin, blob.data(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(blob[0], 1005);
    EXPECT_EQ(blob[2], 40686);
    EXPECT_EQ(blob[27], mode);
    EXPECT_EQ(blob[22], 0);
    EXPECT_EQ(blob[23], 0);
    if (mode == 1) {
      EXPECT_EQ(blob[1], 28 + 27 + static_cast<int>(c2.size()));
    }
    for (double u : {0.0, 0.1, 0.35, 0.5, 0.8, 1.0})
      for (double v : {0.0, 0.4, 1.0}) {
        double r[SGM_SURFACE_RESULT_DOUBLES];
        int st = 0;
        SrfevlDbl(blob.data(), u, v, 0, r, &st);
        ASSERT_NE(st, 1);
        // Curve 1 at u is (2u, 0); curve 2 at arc fraction u is (u, 1), at
        // parameter u ((u^2 + u) / 2, 1).
        const double x2 = mode == 0 ? u : (u * u + u) / 2;
        EXPECT_NEAR(r[0], (1 - v) * 2 * u + v * x2, 1.5e-3) << u << "," << v;
        EXPECT_NEAR(r[1], v, 1e-6);
      }
  }
}

TEST(TwoCurveSurface, TablesOfUniformAndUnevenCurves) {
  std::vector<int32_t> table(5 * 101, 0);
  // A uniform line: two break values and the cubic t from 0 to 1.
  const std::vector<int32_t> uniform = line(0, 0, 3, 4);
  ASSERT_EQ(SgmCurveArcLengthTable(uniform.data(), table.data()), 7);
  EXPECT_EQ(table[0], 2);
  EXPECT_EQ(GeomBlobReal(table.data(), 1), 0.0f);
  EXPECT_NEAR(GeomBlobReal(table.data(), 2), 1.0, 1e-6);
  EXPECT_NEAR(GeomBlobReal(table.data(), 3), 0.0, 1e-6);
  EXPECT_NEAR(GeomBlobReal(table.data(), 4), 1.0, 1e-6);
  // The eased line needs more spans: t(s) = (sqrt(1 + 8 s) - 1) / 2.
  const std::vector<int32_t> eased = easedLine();
  const int words = SgmCurveArcLengthTable(eased.data(), table.data());
  const int m = table[0];
  EXPECT_GT(m, 2);
  EXPECT_EQ(words, 5 * m - 3);
  for (int j = 0; j < m; ++j) {
    const double s = GeomBlobReal(table.data(), 1 + j);
    const double t0 = GeomBlobReal(table.data(), 1 + m + 4 * (j < m - 1 ? j : j - 1) + (j < m - 1 ? 0 : 1));
    EXPECT_NEAR(t0, (std::sqrt(1 + 8 * s) - 1) / 2, 2e-3) << j;
  }
}

TEST(TwoCurveSurface, RefusesACurveWithoutLength) {
  const std::vector<int32_t> c1 = line(0, 0, 2, 0), point = line(1, 1, 1, 1);
  std::vector<int32_t> blob(SgmTwoCurveSurfaceWords(27, 27), -6);
  const int mode = 0, flag = 0, origin = 0;
  int status = -1;
  SGM_BUILD_TWO_CURVE_SURFACE(&mode, c1.data(), point.data(), nullptr, &flag, nullptr, &origin, blob.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(blob[1], 0) << "no length: nothing stored";
}

}  // namespace h59_ruledsurface_test
