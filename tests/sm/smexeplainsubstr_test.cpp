// str_substr assigned to a local fixed-length string, and text constants
// read by built-ins, in functions the register tier does not take (they
// write lines inside their loops), against values worked here from the
// built-ins' rules and against the general path: texts of every length up
// to the source's, places before 1, inside and past the end, counts below
// 0, inside and past the end, targets shorter and longer than the part,
// and the target cut from itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/sm/smrunboth.h"

namespace {

// The part str_substr gives: from the place (1 when before it) for the
// count, cut at the end of the text and empty for a count below 1; then
// cut to the target's declared length. Each part is written in brackets.
std::string smSubstrPart(const std::string& text, int from, int count, int declared) {
  const int start = from < 1 ? 1 : from;
  int n = count;
  if (n > static_cast<int>(text.size()) - start + 1) n = static_cast<int>(text.size()) - start + 1;
  std::string part = n > 0 ? text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(n)) : "";
  return part.size() > static_cast<size_t>(declared) ? part.substr(0, static_cast<size_t>(declared)) : part;
}

class SmExePlainSubstr : public SmBothTest {};

TEST_F(SmExePlainSubstr, PartsAssignedInThePlainLoopAreTheBuiltInsCutToTheTarget) {
  const int declaredLengths[] = {1, 3, 8, 16};
  int compared = 0;
  for (std::uint32_t seed : {7u, 4099u, 65537u, 2718281u}) {
    SmBothRandom random(seed);
    for (int k = 0; k < 12; ++k) {
      std::string text;
      for (int n = random.below(13); n > 0; --n) text += static_cast<char>('a' + random.below(26));
      const int declared = declaredLengths[random.below(4)];
      const bool self = random.below(3) == 0;
      const std::string start = self ? text.substr(0, static_cast<size_t>(declared)) : "zz";
      const int from = random.between(-2, static_cast<int>(text.size()) + 3);
      const int count = random.between(-2, 14);
      const std::string script =
          "FUNCTION smsub_f(a, b)\nINTEGER a, b, i\nSTRING t[16], w[" + std::to_string(declared) + "]\nt = \"" + text +
          "\"\nw = \"" + start + "\"\nFOR (i = 1 TO 3)\n  w = str_substr(" + (self ? "w" : "t") +
          ", a, b)\n  write_line(\"[\" // w // \"]\")\nEND FOR\nRETURN str_length(w)\nEND FUNCTION\n";
      SmFuncClear(nullptr);
      const int errors = SmGetErrCounts(0);
      SmExecString(script.c_str(), nullptr);
      ASSERT_EQ(SmGetErrCounts(0), errors) << script;
      ASSERT_FALSE(qualifies("smsub_f")) << script;
      std::vector<std::string> expected;
      std::string w = start;
      for (int i = 0; i < 3; ++i) {
        w = smSubstrPart(self ? w : text, from, count, declared);
        expected.push_back("[" + w + "]");
      }
      const std::string call = "smsub_f(" + std::to_string(from) + ", " + std::to_string(count) + ")";
      const SmBothRun fast = smBothRun(call);
      EXPECT_EQ(fast.lines, expected) << script << call;
      ASSERT_EQ(fast.type, SM_TYPE_INTEGER) << script << call;
      EXPECT_EQ(fast.i, static_cast<std::int32_t>(w.size())) << script << call;
      EXPECT_EQ(fast.errors, 0) << script << call;
      smBothExpectSame(fast, smBothGeneral(call), script + call);
      ++compared;
    }
  }
  EXPECT_EQ(compared, 48);
}

