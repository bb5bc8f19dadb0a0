// The plain loop on LOGICAL values, NOT, && and ||, signs, powers,
// comparisons of every pair of scalar types, SWITCH, REPEAT, BREAK,
// CONTINUE, WHILE and joins and comparisons of texts: values worked by hand,
// and programs made at random from fixed seeds run on the plain loop and on
// the general path (values, lines written, messages).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sm/interface/sminit.h"
#include "sm/symfunc/smfunctab.h"
#include "tests/sm/smjoin.h"
#include "tests/sm/smrunboth.h"

namespace {

class SmExePlainShapes : public ::testing::Test {
 protected:
  void SetUp() override { SmInit(); }
  void TearDown() override {
    SmFuncClear(nullptr);
    SmMsgFirstClear();
  }
  // Defines the script and runs the call on the plain loop, then defines
  // it anew and runs the call with every instruction on the general path.
  void both(const std::string& script, const std::string& call, SmBothRun* plain, SmBothRun* general) {
    SmFuncClear(nullptr);
    const int errors = SmGetErrCounts(0);
    SmExecString(script.c_str(), nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors) << script;
    *plain = smBothRun(call);
    SmFuncClear(nullptr);
    SmExecString(script.c_str(), nullptr);
    *general = smBothGeneral(call);
  }
};

// A function body, the value worked by hand for it and the code of the last
// message it gives (0 for none).
struct SmPlainShapeCase {
  const char* name;
  const char* body;
  int type;
  double value;
  int lastCode;
};

const SmPlainShapeCase kSmPlainShapeCases[] = {
    // a is true for 2, 4, 6, 8, 10 and b from 7 on: a && !b three times,
    // a || b seven times.
    {"logical operators",
     "INTEGER i, k = 0\nLOGICAL a, b\nFOR (i = 1 TO 10)\n  a = mod(i, 2) == 0\n  b = i > 6\n"
     "  IF (a && !b) THEN\n    k = k + 1\n  END IF\n  IF (a || b) THEN\n    k = k + 100\n  END IF\nEND FOR\nRETURN k",
     SM_TYPE_INTEGER, 703, 0},
    // The sum of i * i - i for i from 1 to 5: 55 - 15.
    {"signs and integer powers", "INTEGER i, k = 0\nFOR (i = 1 TO 5)\n  k = k + -i + i ** 2\nEND FOR\nRETURN +k",
     SM_TYPE_INTEGER, 40, 0},
    // 2 + 4 + 8 + 16 and four times 2.25.
    {"real powers",
     "REAL x = 0.0\nINTEGER i\nFOR (i = 1 TO 4)\n  x = x + 2.0 ** i + (0.0 - 1.5) ** 2\nEND FOR\nRETURN x",
     SM_TYPE_REAL, 39.0, 0},
    // A negative REAL to the power 0.5 stops the run with its message.
    {"bad power", "REAL x = -2.0, y = 5.0\nINTEGER i\nFOR (i = 1 TO 3)\n  y = x ** 0.5\nEND FOR\nRETURN y + 1.0",
     SM_TYPE_NONE, 0.0, 7000071},
    // x > 2 for i from 5 (6 times), x == i / 2 for even i (5 times), 3 <= x
    // from i = 6 (5 times).
    {"real and mixed comparisons",
     "INTEGER i, k = 0\nREAL x\nFOR (i = 1 TO 10)\n  x = i * 0.5\n  IF (x > 2) THEN\n    k = k + 1\n  END IF\n"
     "  IF (x == i / 2) THEN\n    k = k + 10\n  END IF\n  IF (3 <= x) THEN\n    k = k + 100\n  END IF\nEND FOR\n"
     "RETURN k",
     SM_TYPE_INTEGER, 556, 0},
    // a == b for i = 2 and 5, a != FALSE for i from 4.
    {"logical comparisons",
     "INTEGER i, k = 0\nLOGICAL a, b = TRUE\nFOR (i = 1 TO 6)\n  a = i > 3\n  IF (a == b) THEN\n    k = k + 1\n"
     "  END IF\n  IF (a != FALSE) THEN\n    k = k + 10\n  END IF\n  b = !b\nEND FOR\nRETURN k",
     SM_TYPE_INTEGER, 32, 0},
    // mod(i, 4) for i from 1 to 10: 0 twice, 1 or 2 six times, 3 twice.
    {"integer switch",
     "INTEGER i, k = 0\nFOR (i = 1 TO 10)\n  SWITCH (mod(i, 4))\n    CASE (0)\n      k = k + 1\n    CASE (1, 2)\n"
     "      k = k + 10\n    DEFAULT\n      k = k + 100\n  END SWITCH\nEND FOR\nRETURN k",
     SM_TYPE_INTEGER, 262, 0},
    // i * 0.5 is 1 once, 1.5 or 3 twice.
    {"real switch",
     "INTEGER i, k = 0\nFOR (i = 1 TO 6)\n  SWITCH (i * 0.5)\n    CASE (1)\n      k = k + 1\n    CASE (1.5, 3)\n"
     "      k = k + 10\n  END SWITCH\nEND FOR\nRETURN k",
     SM_TYPE_INTEGER, 21, 0},
    // BREAK inside a CASE leaves the SWITCH only: every i counts, 5 adds 1000.
    {"break out of a switch",
     "INTEGER i, k = 0\nFOR (i = 1 TO 6)\n  SWITCH (i)\n    CASE (5)\n      k = k + 1000\n      BREAK\n"
     "      k = k + 5000\n  END SWITCH\n  k = k + 1\nEND FOR\nRETURN k",
     SM_TYPE_INTEGER, 1006, 0},
    // The sum of 1 to 20 without the multiples of 3 (210 - 63); the loop
    // breaks at 22, 21 being skipped.
    {"repeat with break and continue",
     "INTEGER i = 0, k = 0\nREPEAT\n  i = i + 1\n  IF (mod(i, 3) == 0) THEN\n    CONTINUE\n  END IF\n"
     "  IF (i > 20) THEN\n    BREAK\n  END IF\n  k = k + i\nUNTIL (i >= 100)\nRETURN k * 1000 + i",
     SM_TYPE_INTEGER, 147022, 0},
    // i in 1, 2, 3, 5, 6, 7, each adding 1 to i without 2: 1 + 1 + 4 + 13 +
    // 19 + 26.
    {"for and while with break and continue",
     "INTEGER i, j, k = 0\nFOR (i = 1 TO 10)\n  IF (i == 4) THEN\n    CONTINUE\n  END IF\n  IF (i == 8) THEN\n"
     "    BREAK\n  END IF\n  j = 0\n  WHILE (j < i)\n    j = j + 1\n    IF (j == 2) THEN\n      CONTINUE\n"
     "    END IF\n    k = k + j\n  END WHILE\nEND FOR\nRETURN k",
     SM_TYPE_INTEGER, 64, 0},
    // s grows by "ab" to its 6 characters and stays there from i = 3.
    {"join cut to a fixed length",
     "INTEGER i, k = 0\nSTRING s[6], t[4]\nt = \"ab\"\ns = \"\"\nFOR (i = 1 TO 5)\n  s = s // t\n"
     "  IF (s == \"ababab\") THEN\n    k = k + 1\n  END IF\nEND FOR\nRETURN k * 100 + str_length(s)",
     SM_TYPE_INTEGER, 306, 0},
    // a: x, xyx, xyxyxyx, then cut to xyxyxyxy twice.
    {"joins of variables",
     "INTEGER i, k = 0\nSTRING a[8], b[8]\na = \"x\"\nFOR (i = 1 TO 4)\n  b = a // \"y\"\n  a = b // a\n"
     "  IF (a == \"xyxyxyxy\") THEN\n    k = k + 1\n  END IF\nEND FOR\nRETURN k * 10 + str_length(a)",
     SM_TYPE_INTEGER, 28, 0},
    // The target joined after a text: a, ba, bba, bbba, bbbba, bbbbb.
    {"join into its right operand",
     "INTEGER i, k = 0\nSTRING s[5]\ns = \"a\"\nFOR (i = 1 TO 5)\n  s = \"b\" // s\nEND FOR\n"
     "IF (s == \"bbbbb\") THEN\n  k = 1\nEND IF\nRETURN k * 10 + str_length(s)",
     SM_TYPE_INTEGER, 15, 0},
    // Joins compared without assignment: "ab" // "c" < "abd" each time,
    // "ab" // "c" == "ABC" (letters compare without case) each time.
    {"joined texts compared",
     "INTEGER i, k = 0\nSTRING s[4], t[4]\ns = \"ab\"\nt = \"c\"\nFOR (i = 1 TO 3)\n"
     "  IF (s // t < \"abd\") THEN\n    k = k + 1\n  END IF\n  IF (s // t == \"ABC\") THEN\n    k = k + 10\n"
     "  END IF\nEND FOR\nRETURN k",
     SM_TYPE_INTEGER, 33, 0},
    // Division by zero at i = 2 stops the run with its message.
    {"division by zero in a condition",
     "INTEGER i, k = 0\nREAL x\nFOR (i = 1 TO 3)\n  x = 1.0 / (i - 2)\n  IF (x > 0.5) THEN\n    k = k + 1\n"
     "  END IF\nEND FOR\nRETURN k",
     SM_TYPE_NONE, 0, 7000033},
};

TEST_F(SmExePlainShapes, EachConstructGivesTheValueWorkedByHandOnBothPaths) {
  for (const SmPlainShapeCase& c : kSmPlainShapeCases) {
    // A line written before the RETURN keeps the function off the register
    // tier, which runs only calls without side effects.
    std::string body = c.body;
    body.insert(body.rfind("\nRETURN ") + 1, "write_line(\"end\")\n");
    const std::string script = "FUNCTION smps_f()\n" + body + "\nEND FUNCTION\n";
    SmBothRun plain, general;
    both(script, "smps_f()", &plain, &general);
    for (const SmBothRun* run : {&plain, &general}) {
      const char* path = run == &plain ? " (plain)" : " (general)";
      EXPECT_EQ(run->type, c.type) << c.name << path;
      if (c.type == SM_TYPE_INTEGER) {
        EXPECT_EQ(run->i, static_cast<std::int32_t>(c.value)) << c.name << path;
      }
      if (c.type == SM_TYPE_REAL) {
        EXPECT_EQ(run->r, static_cast<float>(c.value)) << c.name << path;
      }
      EXPECT_EQ(run->lastCode, c.lastCode) << c.name << path;
      EXPECT_EQ(run->errors > 0, c.lastCode != 0) << c.name << path;
    }
    smBothExpectSame(plain, general, c.name);
  }
}

struct SmPlainRandom {
  std::uint32_t state;
  explicit SmPlainRandom(std::uint32_t seed) : state(seed) {}
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
};

// Random programs of the constructs: INTEGER, REAL, LOGICAL and STRING
// locals, conditions of every kind, nested FOR, WHILE and REPEAT loops with
// BREAK and CONTINUE, SWITCH on numbers, powers (some negative REALs to
// fractional powers), divisions (some by zero) and joins cut to fixed
// lengths.
class SmPlainProgram {
 public:
  explicit SmPlainProgram(std::uint32_t seed) : random_(seed) {}

