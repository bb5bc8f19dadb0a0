// String built-ins through scripts: results and argument errors.
#include <gtest/gtest.h>

#include "sm/misc/smbltstr.h"
#include "sm/misc/smutil.h"
#include "tests/sm/smtestrun.h"

namespace {

// One script and the first line it must print.
struct SmStrCase {
  const char* text;
  const char* line;
};

// write puts each value on a line of its own and only the first line is compared, so in cases with
// several calls the further results are not looked at here. The next test checks complete lists.
TEST(SmBltStr, MembersGiveTheirResults) {
  // Positions count from 1; a start of 0 is taken as 1, and 2.9 is cut to 2. The search functions
  // ignore case, but str_equal does not. Reals beyond the range stop at the largest float,
  // 3.4028235E+38. Character codes wrap at 256: 321 - 256 = 65 gives "A", and 256 becomes 0, an
  // empty string of length 0.
  const SmStrCase cases[] = {
      {"write(str_length(\"abc \"))", "4"},
      {"STRING s[12] = \"ab\"\nwrite(str_maxlength(s))", "12"},
      {"write(str_to_upper(\"aBc1\"), str_to_lower(\"aBC1\"))", "ABC1"},
      {"write(\"[\" // str_strip_lead(\"  \tx \") // \"]\")", "[\tx ]"},
      {"write(\"[\" // str_strip_trail(\" x  \") // \"]\")", "[ x]"},
      {"write(str_substr(\"abcdef\", 3, 10))", "cdef"},
      {"write(str_substr(\"abcdef\", 0, 2))", "ab"},
      {"write(\"[\" // str_substr(\"abcdef\", 9, 2) // str_substr(\"abc\", 2, -1) // \"]\")", "[]"},
      {"write(str_substr(\"abcdef\", 2.9, 2))", "bc"},
      {"write(str_index(\"Hello World\", \"WORLD\"), str_index(\"abc\", \"\"), str_index(\"abc\", \"x\"))", "7"},
      {"write(str_find_match(\"abcd\", \"XDC\"))", "3"},
      {"write(str_find_nomatch(\"aaab\", \"A\"), str_find_nomatch(\"aa\", \"a\"))", "4"},
      {"write(str_equal(\"abc\", \"ABC\"), str_equal(\"abc\", \"abc\"), str_equal(\"abc\", \"abc \"))", "FALSE"},
      {"write(str_to_integer(\"  -42z\"), str_to_integer(\"x\"))", "-42"},
      {"write(str_to_real(\"1e50\"), str_to_real(\"-1e50\"), str_to_real(\"1e-50\"))", "3.4028235E+38"},
      {"write(str_to_real(\" 2.5\"))", "2.5"},
      {"write(str_to_logical(\" yes\"), str_to_logical(\"no\"), str_to_logical(\"\"))", "TRUE"},
      {"write(str_from_integer(-7) // \"|\" // str_from_real(3) // \"|\" // str_from_real(0.5))", "-7|3.|0.5"},
      {"write(str_from_logical(FALSE))", "FALSE"},
      {"write(str_datatype(\" 1.5E3 \"), str_datatype(\"1d5\"), str_datatype(\"+12\"), str_datatype(\"TRUE\"))",
       "REAL"},
      {"write(str_token(\"a,,b\", \",\", 3) // str_token(\"a,,b\", \",\", 2, TRUE) // \"[\" // str_token(\"a,,b\", "
       "\",\", 2) // \"]\")",
       "bb[]"},
      {"write(\"[\" // str_token(\" x , y \", \",\", 2) // \"|\" // str_token(\"a b\", \" \", 3) // \"|\" // "
       "str_token(\"a b\", \" \", 0) // \"]\")",
       "[y||]"},
      {"write(str_token(\",,a,b\", \",\", 1, TRUE))", "a"},
      {"write(str_abbreviation(\"CO\", \"COORD\", 2), str_abbreviation(\"C\", \"COORD\", 2), "
       "str_abbreviation(\"COORDS\", \"COORD\", 2), str_abbreviation(\"cOo\", \"COORD\", 2))",
       "TRUE"},
      {"write(str_to_ascii(\"AB\"), str_to_ascii(\"AB\", 2), str_to_ascii(\"AB\", 5), str_to_ascii(\"AB\", -3))", "65"},
      {"write(str_from_ascii(321) // str_from_integer(str_length(str_from_ascii(256))))", "A0"},
  };
  for (const SmStrCase& c : cases) {
    smtest::Clean({"s"});
    const std::vector<std::string> lines = smtest::Run(c.text);
    // Stops the test here, because the next line reads the first element.
    ASSERT_FALSE(lines.empty()) << c.text;
    EXPECT_EQ(lines[0], c.line) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  smtest::Clean({"s"});
}

TEST(SmBltStr, MultipleResultsOfOneCall) {
  smtest::Clean({});
  // An empty search text is found at position 1, and 0 means not found.
  EXPECT_EQ(smtest::Run("write(str_index(\"Hello World\", \"WORLD\"), str_index(\"abc\", \"\"), str_index(\"abc\", "
                        "\"x\"))"),
            (std::vector<std::string>{"7", "1", "0"}));
  // Blanks around a number are ignored. An exponent written with "d" or left without digits makes
  // the text a STRING.
  EXPECT_EQ(smtest::Run("write(str_datatype(\" 1.5E3 \"), str_datatype(\"1d5\"), str_datatype(\"+12\"), "
                        "str_datatype(\"TRUE\"), str_datatype(\"\"), str_datatype(\"-.5\"), str_datatype(\"1e\"))"),
            (std::vector<std::string>{"REAL", "STRING", "INTEGER", "LOGICAL", "STRING", "REAL", "STRING"}));
  // The second argument selects the character, and a position behind the end gives 0.
  EXPECT_EQ(smtest::Run("write(str_to_ascii(\"AB\"), str_to_ascii(\"AB\", 2), str_to_ascii(\"AB\", 5))"),
            (std::vector<std::string>{"65", "66", "0"}));
}

// The arguments are the start, the length of the field and the text. A text shorter than the field
// is filled up with blanks and a longer one is cut. A gap between the old end and the start is
// filled with blanks too. Starting at 9 in a string of 10, just "XY" of "XYZ" fits. A field of
// length 0 or a start behind the capacity changes nothing.
TEST(SmBltStr, AssignWritesInPlace) {
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"s = \"abc\"\nstr_assign(s, 6, 2, \"XY\")", "abc  XY"},
      {"s = \"abcdefgh\"\nstr_assign(s, 2, 3, \"X\")", "aX  efgh"},
      {"s = \"abc\"\nstr_assign(s, 2, 5, \"XYZUVW\")", "aXYZUV"},
      {"s = \"abc\"\nstr_assign(s, 9, 5, \"XYZ\")", "abc     XY"},
      {"s = \"abc\"\nstr_assign(s, 0, 1, \"Q\")", "Qbc"},
      {"s = \"abc\"\nstr_assign(s, 2, 0, \"Q\")", "abc"},
      {"s = \"abc\"\nstr_assign(s, 11, 3, \"Q\")", "abc"},
  };
  for (const auto& c : cases) {
    smtest::Clean({"s"});
    const std::vector<std::string> lines = smtest::Run(std::string("STRING s[10]\n") + c.text + "\nwrite(s)");
    EXPECT_EQ(lines, std::vector<std::string>{c.value}) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  smtest::Clean({"s"});
}

// The optional second argument receives the check status, while the function still returns the
// number read up to the faulty place: "12x" gives 12 with status 3, and "1.2.3" gives 1.2 with
// status 4.
TEST(SmBltStr, NumberConversionsSetTheirCheckStatus) {
  const struct {
    const char* call;
    const char* line;
  } cases[] = {
      {"str_to_integer(\"12x\", k)", "12 3"},   {"str_to_integer(\"12 \", k)", "12 3"},
      {"str_to_integer(\"  12\", k)", "12 0"},  {"str_to_integer(\"+ 5\", k)", "0 2"},
      {"str_to_real(\"1.5e3\", k)", "1500. 0"}, {"str_to_real(\"-.5\", k)", "-0.5 0"},
      {"str_to_real(\"1.2.3\", k)", "1.2 4"},   {"str_to_real(\"1e\", k)", "1. 2"},
      {"str_to_real(\"   \", k)", "0. 3"},      {"str_to_real(\"2E+x\", k)", "2. 3"},
  };
  for (const auto& c : cases) {
    smtest::Clean({"k", "v"});
    // k starts at -1, so an expected status of 0 must really have been stored by the call.
    const std::string text = std::string("INTEGER k = -1\nREAL v\nv = ") + c.call + "\nwrite_line(v, k)";
    const std::vector<std::string> lines = smtest::Run(text);
    std::string got = lines.empty() ? "" : lines[0];
    // Integer results print without the point.
    if (std::string(c.call).rfind("str_to_integer", 0) == 0) {
      // The integer cases run a second time with v as INTEGER, since the REAL v of the first run
      // would print "12." instead of "12". The globals are cleaned in between because v changes
      // its type.
      const std::string integerText = std::string("INTEGER k = -1\nINTEGER v\nv = ") + c.call + "\nwrite_line(v, k)";
      smtest::Clean({"k", "v"});
      const std::vector<std::string> again = smtest::Run(integerText);
      got = again.empty() ? "" : again[0];
    }
    EXPECT_EQ(got, c.line) << c.call;
  }
  EXPECT_EQ(SmCheckIntegerText("   "), 0);
  EXPECT_EQ(SmCheckIntegerText("-"), 2);
  smtest::Clean({"k", "v"});
}

TEST(SmBltStr, ArgumentErrorsGiveTheirCodes) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"str_length()", 7000018},
      {"str_length(\"a\", \"b\")", 7000018},
      {"str_length(5)", 7000019},
      {"STRING a[3](2)\nstr_length(a)", 7000019},
      {"str_substr(\"abc\", \"1\", 2)", 7000019},
      {"INTEGER n(2)\nstr_substr(\"abc\", n, 2)", 7000019},
      {"str_to_integer(\"1\", 2, 3)", 7000018},
      {"REAL r\nstr_to_integer(\"1\", r)", 7000019},
      {"str_from_logical(1)", 7000019},
      {"str_from_real(\"1\")", 7000019},
      {"str_token(\"a\", \",\")", 7000018},
      {"str_token(\"a\", \",\", 1, 1)", 7000019},
      {"str_assign(\"abc\", 1, 1, \"x\")", 7000019},
      {"INTEGER n\nstr_assign(n, 1, 1, \"x\")", 7000019},
      {"str_abbreviation(\"a\", \"b\")", 7000018},
      {"str_to_ascii(\"a\", 1, 2)", 7000018},
  };
  for (const auto& c : cases) {
    // Several cases declare a, n or r with different types, so what the previous case left has to
    // go first.
    smtest::Clean({"a", "n", "r"});
    smtest::Run(c.text);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
  }
  smtest::Clean({"a", "n", "r"});
}

}  // namespace
