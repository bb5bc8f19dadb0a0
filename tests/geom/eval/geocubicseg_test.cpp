// The cubic segment routine against cubic polynomials worked by hand, in
// the Hermite and Bernstein bases, with its derivative-major layout.
#include "geom/eval/geocubicseg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geom/eval/geocurve.h"

namespace sgmcubicseg_test {
namespace {

// x(t) = 2t^3 - t + 1: Hermite (1, 2, -1, 5), Bernstein (1, 2/3, 1/3, 2);
// y(t) = -t^3 + 3t^2: Hermite (0, 2, 0, 3), Bernstein (0, 0, 1, 2);
// z(t) = t: Hermite (0, 1, 1, 1), Bernstein (0, 1/3, 2/3, 1).
void polynomials(double t, double* v) {
  const double r[12] = {2 * t * t * t - t + 1,
                        -t * t * t + 3 * t * t,
                        t,
                        6 * t * t - 1,
                        -3 * t * t + 6 * t,
                        1,
                        12 * t,
                        -6 * t + 6,
                        0,
                        12,
                        -6,
                        0};
  std::memcpy(v, r, sizeof r);
}
const float kHermite[12] = {1, 2, -1, 5, 0, 2, 0, 3, 0, 1, 1, 1};
const float kBernstein[12] = {1, 2.0f / 3, 1.0f / 3, 2, 0, 0, 1, 2, 0, 1.0f / 3, 2.0f / 3, 1};

TEST(GeomEvalCubicSegment, EntriesMatchTheirPolynomials) {
  for (double t : {-0.25, 0.0, 0.4, 1.0, 1.3}) {
    double want[12];
    polynomials(t, want);
    // Two coordinates (x, y) of the Hermite segment with second derivatives.
    double two[8];
    for (double& x : two) x = -9;
    const int d = 2, n2 = 2;
    HERMITE_SEGMENT_EVAL_N_DBL(&d, kHermite, &t, &n2, two);
    for (int k = 0; k <= 2; ++k)
      for (int c = 0; c < 2; ++c) EXPECT_NEAR(two[2 * k + c], want[3 * k + c], 1e-12) << t << " " << k << " " << c;
    EXPECT_EQ(two[6], -9.0);
    // Three coordinates through the trimming-loop entry and the Bezier
    // curve form, with third derivatives.
    double three[12], bez[12];
    const int n3 = 3;
    TRIM_LOOP_SEGMENT_EVAL(kHermite, &t, &n3, three);
    int32_t words[12];
    std::memcpy(words, kBernstein, sizeof words);
    BEZIER_SEGMENT_EVAL_DBL(words, &t, &n3, bez);
    for (int i = 0; i < 12; ++i) {
      EXPECT_NEAR(three[i], want[i], 1e-12) << t << " " << i;
      EXPECT_NEAR(bez[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << t << " " << i;
    }
  }
}

TEST(GeomEvalCubicSegment, OrderZeroWritesThePointOnly) {
  double out[12];
  for (double& x : out) x = -9;
  const double t = 0.5;
  const int n0 = 0, n7 = 7;
  TRIM_LOOP_SEGMENT_EVAL(kHermite, &t, &n0, out);
  EXPECT_EQ(out[2], 0.5);
  EXPECT_EQ(out[3], -9.0);
  // Orders above 3 write up to the third derivative and no further.
  double wide[16];
  for (double& x : wide) x = -9;
  TRIM_LOOP_SEGMENT_EVAL(kHermite, &t, &n7, wide);
  EXPECT_EQ(wide[9], 12.0);
  EXPECT_EQ(wide[12], -9.0);
}

}  // namespace
}  // namespace sgmcubicseg_test
