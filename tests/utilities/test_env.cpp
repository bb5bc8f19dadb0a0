#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "utilities/sys/env.h"

TEST(UtlGetEnv, BoundedRead) {
  setenv("KRV_UTL_ENV_TEST", "abcdefgh", 1);
  char buf[5] = "zzzz";
  EXPECT_EQ(UtlGetEnv("KRV_UTL_ENV_TEST", sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "abcd");
  char big[80];
  EXPECT_EQ(UtlGetEnv("KRV_UTL_ENV_TEST", sizeof big, big), 0);
  EXPECT_STREQ(big, "abcdefgh");
  unsetenv("KRV_UTL_ENV_TEST");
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
