// Mathematical and system built-ins and the core table through scripts:
// results and argument errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "sm/interface/smblt.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltsysfn.h"
#include "tests/sm/smtestrun.h"
#include "utilities/sys/app.h"

namespace {

// Checks built-ins through tables of scripts, each paired with its expected output or its expected
// message code. Two helpers run the tables: one compares the written lines and requires an
// unchanged error count, the other looks only at the first message code. Both remove the variables
// the scripts declare before every case and once after the last, so cases can reuse a name with
// another type. Results that a table can't hold, such as clock readings, truncated messages and
// dump files, have tests of their own, and the last test looks up function names without a script.
struct SmSysCase {
  const char* text;
  std::vector<std::string> lines;
};

void smSysExpectLines(const SmSysCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    smtest::Clean({"a", "b", "n", "t", "ar", "s", "msg", "v"});
    // The count is compared with its value before the run, not with zero, so errors raised by
    // earlier tests don't matter.
    const int errors = SmGetErrCounts(0);
    EXPECT_EQ(smtest::Run(cases[i].text), cases[i].lines) << cases[i].text;
    EXPECT_EQ(SmGetErrCounts(0), errors) << cases[i].text;
  }
  smtest::Clean({"a", "b", "n", "t", "ar", "s", "msg", "v"});
}

struct SmSysErrorCase {
  const char* text;
  int code;
};

// The script's output is ignored. Only the first code counts, so follow-on messages after the
// original error don't affect the result.
void smSysExpectCodes(const SmSysErrorCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    smtest::Clean({"a", "b", "n", "t", "ar", "s", "v"});
    smtest::Run(cases[i].text);
    EXPECT_EQ(SmMsgFirstCode(), cases[i].code) << cases[i].text;
  }
  smtest::Clean({"a", "b", "n", "t", "ar", "s", "v"});
}

// Halves round away from zero, so nint(2.5) is 3 and nint(-2.5) is -3. One real argument makes the
// result real: max(3, 7.0) writes "7." where max(3, 7) writes "7". The result of mod takes the
// sign of its first argument, giving -1 for mod(-7, 3), and log is to base 10.
TEST(SmBltMath, MembersGiveTheirResults) {
  const SmSysCase cases[] = {
      {"write(sind(30), mth_sind(30), atan2d(1, 0), acosr(1))", {"0.5", "0.5", "90.", "0."}},
      {"write(nint(2.5), nint(-2.5), nint(2.4999), sign(-2.5), sign(0))", {"3", "-3", "2", "-1", "0"}},
      {"write(max(3, 7), max(3, 7.0), min(4, -1, 9), abs(-3), abs(-2.5))", {"7", "7.", "-1", "3", "2.5"}},
      {"write(mod(-7, 3), mod(7.5, 2))", {"-1", "1.5"}},
      // Single-precision results: 3.14 and 1200 to the nearest real.
      {"write(round(3.14159, 2), abs(round(1234.5, -2) - 1200) < 0.001, round(3.0e9, 2))",
       {"3.1400001", "TRUE", "3E+09"}},
      {"write(mth_random_max(), mth_random_seed(5))", {"32767", "0"}},
      {"write(sqrt(16), ln(1), log(1000), exp(0))", {"4.", "0.", "3.", "1."}},
  };
  smSysExpectLines(cases, std::size(cases));
}

TEST(SmBltMath, ErrorsGiveTheirCodes) {
  const SmSysErrorCase cases[] = {
      {"write(asind(2))", 7000021},
      {"write(ln(0))", 7000021},
      {"write(sqrt(-1))", 7000021},
      {"write(atan2r(0, 0))", 7000021},
      {"write(exp(100))", 7000021},
      {"write(max(3, \"a\"))", 7000019},
      {"write(max())", 7000018},
      {"write(sind(1, 2))", 7000018},
      {"write(random())", 7000040},
      {"write(random_max())", 7000040},
      {"INTEGER a(2)\nwrite(abs(a))", 7000019},
  };
  smSysExpectCodes(cases, std::size(cases));
}

