// Calls of script functions of several statements made again and again from
// running code, each in a frame of its own built from what stays the same
// between calls: arguments passed by reference and written through, READONLY
// arguments of either type, argument checks, the call depth limit, a callee
// stopped by an interrupt, and a callee defined anew between runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sm/execute/smexe.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"

namespace {

const char* const kSmExeFrameScript =
    "FUNCTION smexeframe_bump(x, n)\n"
    "INTEGER x, n, d\n"
    "d = n\n"
    "x = x + d\n"
    "RETURN x * 2\n"
    "END FUNCTION\n"
    "FUNCTION smexeframe_sumbump(m)\n"
    "INTEGER m, i, k = 0, t = 0, a(3)\n"
    "FOR (i = 1 TO m)\n"
    "  t = t + smexeframe_bump(k, i)\n"
    "  t = t + smexeframe_bump(a(2), 1)\n"
    "END FOR\n"
    "RETURN k * 10000 + a(2) * 1000 + t\n"
    "END FUNCTION\n"
    "FUNCTION smexeframe_twice(x)\n"
    "READONLY INTEGER x\n"
    "REAL y\n"
    "y = x * 2\n"
    "RETURN y\n"
    "END FUNCTION\n"
    "FUNCTION smexeframe_either(m)\n"
    "INTEGER m, i, a(4)\n"
    "REAL s = 0.0\n"
    "FOR (i = 1 TO m)\n"
    "  a(i) = 10 * i\n"
    "  IF (mod(i, 2) == 0) THEN\n"
    "    s = s + smexeframe_twice(i)\n"
    "  ELSE\n"
    "    s = s + smexeframe_twice(i + 0.5)\n"
    "  END IF\n"
    "  s = s + smexeframe_twice(a(i))\n"
    "END FOR\n"
    "RETURN s\n"
    "END FUNCTION\n"
    "FUNCTION smexeframe_pair(x, y)\n"
    "INTEGER x, y, z\n"
    "z = x + y\n"
    "x = 99\n"
    "RETURN z\n"
    "END FUNCTION\n"
    "FUNCTION smexeframe_deep(n)\n"
    "INTEGER n, m\n"
    "m = n + 1\n"
    "RETURN smexeframe_deep(m)\n"
    "END FUNCTION\n"
    "FUNCTION smexeframe_fib(n)\n"
    "INTEGER n, a, b\n"
    "IF (n < 2) THEN\n"
    "  RETURN n\n"
    "END IF\n"
    "a = smexeframe_fib(n - 1)\n"
    "b = smexeframe_fib(n - 2)\n"
    "RETURN a + b\n"
    "END FUNCTION\n";

struct SmExeFrameResult {
  int type = SM_TYPE_NONE;
  std::int32_t i = 0;
  float r = 0.0f;
};

SmExeFrameResult smExeFrameRun(const std::string& text) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text.c_str(), &cell);
  SmExeFrameResult result;
  result.type = cell.dataType & SM_TYPE_MASK;
  if (result.type == SM_TYPE_INTEGER) result.i = cell.value.i;
  if (result.type == SM_TYPE_REAL) result.r = cell.value.r;
  SmSymbFree(&cell);
  return result;
}

int smExeFrameTicks = 0;

// Answers 1 and, at its third call, asks for the run to stop.
void smExeFrameTick(int, SmValue*, SmValue* result) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 1;
  if (++smExeFrameTicks == 3) SmAddInterrupt(SmInterruptRunThreshold(), 0);
}

class SmExeFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SmBltRegister("smexeframe_tick", smExeFrameTick);
    errors = SmGetErrCounts(0);
    SmExecString(kSmExeFrameScript, nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override {
    SmBltUnregister("smexeframe_tick");
    SmFuncClear(nullptr);
    SmMsgFirstClear();
  }
  int errors = 0;
};

