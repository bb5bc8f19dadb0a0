// Null values: the null real and double, the undefined-entry marker, the
// clamped double-to-real conversion and the overflow test of a sum.
#include "fields/eval/fldnull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "utilities/array/arr.h"

namespace {

float fldTestBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::uint32_t fldTestBitsOf(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

TEST(FldNullReal, SetAndTestByBitPattern) {
  float x = 1.0f;
  EXPECT_EQ(UTL_GET_NULL_REAL(&x), 0);
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  EXPECT_EQ(bits, 0x7FFFFFFFu);
  EXPECT_EQ(UTL_IS_NULL_REAL(&x), 1);
  // Another NaN payload and the undefined-entry marker are not the null real.
  for (std::uint32_t other : {0x7FC00000u, 0xC4653601u, 0x00000000u}) {
    const float y = fldTestBits(other);
    EXPECT_EQ(UTL_IS_NULL_REAL(&y), 0) << std::hex << other;
  }
}

TEST(FldNullDouble, SetThenTestAndHalfPatterns) {
  double x = 0.0;
  EXPECT_EQ(UTL_GET_NULL_DOUBLE(&x), 0);
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull);
  EXPECT_EQ(UTL_IS_NULL_DOUBLE(&x), 1);
  // One of the two words alone, another NaN and ordinary values are not null.
  for (std::uint64_t other :
       {0x7FFFFFFF00000000ull, 0x00000000FFFFFFFFull, 0xFFFFFFFF7FFFFFFFull, 0x7FF8000000000000ull, 0ull}) {
    double y;
    std::memcpy(&y, &other, sizeof y);
    EXPECT_EQ(UTL_IS_NULL_DOUBLE(&y), 0) << std::hex << other;
  }
}

TEST(FldNullUndefined, FilledArrayReadsAsMarkerAndIsNotNullReal) {
  std::vector<float> a(5, 1.0f);
  ArrRealFillNull(a.data(), static_cast<int>(a.size()));
  for (float v : a) {
    EXPECT_EQ(fldTestBitsOf(v), UTL_UNDEFINED_REAL_BITS);
    EXPECT_FLOAT_EQ(v, -916.8438f);
    EXPECT_EQ(UTL_IS_NULL_REAL(&v), 0);
  }
  // The marker is a finite real: arithmetic that lands on it gives its bits.
  const float computed = static_cast<float>(-916.8438110351562);
  EXPECT_EQ(fldTestBitsOf(computed), UTL_UNDEFINED_REAL_BITS);
}

TEST(FldDoubleToReal, Cases) {
  const double inf = std::numeric_limits<double>::infinity();
  const float big = 3.4028235e38f;
  struct Case {
    double x;
    float expected;
  };
  const Case cases[] = {
      {1e-40, 0.0f},
      {-1e-40, 0.0f},
      {1e39, big},
      {inf, big},
      {-1e39, -big},
      {-inf, -big},
      {std::nan(""), big},
      {static_cast<double>(big), big},
      {-2.5, -2.5f},
      {0.1, 0.1f},
      {1.1754944e-38, 1.1754944e-38f},
  };
  for (const Case& c : cases) {
    float y = -1.0f;
    EXPECT_EQ(UTL_DOUBLE_TO_REAL(&c.x, &y), 0);
    EXPECT_EQ(fldTestBitsOf(y), fldTestBitsOf(c.expected)) << c.x;
  }
}

TEST(FldIntSumOverflows, Cases) {
  struct Case {
    int a, b, expected;
  };
  const Case cases[] = {
      {2147483647, 0, 0}, {2147483647, 1, 1}, {1, 2147483646, 0}, {0, 2147483647, 0},
      {2, 2147483646, 1}, {1000, -5, 0},      {0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(UTL_INT_SUM_OVERFLOWS(&c.a, &c.b), c.expected) << c.a << " + " << c.b;
}

}  // namespace