  std::string make() {
    std::string text =
        "FUNCTION smps_r(n)\nINTEGER n, i, k = 0, m = 3, c1, c2, c3, c4\nREAL x = 0.5, y = -1.25\n"
        "LOGICAL p = TRUE, q = FALSE\nSTRING s[8], t[12]\ns = \"ab\"\nt = \"Q\"\n";
    for (int count = random_.below(3) + 1; count > 0; --count) text += loop(1);
    text += "write_line(k, m, x, y, p, q, s, t)\nRETURN k + m\nEND FUNCTION\n";
    return text;
  }

 private:
  std::string integer(int depth = 0) {
    switch (depth > 2 ? random_.below(3) : random_.below(10)) {
      case 0: {
        const char* const names[] = {"i", "k", "m", "n", "c1"};
        return names[random_.below(5)];
      }
      case 1:
        return std::to_string(random_.below(21) - 5);
      case 2:
        return "c" + std::to_string(random_.below(4) + 1);
      case 3:
        return "-" + integer(depth + 1);
      case 4:
        return smJoin({"mod(", integer(depth + 1), ", ", std::to_string(random_.below(6) + 2), ")"});
      case 5:
        return smJoin({"(", integer(depth + 1), " ** ", std::to_string(random_.below(4)), ")"});
      case 6: {
        // A few divisors are 0.
        const char* const divisors[] = {"(i + 2)", "(n + 1)", "(k * k + 1)", "(m * m + 3)", "(c1 - 2)"};
        return smJoin({"(", integer(depth + 1), " / ", divisors[random_.below(5)], ")"});
      }
      default: {
        const char* const ops[] = {" + ", " - ", " * "};
        return smJoin({"(", integer(depth + 1), ops[random_.below(3)], integer(depth + 1), ")"});
      }
    }
  }

