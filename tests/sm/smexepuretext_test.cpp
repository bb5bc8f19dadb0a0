// Fixed-length STRING locals holding their texts on registers: text
// constants, other locals and joins assigned (cut to the declared length,
// also when the target is an operand), texts compared (trailing blanks
// left out, letters of either case alike, the shorter first) and their
// lengths read. Each run is checked against values worked by hand and
// against the same run with every instruction on the general path
// (`!!idebug memveropcode`, which keeps calls off the registers); seeded
// random functions over these operations are checked against the general
// path.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sm/execute/smexepure.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/symfunc/smfunctab.h"
#include "tests/sm/smjoin.h"
#include "tests/sm/smrunboth.h"

namespace {

class SmExePureText : public SmBothTest {
 protected:
  // The statement as it runs and on the general path, from the same fresh
  // definitions; both runs must agree.
  static SmBothRun both(const std::string& script, const std::string& statement) {
    SmBothRun runs[2];
    for (const bool general : {false, true}) {
      SmFuncClear(nullptr);
      SmExecString(script.c_str(), nullptr);
      runs[general ? 1 : 0] = general ? smBothGeneral(statement) : smBothRun(statement);
    }
    smBothExpectSame(runs[0], runs[1], script + "\n" + statement);
    return runs[0];
  }
};

std::string smPureTextQuoted(const std::string& text) { return "\"" + text + "\""; }

// Assignments worked by hand: the length of the result times 10 plus 1
// when it equals the text expected.
TEST_F(SmExePureText, AssignmentsCutTextsAsWorkedByHand) {
  const struct {
    const char* name;
    const char* body;
    const char* expected;
  } cases[] = {
      // A constant longer than the declared length: its first 4.
      {"smt_cut", "STRING t[4]\nt = \"abcdef\"\n", "abcd"},
      // A join of 3 and 5 characters into 6.
      {"smt_join", "STRING a[3], b[5], t[6]\na = \"xyz\"\nb = \"12345\"\nt = a // b\n", "xyz123"},
      // The target twice on the right: "abab", then "abababab" cut to 5.
      {"smt_self", "STRING t[5]\nt = \"ab\"\nt = t // t\nt = t // t\n", "ababa"},
      // The target last in a chain: "c" // "ab" // "d".
      {"smt_prefix", "STRING t[8]\nt = \"ab\"\nt = \"c\" // t // \"d\"\n", "cabd"},
      // The target second: "xyab", then "zxyab" cut to 4.
      {"smt_prepend", "STRING t[4]\nt = \"ab\"\nt = \"xy\" // t\nt = \"z\" // t\n", "zxya"},
      // Another local, longer than the target.
      {"smt_copy", "STRING a[9], t[3]\na = \"abcdefghi\"\nt = a\n", "abc"},
      // An empty local and constant, a declared length of 1.
      {"smt_empty", "STRING a[5], z[1], t[5]\nz = \"abc\"\nt = a // z // \"\"\n", "a"},
      // Trailing blanks are kept.
      {"smt_blanks", "STRING t[6]\nt = \"a \" // \" \"\n", "a  "},
      // A declared initial text, set at each call.
      {"smt_initial", "STRING t[6] = \"xy\"\nt = t // \"ab\"\n", "xyab"},
      // Each call starts empty.
      {"smt_fresh", "STRING t[6]\nt = t // \"ab\"\n", "ab"},
  };
  for (const auto& c : cases) {
    const std::string expected = c.expected;
    const std::string script = std::string("FUNCTION ") + c.name + "()\nINTEGER k = 0\n" + c.body +
                               "IF (t == " + smPureTextQuoted(expected) +
                               ") THEN\n  k = 1\nEND IF\nRETURN str_length(t) * 10 + k\n" + "END FUNCTION\n";
    SmFuncClear(nullptr);
    SmExecString(script.c_str(), nullptr);
    EXPECT_TRUE(qualifies(c.name)) << script;
    const std::string call = std::string(c.name) + "()";
    const SmBothRun run = both(script, call + " + " + call);
    ASSERT_EQ(run.type, SM_TYPE_INTEGER) << script;
    EXPECT_EQ(run.i, 2 * (static_cast<std::int32_t>(expected.size()) * 10 + 1)) << script;
    EXPECT_EQ(run.errors, 0) << script;
  }
}

// Comparisons worked by hand, of two locals, of a local and a constant and
// of two joins.
TEST_F(SmExePureText, ComparisonsOrderTextsAsWorkedByHand) {
  const struct {
    const char* a;
    const char* op;
    const char* b;
    bool holds;
  } cases[] = {
      {"abc", "<", "abcd", true},   {"abcd", ">", "abc", true},     {"abc", "==", "abc  ", true},
      {"abc ", "!=", "abc", false}, {"ABC", "==", "abc", true},     {"", "<", "a", true},
      {"", "==", "", true},         {"", "==", "   ", true},        {"b", ">", "abc", true},
      {"a", ">=", "A", true},       {"a", ">", "A", false},         {"[", "<", "A", true},
      {"[", "<", "a", true},        {"Zeta", "<=", "alpha", false}, {"ab", "<=", "ab", true},
      {" a", "<", "a", true},       {"abd", ">", "abcz", true},     {"x", "!=", "X", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string a = smPureTextQuoted(c.a), b = smPureTextQuoted(c.b);
    for (const std::string& test : {std::string("a ") + c.op + " b", std::string("a ") + c.op + " " + b,
                                    "a // \"\" " + std::string(c.op) + " \"\" // b"}) {
      const std::string name = "smt_cmp" + std::to_string(n++);
      const std::string script = "FUNCTION " + name + "()\nINTEGER k = 0\nSTRING a[8], b[8]\na = " + a + "\nb = " + b +
                                 "\nIF (" + test + ") THEN\n  k = 1\nEND IF\nRETURN k\nEND FUNCTION\n";
      SmFuncClear(nullptr);
      SmExecString(script.c_str(), nullptr);
      EXPECT_TRUE(qualifies(name.c_str())) << script;
      const SmBothRun run = both(script, name + "()");
      ASSERT_EQ(run.type, SM_TYPE_INTEGER) << script;
      EXPECT_EQ(run.i, c.holds ? 1 : 0) << script;
    }
  }
}

// A label built by joins in a loop and compared, called from a loop: x even
// gives "noeo" (4), x odd "neoe" (4 and 1).
TEST_F(SmExePureText, LabelsBuiltInALoopGiveTheValuesWorkedByHand) {
  const std::string script =
      "FUNCTION smt_label(x)\nINTEGER x, i, k = 0\nSTRING t[16]\nt = \"n\"\nFOR (i = 1 TO 3)\n"
      "  IF (mod(x + i, 2) == 0) THEN\n    t = t // \"e\"\n  ELSE\n    t = t // \"o\"\n  END IF\nEND FOR\n"
      "IF (t == \"neoe\") THEN\n  k = 1\nEND IF\nRETURN k + str_length(t)\nEND FUNCTION\n"
      "FUNCTION smt_labels(n)\nINTEGER n, i, k = 0\nFOR (i = 1 TO n)\n  k = k + smt_label(i)\nEND FOR\nRETURN k\n"
      "END FUNCTION\n"
      "FUNCTION smt_words(n)\nINTEGER n, i, k = 0\nSTRING a[8], b[8], c[16]\na = \"abc\"\nb = \"abd\"\n"
      "FOR (i = 1 TO n)\n  c = a // b\n  IF (c < b // a) THEN\n    k = k + 1\n  END IF\n"
      "  IF (mod(i, 3) == 0) THEN\n    c = a\n    a = b\n    b = c\n  END IF\nEND FOR\nRETURN k\nEND FUNCTION\n";
  SmExecString(script.c_str(), nullptr);
  for (const char* name : {"smt_label", "smt_labels", "smt_words"}) EXPECT_TRUE(qualifies(name)) << name;
  const struct {
    const char* call;
    std::int32_t value;
  } cases[] = {
      {"smt_label(2)", 4},
      {"smt_label(7)", 5},
      // Five odd and five even.
      {"smt_labels(10)", 45},
      // a < b for i = 1..3 ("abcabd" < "abdabc"), swapped for 4..6, back
      // for 7..9, and so on: 3 of each 6, and 1 more for i = 7.
      {"smt_words(6)", 3},
      {"smt_words(7)", 4},
      {"smt_words(12)", 6},
  };
  for (const auto& c : cases) {
    const SmBothRun run = both(script, c.call);
    ASSERT_EQ(run.type, SM_TYPE_INTEGER) << c.call;
    EXPECT_EQ(run.i, c.value) << c.call;
    EXPECT_EQ(run.errors, 0) << c.call;
  }
}

// str_substr and str_index of locals, constants, joins and STRING
// parameters run on registers with the values worked by hand: the part
// from a place before 1 starts at 1, a count past the end or below 0 is
// cut, the part is cut to the target's declared length (also when the
// target is the text cut), and str_index ignores case and answers 1 for an
// empty text sought.
TEST_F(SmExePureText, PartsAndPlacesAsWorkedByHand) {
  const struct {
    const char* body;
    std::int32_t value;
  } cases[] = {
      {"w = str_substr(t, 3, 4)\nRETURN str_index(w, \"A,\") * 100 + str_length(w)\n", 304},
      {"w = str_substr(t, -2, 3)\nRETURN str_index(t, w) * 100 + str_length(w)\n", 103},
      {"w = str_substr(t, 14, 9)\nRETURN str_index(t, w) * 100 + str_length(w)\n", 1401},
      {"w = str_substr(t, 16, 2)\nRETURN str_index(t, w) * 100 + str_length(w)\n", 100},
      {"w = str_substr(t, 2, -1)\nRETURN str_index(w, \"\") * 100 + str_length(w)\n", 100},
      {"w = str_substr(t, 1, 15)\nRETURN str_index(w, \"HA\") * 100 + str_length(w)\n", 405},
      {"w = \"xyzuv\"\nw = str_substr(w, 2, 3)\nRETURN str_index(\"aYZU\", w) * 100 + str_length(w)\n", 203},
      {"RETURN str_index(t // \"!\", str_substr(t, 13, 3) // \"!\")\n", 13},
      {"RETURN str_index(p, str_substr(t, 7, 2)) * 100 + str_index(t, p)\n", 200},
      {"w = str_substr(p, 2, 2) // str_substr(\"zzQq\", 3, 9)\nRETURN str_index(w, \"EQ\") * 100 + str_length(w)\n",
       204},
      {"w = str_substr(t, 5, 3)\nRETURN str_length(w)\n", 3},
      {"IF (str_substr(t, 1, 4) == \"ALPH\") THEN\n  RETURN 1\nEND IF\nRETURN 2\n", 1},
  };
  for (const auto& c : cases) {
    // t holds "alpha,beta,gam" (cut to 14), p the argument "xbeta".
    const std::string script =
        std::string("FUNCTION smt_part(p)\nSTRING p[8], t[14], w[5]\nt = \"alpha,beta,gamma\"\n") + c.body +
        "END FUNCTION\n";
    SmFuncClear(nullptr);
    SmExecString(script.c_str(), nullptr);
    EXPECT_TRUE(qualifies("smt_part")) << script;
    const SmBothRun run = both(script, "smt_part(\"xbeta\")");
    ASSERT_EQ(run.type, SM_TYPE_INTEGER) << script;
    EXPECT_EQ(run.i, c.value) << script;
    EXPECT_EQ(run.errors, 0) << script;
  }
}

// A join made before a call of a script function is read after the call:
// the function's own joins leave it whole ("ab" // "cd" equals "ab" //
// the callee's "c" // "d").
TEST_F(SmExePureText, AJoinBeforeACallKeepsItsText) {
  const std::string script =
      "FUNCTION smt_inner(n)\nINTEGER n\nSTRING a[8]\na = \"zz\" // \"yy\"\nIF (a // \"x\" == \"zzyyx\") THEN\n"
      "  RETURN n + 1\nEND IF\nRETURN n\nEND FUNCTION\n"
      "FUNCTION smt_outer(n)\nINTEGER n, k = 0\nSTRING a[8]\na = \"ab\"\n"
      "IF (a // \"cd\" == str_substr(\"abcd\", 1, smt_inner(n))) THEN\n  k = 1\nEND IF\nRETURN k\nEND FUNCTION\n";
  for (const auto& c : {std::pair<const char*, std::int32_t>{"smt_outer(3)", 1}, {"smt_outer(2)", 0}}) {
    SmFuncClear(nullptr);
    SmExecString(script.c_str(), nullptr);
    const SmBothRun run = both(script, c.first);
    ASSERT_EQ(run.type, SM_TYPE_INTEGER) << c.first;
    EXPECT_EQ(run.i, c.second) << c.first;
    EXPECT_EQ(run.errors, 0) << c.first;
  }
}

// Other uses of texts keep the function on the general path, with the
// general path's values and messages.
TEST_F(SmExePureText, OtherTextUsesStayOnTheGeneralPath) {
  const struct {
    const char* name;
    const char* function;
    const char* call;
    std::int32_t value;  // -1: a message
  } cases[] = {
      {"smt_param", "FUNCTION smt_param(t)\nSTRING t[8]\nt = \"ab\"\nRETURN 1\nEND FUNCTION\n", "smt_param(\"xy\")",
       -1},
      {"smt_joinlen", "FUNCTION smt_joinlen()\nSTRING a[4]\na = \"ab\"\nRETURN str_length(a // \"c\")\nEND FUNCTION\n",
       "smt_joinlen()", 3},
      {"smt_upper",
       "FUNCTION smt_upper()\nSTRING a[4]\na = str_to_upper(\"ab\")\nRETURN str_index(a, \"B\")\nEND FUNCTION\n",
       "smt_upper()", 2},
      {"smt_realsub",
       "FUNCTION smt_realsub()\nSTRING a[4]\na = str_substr(\"abcd\", 2.0, 2)\nRETURN str_length(a)\nEND FUNCTION\n",
       "smt_realsub()", 2},
      {"smt_number",
       "FUNCTION smt_number()\nSTRING a[4]\nIF (a == 1) THEN\n  RETURN 1\nEND IF\nRETURN 2\nEND FUNCTION\n",
       "smt_number()", -1},
      {"smt_virtual",
       "FUNCTION smt_virtual()\nSTRING v[VIRTUAL]\nv = \"ab\" // \"c\"\nRETURN str_length(v)\nEND FUNCTION\n",
       "smt_virtual()", 3},
  };
  for (const auto& c : cases) {
    SmFuncClear(nullptr);
    SmExecString(c.function, nullptr);
    EXPECT_FALSE(qualifies(c.name)) << c.function;
    const SmBothRun run = both(c.function, c.call);
    if (c.value < 0) {
      EXPECT_GT(run.errors, 0) << c.function;
    } else {
      EXPECT_EQ(run.errors, 0) << c.function;
      EXPECT_EQ(run.i, c.value) << c.function;
    }
  }
}

// Seeded random functions of joins, assignments, comparisons and lengths
// of STRING locals of random declared lengths: every one runs on
// registers and gives what the general path gives.
TEST_F(SmExePureText, RandomTextFunctionsMatchTheGeneralPath) {
  static const char* const pool[] = {"", "a", "B", "ab ", "Ab", "zz", " ", "abc", "[", "aB c", "q"};
  static const char* const ops[] = {"==", "!=", "<", "<=", ">", ">="};
  for (const std::uint32_t seed : {11u, 29u, 4242u, 90001u}) {
    SmBothRandom rnd(seed);
    for (int f = 0; f < 12; ++f) {
      const int locals = 2 + rnd.below(3);
      std::string script = "FUNCTION smt_rand(n)\nINTEGER n, i = 0, k = 0\nSTRING ";
      for (int v = 0; v < locals; ++v) {
        const int lengths[] = {1, 1, 2, 3, 5, 8, 13, 256};
        script += (v ? ", s" : "s") + std::to_string(v) + "[" + std::to_string(lengths[rnd.below(8)]) + "]";
      }
      script += "\n";
      const auto plain = [&]() {
        if (rnd.below(2)) return "s" + std::to_string(rnd.below(locals));
        return smPureTextQuoted(pool[rnd.below(11)]);
      };
      // A part of a text from a place of -1 to 9 or the loop's variable,
      // of -1 to 9 characters.
      const auto operand = [&]() {
        if (rnd.below(4)) return plain();
        const std::string from = rnd.below(3) ? std::to_string(rnd.below(11) - 1) : std::string("i");
        return smJoin({"str_substr(", plain(), ", ", from, ", ", std::to_string(rnd.below(11) - 1), ")"});
      };
      const auto text = [&]() {
        std::string t = operand();
        for (int j = rnd.below(3); j > 0; --j) t += " // " + operand();
        return t;
      };
      const auto statement = [&](const std::string& indent) {
        switch (rnd.below(4)) {
          case 0:
          case 1:
            return smJoin({indent, "s", std::to_string(rnd.below(locals)), " = ", text(), "\n"});
          case 2:
            return smJoin({indent, "IF (", text(), " ", ops[rnd.below(6)], " ", text(), ") THEN\n", indent,
                           "  k = mod(k * 3 + 1, 100003)\n", indent, "ELSE\n", indent, "  k = mod(k * 2 + 5, 100003)\n",
                           indent, "END IF\n"});
          case 3:
            if (rnd.below(2))
              return smJoin({indent, "k = mod(k * 5 + str_index(", text(), ", ", operand(), "), 100003)\n"});
            [[fallthrough]];
          default:
            return indent + "k = mod(k * 7 + str_length(s" + std::to_string(rnd.below(locals)) + "), 100003)\n";
        }
      };
      for (int j = rnd.below(3); j > 0; --j) script += statement("");
      script += "FOR (i = 1 TO n)\n";
      for (int j = 2 + rnd.below(5); j > 0; --j) script += statement("  ");
      script += "  IF (mod(i, 2) == 0) THEN\n" + statement("    ") + "  END IF\nEND FOR\n";
      script += "RETURN k * 10 + str_length(s0)\nEND FUNCTION\n";
      SmFuncClear(nullptr);
      SmExecString(script.c_str(), nullptr);
      EXPECT_TRUE(qualifies("smt_rand")) << script;
      for (const int n : {0, 1, 4, 9}) {
        const SmBothRun run = both(script, "smt_rand(" + std::to_string(n) + ")");
        EXPECT_EQ(run.type, SM_TYPE_INTEGER) << script;
        EXPECT_EQ(run.errors, 0) << script;
      }
    }
  }
}

}  // namespace
