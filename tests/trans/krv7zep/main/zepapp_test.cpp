// Translator application: job names, solver notices, banner texts and the
// reverse direction's read error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "trans/gtrac/deck/runend.h"
#include "trans/krv7zep/common/version.h"
#include "trans/krv7zep/main/zepapp.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

// Checks how the translator's application forms a job name, what the solver setting returns and
// prints, the banner and build stamp, how a reverse and a forward run end, and when the C
// library's tunables ask for huge pages. Tables of cases drive the job name, solver and heap
// tests. The solver setting and the forward run are tried in child processes, since the one is
// read once per process and the other ends its process. Both runs get their arguments from
// ArgZepApp and have to parse them before they start.
struct JobCase {
  const char* db;
  const char* deck;
  const char* job;
};

class ZepAppJobName : public testing::TestWithParam<JobCase> {};

TEST_P(ZepAppJobName, BaseNamesJoinedWithUnderscore) {
  EXPECT_EQ(CZepApp::reverseJobName(GetParam().db, GetParam().deck), GetParam().job);
}

// Each base name starts after the last slash or backslash and stops at its first dot, so
// deck.bdf.fem gives deck. An empty base name is kept as it is: "dir\\" with y gives "_y", and two
// empty paths give "_".
INSTANTIATE_TEST_SUITE_P(Table, ZepAppJobName,
                         testing::Values(JobCase{"a.db", "b.fem", "a_b"},
                                         JobCase{"C:\\dir\\m.x.db", ".\\in\\deck.bdf.fem", "m_deck"},
                                         JobCase{"model.db", "./deck.fem", "model_deck"},
                                         JobCase{"nodot", "d.fem", "nodot_d"},
                                         JobCase{"/tmp/run/a.db", "/data/decks/b.FEM", "a_b"},
                                         JobCase{"dir\\", "x\\\\y.fem", "dir_y"}, JobCase{"", "", "_"}));

// The solver notice is written once per process: each case runs in a fresh process of its own, as
// earlier tests of this process may have read the choice already.
struct SolverCase {
  const char* value;  // null: unset
  int flag;
  const char* notice;
};

// Googletest runs suites whose names end in DeathTest ahead of the others, so the suffix matters.
class ZepAppSolverDeathTest : public testing::TestWithParam<SolverCase> {};

