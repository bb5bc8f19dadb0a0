// Programs made at random over the language from fixed seeds, run as they
// run (calls on registers where they qualify, compiled statements, the
// plain loop) and with every instruction on the general path: both give the
// same values, lines, messages and counts. The programs mix INTEGER and
// REAL arithmetic with the mathematical built-ins, calls of six arguments,
// recursion over an array argument, a local array of four dimensions,
// numbers made text and joined, numbers formatted by printf formats and
// edit descriptors, a WHILE of a condition joined by &&, and a
// GLOBAL and a STATIC changed by the calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/sm/smjoin.h"
#include "tests/sm/smrunboth.h"

namespace {

// An INTEGER expression over a, b, c (INTEGER) and d, e (REAL) of the
// given depth.
std::string smRandomInteger(SmBothRandom& r, int depth);

std::string smRandomReal(SmBothRandom& r, int depth) {
  if (depth <= 0) {
    switch (r.below(4)) {
      case 0:
        return "d";
      case 1:
        return "e";
      case 2:
        return smJoin({std::to_string(r.below(9)), ".", std::to_string(r.below(10))});
      default:
        return "(" + smRandomInteger(r, 0) + " * 0.5)";
    }
  }
  const std::string x = smRandomReal(r, depth - 1), y = smRandomReal(r, depth - 1);
  switch (r.below(9)) {
    case 0:
      return "(" + x + " + " + y + ")";
    case 1:
      return "(" + x + " - " + y + ")";
    case 2:
      return "(" + x + " * " + y + ")";
    case 3:
      return "sqrt(abs(" + x + "))";
    case 4:
      return "sinr(" + x + ")";
    case 5:
      return "cosd(" + x + " * 10.0)";
    case 6:
      return "exp(" + x + " * 0.1)";
    case 7:
      return "ln(abs(" + x + ") + 1.0)";
    default:
      return "atand(" + x + ")";
  }
}

std::string smRandomInteger(SmBothRandom& r, int depth) {
  if (depth <= 0) {
    switch (r.below(4)) {
      case 0:
        return "a";
      case 1:
        return "b";
      case 2:
        return "c";
      default:
        return std::to_string(r.below(20));
    }
  }
  const std::string x = smRandomInteger(r, depth - 1), y = smRandomInteger(r, depth - 1);
  switch (r.below(8)) {
    case 0:
      return "(" + x + " + " + y + ")";
    case 1:
      return "(" + x + " - " + y + ")";
    case 2:
      return "(" + x + " * " + y + ")";
    case 3:
      return "mod(" + x + ", " + std::to_string(r.below(9) + 2) + ")";
    case 4:
      return "mod(" + x + ", abs(" + y + ") + 1)";
    case 5:
      return "nint(" + smRandomReal(r, depth - 1) + ")";
    case 6:
      return "sign(" + x + ")";
    default:
      return "abs(" + x + ")";
  }
}

// The program of a seed: its definitions and the statements that call them.
struct SmRandomProgram {
  std::string definitions;
  std::vector<std::string> statements;
};

// With `plain`, each function first calls a built-in of texts, which keeps
// it off registers: its calls run on the plain loop.
SmRandomProgram smRandomProgram(std::uint32_t seed, bool plain) {
  SmBothRandom r(seed);
  SmRandomProgram p;
  std::string& d = p.definitions;
  const std::string off = plain ? "INTEGER rgm_z\nrgm_z = str_length(str_to_lower(\"AB\"))\n" : "";
  d += "GLOBAL INTEGER rgm_g, rgm_v(4)\n";
  // Leaves of six arguments of two types, each an INTEGER of its own.
  for (int k = 0; k < 3; ++k) {
    d += smJoin({"FUNCTION rgm_leaf", std::to_string(k), "(a, b, c, d, e, f)\nINTEGER a, b, c, f, t\nREAL d, e, x\n",
                 off, "x = ", smRandomReal(r, 2), "\nt = ", smRandomInteger(r, 3),
                 "\nRETURN mod(t + f, 100003) + nint(x)\nEND FUNCTION\n"});
  }
  // Recursion over an array argument.
  d += smJoin({"FUNCTION rgm_rec(n, v)\nINTEGER n, v(4)\n", off,
               "IF (n <= 0) THEN\n  RETURN v(1) + v(4)\nEND IF\n"
               "v(mod(n, 4) + 1) += n * ",
               std::to_string(r.below(5) + 1), "\nRETURN rgm_rec(n - 1, v) + mod(n * ", std::to_string(r.below(7) + 2),
               ", 7)\nEND FUNCTION\n"});
  // A local array of four dimensions.
  d += "FUNCTION rgm_cube(n)\nINTEGER n, i, j, k, l, s = 0, q(2, 3, 2, 3)\n" + off +
       "FOR (i = 1 TO 2)\n  FOR (j = 1 TO 3)\n"
       "    FOR (k = 1 TO 2)\n      FOR (l = 1 TO 3)\n        q(i, j, k, l) = i * 1000 + j * 100 + k * 10 + l + n\n"
       "      END FOR\n    END FOR\n  END FOR\nEND FOR\n"
       "FOR (i = 1 TO " +
       std::to_string(r.below(6) + 2) +
       ")\n  s = s + q(mod(i + n, 2) + 1, mod(i * 2, 3) + 1, mod(i, 2) + 1, mod(n + i * i, 3) + 1)\nEND FOR\n"
       "RETURN s\nEND FUNCTION\n";
  // A GLOBAL and a STATIC.
  d += "FUNCTION rgm_count(x)\nINTEGER x\nGLOBAL INTEGER rgm_g\nSTATIC INTEGER calls\n" + off +
       "calls = calls + 1\n"
       "rgm_g = mod(rgm_g + x * " +
       std::to_string(r.below(9) + 1) + ", 1009)\nRETURN calls * 1000 + rgm_g\nEND FUNCTION\n";
  // Numbers made text and joined.
  d +=
      "FUNCTION rgm_text(n)\nINTEGER n\nSTRING s[40]\ns = str_from_integer(n) // \"-\" // str_from_integer(mod(n, " +
      std::to_string(r.below(20) + 3) +
      "))\nRETURN str_length(s) * 100 + str_index(s, \"-\")\nEND FUNCTION\n"
      // Euclid's algorithm in a WHILE joined by &&.
      "FUNCTION rgm_gcd(p, q)\nINTEGER p, q, a, b\n" +
      off +
      "a = abs(p) + 1\nb = abs(q) + 1\n"
      "WHILE (a != 0 && b != 0)\n  IF (a > b) THEN\n    a = mod(a, b)\n  ELSE\n    b = mod(b, a)\n  END IF\nEND WHILE\n"
      "RETURN a + b\nEND FUNCTION\n";
  // An INTEGER and a REAL formatted into texts, with a format of printf
  // and one of edit descriptors.
  static const char* const cFormats[] = {"%d:%8.3f", "%5d|%e", "%-6d%g", "[%3d] %.2f", "%+d %10.4f"};
  static const char* const fFormats[] = {"I5,F8.3", "I4,1X,F6.1", "I8,E12.4", "I3,2X,F10.5"};
  d += smJoin({std::string("FUNCTION rgm_fmt(n, x)\nINTEGER n\nREAL x\nSTRING s[60], t[60]\nstr_formatc(s, \""),
               cFormats[r.below(5)], "\", n, x)\nstr_formatf(t, \"", fFormats[r.below(4)],
               "\", n, x)\nwrite_line(s // \"|\" // t)\nRETURN str_length(s) * 100 + str_length(t)\nEND FUNCTION\n"});
  for (int s = 0; s < 12; ++s) {
    const auto number = [&r] { return std::to_string(r.below(40) - 10); };
    const auto real = [&r] { return std::to_string(r.below(40) - 20) + ".25"; };
    std::string call;
    switch (r.below(7)) {
      case 0:
        call = smJoin({"rgm_leaf", std::to_string(r.below(3)), "(", number(), ", ", number(), ", ", number(), ", ",
                       real(), ", ", real(), ", ", number(), ")"});
        break;
      case 1:
        call = "rgm_rec(" + std::to_string(r.below(30)) + ", rgm_v)";
        break;
      case 2:
        call = "rgm_cube(" + number() + ")";
        break;
      case 3:
        call = "rgm_count(" + number() + ")";
        break;
      case 4:
        call = "rgm_text(" + std::to_string(r.below(100000)) + ")";
        break;
      case 5:
        call = smJoin({"rgm_fmt(", number(), " * 37, ", real(), " * 3.5)"});
        break;
      default:
        call = smJoin({"rgm_gcd(", number(), " * 7, ", number(), " * 3)"});
        break;
    }
    p.statements.push_back("write_line(" + call + ")\n" + call);
  }
  return p;
}

void smRandomReset() {
  SmFuncClear(nullptr);
  SmSymbDeleteGlobal("rgm_g");
  SmSymbDeleteGlobal("rgm_v");
}

class SmExeRandom : public SmBothTest {
 protected:
  void TearDown() override {
    smRandomReset();
    SmBothTest::TearDown();
  }
};

// On registers (where every function qualifies) and on the plain loop
// (where none does), each against the general path.
TEST_F(SmExeRandom, ProgramsGiveTheSameResultsOnEveryTier) {
  for (const bool plain : {false, true}) {
    int onRegisters = 0, failed = 0, statements = 0;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
      const SmRandomProgram p = smRandomProgram(seed * 2654435761u, plain);
      failed += smBothCompare(p.definitions, p.statements, "seed " + std::to_string(seed) + (plain ? " plain" : ""),
                              smRandomReset);
      statements += static_cast<int>(p.statements.size());
      for (const char* name : {"rgm_leaf0", "rgm_rec", "rgm_cube", "rgm_count", "rgm_gcd"})
        onRegisters += qualifies(name) ? 1 : 0;
    }
    // Most calls end without an error (12 of the 288 report one).
    EXPECT_LT(failed, statements / 10) << plain;
    EXPECT_EQ(onRegisters, plain ? 0 : 24 * 5);
  }
}

}  // namespace
