// The results product's look-ups of external results files report their
// call on standard error and answer 0.
#include "db/results/resload/dbextfilestubs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ExtFileStubs, ReportWithABlankBeforeTheMarkAndAnswerZero) {
  struct Case {
    int (*stub)();
    const char* line;
  } cases[] = {
      {DbGetExternalResultsFileById, "invalid call to stub DbGetExternalResultsFileById !\n"},
      {DbGetExternalResultsFileByName, "invalid call to stub DbGetExternalResultsFileByName !\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.stub(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

}  // namespace
