// Trimmed surfaces (form 1002) over a closed cylinder: the base parameters wrap once across the
// seam, and the derivatives scale with the trimmed ranges, against the cylinder's closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"

namespace evaltrimmedbase_test {
namespace {

using geomtest::word;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 2.0, kHeight = 3.0;

// The trimmed surface over [sa, sb] x [ta, tb] of the cylinder of radius 2 and height 3 about z,
// closed in its first parameter, which runs once around from the x axis.
std::vector<int32_t> trimmedCylinder(double sa, double sb, double ta, double tb) {
  std::vector<int32_t> base = geomtest::surfaceBlob(1014, {word(kRadius)}, 2 * kPi, kHeight);
  base[22] = 1;
  std::vector<int32_t> data = {0, 7, word(sa), word(sb), word(ta), word(tb)};
  data.insert(data.end(), base.begin(), base.end());
  return geomtest::surfaceBlob(SGM_SURFACE_FORM_TRIMMED, data);
}

TEST(TrimmedSurfaceEval, ClosedBaseWrapsOnceAndDerivativesScaleWithTheRanges) {
  const struct Case {
    double sa, sb, ta, tb, S, T, s;  // s: the base parameter evaluated
  } cases[] = {
      {0.25, 0.75, 0, 1, 1.0, 0.5, 0.75},   // inside the base's range: no wrap
      {0.5, 1.5, 0, 1, 1.0, 0.5, 0.5},      // 1.5 wraps to 0.5
      {0.5, 1.5, 0, 1, 0.2, 0.1, 0.7},      // no wrap below 1
      {-0.5, 1.5, 0, 0.5, 0.1, 1.0, 0.7},   // du = 2: -0.3 wraps to 0.7
      {-0.5, 1.5, 0.5, 1, 0.95, 0.0, 0.4},  // du = 2: 1.4 wraps to 0.4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sa << " " << c.sb << " at " << c.S);
    const std::vector<int32_t> blob = trimmedCylinder(c.sa, c.sb, c.ta, c.tb);
    double r[SGM_SURFACE_RESULT_DOUBLES] = {};
    int status = -1;
    SrfevlDbl(blob.data(), c.S, c.T, 2, r, &status);
    ASSERT_EQ(status, 0);
    const double du = c.sb - c.sa, dv = c.tb - c.ta, t = c.ta + dv * c.T, a = 2 * kPi * c.s;
    const double w = 2 * kPi * kRadius;
    const double want[5][3] = {
        {kRadius * std::cos(a), kRadius * std::sin(a), kHeight * t},
        {-du * w * std::sin(a), du * w * std::cos(a), 0},                                 // P_S
        {0, 0, dv * kHeight},                                                             // P_T
        {-du * du * 2 * kPi * w * std::cos(a), -du * du * 2 * kPi * w * std::sin(a), 0},  // P_SS
        {0, 0, 0},                                                                        // P_TT
    };
    const int at[5] = {0, 6, 9, 12, 15};
    for (int k = 0; k < 5; ++k)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[at[k] + j], want[k][j], 1e-4 * (1 + std::fabs(want[k][j]))) << k;
  }
}

}  // namespace
}  // namespace evaltrimmedbase_test
