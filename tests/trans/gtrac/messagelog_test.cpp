// Message log limits, fatal path and level filtering. Warnings and errors
// count for the whole process, so every case runs in a child process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "trans/gtrac/deck/messagefile.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/deck/runend.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Ends the child with 0 when `got` equals `want`, else prints both and 3.
[[noreturn]] void msglogExpectEqual(const std::string& got, const std::string& want) {
  // The parent sees only the child's exit status, so checks in a child end it with std::_Exit: 0
  // is the status the death tests expect, 3 means the text differs, and 4 to 6 in the tests below
  // name an earlier condition that did not hold. _Exit also skips static destructors and exit
  // handlers, so nothing that runs later can change the status.
  if (got == want) std::_Exit(0);
  std::cerr << "got:\n[" << got << "]\nwant:\n[" << want << "]" << std::endl;
  std::_Exit(3);
}

// The scratch folder ctest gives this process, else one named for it.
std::string msglogTmp() {
  const char* t = std::getenv("KRV_TEST_TMP");
  // A variable that is set but empty counts as unset; otherwise the folders made below it would
  // land at the root of the file system.
  if (t && *t) return t;
  return "/tmp/krv_msglog_" + std::to_string(::getpid());
}

// Standard output of the child goes to its standard error, which the
// death test matches.
void msglogStdoutToStderr() {
  // Text still buffered in std::cout has to leave before the descriptor is replaced, else it would
  // come out on standard error and take part in the match.
  std::cout.flush();
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

// Two logs take turns, a with the ten odd warnings and b with the nine even ones, so the limit is
// only reached at the right place if both add to one count. The notice follows the twentieth text;
// the 21st and 22nd print nothing but still count, which gives 19 + 3 = 22.
TEST(MessageLogDeathTest, TwentiethWarningIsFollowedByNoticeThenSilence) {
  EXPECT_EXIT(
      {
        CMessageLog a;
        CMessageLog b;
        CaptureStdout();
        for (int i = 1; i <= 19; ++i) (i % 2 ? a : b).warning("w");
        std::string before = GetCapturedStdout();
        CaptureStdout();
        b.warning("twentieth");
        a.warning("21st");
        a.warning("22nd");
        std::string got = GetCapturedStdout();
        if (before.size() != 19 * std::strlen("WARNING - w\n")) std::_Exit(4);
        if (CMessageLog::warningCount() != 22) std::_Exit(5);
        msglogExpectEqual(got, "WARNING - twentieth\nToo many warnings (20) - continuing quietly!\n\n");
      },
      testing::ExitedWithCode(0), "");
}

// The first four errors are printed before standard output is redirected, so the pattern sees only
// the fifth and sixth. A run status of -1 reaches the parent as 255, because only the low eight
// bits of an exit status are kept.
TEST(MessageLogDeathTest, FifthErrorPrintsTwoLinesSixthEndsRunWithMinusOne) {
  EXPECT_EXIT(
      {
        CMessageLog log;
        for (int i = 1; i <= 4; ++i) log.error("e");
        msglogStdoutToStderr();
        std::exit(runUntilEnd([&log] {
          log.error(" fifth");
          // A new log object does not start a new count: its first error is the sixth of the
          // process and ends the run.
          CMessageLog other;
          other.error(" sixth");
          // Gives the lambda its int return type; without it the type would be deduced as void.
          return 0;  // not reached
        }));
      },
      testing::ExitedWithCode(255),
      "ERROR - fifth\nError:   fifth\nERROR - sixth\nToo many errors \\(5\\) - giving up!\n$");
}

// An error counted beforehand must not turn the status into the 255 of too many errors. The
// message brings its own line end and one more is added after it, hence the two in the pattern.
TEST(MessageLogDeathTest, FatalEndsRunWithOneEvenAfterErrors) {
  EXPECT_EXIT(
      {
        CMessageLog log;
        log.error("x");
        msglogStdoutToStderr();
        std::exit(runUntilEnd([&log]() -> int { log.fatal("Unable to open database db\n"); }));
      },
      testing::ExitedWithCode(1), "FATAL - Unable to open database db\n\n$");
}

// The log itself writes nothing on standard output when it ends the run:
// the run's top-level handler reports the line it carries.
TEST(MessageLog, FatalThrowsRunEndWithStatusOneAndItsLine) {
  CMessageLog log;
  CaptureStdout();
  try {
    log.fatal("no database");
  } catch (const CRunEnd& end) {
    EXPECT_EQ(end.status(), 1);
    EXPECT_EQ(end.text(), "FATAL - no database");
  }
  EXPECT_EQ(GetCapturedStdout(), "");
}

// File output starts switched on. The first info line finds no file name set, switches it off and
// leaves the file pointer null, while the text still reaches standard output.
TEST(MessageLogDeathTest, InfoWithoutMessageFileNameClearsFileOutput) {
  EXPECT_EXIT(
      {
        CMessageLog log;
        if (!log.fileOutput()) std::_Exit(4);
        CaptureStdout();
        log.info("hello");
        std::string got = GetCapturedStdout();
        if (log.fileOutput()) std::_Exit(5);
        if (log.messageFile() != nullptr) std::_Exit(6);
        msglogExpectEqual(got, "hello\n");
      },
      testing::ExitedWithCode(0), "");
}

struct LevelCase {
  const char* env;  // KV8_MSG_DEBUG_LEVEL, null: unset
  int logLevel;
  // Expected result: true when the debug level taken from env is at least logLevel.
  bool writes;
};

class MessageLogLevelDeathTest : public testing::TestWithParam<LevelCase> {};

// The environment is changed inside the child, so one case's variable cannot leak into the next or
// into the parent.
TEST_P(MessageLogLevelDeathTest, OperatorsWriteOnlyWhenDebugLevelReachesLogLevel) {
  const LevelCase c = GetParam();
  EXPECT_EXIT(
      {
        if (c.env)
          setenv("KV8_MSG_DEBUG_LEVEL", c.env, 1);
        else
          unsetenv("KV8_MSG_DEBUG_LEVEL");
        CMessageLog::debugLevel();
        CMessageLog log;
        log.setLevel(c.logLevel);
        CaptureStdout();
        log << "n=" << 3 << " " << std::string("s") << 1.5 << std::endl;
        std::string got = GetCapturedStdout();
        msglogExpectEqual(got, c.writes ? "n=3 s1.5\n" : "");
      },
      testing::ExitedWithCode(0), "");
}

// Unset and "abc" both act as level 0: a log of level 0 writes, one of level 1 does not. "2"
// covers both sides of the limit, with 2 writing and 3 silent, and "-1" silences even level 0.
INSTANTIATE_TEST_SUITE_P(Levels, MessageLogLevelDeathTest,
                         testing::Values(LevelCase{nullptr, 0, true}, LevelCase{nullptr, 1, false},
                                         LevelCase{"2", 2, true}, LevelCase{"2", 3, false}, LevelCase{"abc", 0, true},
                                         LevelCase{"abc", 1, false}, LevelCase{"-1", 0, false}));

// The default file is created in the current folder, so the child first moves to a scratch folder;
// the parent's own folder stays as it was.
TEST(MessageLogDeathTest, TooLongMessageFileNameFallsBackToDefault) {
  std::string dir = msglogTmp() + "/msglog_long";
  // With -p a folder left by an earlier run is no error, and the quotes keep a path with blanks in
  // one piece.
  std::string mk = "mkdir -p '" + dir + "'";
  ASSERT_EQ(std::system(mk.c_str()), 0);
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) std::_Exit(4);
        CaptureStdout();
        CMessageFile file(std::string(256, 'm').c_str());
        std::string got = GetCapturedStdout();
        if (std::strcmp(file.name(), "./Message.msg") != 0 || !file.is_open()) std::_Exit(5);
        msglogExpectEqual(got, "Message file name too long, will create file: ./Message.msg\n");
      },
      testing::ExitedWithCode(0), "");
}

// A warning goes to the file with its prefix, just like an info line. The file is flushed before a
// second stream reads it, since lines still in the buffer would be missing from the text compared.
TEST(MessageLogDeathTest, NamedMessageFileReceivesInfoLines) {
  std::string dir = msglogTmp() + "/msglog_named";
  std::string mk = "mkdir -p '" + dir + "'";
  ASSERT_EQ(std::system(mk.c_str()), 0);
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) std::_Exit(4);
        CMessageLog::setMessageFileName("run");
        CMessageLog log;
        CaptureStdout();
        log.info("one");
        log.warning("two");
        GetCapturedStdout();
        CMessageFile* f = log.messageFile();
        if (!f) std::_Exit(5);
        f->flush();
        std::ifstream in(f->name());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        msglogExpectEqual(text, "one\nWARNING - two\n");
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
