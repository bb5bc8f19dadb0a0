// Expressions evaluated to integers, reals and texts.
#include <gtest/gtest.h>

#include <string>

#include "sm/interface/sminit.h"
#include "bindings/kvs/utleval.h"

namespace {

TEST(UtlEval, IntegerRealAndTextValues) {
  SmInit();
  struct IntCase {
    const char* text;
    // The output is written on failure too: v starts at -1 and must end at 0. The product 2.5*2 is
    // a real, so it is refused although its value is whole.
    int status, value;
  } ints[] = {{"2+3", 0, 5}, {"2.5*2", SM_STS_EVAL_NOT_INTEGER, 0}, {"1 < 2", 0, 1}, {"\"abc\"", 7000009, 0}};
  for (const IntCase& c : ints) {
    int v = -1;
    EXPECT_EQ(SmEvalInt(c.text, &v), c.status) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    v = -1;
    EXPECT_EQ(UtlEvalInt(c.text, &v), c.status) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  float r = -1;
  EXPECT_EQ(UtlEvalReal("7.0/2", &r), 0);
  EXPECT_FLOAT_EQ(r, 3.5f);

  struct TextCase {
    const char* text;
    // The limit leaves out the closing NUL: six characters fit a limit of 6, while a limit of 3
    // keeps "abc" and returns the cut status.
    int maxLength, status;
    const char* expected;
  } texts[] = {{"\"abcdef\"", 3, SM_STS_EVAL_TEXT_CUT, "abc"},
               {"\"abcdef\"", 6, 0, "abcdef"},
               {"\"abcdef\"", 20, 0, "abcdef"},
               {"12", 0, SM_STS_EVAL_TEXT_CUT, ""}};
  for (const TextCase& c : texts) {
    char out[32] = "junk";
    EXPECT_EQ(SmEvalString(c.text, c.maxLength, out), c.status) << c.text;
    EXPECT_STREQ(out, c.expected) << c.text;
    EXPECT_EQ(UtlEvalString(c.text, c.maxLength, out), c.status) << c.text;
  }
  char out[32];
  ASSERT_EQ(SmEvalString("40+2", 31, out), 0);
  // The number may have blanks before it, so 42 only has to start at the first character that is
  // not blank.
  EXPECT_EQ(std::string(out).find("42"), std::string(out).find_first_not_of(' '));
}

TEST(UtlEval, CommandsRunForTheirEffect) {
  SmInit();
  // The declaration runs first because the assignment and the later read need the variable. The
  // backquoted product gives 12, and adding 1 gives 13.
  UtlExecCommand("INTEGER utl_eval_probe");
  UtlExecCommand("utl_eval_probe = `3 * 4` + 1");
  int v = 0;
  ASSERT_EQ(SmEvalInt("utl_eval_probe", &v), 0);
  EXPECT_EQ(v, 13);
}

}  // namespace
