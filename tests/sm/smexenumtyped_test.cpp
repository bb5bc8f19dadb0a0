// Operators of compiled statements whose operands' types the statement
// fixes run in an operation for their pair of types: every operator, every
// pair of INTEGER and REAL operands and every form (register, constant or
// variable on either side) inside a loop, with INTEGER products that wrap
// round. Each function runs as it runs and with every instruction on the
// general path (memory verification by instruction on, which verifies
// nothing here); both give the value worked by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"

namespace {

// A number as the language holds it.
struct SmTypedNum {
  bool real = false;
  std::int32_t i = 0;
  float r = 0.0f;
};

SmTypedNum smTypedInt(std::int64_t v) { return {false, static_cast<std::int32_t>(static_cast<std::uint32_t>(v)), 0}; }
SmTypedNum smTypedReal(float v) { return {true, 0, v}; }
float smTypedFloat(const SmTypedNum& n) { return n.real ? n.r : static_cast<float>(n.i); }

// Two INTEGERs give an INTEGER that wraps round at 32 bits (division
// truncates toward zero); any REAL makes both 32-bit REALs.
SmTypedNum smTypedApply(char op, const SmTypedNum& l, const SmTypedNum& r) {
  if (!l.real && !r.real) {
    const std::int64_t a = l.i, b = r.i;
    switch (op) {
      case '+':
        return smTypedInt(a + b);
      case '-':
        return smTypedInt(a - b);
      case '*':
        return smTypedInt(a * b);
      default:
        return smTypedInt(a / b);
    }
  }
  const float a = smTypedFloat(l), b = smTypedFloat(r);
  switch (op) {
    case '+':
      return smTypedReal(a + b);
    case '-':
      return smTypedReal(a - b);
    case '*':
      return smTypedReal(a * b);
    default:
      return smTypedReal(a / b);
  }
}

// One case: the expression's text and how its operands are made. The
// left operand is a (INTEGER) or x (REAL), the right one b (INTEGER) or
// y (REAL); a constant stands for an operand as 3 or 2.5, a register as
// the variable times 1.
struct SmTypedCase {
  char op;
  bool leftReal, rightReal;
  int form;  // 0 variable op constant, 1 constant op variable, 2 register op
             // variable, 3 register op constant, 4 register op register
};

std::string smTypedText(const SmTypedCase& c) {
  const std::string l = c.leftReal ? "x" : "a", r = c.rightReal ? "y" : "b";
  const std::string lc = c.leftReal ? "2.5" : "3", rc = c.rightReal ? "2.5" : "3";
  const std::string op(1, c.op);
  switch (c.form) {
    case 0:
      return l + " " + op + " " + rc;
    case 1:
      return lc + " " + op + " " + r;
    case 2:
      return "(" + l + " * 1) " + op + " " + r;
    case 3:
      return "(" + l + " * 1) " + op + " " + rc;
    default:
      return "(" + l + " * 1) " + op + " (" + r + " * 1)";
  }
}

// The accumulated value of the case's function after n passes.
SmTypedNum smTypedExpected(const SmTypedCase& c, int n) {
  SmTypedNum acc = c.leftReal || c.rightReal ? smTypedReal(0.0f) : smTypedInt(0);
  const SmTypedNum one = smTypedInt(1);
  for (int i = 1; i <= n; ++i) {
    const SmTypedNum iv = smTypedInt(i);
    const SmTypedNum a = smTypedApply('-', smTypedApply('*', iv, smTypedInt(700000001)), smTypedInt(20));
    const SmTypedNum b = smTypedApply('+', smTypedApply('*', smTypedInt(2), iv), smTypedInt(1));
    const SmTypedNum x = smTypedApply('-', smTypedApply('*', iv, smTypedReal(1.5f)), smTypedInt(4));
    const SmTypedNum y = smTypedApply('+', smTypedApply('*', iv, smTypedReal(0.75f)), smTypedReal(0.5f));
    const SmTypedNum& l = c.leftReal ? x : a;
    const SmTypedNum& r = c.rightReal ? y : b;
    const SmTypedNum lc = c.leftReal ? smTypedReal(2.5f) : smTypedInt(3);
    const SmTypedNum rc = c.rightReal ? smTypedReal(2.5f) : smTypedInt(3);
    SmTypedNum e;
    switch (c.form) {
      case 0:
        e = smTypedApply(c.op, l, rc);
        break;
      case 1:
        e = smTypedApply(c.op, lc, r);
        break;
      case 2:
        e = smTypedApply(c.op, smTypedApply('*', l, one), r);
        break;
      case 3:
        e = smTypedApply(c.op, smTypedApply('*', l, one), rc);
        break;
      default:
        e = smTypedApply(c.op, smTypedApply('*', l, one), smTypedApply('*', r, one));
        break;
    }
    acc = smTypedApply('+', acc, e);
  }
  return acc;
}

std::vector<SmTypedCase> smTypedCases() {
  std::vector<SmTypedCase> cases;
  for (char op : {'+', '-', '*', '/'})
    for (bool leftReal : {false, true})
      for (bool rightReal : {false, true})
        for (int form = 0; form < 5; ++form) cases.push_back({op, leftReal, rightReal, form});
  return cases;
}

std::string smTypedScript(const std::vector<SmTypedCase>& cases) {
  std::string script;
  for (size_t k = 0; k < cases.size(); ++k) {
    const bool real = cases[k].leftReal || cases[k].rightReal;
    const std::string acc = real ? "s" : "k";
    script += "FUNCTION smnt_" + std::to_string(k) +
              "(n)\n"
              "INTEGER n, i, a, b" +
              (real ? "" : ", k = 0") + "\nREAL x, y" + (real ? ", s = 0.0" : "") +
              "\n"
              "FOR (i = 1 TO n)\n"
              "  a = i * 700000001 - 20\n"
              "  b = 2 * i + 1\n"
              "  x = i * 1.5 - 4\n"
              "  y = i * 0.75 + 0.5\n"
              "  " +
              acc + " = " + acc + " + (" + smTypedText(cases[k]) +
              ")\n"
              "END FOR\n"
              "RETURN " +
              acc + "\nEND FUNCTION\n";
  }
  return script;
}

SmTypedNum smTypedRun(const std::string& text) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text.c_str(), &cell);
  SmTypedNum n;
  n.real = (cell.dataType & SM_TYPE_MASK) == SM_TYPE_REAL;
  if ((cell.dataType & SM_TYPE_MASK) == SM_TYPE_INTEGER) n.i = cell.value.i;
  if (n.real) n.r = cell.value.r;
  SmSymbFree(&cell);
  return n;
}

