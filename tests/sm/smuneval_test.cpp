// Unevaluated values: texts with back-quoted expressions kept in a
// variable and expanded each time the variable is read.
#include <gtest/gtest.h>

#include <cstring>

#include "sm/interface/smvalue.h"
#include "sm/misc/smuneval.h"
#include "tests/sm/smtestrun.h"

namespace {

struct SmUnevalCase {
  const char* text;
  std::vector<std::string> lines;
};

TEST(SmUneval, TextsAreExpandedWhenRead) {
  const SmUnevalCase cases[] = {
      {"STRING s[40]\nINTEGER n = 1\nsys_uneval_assign(s, \"n is `n`\")\nwrite(s)\nn = 2\nwrite(s)",
       {"n is 1", "n is 2"}},
      // Without a back-quote the text is a plain value.
      {"STRING s[40]\nsys_uneval_assign(s, \"plain\")\nwrite(s)", {"plain"}},
      {"INTEGER k\nINTEGER n = 3\nsys_uneval_assign(k, \"`n * 2`\")\nwrite(k + 1)\nn = 4\nwrite(k)", {"7", "8"}},
      // A copy keeps the text, not the value of the moment.
      {"STRING s[40], t[40]\nINTEGER n = 1\nsys_uneval_assign(s, \"<`n`>\")\nt = s\nn = 5\nwrite(t)", {"<5>"}},
      // An assignment replaces the text by a plain value.
      {"STRING s[40]\nINTEGER n = 1\nsys_uneval_assign(s, \"`n`\")\ns = \"fixed\"\nn = 2\nwrite(s)", {"fixed"}},
      // A string longer than the variable is cut at its length.
      {"STRING s[3]\nsys_uneval_assign(s, \"`str_from_integer(12345)`\")\nwrite(s)", {"123"}},
      // An element reference receives the expansion at once.
      {"STRING a[8](2)\nINTEGER n = 7\nsys_uneval_assign(a(2), \"v`n`\")\nn = 8\nwrite(a(2))", {"v7"}},
      // The text expanded at once: a later change of n does not show.
      {"STRING s[20]\nINTEGER n = 4\nsys_evaluate_value_uneval(s, \"v`n * 2`w\")\nn = 5\nwrite(s)", {"v8w"}},
      {"INTEGER k\nINTEGER n = 4\nsys_evaluate_value_uneval(k, \"`n + 1`\")\nn = 9\nwrite(k)", {"5"}},
      // An unevaluated text on the variable is replaced.
      {"STRING s[20]\nINTEGER n = 1\nsys_uneval_assign(s, \"`n`\")\nsys_evaluate_value_uneval(s, \"plain\")\nn = "
       "2\nwrite(s)",
       {"plain"}},
  };
  for (const SmUnevalCase& c : cases) {
    smtest::Clean({"s", "t", "n", "k", "a"});
    EXPECT_EQ(smtest::Run(c.text), c.lines) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  smtest::Clean({"s", "t", "n", "k", "a"});
}

TEST(SmUneval, ArgumentErrorsGiveTheirCodes) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"STRING s[4]\nsys_uneval_assign(s)", 7000018},
      {"STRING s[4]\nsys_uneval_assign(s, 5)", 7000019},
      {"sys_uneval_assign(1, \"`1`\")", 7000047},
      {"STRING s[4]\nsys_evaluate_value_uneval(s)", 7000018},
      {"STRING s[4]\nsys_evaluate_value_uneval(s, 5)", 7000019},
  };
  for (const auto& c : cases) {
    smtest::Clean({"s"});
    smtest::Run(c.text);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
  }
  smtest::Clean({"s"});
}

TEST(SmUneval, ATextThatReadsItsOwnVariableEnds) {
  smtest::Clean({"s"});
  const std::vector<std::string> lines = smtest::Run("STRING s[60]\nsys_uneval_assign(s, \"x`s`\")\nwrite(s)");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("xxx", 0), 0u) << lines[0];
  smtest::Clean({"s"});
}

TEST(SmUneval, ResolveFixesTheValueAndDropRestoresThePreviousOne) {
  smtest::Clean({"s", "n"});
  smtest::Run("STRING s[20] = \"before\"\nINTEGER n = 1\nsys_uneval_assign(s, \"n=`n`\")");
  SmValue* s = SmSymbFindGlobal("s");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(SmUnevalText(s), nullptr);
  EXPECT_STREQ(SmUnevalText(s), "n=`n`");
  SmUnevalDrop(s);
  EXPECT_EQ(SmUnevalText(s), nullptr);
  EXPECT_STREQ(static_cast<const char*>(SmSymbDataPtr(s)), "before");

  smtest::Run("sys_uneval_assign(s, \"n=`n`\")");
  SmUnevalResolve(s);
  EXPECT_EQ(s->dataType, SM_TYPE_STRING);
  smtest::Run("n = 9");
  EXPECT_STREQ(static_cast<const char*>(SmSymbDataPtr(s)), "n=1");
  smtest::Clean({"s", "n"});
}

}  // namespace
