// Power-form cubic, patch and cell evaluation against monomials worked by
// hand.
#include "geom/eval/geopowerform.h"

#include <gtest/gtest.h>

#include <vector>

namespace sgmpowerform_test {
namespace {

// Each component owns four consecutive coefficients, highest power first, and n counts components.
// So c[0..3] is t^3 and c[4..7] is 2t^2 - t + 3; at t = 0.5 the second gives 0.5 - 0.5 + 3 = 3,
// with slope 1.
TEST(PowerForm, Cubic) {
  const float c[8] = {1, 0, 0, 0, 0, 2, -1, 3};
  const float t = 0.5f;
  const int n = 2;
  float v[2], d1[2], d2[2];
  CUBIC_CURVE_DERIV(c, &t, &n, v, d1, d2);
  EXPECT_FLOAT_EQ(v[0], 0.125f);
  EXPECT_FLOAT_EQ(d1[0], 0.75f);
  EXPECT_FLOAT_EQ(d2[0], 3.0f);
  EXPECT_FLOAT_EQ(v[1], 2 * 0.25f - 0.5f + 3);
  EXPECT_FLOAT_EQ(d1[1], 4 * 0.5f - 1);
  EXPECT_FLOAT_EQ(d2[1], 4.0f);
  float untouched = -1;
  // A component count of zero must leave the output alone, so the -1 set beforehand has to
  // survive.
  const int none = 0;
  CUBIC_SEG_EVAL(c, &t, &none, &untouched);
  EXPECT_EQ(untouched, -1);
}

TEST(PowerForm, PatchDegreesAndPartials) {
  // Component 1: u^3 v^3 alone; component 2: 2 u v + u + 3 (in all ranges).
  std::vector<float> c(32, 0.0f);
  c[0] = 1;
  // Component k starts at 16k, and its entry 4a + b multiplies v^(3-a) u^(3-b), so u runs fastest.
  // Entry 4*3 + 2 is therefore u alone, and entry 15 is the constant.
  c[16 + 4 * 2 + 2] = 2, c[16 + 4 * 3 + 2] = 1, c[16 + 15] = 3;
  const float u = 0.5f, v = 0.25f;
  const int n = 2;
  float f[2], fu[2], fv[2], fuu[2], fuv[2], fvv[2];
  const int cubic = 4;
  PATCH_POWER_EVAL_DERIVS(&cubic, c.data(), &u, &v, &n, f, fu, fv, fuu, fuv, fvv);
  EXPECT_FLOAT_EQ(f[0], 1.0f / 512);
  EXPECT_FLOAT_EQ(fu[0], 3.0f / 256);
  EXPECT_FLOAT_EQ(fv[0], 3.0f / 128);
  EXPECT_FLOAT_EQ(fuu[0], 3.0f / 64);
  EXPECT_FLOAT_EQ(fuv[0], 9.0f / 64);
  EXPECT_FLOAT_EQ(fvv[0], 3.0f / 16);
  // Codes 2 and 3 leave out the u^3 v^3 entry, so component 1 drops to exactly zero, while
  // component 2 uses only low powers and keeps its value 0.25 + 0.5 + 3 = 3.75.
  for (int code : {2, 3}) {
    float out[2];
    PATCH_POWER_EVAL(&code, c.data(), &u, &v, &n, out);
    EXPECT_EQ(out[0], 0.0f) << code;
    EXPECT_FLOAT_EQ(out[1], 2 * 0.125f + 0.5f + 3) << code;
    PATCH_POWER_EVAL_DERIVS(&code, c.data(), &u, &v, &n, f, fu, fv, fuu, fuv, fvv);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_FLOAT_EQ(fu[1], 2 * v + 1);
    EXPECT_FLOAT_EQ(fv[1], 2 * u);
    EXPECT_FLOAT_EQ(fuv[1], 2.0f);
  }
  // For values, codes 1 and 9 act like 4: the full cubic is read and u^3 v^3 = 1/512 comes back.
  for (int code : {1, 4, 9}) {
    float out[2];
    PATCH_POWER_EVAL(&code, c.data(), &u, &v, &n, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f / 512) << code;
  }
}

TEST(PowerForm, CellValuesAndPartials) {
  std::vector<float> c(64, 0.0f);
  // Entry 16a + 4b + c holds powers 3-a, 3-b and 3-c, with v in the middle; 42 = 16*2 + 4*2 + 2
  // makes all three powers 1.
  c[42] = 1;  // u v w
  const float u = 0.5f, v = 0.25f, w = 2.0f;
  const int n = 1;
  for (int code : {2, 3, 4}) {
    float out[10];
    // With n = 1 each output array is a single float, so ten adjacent slots of out can serve as
    // the ten arrays.
    TRICUBIC_POWER_PARTIALS(&code, c.data(), &u, &v, &w, &n, out, out + 1, out + 2, out + 3, out + 4, out + 5, out + 6,
                            out + 7, out + 8, out + 9);
    // f, fu, fv, fw, fuu, fuv, fuw, fvv, fvw, fww
    const float expect[10] = {0.25f, 0.5f, 1.0f, 0.125f, 0, 2.0f, 0.25f, 0, 0.5f, 0};
    for (int q = 0; q < 10; ++q) EXPECT_FLOAT_EQ(out[q], expect[q]) << code << " " << q;
    float value = 0;
    TRICUBIC_POWER_VALUES(&code, c.data(), &u, &v, &w, &n, &value);
    EXPECT_FLOAT_EQ(value, 0.25f) << code;
  }
  // u^3 v^2 w^3 (entry 16*0 + 4*1 + 0) plus the constant 5.
  c[42] = 0, c[4] = 1, c[63] = 5;
  // The cubic term is 0.125 * 0.0625 * 8 = 0.0625. Codes 4 and 1 include it and give 5.0625; code
  // 3 skips cubic powers and leaves the constant 5.
  for (auto [code, expect] : {std::pair{4, 0.125f * 0.0625f * 8 + 5}, {1, 0.125f * 0.0625f * 8 + 5}, {3, 5.0f}}) {
    float value = 0;
    TRICUBIC_POWER_VALUES(&code, c.data(), &u, &v, &w, &n, &value);
    EXPECT_FLOAT_EQ(value, expect) << code;
  }
  float out[10];
  // The partials routine treats code 1 differently from the values routine above: only the
  // constant entry 63 counts, so f is 5 and the derivatives are zero. Code 0 zeroes f as well.
  const int constant = 1, none = 0;
  TRICUBIC_POWER_PARTIALS(&constant, c.data(), &u, &v, &w, &n, out, out + 1, out + 2, out + 3, out + 4, out + 5,
                          out + 6, out + 7, out + 8, out + 9);
  EXPECT_EQ(out[0], 5.0f);
  for (int q = 1; q < 10; ++q) EXPECT_EQ(out[q], 0.0f);
  TRICUBIC_POWER_PARTIALS(&none, c.data(), &u, &v, &w, &n, out, out + 1, out + 2, out + 3, out + 4, out + 5, out + 6,
                          out + 7, out + 8, out + 9);
  for (int q = 0; q < 10; ++q) EXPECT_EQ(out[q], 0.0f);
  // Quadratic cells read a, b, c >= 1: u^2 v w^2 is entry 16 + 8 + 1.
  c.assign(64, 0.0f);
  c[16 + 8 + 1] = 1;
  const int quad = 3;
  float value = 0;
  TRICUBIC_POWER_VALUES(&quad, c.data(), &u, &v, &w, &n, &value);
  EXPECT_FLOAT_EQ(value, 0.25f * 0.25f * 4);
  TRICUBIC_POWER_PARTIALS(&quad, c.data(), &u, &v, &w, &n, out, out + 1, out + 2, out + 3, out + 4, out + 5, out + 6,
                          out + 7, out + 8, out + 9);
  EXPECT_FLOAT_EQ(out[6], 2 * 0.5f * 0.25f * 2 * 2);  // fuw = 2u v 2w
}

}  // namespace
}  // namespace sgmpowerform_test