class SmNumTyped : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    errors = SmGetErrCounts(0);
    SmExecString(smTypedScript(cases).c_str(), nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override {
    SmExecString("!!idebug off memveropcode\n", nullptr);
    SmFuncClear(nullptr);
    SmMsgFirstClear();
  }
  std::vector<SmTypedCase> cases = smTypedCases();
  int errors = 0;
};

TEST_F(SmNumTyped, EveryOperatorFormAndPairOfTypesGivesTheValueWorkedByHand) {
  for (bool general : {false, true}) {
    if (general) SmExecString("!!idebug memveropcode\n", nullptr);
    for (size_t k = 0; k < cases.size(); ++k) {
      for (int n : {1, 5, 40}) {
        const std::string text = "smnt_" + std::to_string(k) + "(" + std::to_string(n) + ")";
        const std::string what = smTypedText(cases[k]) + " n=" + std::to_string(n) + (general ? " general" : "");
        const SmTypedNum expected = smTypedExpected(cases[k], n);
        const SmTypedNum got = smTypedRun(text);
        ASSERT_EQ(got.real, expected.real) << what;
        EXPECT_EQ(got.i, expected.i) << what;
        EXPECT_EQ(got.r, expected.r) << what;
      }
    }
    if (general) SmExecString("!!idebug off memveropcode\n", nullptr);
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// Assignments of the other type convert, the last of a loop's body (whose
// target's reference stays as the value) as the others: INTEGER targets
// truncate toward zero.
TEST_F(SmNumTyped, AssignmentsConvertWhereverTheyStandInTheLoop) {
  SmExecString(
      "FUNCTION smnt_store(n, which)\n"
      "INTEGER n, which, i, k = 0, j = 0\n"
      "REAL s = 0.0, u = 0.0\n"
      "FOR (i = 1 TO n)\n"
      "  k = k + i / 4.0\n"
      "  u = u + i * 3\n"
      "  s = s + 0.25 * i\n"
      "  j = j - i * 0.75\n"
      "END FOR\n"
      "IF (which == 1) THEN\n"
      "  RETURN k\n"
      "ELSE IF (which == 2) THEN\n"
      "  RETURN u\n"
      "ELSE IF (which == 3) THEN\n"
      "  RETURN s\n"
      "END IF\n"
      "RETURN j\n"
      "END FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  for (int n : {1, 6, 33}) {
    std::int32_t k = 0, j = 0;
    float s = 0.0f, u = 0.0f;
    for (int i = 1; i <= n; ++i) {
      k = static_cast<std::int32_t>(static_cast<float>(k) + static_cast<float>(i) / 4.0f);
      u = u + static_cast<float>(i * 3);
      s = s + 0.25f * static_cast<float>(i);
      j = static_cast<std::int32_t>(static_cast<float>(j) - static_cast<float>(i) * 0.75f);
    }
    const SmTypedNum expected[] = {smTypedInt(k), smTypedReal(u), smTypedReal(s), smTypedInt(j)};
    for (bool general : {false, true}) {
      if (general) SmExecString("!!idebug memveropcode\n", nullptr);
      for (int which = 1; which <= 4; ++which) {
        const std::string text = "smnt_store(" + std::to_string(n) + ", " + std::to_string(which) + ")";
        const SmTypedNum got = smTypedRun(text);
        ASSERT_EQ(got.real, expected[which - 1].real) << text << general;
        EXPECT_EQ(got.i, expected[which - 1].i) << text << general;
        EXPECT_EQ(got.r, expected[which - 1].r) << text << general;
      }
      if (general) SmExecString("!!idebug off memveropcode\n", nullptr);
    }
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// mod of an INTEGER by a constant divides by multiplying: remainders of
// dividends spread over the whole range, both ends of it included, by
// divisors of either sign, powers of two and the largest, as C++'s %
// gives them (the sign of the dividend).
TEST_F(SmNumTyped, ModOfAnIntegerByAConstantOverTheWholeRange) {
  const std::int32_t divisors[] = {2, 3, 7, 10, 64, 641, 1000, 65536, 2147483647, -2, -3, -7, -1000, -2147483647};
  std::string script;
  for (std::int32_t d : divisors) {
    const std::string name = "smnt_mod_" + std::to_string(d < 0 ? 1 : 0) + std::to_string(d < 0 ? -d : d);
    const std::string text = std::to_string(d);
    script += "FUNCTION " + name +
              "(n)\n"
              "INTEGER n, i, x, k = 0, hi = 2147483647, lo = -2147483647\n"
              "FOR (i = 1 TO n)\n"
              "  x = i * 387000001 + 12345\n"
              "  k = k + mod(x, " +
              text + ") * i\n  k = k + mod(hi - i + 1, " + text + ") - mod(lo - i, " + text +
              ") * 3\n"
              "END FOR\n"
              "RETURN k\n"
              "END FUNCTION\n";
  }
  SmExecString(script.c_str(), nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  for (std::int32_t d : divisors) {
    const std::string name = "smnt_mod_" + std::to_string(d < 0 ? 1 : 0) + std::to_string(d < 0 ? -d : d);
    for (int n : {1, 2, 300}) {
      std::int32_t k = 0;
      for (std::int64_t i = 1; i <= n; ++i) {
        const std::int32_t x = smTypedInt(i * 387000001 + 12345).i;
        k = smTypedInt(k + static_cast<std::int64_t>(x % d) * i).i;
        const std::int32_t hi = smTypedInt(2147483647 - i + 1).i, lo = smTypedInt(-2147483647 - i).i;
        k = smTypedInt(static_cast<std::int64_t>(k) + hi % d - static_cast<std::int64_t>(lo % d) * 3).i;
      }
      for (bool general : {false, true}) {
        if (general) SmExecString("!!idebug memveropcode\n", nullptr);
        const std::string text = name + "(" + std::to_string(n) + ")";
        const SmTypedNum got = smTypedRun(text);
        ASSERT_FALSE(got.real) << text;
        EXPECT_EQ(got.i, k) << text << general;
        if (general) SmExecString("!!idebug off memveropcode\n", nullptr);
      }
    }
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// FOR loops step and test at END FOR as FOR itself does: a loop variable
// the body changes, a REAL loop variable, a negative step and ranges that
// hold no pass; values worked by hand, on the plain loop and the general
// path alike.
TEST_F(SmNumTyped, ForLoopsStepAndTestAsTheirRulesSay) {
  SmExecString(
      "FUNCTION smnt_for_changed(n)\n"
      "INTEGER n, i, k = 0\n"
      "FOR (i = 1 TO n)\n"
      "  k = k + i\n"
      "  i = i + 2\n"
      "END FOR\n"
      "RETURN k * 1000 + i\n"
      "END FUNCTION\n"
      "FUNCTION smnt_for_real(n)\n"
      "INTEGER n\n"
      "REAL x, s = 0.0\n"
      "FOR (x = 0.5 TO n BY 0.25)\n"
      "  s = s + x * 3\n"
      "END FOR\n"
      "RETURN s + x / 1024\n"
      "END FUNCTION\n"
      "FUNCTION smnt_for_down(n)\n"
      "INTEGER n, i, k = 1\n"
      "FOR (i = n TO 1 BY -2)\n"
      "  k = k * 3 + i\n"
      "END FOR\n"
      "RETURN k - i\n"
      "END FUNCTION\n"
      "FUNCTION smnt_for_empty(n)\n"
      "INTEGER n, i, j, k = 0\n"
      "FOR (i = 5 TO n)\n"
      "  k = k + 1\n"
      "END FOR\n"
      "FOR (j = 1 TO n BY -1)\n"
      "  k = k + 100\n"
      "END FOR\n"
      "RETURN k * 10000 + i * 100 + j\n"
      "END FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  for (int n : {0, 1, 2, 4, 5, 7, 30}) {
    std::int32_t changed = 0, i = 1;
    for (; i <= n; i += 1) {
      changed += i;
      i += 2;
    }
    changed = changed * 1000 + i;
    float s = 0.0f, x = 0.5f;
    for (; x <= static_cast<float>(n); x += 0.25f) s = s + x * 3.0f;
    const float real = s + x / 1024.0f;
    std::int32_t k = 1, d = n;
    for (; d >= 1; d -= 2) k = smTypedInt(static_cast<std::int64_t>(k) * 3 + d).i;
    const std::int32_t down = k - d;
    // The variables keep their first values when no pass runs.
    std::int32_t e = 0, ei = 5, ej = 1;
    for (; ei <= n; ++ei) e += 1;
    for (; ej >= n; --ej) e += 100;
    const std::int32_t empty = e * 10000 + ei * 100 + ej;
    for (bool general : {false, true}) {
      if (general) SmExecString("!!idebug memveropcode\n", nullptr);
      const std::string arg = "(" + std::to_string(n) + ")";
      const std::string what = arg + (general ? " general" : "");
      const SmTypedNum gotChanged = smTypedRun("smnt_for_changed" + arg);
      const SmTypedNum gotReal = smTypedRun("smnt_for_real" + arg);
      const SmTypedNum gotDown = smTypedRun("smnt_for_down" + arg);
      const SmTypedNum gotEmpty = smTypedRun("smnt_for_empty" + arg);
      EXPECT_EQ(gotChanged.i, changed) << what;
      EXPECT_TRUE(gotReal.real) << what;
      EXPECT_EQ(gotReal.r, real) << what;
      EXPECT_EQ(gotDown.i, down) << what;
      EXPECT_EQ(gotEmpty.i, empty) << what;
      if (general) SmExecString("!!idebug off memveropcode\n", nullptr);
    }
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

}  // namespace
