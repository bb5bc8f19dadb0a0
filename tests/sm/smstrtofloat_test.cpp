// Reals read from whole texts with the command language's exponent letters.
#include <gtest/gtest.h>

#include "sm/misc/smexpand.h"

namespace {

// Drives LpStringToFloat through a table of texts and checks status, flag and value together. A
// readable text gives status 0 and flag 1; a refused one gives 7000021 and flag 0.
TEST(SmStringToFloat, WholeTextsWithExponentLetters) {
  struct Case {
    const char* text;
    int status;
    float value;
  } cases[] = {
      {"12", 0, 12.0f},     {" -2.5 ", 0, -2.5f}, {"+.5", 0, 0.5f},      {"3.", 0, 3.0f},     {"1.5e2", 0, 150.0f},
      {"1.5D2", 0, 150.0f}, {"25d-1", 0, 2.5f},   {"-4E+1", 0, -40.0f},  {"", 7000021, 0},    {"   ", 7000021, 0},
      {".", 7000021, 0},    {"-", 7000021, 0},    {"1e", 7000021, 0},    {"1d+", 7000021, 0}, {"2x", 7000021, 0},
      {"1 2", 7000021, 0},  {"1e39", 7000021, 0}, {"-1d40", 7000021, 0}, {"X", 7000021, 0},   {"1.2.3", 7000021, 0},
  };
  for (const Case& c : cases) {
    // Neither start value is a result in the table, so a refusal that wrote the float or a call
    // that skipped the flag would show.
    float value = -99.0f;
    int flag = -1;
    EXPECT_EQ(LpStringToFloat(c.text, &value, &flag), c.status) << '"' << c.text << '"';
    EXPECT_EQ(flag, c.status == 0 ? 1 : 0) << c.text;
    EXPECT_FLOAT_EQ(value, c.status == 0 ? c.value : -99.0f) << c.text;
  }
  float value = 0;
  int flag = -1;
  EXPECT_EQ(LpStringToFloat(nullptr, &value, &flag), 7000021);
  EXPECT_EQ(flag, 0);
}

}  // namespace
