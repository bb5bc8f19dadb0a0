// Compiled statements of shapes beyond plain scalars against the general
// path, on programs made at random from fixed seeds: elements of arrays of
// two and three dimensions, local or passed as arguments (any lower bounds,
// INTEGER and REAL subscripts, some out of their bounds), GLOBAL and STATIC numbers read and
// written, and statements that call script functions which run general
// steps (built-ins on strings, lines written, GLOBAL and STATIC writes)
// before the rest of the statement runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sm/interface/smblt.h"
#include "sm/interface/sminit.h"
#include "sm/misc/smbltarg.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/sm/smjoin.h"
#include "tests/sm/smrunboth.h"

namespace {

struct SmShapeRandom {
  std::uint32_t state;
  explicit SmShapeRandom(std::uint32_t seed) : state(seed) {}
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
};

// An array of the program: its name, element type and bounds.
struct SmShapeArray {
  std::string name;
  bool real;
  int dims;
  int lo[3], hi[3];
};

// A subscript of dimension d: mostly in its bounds (from the loop
// variables, at times REAL), now and then one past them.
std::string smShapeSubscript(SmShapeRandom& random, const SmShapeArray& a, int d) {
  const int extent = a.hi[d] - a.lo[d] + 1;
  const std::string v = random.below(2) ? "i" : "j";
  switch (random.below(8)) {
    case 0:
      return std::to_string(a.hi[d] + 1 - random.below(2) * (extent + 1));
    case 1:
      return "(mod(" + v + ", " + std::to_string(extent) + ") + " + std::to_string(a.lo[d]) + " + 0.5)";
    case 2:
      return std::to_string(a.lo[d] + random.below(extent));
    default:
      return "(mod(" + v + " + " + std::to_string(random.below(5)) + ", " + std::to_string(extent) + ") + " +
             std::to_string(a.lo[d]) + ")";
  }
}

std::string smShapeElement(SmShapeRandom& random, const SmShapeArray& a) {
  std::string text = a.name + "(";
  for (int d = 0; d < a.dims; ++d) text += (d ? ", " : "") + smShapeSubscript(random, a, d);
  return text + ")";
}

// A value: elements, loop variables, scalars and constants joined by + - *
// and mod by a constant.
std::string smShapeValue(SmShapeRandom& random, const SmShapeArray* arrays, int count, int depth = 0) {
  switch (depth > 1 ? random.below(3) : random.below(6)) {
    case 0:
      return smShapeElement(random, arrays[random.below(count)]);
    case 1: {
      const char* const scalars[] = {"i", "j", "k", "x", "n"};
      return scalars[random.below(5)];
    }
    case 2:
      return random.below(3) ? std::to_string(random.below(40) - 9) : std::to_string(random.below(9)) + ".25";
    case 3:
      return smJoin(
          {"mod(", smShapeValue(random, arrays, count, depth + 1), ", ", std::to_string(random.below(90) + 7), ")"});
    default: {
      const char* const ops[] = {" + ", " - ", " * "};
      return smJoin({"(", smShapeValue(random, arrays, count, depth + 1), ops[random.below(3)],
                     smShapeValue(random, arrays, count, depth + 1), ")"});
    }
  }
}

class SmExeShapes : public ::testing::Test {
 protected:
  void SetUp() override { SmInit(); }
  void TearDown() override {
    SmFuncClear(nullptr);
    SmSymbDeleteGlobal("smsh_g");
    SmSymbDeleteGlobal("smsh_r");
    SmSymbDeleteGlobal("smsh_n");
    SmMsgFirstClear();
  }
  // Defines the script anew (statics start again, the global smsh_n is
  // made by the first call that declares it) and runs the call on the
  // plain loop, then defines it anew and runs it on the general path.
  void compare(const std::string& script, const std::string& call) {
    SmFuncClear(nullptr);
    SmSymbDeleteGlobal("smsh_n");
    const int errors = SmGetErrCounts(0);
    SmExecString(script.c_str(), nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors) << script;
    const SmBothRun fast = smBothRun(call);
    SmFuncClear(nullptr);
    SmSymbDeleteGlobal("smsh_n");
    SmExecString(script.c_str(), nullptr);
    smBothExpectSame(fast, smBothGeneral(call), script + call);
  }
};

TEST_F(SmExeShapes, ElementsOfArraysOfSeveralDimensionsGiveTheGeneralPathsValues) {
  int failing = 0;
  for (std::uint32_t seed : {5u, 909u, 31337u, 4000000007u}) {
    SmShapeRandom random(seed);
    for (int program = 0; program < 10; ++program) {
      SmShapeArray arrays[3] = {
          {"m", false, 2, {}, {}}, {"r", true, 3, {}, {}}, {"w", random.below(2) != 0, 2, {}, {}}};
      std::string declarations[2], parameters[2];
      for (SmShapeArray& a : arrays) {
        std::string bounds, ones;
        for (int d = 0; d < a.dims; ++d) {
          a.lo[d] = random.below(5) - 2;
          a.hi[d] = a.lo[d] + random.below(4) + (a.dims == 3 ? 0 : 1);
          bounds += (d ? ", " : "") + std::to_string(a.lo[d]) + ":" + std::to_string(a.hi[d]);
          ones += d ? ", 1" : "1";
        }
        declarations[a.real ? 1 : 0] += ", " + a.name + "(" + bounds + ")";
        parameters[a.real ? 1 : 0] += ", " + a.name + "(" + ones + ")";
      }
      // The loops run on the arrays of the function itself, or on those of
      // its caller, passed as arguments.
      const bool passed = random.below(2) != 0;
      std::string script;
      if (passed)
        script = "FUNCTION smsh_a(n)\nINTEGER n" + declarations[0] + "\nREAL q" + declarations[1] +
                 "\nRETURN smsh_loops(m, r, w, n) + m(" + std::to_string(arrays[0].hi[0]) + ", " +
                 std::to_string(arrays[0].lo[1]) + ") + w(" + std::to_string(arrays[2].lo[0]) + ", " +
                 std::to_string(arrays[2].hi[1]) + ")\nEND FUNCTION\nFUNCTION smsh_loops(m, r, w, n)\n";
      else
        script = "FUNCTION smsh_a(n)\n";
      script += "INTEGER n, i, j, k = 0" + (passed ? parameters[0] : declarations[0]) + "\nREAL x = 0.5" +
                (passed ? parameters[1] : declarations[1]) + "\nFOR (i = 1 TO n)\n  FOR (j = 1 TO 3)\n";
      for (int s = random.below(4) + 1; s > 0; --s) {
        const SmShapeArray& target = arrays[random.below(3)];
        switch (random.below(4)) {
          case 0:
            script += "    k = mod(k + " + smShapeValue(random, arrays, 3) + ", 100000)\n";
            break;
          case 1:
            script += "    x = x * 0.5 + " + smShapeValue(random, arrays, 3) + "\n";
            break;
          default:
            script += smJoin({"    ", smShapeElement(random, target), " = ", smShapeValue(random, arrays, 3), "\n"});
            break;
        }
      }
      // The last assignment of a loop's body leaves the element's reference
      // on the stack; a RETURN with no expression after the loop answers it.
      const bool bare = random.below(3) == 0;
      script += "    " + smShapeElement(random, arrays[0]) + " = mod(k + i * j, 977)\n  END FOR\nEND FOR\n";
      script += bare ? "RETURN\n"
                     : "RETURN k + x + m(" + std::to_string(arrays[0].lo[0]) + ", " + std::to_string(arrays[0].hi[1]) +
                           ") + r(" + std::to_string(arrays[1].hi[0]) + ", " + std::to_string(arrays[1].lo[1]) + ", " +
                           std::to_string(arrays[1].hi[2]) + ")\n";
      script += "END FUNCTION\n";
      const std::string call = "smsh_a(" + std::to_string(random.below(5) + 2) + ")";
      const int before = SmGetErrCounts(0);
      compare(script, call);
      if (SmGetErrCounts(0) != before) ++failing;
    }
  }
  // Some programs reach a subscript out of its bounds, most do not.
  EXPECT_GT(failing, 0);
  EXPECT_LT(failing, 40);
}

// Statements that call a script function which runs general steps, with
// GLOBAL and STATIC numbers read and written before and after the call,
// and arrays passed to it; the function's first call makes one of its
// globals.
TEST_F(SmExeShapes, StatementsGoOnAfterCallsThatRanGeneralSteps) {
  const char* const calleeEnds[] = {
      "RETURN x + str_length(t)\n",
      "write_line(calls)\nRETURN mod(calls, 7) + x\n",
      "smsh_g = smsh_g + x\nRETURN calls * 2\n",
      "t = \"abcdef\"\nsmsh_r = smsh_r + 0.5\nRETURN str_length(t) - x\n",
      "RETURN x * 3\n",
      "smsh_g = smsh_g + str_length(t)\nRETURN smsh_n - x\n",
      "RETURN str_length(str_to_upper(t) // str_substr(t, 2, 1)) + str_index(t, \"c\") - x\n",
  };
  const char* const callerStatements[] = {
      "  k = mod(k + smsh_h(i) * 3 + a(mod(i, 5) + 1), 1000)\n",
      "  a(mod(i, 5) + 1) = smsh_h(k) + smsh_g\n",
      "  st = st + smsh_h(i) / 2.0\n",
      "  smsh_g = smsh_g - k + smsh_h(2)\n",
      "  smsh_r = smsh_h(i) * 0.25 + smsh_r\n",
      "  k = k + smsh_h(i) + smsh_h(k) - st\n",
      "  calls2 = calls2 + 1\n  k = k + calls2 * smsh_g\n",
      "  g2(mod(i, 3) + 1, 2) = mod(smsh_g, 50) + k\n",
      "  k = mod(k + smsh_s(a, i) + a(2), 1000)\n",
      "  a(mod(k, 5) + 1) = smsh_s(a, k) - smsh_s(a, i + 1) * 2\n",
  };
  for (std::uint32_t seed : {3u, 808u, 65537u, 2718281828u}) {
    SmShapeRandom random(seed);
    for (int program = 0; program < 10; ++program) {
      std::string script = "GLOBAL INTEGER smsh_g\nGLOBAL REAL smsh_r\n";
      script +=
          "FUNCTION smsh_h(x)\nINTEGER x\nSTATIC INTEGER calls\nGLOBAL INTEGER smsh_g, smsh_n\nGLOBAL REAL smsh_r\n"
          "STRING t[8]\nt = \"abc\"\ncalls = calls + 1\nsmsh_n = smsh_n + calls\n";
      script += calleeEnds[random.below(7)];
      script += "END FUNCTION\n";
      // A function over an array argument that writes one of its elements
      // and a line.
      script +=
          "FUNCTION smsh_s(v, x)\nINTEGER v(5), x, i, s = 0\nFOR (i = 1 TO 5)\n  s = s + v(i) * x\nEND FOR\n"
          "v(mod(x, 5) + 1) = mod(s + x, 1000)\nwrite_line(s)\nRETURN s\nEND FUNCTION\n";
      script +=
          "FUNCTION smsh_caller(n)\nINTEGER n, i, k = 0, a(5), g2(3, 2)\nSTATIC REAL st\nSTATIC INTEGER calls2\n"
          "GLOBAL INTEGER smsh_g\nGLOBAL REAL smsh_r\nsmsh_g = 1\nsmsh_r = 0.0\nst = 0.0\ncalls2 = 0\n"
          "FOR (i = 1 TO n)\n";
      for (int s = random.below(3) + 1; s > 0; --s) script += callerStatements[random.below(10)];
      script += "END FOR\nRETURN k + st + smsh_g + smsh_r + a(1) + a(5) + calls2 + g2(2, 2)\nEND FUNCTION\n";
      compare(script, "smsh_caller(" + std::to_string(random.below(6) + 2) + ")");
    }
  }
}

// Built-ins that read their arguments only (string lengths, searches and
// parts, lines written) called by statements of the loop itself, between
// compiled statements, nested loops and calls of script functions: after
// one the loop goes on with its call sites, loop records and checked guards
// as they were, and gives what the general path gives.
TEST_F(SmExeShapes, ReadingBuiltInsBetweenCompiledStatementsGiveTheGeneralPathsValues) {
  const char* const statements[] = {
      "  write_line(k)\n",
      "  k = k + str_length(t) * i\n",
      "  t = str_substr(\"abcdefghij\", mod(i, 5) + 1, mod(k, 4) + 1)\n",
      "  k = mod(k * 3 + i + str_index(t, \"c\"), 1000)\n",
      "  a(mod(i + k, 5) + 1) = k - i\n",
      "  r = r + k * 0.5 - a(mod(i, 5) + 1)\n",
      "  k = mod(k + smsh_f(i, k), 1000)\n",
      ("  FOR (j = 1 TO mod(i, 3) + 1)\n    k = k + j * str_length(t)\n    write_line(j)\n"
       "    k = mod(k + j, 997)\n  END FOR\n"),
      "  IF (str_length(t) > 2) THEN\n    k = k + 1\n  END IF\n",
      "  write_line(t // \"x\")\n",
      "  k = k - str_maxlength(t) + str_length(str_to_upper(t))\n",
      "  smsh_g = smsh_g + str_length(t)\n",
  };
  for (std::uint32_t seed : {11u, 4242u, 99991u, 3141592653u}) {
    SmShapeRandom random(seed);
    for (int program = 0; program < 12; ++program) {
      std::string script =
          "GLOBAL INTEGER smsh_g\n"
          "FUNCTION smsh_f(x, y)\nINTEGER x, y\nIF (x < y) THEN\n  RETURN y - x\nEND IF\nRETURN mod(x * 7 + y, 101)\n"
          "END FUNCTION\n"
          "FUNCTION smsh_caller(n)\nINTEGER n, i, j, k = 0, a(5)\nREAL r = 0.0\nSTRING t[12]\nGLOBAL INTEGER smsh_g\n"
          "smsh_g = 0\nt = \"abc\"\nFOR (i = 1 TO n)\n";
      for (int s = random.below(5) + 2; s > 0; --s) script += statements[random.below(12)];
      script += "END FOR\nRETURN k + r + a(1) + a(4) + smsh_g + str_length(t)\nEND FUNCTION\n";
      compare(script, "smsh_caller(" + std::to_string(random.below(9) + 2) + ")");
    }
  }
}

// Lengths, declared lengths and places found in strings of every kind the
// stack holds (local and parameter STRINGs, virtual ones, constants, the
// values of other built-ins, numbers that draw the built-in's message),
// inside compiled statements and conditions, against the general path.
TEST_F(SmExeShapes, StringReadersGiveTheGeneralPathsValues) {
  const char* const texts[] = {"t", "v", "u", "\"AbCab\"", "\"\"", "str_to_upper(t)", "t // v", "str_substr(v, 2, 3)"};
  const char* const patterns[] = {"\"c\"", "\"AB\"", "\"\"", "t", "str_substr(t, 1, 2)", "\"zz\""};
  for (std::uint32_t seed : {17u, 2024u, 77777u, 4294967291u}) {
    SmShapeRandom random(seed);
    for (int program = 0; program < 12; ++program) {
      auto reader = [&]() -> std::string {
        const std::string text = random.below(25) == 0 ? "k" : texts[random.below(8)];
        switch (random.below(3)) {
          case 0:
            return "str_length(" + text + ")";
          case 1:
            return "str_maxlength(" + text + ")";
          default:
            return "str_index(" + text + ", " + patterns[random.below(6)] + ")";
        }
      };
      std::string script =
          "FUNCTION smsh_r(u, i)\nSTRING u[VIRTUAL]\nINTEGER i, k = 0\nSTRING t[10], v[VIRTUAL]\nt = \"abcab\"\n"
          "v = str_substr(\"xyzABCabc\", mod(i, 4) + 1, 5)\n";
      for (int s = random.below(4) + 2; s > 0; --s) {
        switch (random.below(4)) {
          case 0:
            script += "k = k + " + reader() + " * i\n";
            break;
          case 1:
            script +=
                smJoin({"IF (", reader(), " > ", std::to_string(random.below(5)), ") THEN\n  k = k + 1\nEND IF\n"});
            break;
          case 2:
            script += "t = str_substr(\"cabcABCab\", mod(i + k, 5) + 1, 4)\n";
            break;
          default:
            script += smJoin({"k = mod(k * 3 + ", reader(), " - ", reader(), ", 1000)\n"});
            break;
        }
      }
      script +=
          "RETURN k\nEND FUNCTION\n"
          "FUNCTION smsh_caller(n)\nINTEGER n, i, k = 0\nSTRING w[12]\nw = \"Caba\"\nFOR (i = 1 TO n)\n"
          "  k = k + smsh_r(w, i)\n  w = w // \"c\"\nEND FOR\nRETURN k\nEND FUNCTION\n";
      compare(script, "smsh_caller(" + std::to_string(random.below(6) + 2) + ")");
    }
  }
}

// Nested FOR loops of a function called many times (INTEGER and REAL
// variables, steps of both signs, loops run no time, BREAK and CONTINUE,
// RETURN from inside, lines written and string lengths between): every END
// FOR steps the innermost loop around it, as on the general path.
TEST_F(SmExeShapes, NestedLoopsOfCalledFunctionsGiveTheGeneralPathsValues) {
  // Heads of a loop at a depth (each depth has variables of its own).
  auto head = [](int kind, int depth) -> std::string {
    const std::string v = std::string(1, "ijm"[depth]), w = std::string(1, "rqp"[depth]);
    switch (kind) {
      case 0:
        return "FOR (" + v + " = 1 TO mod(x, 4) + 1)\n";
      case 1:
        return "FOR (" + v + " = 3 TO 1 BY -1)\n";
      case 2:
        return "FOR (" + w + " = 0.5 TO 2.0 BY 0.5)\n";
      case 3:
        return "FOR (" + v + " = x TO x - 1)\n";
      case 4:
        return "FOR (" + v + " = 1 TO 9 BY 4)\n";
      default:
        return "FOR (" + v + " = mod(x, 3) TO 2)\n";
    }
  };
  const char* const bodies[] = {
      "k = k + i * 2 - j\n",
      "k = mod(k * 3 + x, 997)\n",
      "s = s + r * 0.25\n",
      "IF (k > 40) THEN\n  BREAK\nEND IF\n",
      "IF (mod(k, 3) == 0) THEN\n  k = k + 1\n  CONTINUE\nEND IF\n",
      "write_line(k)\n",
      "k = k + str_length(t)\n",
      "IF (k > 500) THEN\n  RETURN k + s\nEND IF\n",
  };
  for (std::uint32_t seed : {23u, 5150u, 123457u, 3000000019u}) {
    SmShapeRandom random(seed);
    for (int program = 0; program < 12; ++program) {
      std::string body;
      int open = 0;
      for (int n = random.below(8) + 4; n > 0; --n) {
        const int pick = random.below(10);
        if (pick < 3 && open < 3) {
          body += head(random.below(6), open);
          ++open;
        } else if (pick == 3 && open > 0) {
          body += "END FOR\n";
          --open;
        } else {
          // BREAK and CONTINUE only inside a loop.
          const int pickBody = random.below(8);
          body += bodies[open == 0 && (pickBody == 3 || pickBody == 4) ? 0 : pickBody];
        }
      }
      for (; open > 0; --open) body += "END FOR\n";
      const std::string script =
          "FUNCTION smsh_l(x)\nINTEGER x, i, j, m, k = 0\nREAL r, q, p, s = 0.0\nSTRING t[8]\nt = \"abc\"\n" + body +
          "RETURN k + s\nEND FUNCTION\n"
          "FUNCTION smsh_caller(n)\nINTEGER n, i\nREAL k = 0.0\nFOR (i = 1 TO n)\n  k = k + smsh_l(i)\nEND FOR\n"
          "RETURN k\nEND FUNCTION\n";
      compare(script, "smsh_caller(" + std::to_string(random.below(12) + 3) + ")");
    }
  }
}

// Output written by a function that reads its arguments only runs host
// code: here it registers a built-in of the name a compiled statement calls
// a script function by, after which the statement calls the built-in, as
// the general path does. Worked by hand: sum over i of 2i + 2i before the
// line "3" is written and 2i + 3i from there on.
int smShapeSwitchAt = 0;
void smShapeTriple(int argc, SmValue* argv, SmValue* result) {
  std::int32_t x = 0;
  if (argc == 1) x = SmSymbResolve(&argv[0])->value.i;
  SmBltResultInt(result, 3 * x);
}
void smShapeSwitchHook(const char* text) {
  if (text && std::string(text) == std::to_string(smShapeSwitchAt)) SmBltRegister("smsh_twice", smShapeTriple);
}

// Calls of functions of no argument and of five and six arguments inside
// compiled statements: a function of none answering a constant, and one of
// six (INTEGER, REAL, STRING, an INTEGER array, INTEGER, REAL), values
// worked by hand.
TEST_F(SmExeShapes, CallsOfNoneAndOfSixArgumentsGiveTheValuesWorkedByHand) {
  const char* const script =
      "FUNCTION smsh_zero()\nRETURN 3\nEND FUNCTION\n"
      "FUNCTION smsh_six(a, r, t, v, m, q)\nINTEGER a, v(4), m\nREAL r, q\nSTRING t[8]\n"
      "RETURN a * 3 - m + v(mod(a, 4) + 1) + str_length(t) + r * 2.0 + q\nEND FUNCTION\n"
      "FUNCTION smsh_five(a, b, c, d, e)\nINTEGER a, b, c, d, e\nRETURN a - b + c * d - e\nEND FUNCTION\n"
      "FUNCTION smsh_caller(n)\nINTEGER n, i, k = 0, v(4)\nREAL r = 0.25\nSTRING t[8]\nt = \"abcde\"\n"
      "FOR (i = 1 TO n)\n  v(mod(i, 4) + 1) = i * 10\n"
      "  k = k + smsh_six(i, r, t, v, smsh_zero(), 0.5) * 2 - smsh_zero() + smsh_five(i, 1, 2, 3, smsh_zero())\n"
      "END FOR\nRETURN k\nEND FUNCTION\n";
  // Each pass: v(mod(i, 4) + 1) was just set to 10 i, so six answers
  // 3i - 3 + 10i + 5 + 0.5 + 0.5 = 13i + 3 (REAL); k + 2 (13i + 3) - 3 is
  // REAL and truncated to k + 26i + 3, and five adds i - 1 + 6 - 3.
  const int n = 9;
  std::int32_t expected = 0;
  for (int i = 1; i <= n; ++i) expected += 26 * i + 3 + i + 2;
  for (const bool general : {false, true}) {
    SmFuncClear(nullptr);
    const int errors = SmGetErrCounts(0);
    SmExecString(script, nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
    const std::string call = "smsh_caller(" + std::to_string(n) + ")";
    const SmBothRun run = general ? smBothGeneral(call) : smBothRun(call);
    EXPECT_EQ(run.type, SM_TYPE_INTEGER) << general;
    EXPECT_EQ(run.i, expected) << general;
    EXPECT_EQ(run.errors, 0) << general;
  }
}

// Functions of none to six arguments of mixed kinds (INTEGER and REAL
// values, variables they write back, STRINGs, INTEGER arrays), some writing
// a line, a STATIC or an element, called inside expressions of a loop with
// variables, constants, elements, expressions and other calls as their
// arguments; now and then with an argument of the wrong kind or count.
TEST_F(SmExeShapes, CallsOfNoneToSixMixedArgumentsGiveTheGeneralPathsValues) {
  for (std::uint32_t seed : {5u, 1234u, 99991u, 3000000019u}) {
    SmShapeRandom random(seed);
    for (int program = 0; program < 10; ++program) {
      std::string script;
      std::vector<std::vector<int>> signatures;
      for (int f = 0; f < 3; ++f) {
        std::vector<int> kind(static_cast<size_t>(random.below(7)));
        for (int& k : kind) k = random.below(5);
        signatures.push_back(kind);
        std::string params, declarations, value = std::to_string(random.below(9));
        for (size_t p = 0; p < kind.size(); ++p) {
          const std::string name = "p" + std::to_string(p);
          params += (p ? ", " : "") + name;
          switch (kind[p]) {
            case 0:
              declarations += "INTEGER " + name + "\n";
              value += " + " + name + " * " + std::to_string(random.below(5) + 1);
              break;
            case 1:
              declarations += "REAL " + name + "\n";
              value += " - " + name;
              break;
            case 2:
              declarations += "STRING " + name + "[12]\n";
              value += " + str_length(" + name + ") * 2";
              break;
            case 3:
              declarations += "INTEGER " + name + "(5)\n";
              value += " + " + name + "(mod(abs(" + std::to_string(random.below(9)) + "), 5) + 1)";
              break;
            default:
              declarations += "INTEGER " + name + "\n" + name + " = " + name + " + 1\n";
              value += " + " + name;
              break;
          }
        }
        std::string body;
        if (random.below(3) == 0) body += "STATIC INTEGER calls\ncalls = calls + 1\n";
        if (random.below(4) == 0) body += "write_line(" + std::to_string(f) + ")\n";
        if (body.find("calls") != std::string::npos) value += " + calls";
        script += "FUNCTION smsh_f" + std::to_string(f) + "(" + params + ")\n" + declarations + body + "RETURN " +
                  value + "\nEND FUNCTION\n";
      }
      // An argument of a kind, at times of the wrong one.
      auto argument = [&](int kind) -> std::string {
        if (random.below(30) == 0) kind = random.below(5);
        switch (kind) {
          case 0:
            return random.below(2) ? "i" : "(k - i * " + std::to_string(random.below(4)) + ")";
          case 1:
            return random.below(2) ? "r" : std::to_string(random.below(7)) + ".5";
          case 2:
            return random.below(2) ? "t" : "\"xy\"";
          case 3:
            return "v";
          default:
            return random.below(2) ? "j" : "v(" + std::to_string(random.below(5) + 1) + ")";
        }
      };
      auto call = [&](int f) {
        const std::vector<int>& kind = signatures[static_cast<size_t>(f)];
        std::string text = "smsh_f" + std::to_string(f) + "(";
        size_t count = kind.size();
        if (random.below(40) == 0) count = count ? count - 1 : 1;
        for (size_t p = 0; p < count; ++p)
          text += (p ? ", " : "") + (p < kind.size() ? argument(kind[p]) : std::string("i"));
        return text + ")";
      };
      script +=
          "FUNCTION smsh_caller(n)\nINTEGER n, i, j = 2, k = 0, v(5)\nREAL r = 1.5\nSTRING t[12]\nt = \"abc\"\n"
          "FOR (i = 1 TO n)\n  v(mod(i, 5) + 1) = i * 3\n";
      for (int statement = random.below(3) + 1; statement > 0; --statement)
        script += smJoin({"  k = mod(k + ", call(random.below(3)), " * ", std::to_string(random.below(3) + 1), " - ",
                          call(random.below(3)), ", 10007)\n"});
      script +=
          "  t = \"ab\" // t\n  IF (str_length(t) > 9) THEN\n    t = \"a\"\n  END IF\nEND FOR\nRETURN k\n"
          "END FUNCTION\n";
      compare(script, "smsh_caller(" + std::to_string(random.below(6) + 2) + ")");
    }
  }
}

// STRING variables passed to script functions inside compiled statements
// go by reference: a local of the caller, and a parameter bound to it
// passed on. Worked by hand with the text's length len: smsh_grow appends
// "ab" and answers the new length plus x; smsh_pass answers twice what
// smsh_grow answers for x = 1, less 1; the text starts again at "x" once it
// is longer than 30.
TEST_F(SmExeShapes, StringVariableArgumentsGiveTheValuesWorkedByHand) {
  const char* const script =
      "FUNCTION smsh_grow(s, x)\nSTRING s[40]\nINTEGER x\ns = s // \"ab\"\nRETURN str_length(s) + x\n"
      "END FUNCTION\n"
      "FUNCTION smsh_pass(s, x)\nSTRING s[40]\nINTEGER x\nRETURN smsh_grow(s, x) * 2 - x\nEND FUNCTION\n"
      "FUNCTION smsh_texts(n)\nINTEGER n, i, k = 0\nSTRING t[40]\nt = \"x\"\nFOR (i = 1 TO n)\n"
      "  k = k + smsh_grow(t, i)\n  k = k + smsh_pass(t, 1) - i\n"
      "  IF (str_length(t) > 30) THEN\n    t = \"x\"\n  END IF\nEND FOR\nRETURN k\nEND FUNCTION\n";
  for (const int n : {1, 7, 40}) {
    std::int32_t expected = 0;
    int len = 1;
    for (int i = 1; i <= n; ++i) {
      len += 2;
      expected += len + i;
      len += 2;
      expected += 2 * (len + 1) - 1 - i;
      if (len > 30) len = 1;
    }
    for (const bool general : {false, true}) {
      SmFuncClear(nullptr);
      const int errors = SmGetErrCounts(0);
      SmExecString(script, nullptr);
      ASSERT_EQ(SmGetErrCounts(0), errors);
      const std::string call = "smsh_texts(" + std::to_string(n) + ")";
      const SmBothRun run = general ? smBothGeneral(call) : smBothRun(call);
      EXPECT_EQ(run.type, SM_TYPE_INTEGER) << n << general;
      EXPECT_EQ(run.i, expected) << n << general;
      EXPECT_EQ(run.errors, 0) << n << general;
      EXPECT_EQ(run.depth, -1) << n << general;
    }
  }
}

// Text constants pushed as arguments of built-ins and of script functions
// inside loops, values worked by hand: smsh_find("abcdef", i) is
// 3 * 100 + 3 * 10 + i and str_index("xxab", "ab") is 3, so each pass adds
// 333 + i.
TEST_F(SmExeShapes, TextConstantArgumentsGiveTheValuesWorkedByHand) {
  const char* const script =
      "FUNCTION smsh_find(t, x)\nSTRING t[16]\nINTEGER x\n"
      "RETURN str_index(t, \"CD\") * 100 + str_length(\"abc\") * 10 + x\nEND FUNCTION\n"
      "FUNCTION smsh_caller(n)\nINTEGER n, i, k = 0\nFOR (i = 1 TO n)\n"
      "  k = k + smsh_find(\"abcdef\", i) + str_index(\"xxab\", \"ab\")\nEND FOR\nRETURN k\nEND FUNCTION\n";
  for (const int n : {1, 50, 2000}) {
    for (const bool general : {false, true}) {
      SmFuncClear(nullptr);
      const int errors = SmGetErrCounts(0);
      SmExecString(script, nullptr);
      ASSERT_EQ(SmGetErrCounts(0), errors);
      const std::string call = "smsh_caller(" + std::to_string(n) + ")";
      const SmBothRun run = general ? smBothGeneral(call) : smBothRun(call);
      EXPECT_EQ(run.type, SM_TYPE_INTEGER) << n << general;
      EXPECT_EQ(run.i, 333 * n + n * (n + 1) / 2) << n << general;
      EXPECT_EQ(run.errors, 0) << n << general;
      EXPECT_EQ(run.depth, -1) << n << general;
    }
  }
}

TEST_F(SmExeShapes, HostCodeRunByOutputIsSeenByTheStatementsAfterIt) {
  const char* const script =
      "FUNCTION smsh_w(x)\nINTEGER x\nwrite_line(x)\nRETURN x * 2\nEND FUNCTION\n"
      "FUNCTION smsh_twice(x)\nINTEGER x\nRETURN x * 2\nEND FUNCTION\n"
      "FUNCTION smsh_loop(n)\nINTEGER n, i, k = 0\nFOR (i = 1 TO n)\n  k = k + smsh_w(i) + smsh_twice(i)\n"
      "END FOR\nRETURN k\nEND FUNCTION\n"
      "FUNCTION smsh_loop2(n)\nINTEGER n, i, k = 0\nFOR (i = 1 TO n)\n  write_line(i)\n  k = k + i * 2 + "
      "smsh_twice(i)\n"
      "END FOR\nRETURN k\nEND FUNCTION\n";
  // The line is written by the called function, or by the loop itself.
  for (const char* const call : {"smsh_loop(9)", "smsh_loop2(9)"}) {
    for (const bool general : {false, true}) {
      for (const int at : {1, 3, 7}) {
        SmFuncClear(nullptr);
        SmBltUnregister("smsh_twice");
        const int errors = SmGetErrCounts(0);
        SmExecString(script, nullptr);
        ASSERT_EQ(SmGetErrCounts(0), errors);
        if (general) SmExecString("!!idebug memveropcode\n", nullptr);
        smShapeSwitchAt = at;
        UiTextHook old = UiSetMessageHook(smShapeSwitchHook);
        SmValue cell;
        SmSymbInit(&cell);
        SmExecString(call, &cell);
        UiSetMessageHook(old);
        if (general) SmExecString("!!idebug off memveropcode\n", nullptr);
        std::int32_t expected = 0;
        for (int i = 1; i <= 9; ++i) expected += 2 * i + (i < at ? 2 : 3) * i;
        EXPECT_EQ(cell.dataType & SM_TYPE_MASK, SM_TYPE_INTEGER) << call << at << general;
        EXPECT_EQ(cell.value.i, expected) << call << at << general;
        SmSymbFree(&cell);
        EXPECT_EQ(SmGetErrCounts(0), errors);
      }
    }
  }
  SmBltUnregister("smsh_twice");
}

}  // namespace