  std::string real(int depth = 0) {
    switch (depth > 2 ? random_.below(3) : random_.below(9)) {
      case 0:
        return random_.below(2) ? "x" : "y";
      case 1:
        return std::to_string(random_.below(9) - 3) + ".5";
      case 2:
        return integer(depth + 1);
      case 3:
        return "-" + real(depth + 1);
      case 4: {
        // A negative base to a fractional power gives a message.
        const char* const powers[] = {"2", "0.5", "3", "-1", "1.5"};
        return smJoin({"(", real(depth + 1), " ** ", powers[random_.below(5)], ")"});
      }
      case 5:
        // Some divisors are 0.
        return smJoin({"(", real(depth + 1), " / (", (random_.below(2) ? "x" : "y"), " - ",
                       std::to_string(random_.below(5) - 2), ".5))"});
      default: {
        const char* const ops[] = {" + ", " - ", " * "};
        return smJoin({"(", real(depth + 1), ops[random_.below(3)], real(depth + 1), ")"});
      }
    }
  }

  std::string text() {
    switch (random_.below(4)) {
      case 0:
        return "s";
      case 1:
        return "t";
      case 2: {
        const char* const constants[] = {"\"ab\"", "\"AB\"", "\"b\"", "\"Qab\"", "\"\""};
        return constants[random_.below(5)];
      }
      default:
        return "s // t";
    }
  }