// Forms the plain loop leaves to the built-in give its parts as well: a
// REAL place, a part joined before it is assigned, a part compared, and
// an argument as the target's source.
TEST_F(SmExePlainSubstr, OtherFormsGiveTheBuiltInsParts) {
  const std::string script =
      "FUNCTION smsub_g(p)\nINTEGER i, k = 0\nREAL x = 2.0\nSTRING p[8], t[16], w[6]\nt = \"abcdefgh\"\n"
      "FOR (i = 1 TO 2)\n  w = str_substr(t, x, 3)\n  write_line(w)\n  w = str_substr(t, 5, 2) // \"xyz\"\n"
      "  write_line(w)\n  IF (str_substr(t, 3, 2) == \"cd\") THEN\n    k = k + 1\n  END IF\n"
      "  w = str_substr(p, i, 4)\n  write_line(w)\nEND FOR\nRETURN k\nEND FUNCTION\n";
  const int errors = SmGetErrCounts(0);
  SmExecString(script.c_str(), nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  ASSERT_FALSE(qualifies("smsub_g"));
  const SmBothRun fast = smBothRun("smsub_g(\"pqrstu\")");
  const std::vector<std::string> expected = {"bcd", "efxyz", "pqrs", "bcd", "efxyz", "qrst"};
  EXPECT_EQ(fast.lines, expected);
  EXPECT_EQ(fast.i, 2);
  smBothExpectSame(fast, smBothGeneral("smsub_g(\"pqrstu\")"), script);
}

// Text constants as the last argument of str_index, str_length and
// str_maxlength in the plain loop, worked by hand on t = "abcdefgh": "cd"
// is at 3, "EF" at 5 (case is ignored), the empty text at 1 and "zz" at
// 0; "abc" is 3 long and its declared length is its own; a constant given
// to another built-in (str_to_upper) or to a script function is its copy.
TEST_F(SmExePlainSubstr, TextConstantsReadByBuiltInsGiveTheirAnswers) {
  const std::string script =
      "FUNCTION smsub_len(s)\nSTRING s[8]\nRETURN str_length(s) * 7\nEND FUNCTION\n"
      "FUNCTION smsub_h(n)\nINTEGER n, i, k = 0\nSTRING t[16], w[6]\nt = \"abcdefgh\"\nFOR (i = 1 TO n)\n"
      "  k = k + str_index(t, \"cd\") * 1000 + str_index(t, \"EF\") * 100 + str_index(t, \"\") * 10\n"
      "  k = k + str_index(t, \"zz\") + str_length(\"abc\") * 10000 + str_maxlength(\"abcd\") * 100000\n"
      "  w = str_to_upper(\"ab\")\n  write_line(w)\n  k = k + smsub_len(\"xyz\") * 1000000\nEND FOR\n"
      "RETURN k\nEND FUNCTION\n";
  const int errors = SmGetErrCounts(0);
  SmExecString(script.c_str(), nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  ASSERT_FALSE(qualifies("smsub_h"));
  const SmBothRun fast = smBothRun("smsub_h(2)");
  ASSERT_EQ(fast.type, SM_TYPE_INTEGER);
  EXPECT_EQ(fast.i, 2 * (21 * 1000000 + 4 * 100000 + 3 * 10000 + 3 * 1000 + 5 * 100 + 1 * 10));
  EXPECT_EQ(fast.lines, (std::vector<std::string>{"AB", "AB"}));
  EXPECT_EQ(fast.errors, 0);
  smBothExpectSame(fast, smBothGeneral("smsub_h(2)"), script);
}

// The same reads over texts and constants made at random from "aAbB":
// str_index answers the first place of the constant with case ignored (1
// for the empty constant, 0 when it is not there), str_length and
// str_maxlength the constant's length; worked here and on the general
// path.
TEST_F(SmExePlainSubstr, RandomTextConstantsReadByBuiltInsGiveTheirAnswers) {
  const auto lower = [](std::string x) {
    for (char& c : x) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return x;
  };
  int compared = 0, found = 0, missing = 0;
  for (std::uint32_t seed : {11u, 8191u, 131071u, 524287u}) {
    SmBothRandom random(seed);
    for (int k = 0; k < 12; ++k) {
      const auto make = [&](int most) {
        std::string x;
        for (int n = random.below(most + 1); n > 0; --n) x += "aAbB"[random.below(4)];
        return x;
      };
      const std::string text = make(12), pattern = make(3), second = make(6), third = make(6);
      const std::string script = "FUNCTION smsub_r(n)\nINTEGER n, i, k = 0\nSTRING t[16], w[6]\nt = \"" + text +
                                 "\"\nFOR (i = 1 TO n)\n  k = k + str_index(t, \"" + pattern +
                                 "\") * 10000 + str_length(\"" + second + "\") * 100 + str_maxlength(\"" + third +
                                 "\")\n  w = str_to_upper(\"ab\")\n  write_line(w)\nEND FOR\n"
                                 "RETURN k\nEND FUNCTION\n";
      SmFuncClear(nullptr);
      const int errors = SmGetErrCounts(0);
      SmExecString(script.c_str(), nullptr);
      ASSERT_EQ(SmGetErrCounts(0), errors) << script;
      ASSERT_FALSE(qualifies("smsub_r")) << script;
      const size_t at = lower(text).find(lower(pattern));
      const int index = at == std::string::npos ? 0 : static_cast<int>(at) + 1;
      found += index > 0 && !pattern.empty() ? 1 : 0;
      missing += index == 0 ? 1 : 0;
      const int each = index * 10000 + static_cast<int>(second.size()) * 100 + static_cast<int>(third.size());
      const SmBothRun fast = smBothRun("smsub_r(3)");
      ASSERT_EQ(fast.type, SM_TYPE_INTEGER) << script;
      EXPECT_EQ(fast.i, 3 * each) << script;
      EXPECT_EQ(fast.errors, 0) << script;
      smBothExpectSame(fast, smBothGeneral("smsub_r(3)"), script);
      ++compared;
    }
  }
  EXPECT_EQ(compared, 48);
  EXPECT_GE(found, 8);
  EXPECT_GE(missing, 4);
}

}  // namespace
