/*
 * Calls a sample of the stubs and compares the exact text on each stream with the number they
 * answer. Both streams are captured around each call, so a line on the wrong stream fails as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "utilities/sys/stubs.h"

namespace stubs_test {

TEST(UtilityStubs, ReportOnTheirStreamsAndAnswerNonZero) {
  struct Case {
    int (*stub)();
    const char* line;
  } cases[] = {
      {GaGroupCurrentGet, "!!!GaGroupCurrentGet stub: Stub should never be executed !!!\n"},
      {SgmEvalPrimitiveSolid, "!!!SgmEvalPrimitiveSolid stub:  Stub should never be executed!!!\n"},
      {ResDspFringePost, "!!! ResDspFringePost stub: Stub should never be executed !!!\n"},
      {UtlWinntGetIniFile, "!!! UtlWinntGetIniFile stub: we should never come here !!!\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int n = c.stub();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(n, static_cast<int>(std::string(c.line).size()));
  }
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ConnDisplayPreModify();
  FIX_UVW_ON_CLOSED_GEOM();
  // The line is 21 characters up to the name, one for X, then the exclamation mark and the line
  // feed: 24.
  EXPECT_EQ(UtlStubReport("X"), 24);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The three calls share one capture, so this also checks their order.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "invalid call to stub ConnDisplayPreModify!\nInvalid call to stub FIX_UVW_ON_CLOSED_GEOM!\n"
            "Invalid call to stub X!\n");
  // Unlike the reporting stubs, this one answers 0.
  EXPECT_EQ(DataRegisterValidate(), 0);
}

}  // namespace stubs_test
