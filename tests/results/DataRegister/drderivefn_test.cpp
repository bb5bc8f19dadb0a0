// The derivation routines against closed forms and hand values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "results/DataRegister/drderive.h"

namespace {

// Looks the routine up by code and by the number of input components, then runs it on real input
// alone, with null imaginary pointers. An unknown pairing fails the expectation and returns 0,
// because `out` starts zeroed.
float derive(int code, std::vector<float> in, int k = 0) {
  int n = 0;
  DrDeriveFn f = nullptr;
  DrGetDeriveCallback(code, static_cast<int>(in.size()), &n, &f);
  EXPECT_NE(f, nullptr) << code;
  float out[6] = {};
  if (f) f(in.data(), out, nullptr, nullptr);
  return out[k];
}

TEST(DrDeriveFnTest, TensorInvariantsAndPrincipalValues) {
  const std::vector<float> diag = {1, 3, 2, 0, 0, 0};
  const struct {
    int code;
    float want;
  } cases[] = {{10, 3}, {11, 2}, {12, 1}, {3, 2}, {7, 1}, {53, 6}, {4, 6}, {2, 2}, {5, 11}, {6, 6}};
  // With no shear the diagonal holds the principal values 3, 2 and 1. The invariants are then
  // 1+3+2 = 6, 1*3+3*2+2*1 = 11 and 1*3*2 = 6, and the mean is 6/3 = 2.
  for (const auto& c : cases) EXPECT_NEAR(derive(c.code, diag), c.want, 1e-5) << c.code;
  const float s = -120;
  const std::vector<float> uni = {s, 0, 0, 0, 0, 0};
  EXPECT_NEAR(derive(0, uni), 120, 1e-4);
  EXPECT_NEAR(derive(1, uni), std::sqrt(2.0) * 120 / 3, 1e-4);
  EXPECT_NEAR(derive(2, uni), -40, 1e-5);
  // A general tensor: von Mises from the invariants, sqrt(I1^2 - 3 I2).
  const std::vector<float> t = {10, -5, 3, 2, 1, -4};
  // Components run XX, YY, ZZ, XY, YZ, ZX. Here I1 = 8 and I2 = -35 - 21 = -56, so von Mises is
  // sqrt(64 + 168), about 15.23.
  const double i1 = 10 - 5 + 3, i2 = 10 * -5 + -5 * 3 + 10 * 3 - (4 + 1 + 16);
  EXPECT_NEAR(derive(0, t), std::sqrt(i1 * i1 - 3 * i2), 1e-4);
  EXPECT_NEAR(derive(58, t), std::sqrt(i1 * i1 - 3 * i2) * 0.666666667, 1e-4);
  // Principal values sum to I1 and the deviatoric ones to 0.
  EXPECT_NEAR(derive(10, t) + derive(11, t) + derive(12, t), i1, 1e-4);
  EXPECT_NEAR(derive(50, t) + derive(51, t) + derive(52, t), 0, 1e-4);
  EXPECT_NEAR(derive(19, {0, 0, 0, 1.5f, 0, 0}), 3, 0);
  // In-plane: XX = YY, XY = 0 gives XX along (1, 0, 0).
  const std::vector<float> flat = {7, 7, 0, 0, 0, 0};
  EXPECT_NEAR(derive(25, flat), 7, 1e-6);
  EXPECT_NEAR(derive(33, flat, 0), 7, 1e-6);
  EXPECT_NEAR(derive(33, flat, 1), 0, 1e-6);
  // In-plane shear: principal values +-tau at 45 degrees.
  const std::vector<float> shear = {0, 0, 0, 4, 0, 0};
  EXPECT_NEAR(derive(25, shear), 4, 1e-5);
  EXPECT_NEAR(derive(26, shear), -4, 1e-5);
  EXPECT_NEAR(derive(22, shear), 4, 1e-5);
  // The principal value is scaled by its unit direction, so each in-plane component is 4 * 0.7071,
  // about 2.83.
  EXPECT_NEAR(derive(44, shear), 4 * std::sqrt(0.5), 1e-5);
  // The single-precision rule.
  EXPECT_EQ(derive(0, {3e38f, -3e38f, 0, 0, 0, 0}), 3.4028235e38f);
  // The case above would give 3e38 * sqrt(3), about 5.2e38, and is held at the largest float. Here
  // 1e-30 must survive although its square is too small for a float, while 1e-39, below the
  // smallest normal float, becomes 0.
  EXPECT_EQ(derive(0, {1e-30f, 0, 0, 0, 0, 0}), 1e-30f);
  EXPECT_EQ(derive(0, {1e-39f, 0, 0, 0, 0, 0}), 0.0f);
}

TEST(DrDeriveFnTest, VectorsMasksAndCounts) {
  EXPECT_NEAR(derive(28, {3, 4, 0}), 5, 0);
  // The X component is left out: 16 + 144 = 160.
  EXPECT_NEAR(derive(64, {3, 4, 12}), std::sqrt(160.0), 1e-5);
  EXPECT_NEAR(derive(63, {3, 4, 12}, 2), 0, 0);
  EXPECT_NEAR(derive(56, {3, -4, 12}), 4, 0);
  const uint8_t maskY[6] = {0, 1, 0, 0, 0, 0}, all[6] = {1, 1, 1, 0, 0, 0};
  // A nonzero byte takes its component out. The mask stays in force for later calls until it is
  // set again: without Y the maximum of 1, 5, 3 is 3, and the length of (3, 7, 4) is sqrt(9 + 16)
  // = 5.
  DrSetComponentMask(maskY);
  EXPECT_EQ(derive(8, {1, 5, 3}), 3.0f);
  EXPECT_EQ(derive(28, {3, 7, 4}), 5.0f);
  DrSetComponentMask(all);
  // With all three components masked the maximum has no candidate and keeps its starting value,
  // the lowest float.
  EXPECT_EQ(derive(8, {1, 5, 3}), -3.4028235e38f);
  DrSetComponentMask(nullptr);
  EXPECT_EQ(derive(8, {1, 5, 3}), 5.0f);
  // Each row is code, input components and expected output components. An output count of 0 means
  // the code does not take that input, and no routine is returned.
  const int counts[][3] = {{0, 3, 0},  {0, 6, 1},  {54, 6, 6}, {54, 3, 3}, {57, 6, 0}, {57, 3, 1},
                           {30, 6, 3}, {28, 6, 0}, {0, 1, 1},  {0, 2, 0},  {67, 6, 0}, {59, 6, 3}};
  for (const auto& c : counts) {
    // Starting at -1 shows that a count of 0 was really written.
    int n = -1;
    DrDeriveFn f = nullptr;
    DrGetDeriveCallback(c[0], c[1], &n, &f);
    EXPECT_EQ(n, c[2]) << c[0] << " " << c[1];
    EXPECT_EQ(f != nullptr, c[2] != 0);
  }
}

TEST(DrDeriveFnTest, ComplexValues) {
  int n = 0;
  DrDeriveFn vm = nullptr, inv2 = nullptr, inv3 = nullptr;
  DrGetDeriveCallback(0, 6, &n, &vm);
  DrGetDeriveCallback(5, 6, &n, &inv2);
  DrGetDeriveCallback(6, 6, &n, &inv3);
  const float t[6] = {10, -5, 3, 2, 1, -4}, zero[6] = {};
  float re = 0, im = 1;
  // Arguments run real in, real out, imaginary in, imaginary out. `im` starts at 1 so that the 0
  // expected below must come from the routine.
  vm(t, &re, zero, &im);
  EXPECT_NEAR(re, derive(0, {10, -5, 3, 2, 1, -4}), 1e-4);
  EXPECT_EQ(im, 0.0f);
  // Uniaxial s e^{i phi}: the largest von Mises value over the cycle is |s|.
  const float phi = 0.7f;
  const float r1[6] = {50 * std::cos(phi), 0, 0, 0, 0, 0}, i1[6] = {50 * std::sin(phi), 0, 0, 0, 0, 0};
  vm(r1, &re, i1, &im);
  EXPECT_NEAR(re, 50, 1e-4);
  // A real tensor times (1 + i): I2 times 2i, I3 times (-2 + 2i).
  const float d[6] = {1, 3, 2, 0, 0, 0};
  inv2(d, &re, d, &im);
  EXPECT_NEAR(re, 0, 1e-5);
  EXPECT_NEAR(im, 2 * 11, 1e-4);
  inv3(d, &re, d, &im);
  EXPECT_NEAR(re, -2 * 6, 1e-4);
  EXPECT_NEAR(im, 2 * 6, 1e-4);
}

}  // namespace