// sys_move_raw copies from its first argument to its second and stops at the shorter one, so
// moving 7, 8 over 1, 2, 3 leaves 7 8 3. An unallocated VIRTUAL array has 0 dimensions, like a
// scalar. sys_func_where gives 1 for a built-in, 2 for a script function and 0 for neither.
// sys_get_func_info returns 0 only for the script function; its type codes here are 1 INTEGER, 2
// REAL and 3 LOGICAL, and the last array marks which parameters are arrays.
TEST(SmBltSys, MembersGiveTheirResults) {
  const SmSysCase cases[] = {
      {"write(sys_eval(\"1+2\"), sys_eval(\"\"\"a\"\" // \"\"b\"\"\"))", {"3", "ab"}},
      {"INTEGER a(3) = 1, 2, 3\nINTEGER b(2)\nsys_move_raw(a, b)\nwrite(b)", {"1 2"}},
      {"INTEGER a(3) = 1, 2, 3\nINTEGER b(2) = 7, 8\nsys_move_raw(b, a)\nwrite(a)", {"7 8 3"}},
      {"INTEGER n\nREAL a(2:5, 3)\nwrite(sys_array_nbound(n), sys_array_nbound(a), sys_array_lbound(a, 1), "
       "sys_array_hbound(a, 1), sys_array_hbound(a, 2))",
       {"0", "2", "2", "5", "3"}},
      {"REAL v(VIRTUAL)\nwrite(sys_array_nbound(v), sys_allocate_array(v, 0, 3), sys_array_hbound(v, 1))",
       {"0", "0", "3"}},
      {"STRING s[VIRTUAL]\nwrite(sys_allocate_string(s, 16777215), str_maxlength(s), sys_free_string(s))",
       {"0", "16777215", "0"}},
      {"write(sys_error_counts(7))", {"0"}},
      {"FUNCTION f()\nEND FUNCTION\nwrite(sys_func_where(\"WRITE\"), sys_func_where(\"f\"), sys_func_where(\"none\"))",
       {"1", "2", "0"}},
      {"FUNCTION f(a, b, c)\nINTEGER a\nREAL b(3)\nLOGICAL c\nEND FUNCTION\nINTEGER n, t(VIRTUAL)\n"
       "LOGICAL ar(VIRTUAL)\nwrite(sys_get_func_info(\"f\", n, t, ar))\nwrite(n, t, ar)",
       {"0", "3", "1 2 3", "FALSE TRUE FALSE"}},
      {"INTEGER n = 9, t(VIRTUAL)\nLOGICAL ar(VIRTUAL)\nwrite(sys_get_func_info(\"write\", n, t, ar), "
       "sys_get_func_info(\"none\", n, t, ar), n)",
       {"2", "1", "0"}},
      {"STRING msg[80]\nwrite(sys_parse_check(\"write(1)\", msg))", {"0"}},
      {"sys_profile(1, \"x\")\nwrite(1)", {"1"}},
  };
  smSysExpectLines(cases, std::size(cases));
}

TEST(SmBltSys, ParseCheckGivesTheMessage) {
  smtest::Clean({"msg", "n"});
  smtest::Run("STRING msg[20]\nINTEGER n\nn = sys_parse_check(\"write(1\", msg)");
  const SmValue* n = SmSymbFindGlobal("n");
  const SmValue* msg = SmSymbFindGlobal("msg");
  ASSERT_TRUE(n && msg);
  // The compile error comes back as the function's value, and its text goes to the second
  // argument.
  EXPECT_EQ(n->value.i, 7000101);
  const std::string text = static_cast<const char*>(msg->value.p);
  EXPECT_EQ(text.rfind("(KVS) ", 0), 0u) << text;
  // The message is cut to the 20 characters that msg was declared with.
  EXPECT_LE(text.size(), 20u);
  smtest::Clean({"msg", "n"});
}

TEST(SmBltSys, IdentityAndClock) {
  smtest::Clean({});
  EXPECT_EQ(smtest::Run("write(sys_company())"), std::vector<std::string>{AppGetCompanyName()});
  EXPECT_EQ(smtest::Run("write(sys_release() // \"|\")"), std::vector<std::string>{std::string(AppGetVersion()) + "|"});
  EXPECT_EQ(smtest::Run("write(sys_mktg_namever())"), std::vector<std::string>{AppGetProductName()});
  char date[16], time[16];
  // The stamp is year, month, day, hour, minute and second without separators: 20260307 becomes
  // 07-Mar-26 and 010203 becomes 01:02:03.
  SmSysDateText("20260307010203", date, time);
  EXPECT_STREQ(date, "07-Mar-26");
  EXPECT_STREQ(time, "01:02:03");
  const std::vector<std::string> lines =
      smtest::Run("write(sys_date(), sys_time(), sys_clock(), sys_time(), str_length(sys_date()))");
  // Must stop the test on failure, because the lines are indexed up to 4 below.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].size(), 9u);
  EXPECT_EQ(lines[4], "9");
  int h = 0, m = 0, s = 0;
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "%d:%d:%d", &h, &m, &s), 3);
  // The clock is compared as seconds since midnight; 01:02:03 would be 1 * 3600 + 2 * 60 + 3 =
  // 3723.
  const double clock = std::atof(lines[2].c_str());
  // The clock lies between the two times read around it.
  EXPECT_GE(clock, h * 3600 + m * 60 + s);
  ASSERT_EQ(std::sscanf(lines[3].c_str(), "%d:%d:%d", &h, &m, &s), 3);
  EXPECT_LE(clock, h * 3600 + m * 60 + s);
  EXPECT_EQ(SmMsgFirstCode(), 0);
}

