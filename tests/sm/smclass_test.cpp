// Classes: CLASSWIDE variables shared by the member functions of a class,
// member calls, and the diagnostics of class definitions.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "sm/interface/smvalue.h"
#include "sm/symfunc/smclass.h"
#include "tests/sm/smtestrun.h"

namespace {

// Defines a script class whose member functions keep a running total and count their own calls,
// then drives it from scripts and from the C++ interface. The class is compiled once and its
// variables persist, so the result cases depend on their order. The error cases do the opposite
// and clear all they can before each definition.
const char* const kSmClassCounter =
    "CLASS counter\n"
    "CLASSWIDE INTEGER total, calls(2)\n"
    "CLASSWIDE STRING last[8]\n"
    "FUNCTION add(n)\n"
    "  INTEGER n\n"
    "  total += n\n"
    "  calls(1) += 1\n"
    "  last = \"add\"\n"
    "  RETURN total\n"
    "END FUNCTION\n"
    "FUNCTION get()\n"
    "  calls(2) += 1\n"
    "  RETURN total\n"
    "END FUNCTION\n"
    "FUNCTION reset()\n"
    "  CLASSWIDE INTEGER total\n"
    "  total = 0\n"
    "END FUNCTION\n"
    "END CLASS\n";

struct SmClassCase {
  const char* text;
  std::vector<std::string> lines;
};

TEST(SmClass, MembersShareTheClassVariables) {
  // The total carries over from row to row: 2 + 5 = 7, then 1 more makes 8, reset gives 0, and
  // add(4) gives 4. The global total of 3 in the last row leaves the class's variable alone.
  const SmClassCase cases[] = {
      {"counter.add(2)\ncounter.add(5)\nwrite(counter.get())", {"7"}},
      // The storage outlives the calls and survives a new statement.
      {"write(counter.add(1), counter.get())", {"8", "8"}},
      {"counter.reset()\nwrite(counter.get())", {"0"}},
      // Outside the class the names are not variables.
      {"INTEGER total = 3\nwrite(total, counter.add(4))", {"3", "4"}},
  };
  SmClearClass(nullptr, 1);
  smtest::Clean({"total"});
  smtest::Run(kSmClassCounter);
  ASSERT_EQ(SmMsgFirstCode(), 0);
  for (const SmClassCase& c : cases) {
    SmMsgFirstClear();
    EXPECT_EQ(smtest::Run(c.text), c.lines) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  // The class's variables from outside through the system built-ins.
  EXPECT_EQ(smtest::Run("sys_class_set(\"counter\", \"total\", 40)\nwrite(sys_class_get(\"Counter\", \"TOTAL\") + 2)\n"
                        "sys_class_set(\"counter\", \"nosuch\", 1)\nsys_class_set(\"nosuch\", \"total\", 1)\n"
                        "write(counter.get())"),
            (std::vector<std::string>{"42", "40"}));
  // The writes to an unknown variable and an unknown class above leave no message code and change
  // nothing.
  EXPECT_EQ(SmMsgFirstCode(), 0);
  const SmValue* calls = SmClassGetVar("COUNTER", "Calls");
  ASSERT_NE(calls, nullptr);
  const std::int32_t* counts = static_cast<const std::int32_t*>(calls->value.p);
  // add ran four times, with 2, 5, 1 and 4, and get ran four times, the last after sys_class_set.
  // Script element calls(1) is counts[0].
  EXPECT_EQ(counts[0], 4);
  EXPECT_EQ(counts[1], 4);
  EXPECT_STREQ(static_cast<const char*>(SmClassGetVar("counter", "last")->value.p), "add");
  EXPECT_EQ(SmClassGetVar("counter", "nosuch"), nullptr);
  EXPECT_EQ(SmClassGetVar("nosuch", "total"), nullptr);

  const std::string path = testing::TempDir() + "smclass_dump.txt";
  SmClassDump("counter", path.c_str());
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  // The three are total, calls and last; the repeated declaration of total inside reset adds no
  // fourth.
  EXPECT_EQ(first, "Class counter ---- 3 variables");
  std::remove(path.c_str());

  EXPECT_EQ(SmClearClass("counter", 1), 1);
  EXPECT_EQ(SmClassGetVar("counter", "total"), nullptr);
  smtest::Clean({"total"});
}

// Several codes are shared with ordinary scripts: 7000035 for a name declared twice and 7000040
// for an unknown function, here a missing member.
TEST(SmClass, DefinitionErrorsGiveTheirCodes) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"CLASS\nEND CLASS", 7000094},
      {"CLASS c1 x\nEND CLASS", 7000036},
      {"CLASS c2\nCLASSWIDE INTEGER k\nFUNCTION f()\nRETURN k\nEND FUNCTION", 7000084},
      {"CLASS c3\nCLASSWIDE INTEGER k = 1\nEND CLASS", 7000095},
      {"CLASS c4\nwrite(1)\nEND CLASS", 7000099},
      {"CLASSWIDE INTEGER k", 7000111},
      {"CLASS c5\nCLASSWIDE INTEGER k\nCLASSWIDE REAL k\nEND CLASS", 7000035},
      {"CLASS c6\nFUNCTION f()\nRETURN 1\nEND FUNCTION\nEND CLASS\nc6.g()", 7000040},
      {"CLASS c7\nFUNCTION f()\nRETURN 1\nEND FUNCTION\nEND CLASS\nwrite(c7.)", 7000069},
  };
  for (const auto& c : cases) {
    SmClearClass(nullptr, 1);
    smtest::Clean({"k"});
    // The c2 text ends before END CLASS, so the write(2) that follows also shows that an
    // unfinished definition doesn't swallow the next script.
    smtest::Run(c.text);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
    // The interpreter stays usable.
    EXPECT_EQ(smtest::Run("write(2)"), std::vector<std::string>{"2"}) << c.text;
  }
  SmClearClass(nullptr, 1);
  smtest::Clean({"k"});
}

}  // namespace