  std::string logical(int depth = 0) {
    const char* const comparisons[] = {" == ", " != ", " < ", " <= ", " > ", " >= "};
    switch (depth > 2 ? random_.below(2) : random_.below(11)) {
      case 0:
        return random_.below(2) ? "p" : "q";
      case 1:
        return smJoin({"(", integer(depth + 1), comparisons[random_.below(6)], integer(depth + 1), ")"});
      case 2:
      case 3:
        return smJoin({"(", real(depth + 1), comparisons[random_.below(6)], real(depth + 1), ")"});
      case 4:
        return random_.below(2) ? "TRUE" : "FALSE";
      case 5:
        return "!" + logical(depth + 1);
      case 6:
        return smJoin({"(", logical(depth + 1), (random_.below(2) ? " && " : " || "), logical(depth + 1), ")"});
      case 7:
        return smJoin({"(", logical(depth + 1), comparisons[random_.below(2)], logical(depth + 1), ")"});
      case 8:
        return smJoin({"(", text(), comparisons[random_.below(6)], text(), ")"});
      case 9:
        // An INTEGER condition gives a warning on either path.
        return random_.below(4) ? "(mod(i, 3) == 1)" : "m";
      default:
        // A LOGICAL against a number gives a message.
        return random_.below(6) ? "(p == q)" : "(p == 1)";
    }
  }

  std::string indent(int depth) { return std::string(2 * depth, ' '); }

