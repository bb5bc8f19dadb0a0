/*
 * Checks three helpers: the bounded environment read, the in-place removal of repeated integer
 * triples, and the choice of the vector flag from database preferences. The flag cases reach the
 * loader through two fake readers, which answer from variables the loop sets before each call. The
 * environment variable and the registered readers are process-wide, so each test clears what it
 * set before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "utilities/sys/env.h"

TEST(UtlGetEnv, BoundedRead) {
  setenv("KRV_UTL_ENV_TEST", "abcdefgh", 1);
  // Five bytes hold four characters and the terminator, so the eight-letter value comes back as
  // "abcd". Truncation still returns 0.
  char buf[5] = "zzzz";
  EXPECT_EQ(UtlGetEnv("KRV_UTL_ENV_TEST", sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "abcd");
  char big[80];
  EXPECT_EQ(UtlGetEnv("KRV_UTL_ENV_TEST", sizeof big, big), 0);
  EXPECT_STREQ(big, "abcdefgh");
  unsetenv("KRV_UTL_ENV_TEST");
  // The refill keeps text left by the first read from passing as the result: the call must
  // overwrite the buffer even when the variable is missing.
  std::strcpy(buf, "zzzz");
  EXPECT_EQ(UtlGetEnv("KRV_UTL_ENV_TEST", sizeof buf, buf), UTL_ENV_NOT_SET);
  EXPECT_STREQ(buf, "");
  setenv("KRV_UTL_ENV_TEST", "", 1);
  EXPECT_EQ(UtlGetEnv("KRV_UTL_ENV_TEST", sizeof buf, buf), 0);
  unsetenv("KRV_UTL_ENV_TEST");
}

TEST(UtlUniqueTriples, KeepsFirstOccurrenceInOrder) {
  struct Case {
    std::vector<int> a, b, c;
    std::vector<int> ea, eb, ec;
  } cases[] = {
      {{1, 4, 1}, {2, 5, 2}, {3, 6, 3}, {1, 4}, {2, 5}, {3, 6}},
      {{9, 1, 9, 1, 9}, {0, 0, 0, 0, 1}, {5, 5, 5, 5, 5}, {9, 1, 9}, {0, 0, 1}, {5, 5, 5}},
      {{7}, {7}, {7}, {7}, {7}, {7}},
      {{3, 3, 3}, {3, 3, 3}, {1, 2, 1}, {3, 3}, {3, 3}, {1, 2}},
  };
  // In the second case the third and fourth triples repeat (9,0,5) and (1,0,5), while the fifth,
  // (9,1,5), differs in its middle value, so three remain.
  for (auto& k : cases) {
    int n = static_cast<int>(k.a.size()), out = -1;
    EXPECT_EQ(UtlUniqueTriples(n, &out, k.a.data(), k.b.data(), k.c.data()), nullptr);
    ASSERT_EQ(out, static_cast<int>(k.ea.size()));
    k.a.resize(out);
    k.b.resize(out);
    k.c.resize(out);
    EXPECT_EQ(k.a, k.ea);
    EXPECT_EQ(k.b, k.eb);
    EXPECT_EQ(k.c, k.ec);
  }
  int out = -1;
  EXPECT_EQ(UtlUniqueTriples(0, &out, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(out, 0);
}

namespace {

// Preference values the fake database readers answer; -1: not readable.
int envPref501 = -1;
int envPref404 = -1;
int envReadInt(int id, int* value) {
  // A nonzero return means unreadable, and *value is then left untouched.
  if (id != 501 || envPref501 < 0) return 1;
  *value = envPref501;
  return 0;
}
int envReadLogical(int id, int* value) {
  if (id != 404 || envPref404 < 0) return 1;
  *value = envPref404;
  return 0;
}

}  // namespace

TEST(UtlLoadVectorFlag, FollowsTheDatabasePreferences) {
  struct Case {
    bool readers;
    int pref501, pref404;
    int flag;
    bool stub;  // the graphics query is asked
  };
  const std::vector<Case> cases = {
      {false, 1, 0, 1, false},                           // no database layer
      {true, -1, 0, 1, false},                           // 501 unreadable
      {true, 1, 0, 0, false},                            // 501 = 1, vector loads off
      {true, 1, 1, 1, false},  {true, 1, -1, 1, false},  // 404 unreadable
      {true, 2, 0, 1, true},                             // the graphics layer's stub fails: shown
  };
  for (const Case& c : cases) {
    UtlSetDbPrefReaders(c.readers ? envReadInt : nullptr, c.readers ? envReadLogical : nullptr);
    envPref501 = c.pref501;
    envPref404 = c.pref404;
    // No case expects -7, so a call that writes no flag fails.
    int flag = -7;
    testing::internal::CaptureStdout();
    UtlLoadVectorFlag(&flag);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(flag, c.flag) << c.pref501 << " " << c.pref404;
    EXPECT_EQ(out, c.stub ? "!!!GaGroupVectorLoadGet stub: Stub should never be executed !!!\n" : "");
  }
  UtlSetDbPrefReaders(nullptr, nullptr);
}
