// By-reference entries of the null real.
#include "fields/eval/fldnull.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

float fldTestBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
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

}  // namespace
