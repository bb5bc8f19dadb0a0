// The string built-ins through scripts: pattern matching, lower-casing and
// the argument checks of the wrappers.
#include "bindings/strings/bltstrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/sm/smtestrun.h"

namespace {

// Runs the string built-ins from scripts and compares what they write, or the message codes they
// leave, with tables of cases. The tests call this set-up first, since a script can find the
// built-ins only once they are registered. Pattern cases then go through the match helper, one
// write per call, while the error and lower-case tests run their own scripts on a global variable
// that they clean between cases.
void bltStringsReady() {
  SmInit();
  BltStringsRegister();
  smtest::Clean({});
}

std::string bltStringsMatch(const char* name, const std::string& args) {
  const std::vector<std::string> lines = smtest::Run(std::string("write(") + name + "(" + args + "))");
  return lines.empty() ? std::string("<none>") : lines[0];
}

TEST(BltStrings, RegistersTheSixNamesCaseBlind) {
  bltStringsReady();
  for (const char* name : {"string_to_lower_case", "string_pattern", "str_pattern", "sys_uneval_assign",
                           "sys_evaluate_value_uneval", "sys_expand_dynamic_add", "STRING_PATTERN", "Str_Pattern"})
    EXPECT_NE(SmBltFind(name), nullptr) << name;
  // Both names lead to the same entry, so they are two spellings of one built-in.
  EXPECT_EQ(SmBltFind("string_pattern"), SmBltFind("str_pattern"));
  // A second registration leaves the first in place and reports the
  // duplicate name.
  SmMsgFirstClear();
  BltStringsRegisterRows();
  EXPECT_EQ(SmMsgFirstCode(), 7000138);
  EXPECT_NE(SmBltFind("string_pattern"), nullptr);
}

TEST(BltStrings, PatternTable) {
  bltStringsReady();
  // Arguments are text, pattern and mode. Mode 1 takes "?" as the single-character wildcard and
  // mode 2 takes "%" instead. In mode 2 a "*" before more pattern does not run across a dot, so
  // "*.z" misses "x.y.z", yet the closing "*" of "x.*" takes "y.z" whole.
  const struct {
    const char* args;
    bool match;
  } cases[] = {
      {"\"abc\", \"*\", 0", true},
      {"\"\", \"*\", 0", true},
      {"\"abc\", \"a?c\", 1", true},
      {"\"abc\", \"a%c\", 1", false},
      {"\"abc\", \"a%c\", 2", true},
      {"\"abc\", \"a?c\", 2", false},
      {"\"abc\", \"a?c\", 0", true},
      {"\"ab\", \"ab?\", 1", false},
      {"\"ABC\", \"abc\", 1", false},
      {"\"x.y.z\", \"*.z\", 2", false},
      {"\"x.y.z\", \"x.*\", 2", true},
      {"\"x.y.z\", \"*.z\", 1", true},
      {"\"a.dat\", \"*.dat\", 2", true},
      {"\"a.b.dat\", \"*.dat\", 2", false},
      {"\"abcabd\", \"*b?\", 1", true},
      {"\"abc\", \"a*\", 1", true},
      {"\"abc\", \"*d\", 1", false},
      // A real mode is truncated: 2.9 is mode 2.
      {"\"abc\", \"a%c\", 2.9", true},
      {"\"abc\", \"a%c\", 1.9", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bltStringsMatch("string_pattern", c.args), c.match ? "TRUE" : "FALSE") << c.args;
    EXPECT_EQ(bltStringsMatch("str_pattern", c.args), c.match ? "TRUE" : "FALSE") << c.args;
  }
  // Nineteen pending "*" still match; a twentieth makes the answer FALSE.
  std::string text, pattern19, pattern20;
  // The text becomes twenty "xa" and a final "x". By plain wildcard rules both patterns fit: with
  // twenty stars each takes one "x", with nineteen one of them takes "xax". The FALSE below
  // therefore comes from the limit on stars, not from the text.
  for (int k = 0; k < 20; ++k) {
    text += "xa";
    if (k < 19) pattern19 += "*a";
    pattern20 += "*a";
  }
  pattern19 += "x";
  pattern20 += "x";
  text += "x";
  EXPECT_EQ(bltStringsMatch("string_pattern", "\"" + text + "\", \"" + pattern19 + "\", 1"), "TRUE");
  EXPECT_EQ(bltStringsMatch("string_pattern", "\"" + text + "\", \"" + pattern20 + "\", 1"), "FALSE");
}

TEST(BltStrings, BadArgumentsReportTheirCodes) {
  bltStringsReady();
  const struct {
    const char* call;
    int code;
  } cases[] = {
      {"string_pattern(\"abc\", \"a\")", 7000018},
      {"str_pattern(\"abc\", \"a\", 1, 2)", 7000018},
      {"string_pattern(1, \"a\", 1)", 7000019},
      {"string_pattern(\"a\", 2.5, 1)", 7000019},
      {"string_pattern(\"a\", \"a\", \"1\")", 7000019},
      {"string_pattern(\"a\", \"a\", TRUE)", 7000019},
      {"string_to_lower_case()", 7000018},
      {"string_to_lower_case(5)", 7000019},
  };
  for (const auto& c : cases) {
    smtest::Clean({"r"});
    smtest::Run(std::string("GLOBAL LOGICAL r\nr = TRUE\nr = ") + c.call);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.call;
    // Nothing was stored: the variable keeps its value.
    EXPECT_EQ(smtest::Run("write(r)"), (std::vector<std::string>{"TRUE"})) << c.call;
  }
  smtest::Clean({"r"});
  smtest::Run("string_pattern(\"abc\", \"a\")");
  EXPECT_NE(std::string(SmMsgLastText()).find("3"), std::string::npos) << SmMsgLastText();
  EXPECT_NE(std::string(SmMsgLastText()).find("2"), std::string::npos) << SmMsgLastText();
  smtest::Clean({"r"});
}

TEST(BltStrings, LowerCaseDropsTrailingBlanks) {
  bltStringsReady();
  const struct {
    const char* value;
    const char* lowered;
  } cases[] = {{"AbC  ", "abc"}, {"MIXED Case 42!", "mixed case 42!"}, {"", ""}, {"already", "already"}};
  for (const auto& c : cases) {
    smtest::Clean({"s"});
    // The brackets make trailing blanks visible: "AbC  " must come back as "[abc]". The built-in
    // is called as a statement and changes s in place.
    const std::vector<std::string> lines = smtest::Run(std::string("GLOBAL STRING s[16]\ns = \"") + c.value +
                                                       "\"\nstring_to_lower_case(s)\nwrite(\"[\" // s // \"]\")");
    EXPECT_EQ(lines, (std::vector<std::string>{std::string("[") + c.lowered + "]"})) << c.value;
  }
  smtest::Clean({"s"});
}

}  // namespace