TEST_P(ZepAppSolverDeathTest, NoticeOnFirstCallOnly) {
  const SolverCase c = GetParam();
  // The threadsafe style starts the test program anew for the child. A plain fork would inherit a
  // solver choice this process had already read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code: 0 when both calls return the expected flag, the
  // output is exactly one notice and the setting was evaluated once, otherwise 3. A notice printed
  // again by the second call would lengthen the output and give 3.
  EXPECT_EXIT(
      {
        if (c.value)
          setenv("KRV7ZEP_SOLVER", c.value, 1);
        else
          unsetenv("KRV7ZEP_SOLVER");
        testing::internal::CaptureStdout();
        int first = solverFlag();
        int again = readSolverEnvironment();
        std::string out = testing::internal::GetCapturedStdout();
        std::_Exit(first == c.flag && again == c.flag && out == c.notice && solverFlagEvaluations() == 1 ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
}

// Expected for the four set values that are not exactly SUPERMATRIX. The output is compared whole,
// so the blanks before the line ends count.
const char* const kBadNotice =
    "KRV7ZEP_SOLVER environment variable badly specified set. \n"
    " FEM file should be used with MULTIFRONT solver if it contains top level MPCs.\n"
    " If you wish to use FEM file with SUPERMATRIX solver use:\n"
    "    setenv KRV7ZEP_SOLVER SUPERMATRIX \n"
    " before writing out the file. \n";

// The right word followed by 189 blanks (11 + 189 = 200) must still be refused, so trailing blanks
// are not trimmed. The string stands at namespace scope because its case keeps only the c_str()
// pointer.
const std::string kLongValue = "SUPERMATRIX" + std::string(189, ' ');  // 200 characters

INSTANTIATE_TEST_SUITE_P(
    Table, ZepAppSolverDeathTest,
    testing::Values(SolverCase{nullptr, 1,
                               "KRV7ZEP_SOLVER environment variable not set. \n"
                               " FEM file should be used with MULTIFRONT solver if it contains top level MPCs.\n"},
                    SolverCase{"SUPERMATRIX", 0,
                               "KRV7ZEP_SOLVER environment variable set to SUPERMATRIX \n"
                               " FEM file should be used with SUPERMATRIX solver if it contains top level MPCs.\n"},
                    SolverCase{"supermatrix", 1, kBadNotice}, SolverCase{"MULTIFRONT", 1, kBadNotice},
                    SolverCase{"", 1, kBadNotice}, SolverCase{kLongValue.c_str(), 1, kBadNotice}));

TEST(ZepAppVersion, BannerTexts) {
  EXPECT_STREQ(versionBanner(), "ZEPRA-KorvinPre translator version 2008.0.04");
  EXPECT_STREQ(versionNumber(), "2008.0.04");
  EXPECT_EQ(std::string(bannerRule()), std::string(52, '='));
  const std::string stamp = buildStamp();
  // "  [built Mmm dd yyyy hh:mm:ss ]"
  ASSERT_EQ(stamp.size(), 31u) << stamp;
  // The size asserted above keeps these indexes in range. The date fills 9 to 19 and the time 21
  // to 28; only the fixed characters around and inside them are compared, as the rest changes with
  // the build.
  EXPECT_EQ(stamp.substr(0, 9), "  [built ");
  EXPECT_EQ(stamp[12], ' ');
  EXPECT_EQ(stamp[15], ' ');
  EXPECT_EQ(stamp[20], ' ');
  EXPECT_EQ(stamp[23], ':');
  EXPECT_EQ(stamp[26], ':');
  EXPECT_EQ(stamp.substr(29), " ]");
}

// Owns an argument vector shaped like main's. The base receives the addresses of argc_ and argv_
// before these members are initialised, so its constructor must not read through them; the values
// are in place once this constructor ends. Those addresses, and the pointers into args_, also mean
// that an object must not be copied nor its strings changed afterwards.
class ArgZepApp : public CZepApp {
 public:
  explicit ArgZepApp(std::vector<std::string> args) : CZepApp(&argc_, &argv_), args_(std::move(args)) {
    for (std::string& a : args_) ptrs_.push_back(a.data());
    // The closing null matches argv[argc] in main and is not counted in argc_.
    ptrs_.push_back(nullptr);
    argc_ = static_cast<int>(args_.size());
    argv_ = ptrs_.data();
  }

 private:
  int argc_ = 0;
  char** argv_ = nullptr;
  std::vector<std::string> args_;
  std::vector<char*> ptrs_;
};

TEST(ZepApp, ReverseOnEmptyDeckEndsWithReadError) {
  const char* tmp = std::getenv("KRV_TEST_TMP");
  std::string dir = tmp ? tmp : "/tmp";
  // The result is ignored because the directory may already exist.
  mkdir(dir.c_str(), 0755);
  const std::string deck = dir + "/zepapp_empty.fem";
  // Opening the stream creates the deck or cuts an old one to nothing, so the read finds no card.
  std::ofstream(deck).close();
  ArgZepApp app({"krv7zep", "-d", "x.db", "-i", deck});
  ASSERT_EQ(app.parseCommandLine(), 0);
  testing::internal::CaptureStdout();
  int status = app.reverse();
  std::string out = testing::internal::GetCapturedStdout();
  // These streams outlive app, so they are closed and their echo turned off before another test
  // runs.
  infoStream.close();
  errorStream.close();
  infoStream.setEcho(0);
  errorStream.setEcho(0);
  EXPECT_EQ(status, -1001);
  EXPECT_NE(out.find("Running the reverse translator [reading]\n"), std::string::npos);
  EXPECT_NE(out.find("Ending translation prematurely due to read error in .FEM file. [1]\n"), std::string::npos);
}

// The command line is parsed before the child starts, so only the run itself can end it. A status
// of -1 arrives as 255, because the parent sees just the low eight bits.
TEST(ZepApp, ForwardAnnouncesBothEnds) {
  ArgZepApp app({"krv7zep", "-d", "x.db", "-j", "job1"});
  ASSERT_EQ(app.parseCommandLine(), 0);
  // Without an open database the job cannot be found: the run ends there
  // with status -1 (both ends of a run are shown by the end-to-end tests).
  EXPECT_EXIT(
      {
        std::cout << std::unitbuf;
        std::exit(runUntilEnd([&app] { return app.forward(); }));
      },
      testing::ExitedWithCode(255), "");
}

// The C library advises its heap to be huge pages where its tunables set glibc.malloc.hugetlb to
// anything but 0, wherever that tunable stands among others; a name that merely ends the same way
// is another tunable.
TEST(ZepAppLibraryHeap, HugetlbTunableOtherThanZero) {
  struct Case {
    const char* tunables;
    bool advised;
  };
  // An empty value counts like 0, and the name has to match from the start of an entry, with
  // colons between entries. In the last row a 0 followed by a 1 is advised, so the search must not
  // settle on the first entry.
  const Case cases[] = {
      {nullptr, false},
      {"", false},
      {"glibc.malloc.hugetlb=1", true},
      {"glibc.malloc.hugetlb=2", true},
      {"glibc.malloc.hugetlb=0", false},
      {"glibc.malloc.hugetlb=", false},
      {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1", true},
      {"glibc.malloc.hugetlb=1:glibc.malloc.arena_max=2", true},
      {"glibc.malloc.hugetlb=0:glibc.malloc.arena_max=2", false},
      {"glibc.malloc.hugetlb=:glibc.malloc.arena_max=2", false},
      {"xglibc.malloc.hugetlb=1", false},
      {"glibc.malloc.arena_max=1", false},
      {"glibc.malloc.hugetlb=0:glibc.malloc.hugetlb=1", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zepLibraryHeapInHugePages(c.tunables), c.advised) << (c.tunables ? c.tunables : "(none)");
}

}  // namespace
