// Command line of the deck application.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "trans/gtrac/deck/deckapp.h"
#include "trans/gtrac/deck/runend.h"

namespace {

class ArgApp : public CDeckApp {
 public:
  explicit ArgApp(std::vector<std::string> args) : CDeckApp(&argc_, &argv_), args_(std::move(args)) {
    for (std::string& a : args_) ptrs_.push_back(a.data());
    ptrs_.push_back(nullptr);
    argc_ = static_cast<int>(args_.size());
    argv_ = ptrs_.data();
  }
  int reverse() override { return 0; }
  int forward() override { return 0; }

 private:
  int argc_ = 0;
  char** argv_ = nullptr;
  std::vector<std::string> args_;
  std::vector<char*> ptrs_;
};

struct ParseCase {
  std::vector<std::string> args;  // without the program name
  const char* db;
  const char* deck;
  const char* job;
};

class DeckAppParse : public testing::TestWithParam<ParseCase> {};

TEST_P(DeckAppParse, CutsNames) {
  const ParseCase& c = GetParam();
  std::vector<std::string> args{"krv7zep"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ArgApp app(args);
  ASSERT_EQ(app.parseCommandLine(), 0);
  EXPECT_EQ(app.dbName(), c.db);
  EXPECT_EQ(app.deckName(), c.deck);
  EXPECT_EQ(app.jobName(), c.job);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeckAppParse,
    testing::Values(
        ParseCase{{"-d", "a.db", "-i", "b.fem"}, "a.db", "b.fem", ""},
        ParseCase{{"-d", "a.db", "-j", "job1"}, "a.db", "", "job1"},
        // Blanks inside a name are kept: the value runs to the next option.
        ParseCase{{"-d", "my", "model.db", "-j", "big", "job"}, "my model.db", "", "big job"},
        ParseCase{{"-d", "C:\\dir\\m.x.db", "-i", ".\\in\\deck.bdf.fem"}, "C:\\dir\\m.x.db", ".\\in\\deck.bdf.fem", ""},
        // Options in another order still bracket their names.
        ParseCase{{"-i", "b.fem", "-d", "a.db"}, "a.db", "b.fem", ""},
        // -dummy skips the parse; the names stay empty.
        ParseCase{{"-dummy", "x", "y", "z"}, "", "", ""}));

// A usage error ends the process with status 1 and the usage text.
class DeckAppUsageDeathTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(DeckAppUsageDeathTest, GoesToFatalPath) {
  std::vector<std::string> args{"krv7zep"};
  args.insert(args.end(), GetParam().begin(), GetParam().end());
  EXPECT_EXIT(
      {
        std::cout.flush();
        dup2(STDERR_FILENO, STDOUT_FILENO);
        ArgApp app(args);
        std::exit(runUntilEnd([&app] {
          app.parseCommandLine();
          return 0;
        }));
      },
      testing::ExitedWithCode(1), "^FATAL - Usage : krv7zep -d <database> -i <deck> -j <job>\n\n$");
}

INSTANTIATE_TEST_SUITE_P(Cases, DeckAppUsageDeathTest,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-d", "a.db", "-i"},
                                         std::vector<std::string>{"-d", "a.db", "-i", "b", "-j", "c"},
                                         std::vector<std::string>{"-d", "a.db", "-j", "  "},
                                         std::vector<std::string>{"-d", "  ", "-i", "b.fem"},
                                         std::vector<std::string>{"-x", "a.db", "-y", "b.fem"},
                                         std::vector<std::string>{"-d", "a.db", "x", "y"}));

// "--help" alone ends the run with status 0 and the usage, then the two directions, on standard
// output; beside other arguments it is no option and the command line is a usage error.
TEST(DeckApp, HelpEndsTheRunWithUsageAndStatusZero) {
  testing::internal::CaptureStdout();
  ArgApp app({"krv7zep", "--help"});
  const int status = runUntilEnd([&app] { return app.parseCommandLine() == 0 ? 99 : 98; });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Usage : krv7zep -d <database> -i <deck> -j <job>\n"
            "  -d <database> -i <deck>   reverse: read the deck into the database, as a new job\n"
            "  -d <database> -j <job>    forward: write the job as a deck file in the database's folder\n"
            "One of -i and -j is given.\n");
  testing::internal::CaptureStdout();
  ArgApp mixed({"krv7zep", "--help", "-d", "a.db", "-i"});
  EXPECT_EQ(runUntilEnd([&mixed] { return mixed.parseCommandLine(); }), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATAL - Usage : krv7zep -d <database> -i <deck> -j <job>\n\n");
}

TEST(DeckApp, UsageTextHoldsProgramName) {
  EXPECT_EQ(CDeckApp::usageText("prog"), "Usage : prog -d <database> -i <deck> -j <job>\n");
}

}  // namespace
