// Null double, overflow test and clamped conversion.
#include "db/fa/mp/utlnumeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The null double is itself a NaN, which compares unequal even to itself. It can therefore be
// recognised only by its bits, and other NaNs must not count as null.
TEST(UtlNumeric, NullDoubleIsOneBitPattern) {
  double x = 0.0;
  EXPECT_EQ(UtlSetNullDouble(&x), &x);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull);
  EXPECT_EQ(UtlIsNullDouble(&x), 1);
  const double others[] = {std::numeric_limits<double>::quiet_NaN(), 0.0, -1.0,
                           std::numeric_limits<double>::infinity()};
  for (double o : others) EXPECT_EQ(UtlIsNullDouble(&o), 0) << o;
  // A NaN that differs only in its sign is not the null double.
  const std::uint64_t negative = 0xFFFFFFFFFFFFFFFFull;
  double n;
  std::memcpy(&n, &negative, sizeof n);
  EXPECT_EQ(UtlIsNullDouble(&n), 0);
}

TEST(UtlNumeric, AddOverflow) {
  struct Case {
    int a, b, overflows;
  };
  // 2147483640 + 7 is exactly the largest int and fits; adding 8 is one too many. The smallest int
  // is written as a subtraction because 2147483648 is not an int literal.
  const Case cases[] = {{2147483640, 7, 0},  {2147483640, 8, 1},      {0, 2147483647, 0},
                        {-5, 2147483647, 0}, {-2147483647 - 1, 5, 0}, {1, 2147483647, 1}};
  for (const Case& c : cases) EXPECT_EQ(UtlIntAddOverflows(c.a, c.b), c.overflows) << c.a << " + " << c.b;
}

TEST(UtlNumeric, ClampedConversion) {
  const float big = std::numeric_limits<float>::max();
  struct Case {
    double x;
    float expected;
  };
  // 1.0e-40 lies below the smallest normal float and becomes zero, while 1.2e-38 lies just above
  // it and is kept. Values out of range stop at the largest float with their sign, and a NaN gives
  // the positive one.
  const Case cases[] = {{1.0e-40, 0.0f},   {-1.0e-40, 0.0f},    {1.5, 1.5f},
                        {-1.0e+39, -big},  {1.0e+39, big},      {0.0, 0.0f},
                        {3.0e38, 3.0e38f}, {1.2e-38, 1.2e-38f}, {std::numeric_limits<double>::quiet_NaN(), big}};
  for (const Case& c : cases) {
    float out = -7.0f;
    UtlDoubleToFloatClamped(c.x, &out);
    EXPECT_EQ(out, c.expected) << c.x;
  }
}

}  // namespace
