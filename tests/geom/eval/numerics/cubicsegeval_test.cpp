// Power-form cubics evaluated coordinate by coordinate.
#include "geom/eval/geopowerform.h"

#include <gtest/gtest.h>

namespace {

TEST(CubicSegEval, EachCoordinateAtTheParameter) {
  // x = t^3, y = 2 t^3 - t^2 + 3 t + 4, z = 5 (constant).
  const float record[12] = {1, 0, 0, 0, 2, -1, 3, 4, 0, 0, 0, 5};
  struct Case {
    float t, x, y, z;
  };
  // Each coordinate has its coefficients from t^3 down to the constant, so at t = 0.5 y is 0.25 -
  // 0.25 + 1.5 + 4 = 5.5. The rows at 2 and -1 check that the cubic is continued outside [0, 1]
  // and not clamped.
  const Case cases[] = {
      {0.0f, 0.0f, 4.0f, 5.0f},  {1.0f, 1.0f, 8.0f, 5.0f},    {0.5f, 0.125f, 5.5f, 5.0f},
      {2.0f, 8.0f, 22.0f, 5.0f}, {-1.0f, -1.0f, -2.0f, 5.0f},
  };
  const int three = 3;
  for (const Case& c : cases) {
    float out[3] = {-9, -9, -9};
    CUBIC_SEG_EVAL(record, &c.t, &three, out);
    EXPECT_FLOAT_EQ(out[0], c.x) << "t " << c.t;
    EXPECT_FLOAT_EQ(out[1], c.y) << "t " << c.t;
    EXPECT_FLOAT_EQ(out[2], c.z) << "t " << c.t;
  }
}

TEST(CubicSegEval, NoCoordinatesWriteNothing) {
  const float record[4] = {1, 1, 1, 1};
  const float t = 0.5f;
  const int zero = 0, negative = -2;
  float out[1] = {-7};
  // A coordinate written here would hold 1.875, not -7.
  CUBIC_SEG_EVAL(record, &t, &zero, out);
  CUBIC_SEG_EVAL(record, &t, &negative, out);
  EXPECT_EQ(out[0], -7.0f);
}

}  // namespace
