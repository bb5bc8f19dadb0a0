// Results services absent from this program report their call.
#include <gtest/gtest.h>

#include <string>

#include "results/DirectAccess/soldblib.h"
#include "results/DirectAccess/vosk.h"
#include "results/DirectAccess/vtqpost.h"

namespace {

// Calls stub entries through tables of function pointers while the output streams are captured,
// and compares the text written with the row's exact line. The first test covers stubs that write
// to standard error and must leave standard output empty; the second covers those that write to
// standard output. Stubs that return int must return the length of what they wrote, and stubs that
// take a status must store -1 in it.
TEST(ResultsStubs, ServerAndSolverProductEntriesReportOnStandardError) {
  struct Case {
    int (*stub)();
    const char* line;
  } cases[] = {
      {VTQPostOpenServer, "invalid call to stub VTQPostOpenServer!\n"},
      {get_physical_memory, "invalid call to stub get_physical_memory!\n"},
      {VoskConnect, "invalid call to stub VoskConnect!\n"},
      {VoskDumpGlobalVarsData, "invalid call to stub VoskDumpGlobalVarsData!\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int count = c.stub();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(err, c.line);
    // The length counts the final newline, as fprintf does, so the expected number follows from
    // the captured text.
    EXPECT_EQ(count, static_cast<int>(err.size()));
  }
}

TEST(ResultsStubs, SolverDatabaseLibraryWritesToStandardOutput) {
  struct Case {
    void (*withStatus)(int*);
    void (*plain)();
    const char* line;
  } cases[] = {
      {dbopen, nullptr, " Invalid call to stub function: dbopen( ) \n"},
      {readsq, nullptr, " Invalid call to stub function: readsq( ) \n"},
      {nullptr, closgr, " Invalid call to stub function: closgr( ) \n"},
  };
  for (const Case& c : cases) {
    // Starting at 0 separates the two shapes: a stub given the address must change it to -1, while
    // a plain one leaves it at 0.
    int status = 0;
    testing::internal::CaptureStdout();
    if (c.withStatus) c.withStatus(&status);
    if (c.plain) c.plain();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(status, c.withStatus ? -1 : 0);
  }
  struct Text {
    int (*stub)();
    const char* line;
  } texts[] = {
      {utfree, "!!! utfree stub: we should never come here !!!\n"},
      {Check_DBset,
       "!!! Check_DBset stub: we should never come here !!!, link the client library before the database access "
       "library\n"},
  };
  for (const Text& t : texts) {
    testing::internal::CaptureStdout();
    const int count = t.stub();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, t.line);
    EXPECT_EQ(count, static_cast<int>(out.size()));
  }
}

}  // namespace
