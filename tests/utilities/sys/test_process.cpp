/*
 * Starts real child processes and checks what they leave behind: exit codes, files written through
 * redirections, and the statuses for children that are killed, interrupted or never start. Two
 * tests first take the command text apart without starting anything: wrappers and quotes are
 * stripped, then a redirection is opened and blanked out. The fixture gives each test its own
 * directory, and the commands name their files there by full path. The continue hook belongs to
 * the process, so it is removed after each test.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "utilities/sys/process.h"
#include "utilities/sys/utlcontinue.h"

namespace process_test {

class ProcessRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/procXXXXXX";
    // mkdtemp fills in the X characters in place, so the directory name is taken from the template
    // only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // A hook left behind would stop later children and break UtlContinueCheck, which expects to
    // find none.
    UtlSetContinueHook(nullptr);
    std::string cmd = "rm -rf '" + dir + "'";
    (void)std::system(cmd.c_str());
  }
  std::string path(const char* name) const { return dir + "/" + name; }
  std::string read(const char* name) const {
    std::ifstream in(path(name));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir;
};

// Quotes go only when they enclose the whole command; in prog 'a b' they belong to an argument and
// stay.
TEST(UtlProcessNormalise, WrappersAndQuotes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/bin/sh -c 'prog a/b'", "prog a/b"}, {"/bin/csh -c \"prog x\"", "prog x"},
      {"   prog  arg", "prog  arg"},         {"'prog'", "prog"},
      {"prog 'a b'", "prog 'a b'"},
  };
  for (const Case& c : cases) {
    char buf[128];
    // The cases are literals, which must not be written to, so each is copied into a buffer first.
    std::strcpy(buf, c.in);
    EXPECT_STREQ(UtlProcessNormalise(buf), c.out) << c.in;
  }
}

TEST(UtlProcessRedirect, FirstUnquotedOperatorAndFirstKindWins) {
  char text[] = "prog 'a > b' > out.txt tail";
  UtlProcessFds fds;
  // The named file is created in the current directory, so use a file that
  // cannot be opened: the operator and name are blanked all the same.
  char text2[] = "prog > /nonexistent-dir/x tail";
  // The answer 1 means that an operator was handled, even though opening the file failed and left
  // -1 in the slot.
  EXPECT_EQ(UtlProcessRedirect(&fds, text2, ">", "write", &fds.output), 1);
  EXPECT_EQ(fds.output, -1);
  // The operator, the 18-character name and the blanks around them become 22 blanks, so the text
  // keeps its length and the tail its place.
  EXPECT_EQ(std::string(text2), "prog" + std::string(22, ' ') + "tail");
  fds.output = 99;  // slot taken: nothing happens
  EXPECT_EQ(UtlProcessRedirect(&fds, text, ">", "write", &fds.output), 0);
  EXPECT_STREQ(text, "prog 'a > b' > out.txt tail");
}

TEST_F(ProcessRunner, RedirectionsAndArgumentsWithoutAShell) {
  {
    std::ofstream in(path("in.txt"));
    in << "from input\n";
  }
  struct Case {
    std::string command;
    const char* file;
    const char* expected;
  } cases[] = {
      // standard output and standard error on one file
      {"sh -c \"echo out; echo err 1>&2\" > " + path("both.txt") + " 2>&1", "both.txt", "out\nerr\n"},
      // >> takes the output slot; the later > and its word stay as arguments
      {"echo hi >> " + path("log.txt") + " > x", "log.txt", "hi > x\n"},
      // an operator inside quotes is an argument
      {"echo 'a > b' > " + path("quoted.txt"), "quoted.txt", "a > b\n"},
      {"cat < " + path("in.txt") + " > " + path("copy.txt"), "copy.txt", "from input\n"},
      // no shell: metacharacters reach the program as they are
      {"echo $HOME ; rm -rf x > " + path("meta.txt"), "meta.txt", "$HOME ; rm -rf x\n"},
      {"/bin/sh -c 'echo wrapped > " + path("wrapped.txt") + "'", "wrapped.txt", "wrapped\n"},
      // ">" is looked for before "2>", so a lone "2>" redirects standard output
      {"sh -c \"echo out\" 2> " + path("err.txt"), "err.txt", "out\n"},
  };
  for (const Case& c : cases) {
    // The 1 makes the call wait for the child, so the file is complete when it is read.
    EXPECT_EQ(UtlProcessRun(c.command.c_str(), 1), 0) << c.command;
    EXPECT_EQ(read(c.file), c.expected) << c.command;
  }
  // > truncates, >> appends
  EXPECT_EQ(UtlProcessRun(("echo again > " + path("both.txt")).c_str(), 1), 0);
  EXPECT_EQ(read("both.txt"), "again\n");
  EXPECT_EQ(UtlProcessRun(("echo more >> " + path("both.txt")).c_str(), 1), 0);
  EXPECT_EQ(read("both.txt"), "again\nmore\n");
}

TEST_F(ProcessRunner, ExitCodesAndStartFailures) {
  struct Case {
    const char* command;
    int expected;
  } cases[] = {{"true", 0},
               {"sh -c \"exit 3\"", 3},
               {"sh -c \"exit 255\"", 255},
               {"krv-no-such-program-x", ENOENT},
               {"", EINVAL}};
  // A command that cannot be started answers an errno value in place of an exit code: ENOENT for
  // an unknown program, EINVAL for an empty command.
  for (const Case& c : cases) EXPECT_EQ(UtlProcessRun(c.command, 1), c.expected) << c.command;
}

TEST_F(ProcessRunner, NoWaitReturnsTheChildAndWaitCollectsIt) {
  const int pid = UtlProcessRun(("sh -c \"echo later\" > " + path("later.txt")).c_str(), 0);
  ASSERT_GT(pid, 0);
  // Without waiting, the call above answered the process id. The file may be read only after this
  // wait, since the child could still be writing.
  EXPECT_EQ(UtlProcessWait(pid), 0);
  EXPECT_EQ(read("later.txt"), "later\n");
  EXPECT_EQ(UtlProcessRunning(pid), 0);
}

TEST_F(ProcessRunner, KilledChildIsAnAbnormalExit) {
  const int pid = UtlProcessRun("sleep 30", 0);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(UtlProcessRunning(pid), 1);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  // A child ended by a signal has no exit code of its own, so it gets a separate status.
  EXPECT_EQ(UtlProcessWait(pid), PROCESS_ABNORMAL_EXIT);
}

int stopAsked = 0;
// Answers 0, which asks for a stop; 1 would mean continue.
int AskToStop() {
  ++stopAsked;
  return 0;
}

TEST_F(ProcessRunner, HangingChildIsEndedWhenTheInterruptCheckSaysStop) {
  stopAsked = 0;
  UtlSetContinueHook(AskToStop);
  // The child would sleep for a minute, so this status can only come from the hook ending the wait
  // early.
  EXPECT_EQ(UtlProcessRun("sleep 60", 1), PROCESS_INTERRUPTED);
  EXPECT_GE(stopAsked, 1);
  // The ended child is no longer held as the current one.
  EXPECT_EQ(UtlProcessCurrent(), 0);
}

TEST(UtlContinueCheck, AnswersContinueWithoutAHook) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(UtlContinueCheck(), 1);
    EXPECT_EQ(UtlContinueCheck2(i, i), 1);
  }
}

}  // namespace process_test
