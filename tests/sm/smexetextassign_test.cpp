// Text constants assigned, joined to texts and compared in the plain loop
// against the general path:
// functions made at random from fixed seeds assign texts of every length
// around the declared one (empty, shorter, equal, longer) to local
// fixed-length strings, and to targets the plain loop leaves to the general
// path (a virtual string, an argument, a global, an array's element), in
// loops and on every call, writing each value as they go and comparing
// it with constants and other targets by every operator.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sm/interface/sminit.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/sm/smrunboth.h"

namespace {

struct SmTextRandom {
  std::uint32_t state;
  explicit SmTextRandom(std::uint32_t seed) : state(seed) {}
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
  // Letters of either case from a small set, so that texts often match,
  // and at times trailing blanks.
  std::string text() {
    std::string t;
    for (int n = below(11); n > 0; --n) {
      const char first = below(3) ? 'a' : 'A';
      t += static_cast<char>(first + below(3));
    }
    if (below(4) == 0) t += std::string(static_cast<size_t>(below(3) + 1), ' ');
    return t;
  }
};

// Targets: locals of lengths 1, 4 and 8, a virtual string, the argument,
// a global and an element.
const char* const kSmTextTargets[] = {"a", "b", "c", "v", "p", "smtext_g", "e(2)"};

const char* const kSmTextCompares[] = {"==", "!=", "<", "<=", ">", ">="};

class SmExeTextAssign : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SmExecString("GLOBAL STRING smtext_g[6]\n", nullptr);
  }
  void TearDown() override {
    SmFuncClear(nullptr);
    SmSymbDeleteGlobal("smtext_g");
    SmMsgFirstClear();
  }
};

TEST_F(SmExeTextAssign, RandomAssignmentsAndComparisonsGiveTheGeneralPathsValues) {
  int compared = 0;
  const int errors = SmGetErrCounts(0);
  for (std::uint32_t seed : {5u, 2027u, 31337u, 987654321u}) {
    SmTextRandom random(seed);
    for (int k = 0; k < 10; ++k) {
      std::string script =
          "FUNCTION smtext_f(n, p)\nINTEGER n, i, k = 0\nSTRING p[6]\nSTRING a[1], b[4], c[8], v[VIRTUAL], e[5](3)\n"
          "GLOBAL STRING smtext_g[6]\nv = \"\"\n";
      std::string body;
      for (int s = random.below(5) + 2; s > 0; --s) {
        const std::string target = kSmTextTargets[random.below(7)];
        // A constant, or another target's text (or its own) joined to one.
        const std::string joinedTo = random.below(2) ? std::string(kSmTextTargets[random.below(7)]) + " // " : "";
        body += "  " + target + " = " + joinedTo + "\"" + random.text() + "\"\n";
        body += "  write_line(" + target + ")\n";
        body += "  k = k + str_length(" + target + ") * " + std::to_string(random.below(9) + 1) + "\n";
        // A comparison with a constant or with another target, of the
        // target's text or of it joined to a constant.
        const std::string op = kSmTextCompares[random.below(6)];
        const std::string right = random.below(2) ? "\"" + random.text() + "\"" : kSmTextTargets[random.below(7)];
        const std::string left = random.below(3) ? target : target + " // \"" + random.text() + "\"";
        body += "  IF (" + left + " " + op + " " + right + ") THEN\n    k = k + " +
                std::to_string(random.below(90) + 10) + "\n  END IF\n";
      }
      if (random.below(2)) {
        script += "FOR (i = 1 TO n)\n" + body + "END FOR\n";
      } else {
        script += body;
      }
      script += "RETURN k\nEND FUNCTION\n";
      script +=
          "FUNCTION smtext_calls(m)\nINTEGER m, c, t = 0\nSTRING q[3]\nGLOBAL STRING smtext_g[6]\n"
          "smtext_g = \"\"\nFOR (c = 1 TO m)\n"
          "  q = \"xyz\"\n  t = t + smtext_f(c, q)\nEND FOR\nRETURN t\nEND FUNCTION\n";
      SmFuncClear(nullptr);
      SmExecString(script.c_str(), nullptr);
      ASSERT_EQ(SmGetErrCounts(0), errors) << script;
      const std::string call = "smtext_calls(" + std::to_string(random.below(3) + 1) + ")";
      const SmBothRun fast = smBothRun(call);
      smBothExpectSame(fast, smBothGeneral(call), script + call);
      ++compared;
    }
  }
  EXPECT_EQ(compared, 40);
}