  std::string statement(int depth, bool inLoop) {
    const std::string in = indent(depth);
    // Blocks nest a few levels deep, loops at most four.
    switch (random_.below(depth > 5 ? 7 : inLoop && depth < 4 ? 14 : inLoop ? 12 : 11)) {
      case 0:
      case 1:
        return in + "k = " + integer() + "\n";
      case 2:
        return in + "m = mod(m + " + integer() + ", 1000)\n";
      case 3:
      case 4:
        return smJoin({in, (random_.below(2) ? "x = " : "y = "), real(), "\n"});
      case 5:
        return smJoin({in, (random_.below(2) ? "p = " : "q = "), logical(), "\n"});
      case 6: {
        const char* const joins[] = {"s = s // t", "t = s // \"c\"", "s = \"x\" // s",
                                     "t = t // s", "s = t",          "k = k + str_length(s // t)"};
        return in + joins[random_.below(6)] + "\n";
      }
      case 7: {
        std::string text = smJoin({in, "IF (", logical(), ") THEN\n", block(depth + 1, inLoop)});
        if (random_.below(2)) text += smJoin({in, "ELSE IF (", logical(), ") THEN\n", block(depth + 1, inLoop)});
        if (random_.below(2)) text += in + "ELSE\n" + block(depth + 1, inLoop);
        return text + in + "END IF\n";
      }
      case 8: {
        std::string text = in + "SWITCH (" + (random_.below(3) ? "mod(" + integer() + ", 4)" : real()) + ")\n";
        for (int arm = random_.below(3) + 1; arm > 0; --arm) {
          text += in + "  CASE (" + std::to_string(random_.below(5) - 1);
          if (random_.below(2)) text += ", " + std::to_string(random_.below(4)) + ".0";
          text += ")\n" + block(depth + 2, inLoop);
        }
        if (random_.below(2)) text += in + "  DEFAULT\n" + block(depth + 2, inLoop);
        return text + in + "END SWITCH\n";
      }
      case 9:
        return smJoin({in, "IF (", logical(), ") THEN\n", in, "  ", (random_.below(2) ? "k = k + 1" : "m = m - 1"),
                       "\n", in, "END IF\n"});
      case 10:
        return in + "k = k + " + integer() + "\n";
      case 11:
        return smJoin({in, "IF (", logical(), ") THEN\n", in, "  ", (random_.below(2) ? "BREAK" : "CONTINUE"), "\n", in,
                       "END IF\n"});
      default:
        return loop(depth + 1);
    }
  }

  std::string block(int depth, bool inLoop) {
    std::string text;
    for (int count = random_.below(3) + 1; count > 0; --count) text += statement(depth, inLoop);
    return text;
  }

  // A loop that ends: its counter (one per nesting level, at most four
  // levels) steps first.
  std::string loop(int depth) {
    const std::string in = indent(depth - 1);
    const std::string c = "c" + std::to_string(depth);
    const std::string limit = std::to_string(random_.below(5) + 2);
    // The FOR over i only outermost: an inner one left early would start
    // the outer one again.
    switch (random_.below(4)) {
      case 0:
        if (depth == 1) return in + "FOR (i = 1 TO n)\n" + block(depth, true) + in + "END FOR\n";
        [[fallthrough]];
      case 1:
        return in + c + " = 0\n" + in + "FOR (" + c + " = 1 TO " + limit + ")\n" + block(depth, true) + in +
               "END FOR\n";
      case 2:
        return in + c + " = 0\n" + in + "WHILE (" + c + " < " + limit + ")\n" + in + "  " + c + " = " + c + " + 1\n" +
               block(depth, true) + in + "END WHILE\n";
      default:
        return smJoin({in, c, " = 0\n", in, "REPEAT\n", in, "  ", c, " = ", c, " + 1\n", block(depth, true), in,
                       "UNTIL (", c, " >= ", limit, (random_.below(2) ? " || " + logical(2) : std::string()), ")\n"});
    }
  }

  SmPlainRandom random_;
};

TEST_F(SmExePlainShapes, RandomProgramsGiveTheGeneralPathsValuesLinesAndMessages) {
  int failing = 0, messages = 0, programs = 0;
  for (std::uint32_t seed : {11u, 2024u, 77777u, 3000000019u}) {
    SmPlainProgram maker(seed);
    for (int program = 0; program < 60; ++program) {
      const std::string script = maker.make();
      SmBothRun plain, general;
      both(script, "smps_r(" + std::to_string(program % 5 + 1) + ")", &plain, &general);
      smBothExpectSame(plain, general, script);
      if (testing::Test::HasFailure() && ++failing > 3) return;
      ++programs;
      if (general.errors > 0) ++messages;
    }
  }
  // The programs reach the cases with messages as well as those without.
  EXPECT_GT(messages, programs / 10);
  EXPECT_LT(messages, programs);
}

}  // namespace