TEST_F(SmExeFrame, ArgumentsPassedByReferenceAreWrittenThroughEveryCall) {
  // Call i adds i to k and returns 2k: k runs 1, 3, 6, 10 and the calls
  // return 2 + 6 + 12 + 20 = 40; the element a(2) runs 1 to 4 and its
  // calls return 2 + 4 + 6 + 8 = 20.
  const SmExeFrameResult result = smExeFrameRun("smexeframe_sumbump(4)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(result.i, 10 * 10000 + 4 * 1000 + 60);
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmExeFrame, ReadonlyArgumentIsReadAsTheTypeItIsGiven) {
  // Odd i: (i + 0.5) * 2, even i: 2i, then 2 * 10i: 3 + 4 + 7 + 8 and
  // 20 + 40 + 60 + 80.
  for (int pass = 0; pass < 2; ++pass) {
    const SmExeFrameResult result = smExeFrameRun("smexeframe_either(4)");
    ASSERT_EQ(result.type, SM_TYPE_REAL) << pass;
    EXPECT_EQ(result.r, 222.0f) << pass;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmExeFrame, WrongArgumentsAreRefusedBeforeTheFunctionIsEntered) {
  SmExecString(
      "FUNCTION smexeframe_calls(which)\n"
      "GLOBAL INTEGER smexeframe_g\n"
      "INTEGER which, r = 0, v(2)\n"
      "smexeframe_g = 5\n"
      "IF (which == 1) THEN\n"
      "  smexeframe_pair(smexeframe_g)\n"
      "ELSE IF (which == 2) THEN\n"
      "  smexeframe_pair(smexeframe_g, 1, 2)\n"
      "ELSE IF (which == 3) THEN\n"
      "  smexeframe_pair(v, smexeframe_g)\n"
      "ELSE\n"
      "  r = smexeframe_pair(smexeframe_g, 1)\n"
      "END IF\n"
      "RETURN smexeframe_g * 1000 + r\n"
      "END FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  // A refused call ends the run with the global as the caller set it: the
  // callee, which sets its first argument to 99, never ran.
  const struct {
    int which;
    int code;
  } refused[] = {{1, 7000002}, {2, 7000003}, {3, 7000001}};
  for (const auto& c : refused) {
    SmMsgLastClear();
    const int before = SmGetErrCounts(0);
    smExeFrameRun("smexeframe_calls(" + std::to_string(c.which) + ")");
    EXPECT_GT(SmGetErrCounts(0), before) << c.which;
    EXPECT_EQ(SmMsgLastCode(), c.code) << c.which;
    const SmValue* g = SmSymbFindGlobal("smexeframe_g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->value.i, 5) << c.which;
    EXPECT_EQ(SmExeCallDepth(), -1) << c.which;
    SmMsgFirstClear();
  }
  // Called rightly, it runs: 5 + 1, and the global becomes 99.
  const SmExeFrameResult result = smExeFrameRun("smexeframe_calls(4)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(result.i, 99006);
  SmSymbDeleteGlobal("smexeframe_g");
}

TEST_F(SmExeFrame, RecursionStopsAtTheDepthLimitAndRunsAgainAfterwards) {
  SmMsgLastClear();
  const int before = SmGetErrCounts(0);
  smExeFrameRun("smexeframe_deep(1)");
  EXPECT_GT(SmGetErrCounts(0), before);
  EXPECT_EQ(SmMsgLastCode(), 7000026);
  // Every frame has ended: nothing runs, and the function is free to go.
  EXPECT_EQ(SmExeCallDepth(), -1);
  EXPECT_EQ(SmFuncInUse(SmFuncFind("smexeframe_deep")), 0);
  SmMsgFirstClear();
  // fib(20) = 6765, over 21,891 frames of the same function.
  const SmExeFrameResult result = smExeFrameRun("smexeframe_fib(20)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(result.i, 6765);
  EXPECT_EQ(SmFuncInUse(SmFuncFind("smexeframe_fib")), 0);
}

TEST_F(SmExeFrame, AnInterruptInACalleeEndsEveryFrame) {
  SmExecString(
      "FUNCTION smexeframe_inner(x)\n"
      "INTEGER x, a(4)\n"
      "STRING s[8]\n"
      "s = \"ab\"\n"
      "a(1) = x + smexeframe_tick()\n"
      "RETURN a(1)\n"
      "END FUNCTION\n"
      "FUNCTION smexeframe_outer(n)\n"
      "INTEGER n, i, k = 0\n"
      "FOR (i = 1 TO n)\n"
      "  k = k + smexeframe_inner(i)\n"
      "END FOR\n"
      "RETURN k\n"
      "END FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  smExeFrameTicks = 0;
  smExeFrameRun("smexeframe_outer(10)");
  EXPECT_EQ(smExeFrameTicks, 3);
  EXPECT_EQ(SmExeCallDepth(), -1);
  EXPECT_EQ(SmFuncInUse(SmFuncFind("smexeframe_inner")), 0);
  EXPECT_EQ(SmFuncInUse(SmFuncFind("smexeframe_outer")), 0);
  // The next run starts afresh: (1 + 1) + (2 + 1) + (3 + 1).
  smExeFrameTicks = 100;
  const SmExeFrameResult again = smExeFrameRun("smexeframe_outer(3)");
  ASSERT_EQ(again.type, SM_TYPE_INTEGER);
  EXPECT_EQ(again.i, 9);
  // Not running, the functions can be freed.
  EXPECT_EQ(SmFuncClear("smexeframe_inner"), 1);
}

TEST_F(SmExeFrame, AFunctionDefinedAnewBetweenRunsRunsItsNewCode) {
  SmExecString(
      "FUNCTION smexeframe_caller(n)\nINTEGER n, i, k = 0\nFOR (i = 1 TO n)\n  k = k + smexeframe_callee(i, k)\nEND "
      "FOR\nRETURN k\nEND FUNCTION\n",
      nullptr);
  // Each version with other locals and statements; the sums over i = 1..4
  // with k carried are worked by hand.
  const struct {
    const char* body;
    std::int32_t sum;
  } versions[] = {
      // k: 1, 3, 6, 10
      {"INTEGER x, y, z\nz = x\nRETURN z", 10},
      // k + (x + y): 1, 1+3=4, 4+7=11, 11+15=26
      {"INTEGER x, y, z, w\nz = x + y\nw = z\nRETURN w", 26},
      // k + 2x: 2, 6, 12, 20
      {"INTEGER x, y\nINTEGER a(3)\na(2) = x * 2\nRETURN a(2)", 20},
      // k + x * 0.5 truncated: 0, 1, 2, 4
      {"INTEGER x, y\nREAL r\nr = x * 0.5\nRETURN r", 4},
  };
  for (const auto& v : versions) {
    SmExecString((std::string("FUNCTION smexeframe_callee(x, y)\n") + v.body + "\nEND FUNCTION\n").c_str(), nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors) << v.body;
    for (int pass = 0; pass < 2; ++pass) {
      const SmExeFrameResult result = smExeFrameRun("smexeframe_caller(4)");
      ASSERT_EQ(result.type, SM_TYPE_INTEGER) << v.body;
      EXPECT_EQ(result.i, v.sum) << v.body;
    }
  }
}

TEST_F(SmExeFrame, AFailureInsideACalleeEndsEveryFrameAndTheNextRunGoesOn) {
  SmExecString(
      "FUNCTION smexeframe_store(x, i)\n"
      "INTEGER x, i, a(3)\n"
      "x = x + 1\n"
      "a(i) = x * 10\n"
      "RETURN a(i)\n"
      "END FUNCTION\n"
      "FUNCTION smexeframe_stores(n)\n"
      "GLOBAL INTEGER smexeframe_count\n"
      "INTEGER n, i, t = 0\n"
      "smexeframe_count = 0\n"
      "FOR (i = 1 TO n)\n"
      "  t = t + smexeframe_store(smexeframe_count, i)\n"
      "END FOR\n"
      "RETURN t\n"
      "END FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  // The fourth call fails on a(4) (7000004) after it has counted: the count the
  // caller passed by reference is 4, and no frame is left.
  SmMsgLastClear();
  const int before = SmGetErrCounts(0);
  smExeFrameRun("smexeframe_stores(6)");
  EXPECT_GT(SmGetErrCounts(0), before);
  EXPECT_EQ(SmMsgLastCode(), 7000004);
  const SmValue* count = SmSymbFindGlobal("smexeframe_count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->value.i, 4);
  EXPECT_EQ(SmExeCallDepth(), -1);
  EXPECT_EQ(SmFuncInUse(SmFuncFind("smexeframe_store")), 0);
  SmMsgFirstClear();
  // Within the bounds: 10 + 20 + 30, counted to 3.
  const int good = SmGetErrCounts(0);
  const SmExeFrameResult result = smExeFrameRun("smexeframe_stores(3)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(result.i, 60);
  EXPECT_EQ(count->value.i, 3);
  EXPECT_EQ(SmGetErrCounts(0), good);
  SmSymbDeleteGlobal("smexeframe_count");
}

TEST_F(SmExeFrame, CalleesOfTheGeneralEntryRunBetweenPlannedCalls) {
  // smexeframe_text has a virtual string and smexeframe_glob a GLOBAL:
  // their frames are built in full, between the planned frames of
  // smexeframe_plus.
  SmExecString(
      "FUNCTION smexeframe_plus(x)\n"
      "INTEGER x, y\n"
      "y = x + 1\n"
      "RETURN y\n"
      "END FUNCTION\n"
      "FUNCTION smexeframe_text(x)\n"
      "INTEGER x\n"
      "STRING s[VIRTUAL]\n"
      "s = \"ab\"\n"
      "s = s // \"cd\"\n"
      "RETURN str_length(s) + x\n"
      "END FUNCTION\n"
      "FUNCTION smexeframe_glob(x)\n"
      "INTEGER x\n"
      "GLOBAL INTEGER smexeframe_total\n"
      "smexeframe_total = smexeframe_total + x\n"
      "RETURN smexeframe_total\n"
      "END FUNCTION\n"
      "FUNCTION smexeframe_mixed(n)\n"
      "INTEGER n, i, t = 0\n"
      "FOR (i = 1 TO n)\n"
      "  t = t + smexeframe_plus(i)\n"
      "  t = t + smexeframe_text(i)\n"
      "  t = t + smexeframe_plus(i)\n"
      "  t = t + smexeframe_glob(i)\n"
      "END FOR\n"
      "RETURN t\n"
      "END FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  // Over i = 1..4: 2(i + 1) from smexeframe_plus, 4 + i from the text, and
  // the running total 1, 3, 6, 10 (then 11, 13, 16, 20 on the second run).
  const std::int32_t sums[] = {28 + 26 + 20, 28 + 26 + 60};
  for (const std::int32_t sum : sums) {
    const SmExeFrameResult result = smExeFrameRun("smexeframe_mixed(4)");
    ASSERT_EQ(result.type, SM_TYPE_INTEGER);
    EXPECT_EQ(result.i, sum);
  }
  SmValue* total = SmSymbFindGlobal("smexeframe_total");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->value.i, 20);
  // smexeframe_plus defined anew with a GLOBAL: every call of it now takes
  // the general entry and reads the total before the iteration's own
  // smexeframe_glob: 2(i + (0, 1, 3, 6)) = 40 with the text's 26 and the
  // totals' 20.
  SmExecString(
      "FUNCTION smexeframe_plus(x)\n"
      "INTEGER x\n"
      "GLOBAL INTEGER smexeframe_total\n"
      "RETURN x + smexeframe_total\n"
      "END FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  total = SmSymbFindGlobal("smexeframe_total");
  ASSERT_NE(total, nullptr);
  total->value.i = 0;
  const SmExeFrameResult result = smExeFrameRun("smexeframe_mixed(4)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(result.i, 40 + 26 + 20);
  EXPECT_EQ(total->value.i, 10);
  EXPECT_EQ(SmExeCallDepth(), -1);
  EXPECT_EQ(SmGetErrCounts(0), errors);
  SmSymbDeleteGlobal("smexeframe_total");
}

TEST_F(SmExeFrame, ComparisonsWithAConstantInACallee) {
  // One bit per comparison that holds, against constants of one byte and
  // of four; a REAL left operand is compared as a REAL.
  SmExecString(
      "FUNCTION smexeframe_cmp(n)\n"
      "INTEGER n, k = 0\n"
      "IF (n == 7) THEN\n  k = k + 1\nEND IF\n"
      "IF (n != 300) THEN\n  k = k + 2\nEND IF\n"
      "IF (n < 2) THEN\n  k = k + 4\nEND IF\n"
      "IF (n <= 300) THEN\n  k = k + 8\nEND IF\n"
      "IF (n - 1 > 6) THEN\n  k = k + 16\nEND IF\n"
      "IF (n >= 100000) THEN\n  k = k + 32\nEND IF\n"
      "RETURN k\n"
      "END FUNCTION\n"
      "FUNCTION smexeframe_cmpreal(x)\n"
      "REAL x\n"
      "INTEGER k = 0\n"
      "IF (x < 2) THEN\n  k = k + 1\nEND IF\n"
      "IF (x >= 7) THEN\n  k = k + 2\nEND IF\n"
      "RETURN k\n"
      "END FUNCTION\n"
      "FUNCTION smexeframe_cmps(lo, hi)\n"
      "INTEGER lo, hi, i, t = 0\n"
      "INTEGER v(7)\n"
      "v(1) = -5\nv(2) = 1\nv(3) = 2\nv(4) = 7\nv(5) = 300\nv(6) = 301\nv(7) = 100000\n"
      "FOR (i = lo TO hi)\n  t = t * 64 + smexeframe_cmp(v(i))\nEND FOR\n"
      "RETURN t\n"
      "END FUNCTION\n"
      "FUNCTION smexeframe_cmpsreal()\n"
      "INTEGER i, t = 0\n"
      "REAL r(3)\n"
      "r(1) = 1.5\nr(2) = 2.0\nr(3) = 7.0\n"
      "FOR (i = 1 TO 3)\n  t = t * 4 + smexeframe_cmpreal(r(i))\nEND FOR\n"
      "RETURN t\n"
      "END FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  // n = -5: != 300, < 2, <= 300 -> 2 + 4 + 8 = 14; 1: 14; 2: 2 + 8 = 10;
  // 7: 1 + 2 + 8 = 11; 300: 8 + 16 = 24; 301: 2 + 16 = 18;
  // 100000: 2 + 16 + 32 = 50. x = 1.5: 1; 2.0: 0; 7.0: 2.
  const struct {
    const char* call;
    std::int32_t value;
  } cases[] = {{"smexeframe_cmps(1, 4)", ((14 * 64 + 14) * 64 + 10) * 64 + 11},
               {"smexeframe_cmps(5, 7)", (24 * 64 + 18) * 64 + 50},
               {"smexeframe_cmpsreal()", (1 * 4 + 0) * 4 + 2}};
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) {
      const SmExeFrameResult result = smExeFrameRun(c.call);
      ASSERT_EQ(result.type, SM_TYPE_INTEGER) << c.call;
      EXPECT_EQ(result.i, c.value) << c.call << " " << pass;
    }
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

}  // namespace