// Texts cut to the declared length, worked by hand: "abcdef" in a[3] is
// "abc", "" empties b, and a text that fits stays whole; b // "zw" then
// b // "uvw" in b[5] are "xyzw" and "xyzwu".
TEST_F(SmExeTextAssign, TextsAreCutToTheDeclaredLength) {
  const std::string script =
      "FUNCTION smtext_cut(n)\nINTEGER n, i, k = 0\nSTRING a[3], b[5]\nFOR (i = 1 TO n)\n"
      "  a = \"abcdef\"\n  b = \"xy\"\n  k = k + str_length(a) * 10 + str_length(b)\n  b = \"\"\n"
      "  k = k + str_length(b)\n  write_line(a // b)\n  b = \"xy\"\n  b = b // \"zw\"\n  write_line(b)\n"
      "  b = b // \"uvw\"\n  write_line(b)\nEND FOR\nRETURN k\nEND FUNCTION\n";
  const int errors = SmGetErrCounts(0);
  SmExecString(script.c_str(), nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  const SmBothRun fast = smBothRun("smtext_cut(2)");
  smBothExpectSame(fast, smBothGeneral("smtext_cut(2)"), script);
  EXPECT_EQ(fast.type, SM_TYPE_INTEGER);
  EXPECT_EQ(fast.i, 2 * 32);
  ASSERT_EQ(fast.lines.size(), 6u);
  EXPECT_EQ(fast.lines[0], "abc");
  EXPECT_EQ(fast.lines[1], "xyzw");
  EXPECT_EQ(fast.lines[2], "xyzwu");
}

// Comparisons worked by hand: upper-case letters compare as lower-case
// ones and trailing blanks are ignored, so "Abc  " equals "abc" and t, is
// below "abd", above "ab" and not unequal to "ABC"; t // "D" equals
// "abcd" and t // "d" is not below s: 1 + 2 + 4 + 16 + 32.
TEST_F(SmExeTextAssign, ComparisonsFoldCaseAndIgnoreTrailingBlanks) {
  const std::string script =
      "FUNCTION smtext_cmp(n)\nINTEGER n, i, k\nSTRING s[8], t[8], u[8]\nu = \"abcd\"\nFOR (i = 1 TO n)\n  k = 0\n"
      "  s = \"Abc  \"\n  t = \"abc\"\n  IF (s == \"abc\") THEN\n    k = k + 1\n  END IF\n"
      "  IF (s < \"abd\") THEN\n    k = k + 2\n  END IF\n  IF (s > \"ab\") THEN\n    k = k + 4\n  END IF\n"
      "  IF (s != \"ABC\") THEN\n    k = k + 8\n  END IF\n  IF (s == t) THEN\n    k = k + 16\n  END IF\n"
      "  IF (t // \"D\" == u) THEN\n    k = k + 32\n  END IF\n  IF (t // \"d\" < s) THEN\n    k = k + 64\n  END IF\n"
      "END FOR\nRETURN k\nEND FUNCTION\n";
  const int errors = SmGetErrCounts(0);
  SmExecString(script.c_str(), nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  const SmBothRun fast = smBothRun("smtext_cmp(3)");
  smBothExpectSame(fast, smBothGeneral("smtext_cmp(3)"), script);
  EXPECT_EQ(fast.type, SM_TYPE_INTEGER);
  EXPECT_EQ(fast.i, 55);
}

}  // namespace