// Reversed bounds, a dimension the variable lacks and a zero length are range errors, 7000021.
// Allocating or freeing something not declared VIRTUAL is a type error, 7000019. In
// sys_get_func_info a scalar in place of the type array has its own code, 7000075, and
// sys_move_raw refuses a constant as its target with 7000047.
TEST(SmBltSys, ErrorsGiveTheirCodes) {
  const SmSysErrorCase cases[] = {
      {"REAL v(VIRTUAL)\nsys_allocate_array(v, 1, 2, 3)", 7000018},
      {"REAL v(VIRTUAL)\nsys_allocate_array(v, 5, 1)", 7000021},
      {"REAL a(3)\nsys_allocate_array(a, 1, 2)", 7000019},
      {"INTEGER n\nwrite(sys_array_hbound(n, 1))", 7000021},
      {"REAL a(3)\nwrite(sys_array_lbound(a, 2))", 7000021},
      {"STRING s[VIRTUAL]\nsys_allocate_string(s, 0)", 7000021},
      {"STRING s[4]\nsys_free_string(s)", 7000019},
      {"write(sys_eval(3))", 7000019},
      {"write(sys_error_counts())", 7000018},
      {"INTEGER n\nwrite(sys_func_where(n))", 7000019},
      {"INTEGER n, t(VIRTUAL), ar(VIRTUAL)\nFUNCTION g(x)\nINTEGER x\nEND FUNCTION\n"
       "write(sys_get_func_info(\"g\", n, t, ar))",
       7000019},
      {"INTEGER n, t\nLOGICAL ar(VIRTUAL)\nFUNCTION g(x)\nINTEGER x\nEND FUNCTION\n"
       "write(sys_get_func_info(\"g\", n, t, ar))",
       7000075},
      {"INTEGER n\nsys_parse_check(\"1\", n)", 7000019},
      {"INTEGER a(2)\nsys_move_raw(a, 1)", 7000047},
  };
  smSysExpectCodes(cases, std::size(cases));
}

TEST(SmBltSys, DumpPlaceholdersGoToTheFile) {
  smtest::Clean({});
  const std::string path = testing::TempDir() + "smbltsys_dump.txt";
  smtest::Run("sys_function_dump(\"f\", \"" + path + "\")");
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Function f -- not yet implemented");
  // Closed before the next dump writes to the same path. That the new text is then the first line
  // shows the file is replaced, not appended to.
  in.close();
  smtest::Run("sys_hash_stat(\"no_such_table\", \"" + path + "\")");
  std::ifstream stats(path);
  std::getline(stats, line);
  EXPECT_EQ(line, "Hash table no_such_table not found");
  std::remove(path.c_str());
}

TEST(SmBltTable, NamesResolveToTheirRowsFunctions) {
  SmInit();
  const struct {
    const char* name;
    const char* same;
  } aliases[] = {
      {"sind", "mth_sind"},
      {"sqrt", "mth_sqrt"},
      {"max", "mth_max"},
      {"write", "io_write"},
      {"ui_writec", "io_writec"},
      {"write_line", "ui_write_line"},
      {"str_formatc", nullptr},
      {"fio_save_vars", nullptr},
      {"sys_eval", nullptr},
      {"sys_uneval_assign", nullptr},
      {"sys_expand_dynamic_add", nullptr},
  };
  // Where a second name is given, both must yield the same pointer, not merely two functions that
  // behave alike. Rows with nullptr only have to be found.
  for (const auto& a : aliases) {
    ASSERT_NE(SmBltFind(a.name), nullptr) << a.name;
    if (a.same) {
      EXPECT_EQ(SmBltFind(a.name), SmBltFind(a.same)) << a.name;
    }
  }
  EXPECT_NE(SmBltFind("sind"), SmBltFind("cosd"));
  // These short forms have no entry of their own, even where a prefixed name such as
  // mth_random_max exists.
  const char* const unknown[] = {"writec", "writef", "random", "random_seed", "random_max", "mth_write"};
  for (const char* name : unknown) EXPECT_EQ(SmBltFind(name), nullptr) << name;
}

}  // namespace
