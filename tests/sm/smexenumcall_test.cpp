// Statements of plain numbers that call script functions of several
// statements, and RETURN of a computed number, run compiled; functions
// whose statements assign plain numbers to their locals run in the
// statement itself (SmNumExpand). Each case runs
// twice: as it runs, and with every instruction on the general path (memory
// verification by instruction on, which verifies nothing here). Both runs
// must give the same value, messages, output lines and calls of the
// callee, and the value must be the one worked by hand: by-reference
// arguments the callee writes, read by the rest of the statement; a failure
// inside the callee; a callee answering a STRING or nothing; the depth
// limit and a full stack in recursion; a callee defined anew between runs;
// traced calls; and an interrupt inside the callee.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sm/execute/smexe.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltentry.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/sm/smrunboth.h"
#include "utilities/message/message.h"

namespace {

const char* const kSmNumCallScript =
    // Two statements: called, never expanded in the statement (it reads z,
    // 0, before assigning it).
    "FUNCTION smnc_add(x, y)\n"
    "INTEGER x, y, z\n"
    "z = z + x + y\n"
    "RETURN z\n"
    "END FUNCTION\n"
    "FUNCTION smnc_loop(n)\n"
    "INTEGER n, i, j, k = 0, a(0:7)\n"
    "FOR (i = 1 TO n)\n"
    "  j = mod(i, 8)\n"
    "  a(j) = mod(a(j) + smnc_add(i, j), 1000)\n"
    "  k = k + a(j)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    // Adds 10 to its argument, counts its runs and answers 1.
    "FUNCTION smnc_bump(x)\n"
    "INTEGER x, one\n"
    "x = x + 10\n"
    "one = smnc_count()\n"
    "RETURN one\n"
    "END FUNCTION\n"
    // The same without the count: it runs on plain code alone.
    "FUNCTION smnc_bump_plain(x)\n"
    "INTEGER x, one = 1\n"
    "x = x + 10\n"
    "RETURN one\n"
    "END FUNCTION\n"
    "FUNCTION smnc_refs(which)\n"
    "INTEGER which, k = 1, j = 2, t = 0, a(4)\n"
    "a(2) = 5\n"
    "IF (which == 1) THEN\n"
    "  k = k * 2 + smnc_bump(k) + k\n"
    "  RETURN k\n"
    "ELSE IF (which == 2) THEN\n"
    "  t = a(2) + smnc_bump_plain(a(2)) * 100\n"
    "  RETURN t * 100 + a(2)\n"
    "ELSE IF (which == 3) THEN\n"
    "  a(j) = a(j) + smnc_bump(j)\n"
    "  RETURN j * 10000 + a(2) * 100 + a(4)\n"
    "END IF\n"
    "t = k + smnc_bump_plain(k) + smnc_bump_plain(k) + k\n"
    "RETURN t * 100 + k\n"
    "END FUNCTION\n"
    // Counts its run, then divides by its argument.
    "FUNCTION smnc_ratio(x)\n"
    "INTEGER x, c\n"
    "c = smnc_count()\n"
    "RETURN 100 / x\n"
    "END FUNCTION\n"
    "FUNCTION smnc_unknown(x)\n"
    "INTEGER x, c\n"
    "c = smnc_count()\n"
    "IF (x == 0) THEN\n"
    "  RETURN smnc_nowhere(x) + 1\n"
    "END IF\n"
    "RETURN x\n"
    "END FUNCTION\n"
    "FUNCTION smnc_text(x)\n"
    "INTEGER x, c\n"
    "c = smnc_count()\n"
    "IF (x == 0) THEN\n"
    "  RETURN \"text\"\n"
    "END IF\n"
    "RETURN x\n"
    "END FUNCTION\n"
    "FUNCTION smnc_nothing(x)\n"
    "INTEGER x, c\n"
    "c = smnc_count()\n"
    "IF (x == 0) THEN\n"
    "  RETURN\n"
    "END IF\n"
    "RETURN x\n"
    "END FUNCTION\n"
    // Calls `callee` with 0 in the statement k = k * 3 + callee(i - 1) + k
    // on its third pass; the target k is a local, returned at the end.
    "FUNCTION smnc_fail(which, c)\n"
    "INTEGER which, c, i, k = 1, a(3)\n"
    "FOR (i = 1 TO 4)\n"
    "  IF (which == 1) THEN\n"
    "    k = k * 3 + smnc_ratio(i - 3) + k\n"
    "  ELSE IF (which == 2) THEN\n"
    "    k = k * 3 + smnc_unknown(i - 3) + k\n"
    "  ELSE IF (which == 3) THEN\n"
    "    k = k * 3 + smnc_text(i - 3) + k\n"
    "  ELSE IF (which == 4) THEN\n"
    "    k = k * 3 + smnc_nothing(i - 3) + k\n"
    "  ELSE IF (which == 6) THEN\n"
    "    a(i + 1) = a(1) + smnc_bump_plain(c)\n"
    "    k = k + 1\n"
    "  ELSE\n"
    "    k = k * 3 + smnc_add(i - 3, 1.5) + k\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    // Recursion with an entry below the call on the stack (n), and without.
    "FUNCTION smnc_deep(n)\n"
    "INTEGER n\n"
    "RETURN n + smnc_deep(n + 1)\n"
    "END FUNCTION\n"
    "FUNCTION smnc_deeper(n)\n"
    "INTEGER n\n"
    "RETURN smnc_deeper(n + 1)\n"
    "END FUNCTION\n"
    "FUNCTION smnc_fib(n)\n"
    "INTEGER n\n"
    "IF (n < 2) THEN\n"
    "  RETURN n\n"
    "END IF\n"
    "RETURN smnc_fib(n - 1) + smnc_fib(n - 2)\n"
    "END FUNCTION\n"
    "FUNCTION smnc_mixed(n)\n"
    "INTEGER n, i, k = 0\n"
    "REAL s = 0.0\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + smnc_half(i, k), 1000)\n"
    "  s = s + smnc_half(k, i) / 4\n"
    "END FOR\n"
    "RETURN k + s\n"
    "END FUNCTION\n"
    // Called too: it reads t, 0, before assigning it.
    "FUNCTION smnc_half(x, y)\n"
    "INTEGER x, y, t\n"
    "REAL w\n"
    "t = t + x * 3 - y\n"
    "w = t * 0.5\n"
    "RETURN w + 1\n"
    "END FUNCTION\n"
    // At pass 4 a built-in changes what smnc_next finds.
    "FUNCTION smnc_next(x)\n"
    "INTEGER x, y\n"
    "y = x * 100\n"
    "RETURN y\n"
    "END FUNCTION\n"
    "FUNCTION smnc_changing(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  IF (i == 4) THEN\n"
    "    smnc_change()\n"
    "  END IF\n"
    "  k = k + smnc_next(i)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smnc_outer(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + smnc_ticked(i) * 2\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smnc_ticked(x)\n"
    "INTEGER x, t\n"
    "t = smnc_tick()\n"
    "RETURN x + t\n"
    "END FUNCTION\n";

// Runs of the callees that count them, and the run of smnc_tick that asks
// for the run to stop (0: none).
int smNumCallRuns = 0;
int smNumCallTicks = 0;
int smNumCallStopAt = 0;

void smNumCallCount(int, SmValue*, SmValue* result) {
  ++smNumCallRuns;
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 1;
}

void smNumCallTick(int, SmValue*, SmValue* result) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 1;
  if (++smNumCallTicks == smNumCallStopAt) SmAddInterrupt(SmInterruptRunThreshold(), 0);
}

// What smnc_change does: 1 registers a built-in smnc_next, 2 removes the
// script function smnc_next.
int smNumCallChange = 0;
void smNumCallChangeNext(int, SmValue*, SmValue*) {
  if (smNumCallChange == 1) SmBltRegister("smnc_next", smNumCallCount);
  if (smNumCallChange == 2) SmFuncClear("smnc_next");
}

using SmNumCallRun = SmBothRun;

SmNumCallRun smNumCallRun(const std::string& text) { return smBothRun(text, &smNumCallRuns); }
SmNumCallRun smNumCallGeneral(const std::string& text) { return smBothGeneral(text, &smNumCallRuns); }
void smNumCallExpectSame(const SmNumCallRun& a, const SmNumCallRun& b, const std::string& what) {
  smBothExpectSame(a, b, what);
}

class SmNumCall : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SmBltRegister("smnc_count", smNumCallCount);
    SmBltRegister("smnc_tick", smNumCallTick);
    SmBltRegister("smnc_change", smNumCallChangeNext);
    errors = SmGetErrCounts(0);
    SmExecString(kSmNumCallScript, nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override {
    SmExecString("!!idebug off memveropcode\n!!trace stdout none\n", nullptr);
    SmBltUnregister("smnc_count");
    SmBltUnregister("smnc_tick");
    SmBltUnregister("smnc_change");
    SmBltUnregister("smnc_next");
    SmFuncClear(nullptr);
    SmSymbDeleteGlobal("smnc_calls");
    SmMsgFirstClear();
  }
  int errors = 0;
};

TEST_F(SmNumCall, ArrayReadsAndWritesAroundACallGiveTheValuesWorkedByHand) {
  for (int n : {1, 9, 500}) {
    std::int32_t a[8] = {};
    std::int32_t k = 0;
    for (int i = 1; i <= n; ++i) {
      const int j = i % 8;
      a[j] = (a[j] + i + j) % 1000;
      k += a[j];
    }
    const std::string text = "smnc_loop(" + std::to_string(n) + ")";
    const SmNumCallRun compiled = smNumCallRun(text);
    ASSERT_EQ(compiled.type, SM_TYPE_INTEGER) << n;
    EXPECT_EQ(compiled.i, k) << n;
    EXPECT_EQ(compiled.errors, 0) << n;
    smNumCallExpectSame(compiled, smNumCallGeneral(text), text);
  }
}

// INTEGER and REAL answers mixed into INTEGER and REAL statements: a REAL
// answer makes the sum REAL, truncated by the INTEGER target; mod of a
// REAL is the REAL remainder.
TEST_F(SmNumCall, IntegerAndRealAnswersFlowIntoTheStatement) {
  for (int n : {1, 7, 300}) {
    std::int32_t k = 0;
    float s = 0.0f;
    const auto half = [](std::int32_t x, std::int32_t y) {
      const std::int32_t t = x * 3 - y;
      return static_cast<float>(t) * 0.5f + 1.0f;
    };
    for (int i = 1; i <= n; ++i) {
      const double sum = static_cast<float>(k) + half(i, k);
      const float m = static_cast<float>(sum - 1000.0 * std::trunc(sum / 1000.0));
      k = static_cast<std::int32_t>(m);
      s = s + half(k, i) / 4.0f;
    }
    const std::string text = "smnc_mixed(" + std::to_string(n) + ")";
    const SmNumCallRun compiled = smNumCallRun(text);
    ASSERT_EQ(compiled.type, SM_TYPE_REAL) << n;
    EXPECT_EQ(compiled.r, static_cast<float>(k) + s) << n;
    smNumCallExpectSame(compiled, smNumCallGeneral(text), text);
  }
}

// The callee adds 10 to the variable or element it is given: what the
// statement pushed before the call is read after it, as the general path
// reads it; an element's subscript is the one it had before the call.
TEST_F(SmNumCall, ArgumentsTheCalleeWritesAreReadAfterTheCall) {
  const struct {
    int which;
    std::int32_t value;
    int runs;
  } cases[] = {
      // k * 2 is worked before the call (2); then 1 and k = 11: 14.
      {1, 14, 1},
      // a(2) = 5 read after the call: 15 + 100 = 115, then a(2) 15.
      {2, 115 * 100 + 15, 0},
      // a(j) with j = 2 before the call: a(2) = 5 + 1, j = 12, a(4) = 0.
      {3, 12 * 10000 + 6 * 100 + 0, 1},
      // Two calls: k read after the first (11) + 1, + 1, + k after the
      // second (21): 34, and k = 21.
      {4, 34 * 100 + 21, 0},
  };
  for (const auto& c : cases) {
    const std::string text = "smnc_refs(" + std::to_string(c.which) + ")";
    const SmNumCallRun compiled = smNumCallRun(text);
    ASSERT_EQ(compiled.type, SM_TYPE_INTEGER) << text;
    EXPECT_EQ(compiled.i, c.value) << text;
    EXPECT_EQ(compiled.runs, c.runs) << text;
    EXPECT_EQ(compiled.errors, 0) << text;
    smNumCallExpectSame(compiled, smNumCallGeneral(text), text);
  }
}

// On the third pass the callee fails, answers a STRING or nothing, is
// refused its argument, or the target's subscript is out of range: the same messages, output and value as on the
// general path, the target k as the general path leaves it, and the
// callee run once per pass it is entered.
TEST_F(SmNumCall, AFailureInOrAfterTheCalleeEndsAsOnTheGeneralPath) {
  const struct {
    int which;
    int code;
    int runs;
    const char* traceback;  // the innermost function of the traceback
  } cases[] = {
      {1, 7000033, 3, "Function SMNC_RATIO, Line Number 4"},    // division by zero in the callee
      {2, 7000040, 3, "Function SMNC_UNKNOWN, Line Number 5"},  // an unknown function in the callee
      {3, 7000113, 3, "Function SMNC_FAIL, Line Number 9"},     // a STRING added to a number
      {4, 7000113, 3, "Function SMNC_FAIL, Line Number 11"},    // no value added to a number
      {5, 7000001, 0, "Function SMNC_FAIL, Line Number 16"},    // a REAL for an INTEGER parameter
      // The target a(4) out of range, found before the call: the callee runs
      // in passes 1 and 2 only (below).
      {6, 0, 0, "Function SMNC_FAIL, Line Number 13"},
  };
  SmExecString("GLOBAL INTEGER smnc_calls\n", nullptr);
  for (const auto& c : cases) {
    const std::string text = "smnc_fail(" + std::to_string(c.which) + ", smnc_calls)";
    const SmNumCallRun compiled = smNumCallRun(text);
    // One message; the run ends there, with no value.
    EXPECT_EQ(compiled.errors, 1) << text;
    if (c.code) {
      EXPECT_EQ(compiled.lastCode, c.code) << text;
    }
    EXPECT_EQ(compiled.type, SM_TYPE_NONE) << text;
    EXPECT_EQ(compiled.runs, c.runs) << text;
    // The traceback's first function after its heading.
    const auto heading = std::find(compiled.lines.begin(), compiled.lines.end(), "Call traceback...");
    ASSERT_TRUE(heading != compiled.lines.end() && heading + 1 != compiled.lines.end()) << text;
    EXPECT_NE(heading[1].find(c.traceback), std::string::npos) << text << ": " << heading[1];
    EXPECT_EQ(compiled.lines.back(), "Execution aborted") << text;
    smNumCallExpectSame(compiled, smNumCallGeneral(text), text);
  }
  // The callee, which runs on plain code alone, adds 10 to the global it
  // is given at each run.
  for (int general = 0; general < 2; ++general) {
    SmExecString("smnc_calls = 0\n", nullptr);
    general ? smNumCallGeneral("smnc_fail(6, smnc_calls)") : smNumCallRun("smnc_fail(6, smnc_calls)");
    const SmValue* calls = SmSymbFindGlobal("smnc_calls");
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls->value.i, 20) << general;
  }
}

TEST_F(SmNumCall, RecursionReachesTheDepthLimitOrAFullStackAsOnTheGeneralPath) {
  for (const char* text : {"smnc_deep(1)", "smnc_deeper(1)"}) {
    const SmNumCallRun compiled = smNumCallRun(text);
    EXPECT_GT(compiled.errors, 0) << text;
    smNumCallExpectSame(compiled, smNumCallGeneral(text), text);
  }
  // With n below each call, the stack fills before the depth limit; without
  // it, the depth limit.
  EXPECT_EQ(smNumCallRun("smnc_deep(1)").lastCode, 7000114);
  EXPECT_EQ(smNumCallRun("smnc_deeper(1)").lastCode, 7000026);
  // Afterwards everything runs again: fib(18) = 2584.
  const SmNumCallRun fib = smNumCallRun("smnc_fib(18)");
  ASSERT_EQ(fib.type, SM_TYPE_INTEGER);
  EXPECT_EQ(fib.i, 2584);
  smNumCallExpectSame(fib, smNumCallGeneral("smnc_fib(18)"), "smnc_fib(18)");
  EXPECT_EQ(SmFuncInUse(SmFuncFind("smnc_deep")), 0);
  EXPECT_EQ(SmFuncInUse(SmFuncFind("smnc_fib")), 0);
}

// The function a name finds changes between runs: defined anew, a
// built-in of that name registered, the function removed.
TEST_F(SmNumCall, ACalleeDefinedAnewBetweenRunsRunsItsNewCode) {
  const struct {
    const char* body;
    std::int32_t (*f)(std::int32_t x, std::int32_t y);
  } versions[] = {
      {"INTEGER x, y, z\nz = x + y\nRETURN z", [](std::int32_t x, std::int32_t y) { return x + y; }},
      {"INTEGER x, y, z\nz = x * y\nRETURN z - 1", [](std::int32_t x, std::int32_t y) { return x * y - 1; }},
      // One expression: expanded in the statement.
      {"INTEGER x, y\nRETURN x - y * 2", [](std::int32_t x, std::int32_t y) { return x - y * 2; }},
      {"INTEGER x, y\nREAL w\nw = x / 2.0\nRETURN w", [](std::int32_t x, std::int32_t) { return x / 2; }},
  };
  for (const auto& v : versions) {
    SmExecString((std::string("FUNCTION smnc_add(x, y)\n") + v.body + "\nEND FUNCTION\n").c_str(), nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors) << v.body;
    std::int32_t a[8] = {};
    std::int32_t k = 0;
    for (int i = 1; i <= 40; ++i) {
      const int j = i % 8;
      std::int32_t sum = a[j] + v.f(i, j);
      a[j] = sum % 1000;
      k += a[j];
    }
    const SmNumCallRun compiled = smNumCallRun("smnc_loop(40)");
    ASSERT_EQ(compiled.type, SM_TYPE_INTEGER) << v.body;
    EXPECT_EQ(compiled.i, k) << v.body;
    smNumCallExpectSame(compiled, smNumCallGeneral("smnc_loop(40)"), v.body);
  }
  // A built-in of the name, registered between runs, is called instead:
  // it answers 1, so a(j) gains 1 a pass; passes 1 to 8 give 1 each, 9 to
  // 10 give 2 each.
  SmBltRegister("smnc_add", smNumCallCount);
  SmNumCallRun compiled = smNumCallRun("smnc_loop(10)");
  ASSERT_EQ(compiled.type, SM_TYPE_INTEGER);
  EXPECT_EQ(compiled.i, 8 + 2 + 2);
  EXPECT_EQ(compiled.runs, 10);
  smNumCallExpectSame(compiled, smNumCallGeneral("smnc_loop(10)"), "built-in");
  SmBltUnregister("smnc_add");
  // The function removed: the call reports the undefined function.
  ASSERT_EQ(SmFuncClear("smnc_add"), 1);
  compiled = smNumCallRun("smnc_loop(10)");
  EXPECT_EQ(compiled.errors, 1);
  EXPECT_EQ(compiled.lastCode, 7000040);
  smNumCallExpectSame(compiled, smNumCallGeneral("smnc_loop(10)"), "removed");
}

// During the run, between two passes of the compiled statement, the name
// comes to find a built-in, or no function at all.
TEST_F(SmNumCall, ACalleeChangedDuringTheRunIsNoLongerCalled) {
  const std::string text = "smnc_changing(6)";
  // Removed: 100 + 200 + 300, then the undefined function ends the run.
  smNumCallChange = 2;
  SmNumCallRun compiled = smNumCallRun(text);
  EXPECT_EQ(compiled.errors, 1);
  EXPECT_EQ(compiled.lastCode, 7000040);
  EXPECT_EQ(compiled.type, SM_TYPE_NONE);
  SmExecString(kSmNumCallScript, nullptr);
  SmNumCallRun general = smNumCallGeneral(text);
  smNumCallExpectSame(compiled, general, "removed");
  SmExecString(kSmNumCallScript, nullptr);
  // A built-in: 100 + 200 + 300, then the built-in's 1 three times.
  smNumCallChange = 1;
  compiled = smNumCallRun(text);
  SmBltUnregister("smnc_next");
  ASSERT_EQ(compiled.type, SM_TYPE_INTEGER);
  EXPECT_EQ(compiled.i, 603);
  EXPECT_EQ(compiled.runs, 3);
  general = smNumCallGeneral(text);
  SmBltUnregister("smnc_next");
  smNumCallExpectSame(compiled, general, "built-in");
  smNumCallChange = 0;
}

TEST_F(SmNumCall, CallsFromACompiledStatementAreTracedWithTheirIndentation) {
  SmExecString("!!trace nostdout calls exits\n", nullptr);
  const SmNumCallRun compiled = smNumCallRun("smnc_fib(3)");
  const SmNumCallRun general = smNumCallGeneral("smnc_fib(3)");
  SmExecString("!!trace stdout none\n", nullptr);
  ASSERT_EQ(compiled.type, SM_TYPE_INTEGER);
  EXPECT_EQ(compiled.i, 2);
  // fib(3) calls fib(2), which calls fib(1) and fib(0), then fib(1).
  std::vector<std::string> expected;
  const auto call = [&](int depth) { expected.push_back(std::string(depth, ' ') + "[Call to   smnc_fib]"); };
  const auto exit = [&](int depth) { expected.push_back(std::string(depth, ' ') + "[Exit from smnc_fib]"); };
  call(0);
  call(1);
  call(2);
  exit(2);
  call(2);
  exit(2);
  exit(1);
  call(1);
  exit(1);
  exit(0);
  std::vector<std::string> traced;
  for (const std::string& line : compiled.lines)
    if (line.find("smnc_fib]") != std::string::npos) traced.push_back(line);
  EXPECT_EQ(traced, expected);
  smNumCallExpectSame(compiled, general, "traced");
}

TEST_F(SmNumCall, AnInterruptInsideTheCalleeStopsTheRunAsOnTheGeneralPath) {
  smNumCallTicks = 0;
  smNumCallStopAt = 3;
  const SmNumCallRun compiled = smNumCallRun("smnc_outer(10)");
  EXPECT_EQ(smNumCallTicks, 3);
  smNumCallTicks = 0;
  const SmNumCallRun general = smNumCallGeneral("smnc_outer(10)");
  EXPECT_EQ(smNumCallTicks, 3);
  smNumCallExpectSame(compiled, general, "interrupted");
  EXPECT_EQ(SmFuncInUse(SmFuncFind("smnc_ticked")), 0);
  // The next run goes to its end: 2 * ((1 + 1) + (2 + 1) + (3 + 1)).
  smNumCallStopAt = 0;
  const SmNumCallRun again = smNumCallRun("smnc_outer(3)");
  ASSERT_EQ(again.type, SM_TYPE_INTEGER);
  EXPECT_EQ(again.i, 18);
}

}  // namespace

// ---- Functions of several statements expanded in the statement ----------

namespace {

// The call depth at which smne_probe last ran with 0 (in the caller) and
// with 1 (in the callee): the same when the callee ran in the caller's
// statement, one more when it ran in a frame of its own.
int smNumExpandDepth[2] = {-100, -100};

void smNumExpandNote(std::int32_t which) {
  if (which == 0 || which == 1) smNumExpandDepth[which] = SmExeCallDepth();
}
void smNumExpandProbe(int, SmValue* argv, SmValue* result) {
  smNumExpandNote(SmSymbResolve(&argv[0])->value.i);
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 0;
}
bool smNumExpandProbeNumber(int, const SmBltNumber* argv, SmBltNumber* result) {
  smNumExpandNote(argv[0].i);
  result->type = SM_TYPE_INTEGER;
  result->i = 0;
  return true;
}
// Its argument, with no form for plain numbers.
void smNumExpandSame(int, SmValue* argv, SmValue* result) {
  const SmValue* a = SmSymbResolve(&argv[0]);
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = a->dataType;
  result->value.i = a->value.i;
}

// Defines smne_f anew at its call.
const char* smNumExpandRedefinition = nullptr;
void smNumExpandRedefine(int, SmValue*, SmValue*) { SmExecString(smNumExpandRedefinition, nullptr); }

const char* const kSmNumExpandScript =
    "FUNCTION smne_one(y)\n"
    "INTEGER y\n"
    "RETURN y\n"
    "END FUNCTION\n"
    // Initial values at every call: k = 5 + x, h = 0.5 + k.
    "FUNCTION smne_init(x)\n"
    "INTEGER x, k = 5, p\n"
    "REAL h = 0.25\n"
    "p = smne_probe(1)\n"
    "k = k + x\n"
    "h = h * 2 + k\n"
    "RETURN h\n"
    "END FUNCTION\n"
    "FUNCTION smne_sum(n)\n"
    "INTEGER n, i, q\n"
    "REAL s = 0.0\n"
    "q = smne_probe(0)\n"
    "FOR (i = 1 TO n)\n"
    "  s = s + smne_init(i) * 1.0\n"
    "END FOR\n"
    "RETURN s\n"
    "END FUNCTION\n"
    // The functions of bench_sm and their loops.
    "FUNCTION smne_add_twice(x, y)\n"
    "INTEGER x, y, z\n"
    "z = x + y\n"
    "RETURN z\n"
    "END FUNCTION\n"
    "FUNCTION smne_calls_framed(n)\n"
    "INTEGER n, i, j, k = 0, a(64)\n"
    "FOR (i = 1 TO n)\n"
    "  j = mod(i, 64) + 1\n"
    "  a(j) = mod(a(j) + smne_add_twice(i, j), 1000)\n"
    "  k = k + a(j)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smne_mix(x, y)\n"
    "INTEGER x, y, s, t, u\n"
    "REAL w\n"
    "s = x + y\n"
    "t = s * 3 - x\n"
    "u = mod(t, 17) + s\n"
    "w = u * 0.5\n"
    "RETURN u + t - w\n"
    "END FUNCTION\n"
    "FUNCTION smne_calls_mixed(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + smne_mix(i, k), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    // smne_f redefined at pass 3.
    "FUNCTION smne_loop(n)\n"
    "INTEGER n, i, k = 0, q\n"
    "q = smne_probe(0)\n"
    "FOR (i = 1 TO n)\n"
    "  IF (i == 3) THEN\n"
    "    smne_redefine()\n"
    "  END IF\n"
    "  k = k + smne_f(i, 0.5)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    // A built-in that may stop the run, then smne_f, at each pass.
    "FUNCTION smne_ticking(n)\n"
    "INTEGER n, i, k = 0, t, q\n"
    "q = smne_probe(0)\n"
    "FOR (i = 1 TO n)\n"
    "  t = smne_tick()\n"
    "  k = k + smne_f(i, 0.5)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    // Recursion through a statement calling smne_f: with nothing below
    // each call the depth limit ends it, with n below each call a full
    // stack.
    "FUNCTION smne_deep(n)\n"
    "INTEGER n, t\n"
    "t = smne_f(n, 1.5)\n"
    "RETURN smne_deep(t)\n"
    "END FUNCTION\n"
    "FUNCTION smne_full(n)\n"
    "INTEGER n, t\n"
    "t = smne_f(n, 1.5)\n"
    "RETURN n + smne_full(t)\n"
    "END FUNCTION\n";

class SmNumExpand : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SmBltRegister("smne_probe", smNumExpandProbe);
    SmBltSetNumberForm("smne_probe", smNumExpandProbeNumber);
    SmBltRegister("smne_same", smNumExpandSame);
    SmBltRegister("smne_redefine", smNumExpandRedefine);
    SmBltRegister("smne_tick", smNumCallTick);
    errors = SmGetErrCounts(0);
    SmExecString(kSmNumExpandScript, nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override {
    SmExecString("!!idebug off memveropcode\n!!trace stdout none\n", nullptr);
    SmBltUnregister("smne_probe");
    SmBltUnregister("smne_same");
    SmBltUnregister("smne_redefine");
    SmBltUnregister("smne_tick");
    smNumCallStopAt = 0;
    SmFuncClear(nullptr);
    SmSymbDeleteGlobal("smne_g");
    SmMsgFirstClear();
  }
  // Defines smne_f(x, r) with the declarations and statements given.
  void define(const std::string& body) {
    SmExecString(("FUNCTION smne_f(x, r)\n" + body + "\nEND FUNCTION\n").c_str(), nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors) << body;
  }
  // Defines smne_once, which notes its depth and returns the value of the
  // call given (of smne_f) in a statement of its own, its locals v = 5 and
  // w = 0.0 at hand, and runs it.
  bool runOnce(const std::string& call, SmNumCallRun* compiled, const std::string& what) {
    SmExecString(("FUNCTION smne_once(n)\nINTEGER n, q, v = 5\nREAL w = 0.0\nq = smne_probe(0)\nRETURN " + call +
                  "\nEND FUNCTION\n")
                     .c_str(),
                 nullptr);
    EXPECT_EQ(SmGetErrCounts(0), errors) << call;
    return run("smne_once(0)", compiled, what);
  }
  // The run compiled, then on the general path; true when smne_f ran in
  // the caller's statement in the compiled run.
  bool run(const std::string& text, SmNumCallRun* compiled, const std::string& what) {
    smNumExpandDepth[0] = smNumExpandDepth[1] = -100;
    *compiled = smNumCallRun(text);
    const bool expanded = smNumExpandDepth[1] == smNumExpandDepth[0];
    EXPECT_TRUE(smNumExpandDepth[0] >= 0 && smNumExpandDepth[1] >= 0) << what;
    smNumCallExpectSame(*compiled, smNumCallGeneral(text), what);
    return expanded;
  }
  int errors = 0;
};

}  // namespace

// Each case calls smne_f(x, r) once from a compiled statement: the value
// worked by hand, the same as on the general path, and whether smne_f ran
// in the statement.
TEST_F(SmNumExpand, LocalsTakeTheirNumbersAsAssignmentsConvertThem) {
  const std::string head = "INTEGER x, k, p\nREAL r, h\np = smne_probe(1)\n";
  const struct {
    const char* what;
    std::string body;
    const char* call;
    int type;
    double value;
  } cases[] = {
      // -3.7 * 2.0 = -7.4 (in 32 bits) truncated toward zero.
      {"REAL to INTEGER", head + "k = r * 2.0\nRETURN k", "smne_f(0, 0.0 - 3.7)", SM_TYPE_INTEGER, -7},
      // 5000 * 1000000 wraps to 5000000000 - 2^32.
      {"INTEGER wraps", head + "k = x * 1000000\nRETURN k", "smne_f(5000, 0.0)", SM_TYPE_INTEGER, 705032704},
      // 16777217 held in 32 bits.
      {"INTEGER to REAL", head + "h = x + 1\nRETURN h", "smne_f(16777216, 0.0)", SM_TYPE_REAL, 16777216.0},
      // -1e20 held at the lowest INTEGER, minus 1 wraps to the highest.
      {"REAL beyond INTEGER", head + "k = r\nRETURN k - 1", "smne_f(1, 0.0 - 1.0e20)", SM_TYPE_INTEGER, 2147483647},
      // -7 / 4 = -1; h = -1.0; k = -3 + -1.0 = -4; -4 + -1.0 = -5.0.
      {"reassigned", head + "k = x / 4\nh = k\nk = k * 3 + h\nRETURN k + h", "smne_f(0 - 7, 0.0)", SM_TYPE_REAL, -5.0},
      // A local copied into another, then both changed: 6, 7, 6 * 7 + 6.
      {"copied", head + "k = x + 1\np = k\np = p + 1\nRETURN p * k + k", "smne_f(5, 0.0)", SM_TYPE_INTEGER, 48},
      // The same local read twice in one expression: 6 + 6 * 2.
      {"read twice", head + "k = x + 1\nRETURN k + k * 2", "smne_f(5, 0.0)", SM_TYPE_INTEGER, 18},
  };
  for (const auto& c : cases) {
    define(c.body);
    SmNumCallRun compiled;
    EXPECT_TRUE(runOnce(c.call, &compiled, c.what)) << c.what;
    ASSERT_EQ(compiled.type, c.type) << c.what;
    if (c.type == SM_TYPE_INTEGER) {
      EXPECT_EQ(compiled.i, static_cast<std::int32_t>(c.value)) << c.what;
    } else {
      EXPECT_EQ(compiled.r, static_cast<float>(c.value)) << c.what;
    }
    EXPECT_EQ(compiled.errors, 0) << c.what;
  }
}

// A READONLY REAL parameter given an INTEGER reads it as an INTEGER: 7 / 2
// is 3; given a REAL, 3.5.
TEST_F(SmNumExpand, AReadonlyParameterIsReadAsTheTypeItIsGiven) {
  define("READONLY REAL x\nREAL r, h\nINTEGER p\np = smne_probe(1)\nh = x / 2\nRETURN h");
  const struct {
    const char* call;
    float value;
  } cases[] = {{"smne_f(7, 0.0)", 3.0f}, {"smne_f(7.0, 0.0)", 3.5f}};
  for (const auto& c : cases) {
    SmNumCallRun compiled;
    EXPECT_TRUE(runOnce(c.call, &compiled, c.call)) << c.call;
    ASSERT_EQ(compiled.type, SM_TYPE_REAL) << c.call;
    EXPECT_EQ(compiled.r, c.value) << c.call;
  }
  // The same from variables, in a statement short enough that its three
  // variables share one guard for the function to fit in it.
  SmExecString(
      "FUNCTION smne_ro(which)\nINTEGER which, i = 7, q\nREAL v = 7.0, s\nq = smne_probe(0)\n"
      "IF (which == 1) THEN\n  s = smne_f(i, v)\nELSE\n  s = smne_f(v, v)\nEND IF\nRETURN s\nEND FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  for (int which : {1, 2}) {
    const std::string text = "smne_ro(" + std::to_string(which) + ")";
    SmNumCallRun compiled;
    EXPECT_TRUE(run(text, &compiled, text)) << text;
    ASSERT_EQ(compiled.type, SM_TYPE_REAL) << text;
    EXPECT_EQ(compiled.r, which == 1 ? 3.0f : 3.5f) << text;
  }
}

// Locals start at their declared values at every call: each call gives
// 0.25 * 2 + (5 + i).
TEST_F(SmNumExpand, InitialValuesAreAppliedAtEveryCall) {
  for (int n : {1, 4, 50}) {
    float s = 0.0f;
    for (int i = 1; i <= n; ++i) s = s + (0.5f + static_cast<float>(5 + i));
    const std::string text = "smne_sum(" + std::to_string(n) + ")";
    SmNumCallRun compiled;
    EXPECT_TRUE(run(text, &compiled, text));
    ASSERT_EQ(compiled.type, SM_TYPE_REAL) << n;
    EXPECT_EQ(compiled.r, s) << n;
  }
}

// Functions that are called, not expanded: the same value as on the
// general path and the one worked by hand, smne_f in a frame of its own.
TEST_F(SmNumExpand, FunctionsThatMayNotRunInTheStatementAreCalled) {
  const std::string head = "INTEGER x, k, p\nREAL r\n";
  const struct {
    const char* what;
    std::string body;
    std::int32_t value;
  } cases[] = {
      {"writes a parameter", head + "p = smne_probe(1)\nx = x + 1\nRETURN x * 2", 12},
      {"reads a local first", head + "p = smne_probe(1)\nk = k + x\nRETURN k", 5},
      {"STRING local", head + "STRING s[4]\np = smne_probe(1)\nk = x + 1\nRETURN k", 6},
      {"virtual STRING local", head + "STRING s[VIRTUAL]\np = smne_probe(1)\nk = x + 1\nRETURN k", 6},
      {"array local", head + "INTEGER a(2)\np = smne_probe(1)\nk = x + 1\nRETURN k", 6},
      {"GLOBAL", head + "GLOBAL INTEGER smne_g\np = smne_probe(1)\nk = x + 1\nRETURN k", 6},
      {"division by a variable", head + "p = smne_probe(1)\nk = 100 / x\nRETURN k", 20},
      {"built-in without a plain form", head + "p = smne_probe(1)\nk = smne_same(x) + 1\nRETURN k", 6},
      {"script call", head + "p = smne_probe(1)\nk = smne_one(x) + 1\nRETURN k", 6},
      {"call statement", head + "p = smne_probe(1)\nk = x + 1\nsmne_same(k)\nRETURN k", 6},
      {"IF", head + "p = smne_probe(1)\nIF (x > 0) THEN\n  k = x + 1\nEND IF\nRETURN k", 6},
  };
  for (const auto& c : cases) {
    define(c.body);
    SmNumCallRun compiled;
    EXPECT_FALSE(runOnce("smne_f(v, w)", &compiled, c.what)) << c.what;
    ASSERT_EQ(compiled.type, SM_TYPE_INTEGER) << c.what;
    EXPECT_EQ(compiled.i, c.value) << c.what;
    EXPECT_EQ(compiled.errors, 0) << c.what;
  }
  // Division by 0 reports it in smne_f, as on the general path.
  define(head + "p = smne_probe(1)\nk = 100 / x\nRETURN k");
  SmNumCallRun compiled;
  EXPECT_FALSE(runOnce("smne_f(0, 0.0)", &compiled, "division by 0"));
  EXPECT_EQ(compiled.errors, 1);
  EXPECT_EQ(compiled.lastCode, 7000033);
  const auto heading = std::find(compiled.lines.begin(), compiled.lines.end(), "Call traceback...");
  ASSERT_TRUE(heading != compiled.lines.end() && heading + 1 != compiled.lines.end());
  EXPECT_NE(heading[1].find("Function SMNE_F"), std::string::npos) << heading[1];
}

// Traced calls take the call path, which writes their trace lines.
TEST_F(SmNumExpand, ATracedFunctionIsCalled) {
  define("INTEGER x, k, p\nREAL r\np = smne_probe(1)\nk = x * 2\nRETURN k + r");
  SmNumCallRun compiled;
  EXPECT_TRUE(runOnce("smne_f(5, 0.5)", &compiled, "untraced"));
  SmExecString("!!trace nostdout calls exits\n", nullptr);
  EXPECT_FALSE(run("smne_once(0)", &compiled, "traced"));
  SmExecString("!!trace stdout none\n", nullptr);
  ASSERT_EQ(compiled.type, SM_TYPE_REAL);
  EXPECT_EQ(compiled.r, 10.5f);
  EXPECT_NE(std::find(compiled.lines.begin(), compiled.lines.end(), " [Call to   smne_f]"), compiled.lines.end());
  // Untraced again, expanded again.
  EXPECT_TRUE(run("smne_once(0)", &compiled, "untraced again"));
}

// The plain loop runs only while nothing asks the run to stop, and nothing
// inside an expanded function can ask it: an interrupt raised by the
// built-in of pass 3 ends the run before that pass calls smne_f, on both
// paths; with none, 2i + 0.5 truncated a pass.
TEST_F(SmNumExpand, AnInterruptStopsTheRunBeforeTheNextCall) {
  define("INTEGER x, k, p\nREAL r\np = smne_probe(1)\nk = x * 2\nRETURN k + r");
  for (int stopAt : {0, 3}) {
    smNumCallTicks = 0;
    smNumCallStopAt = stopAt;
    smNumExpandDepth[0] = smNumExpandDepth[1] = -100;
    const SmNumCallRun compiled = smNumCallRun("smne_ticking(5)");
    EXPECT_EQ(smNumExpandDepth[1], smNumExpandDepth[0]) << stopAt;
    EXPECT_EQ(smNumCallTicks, stopAt ? 3 : 5);
    if (stopAt) {
      EXPECT_EQ(compiled.type, SM_TYPE_NONE);
      EXPECT_EQ(compiled.lines.back(), "Execution aborted");
    } else {
      ASSERT_EQ(compiled.type, SM_TYPE_INTEGER);
      EXPECT_EQ(compiled.i, 2 + 4 + 6 + 8 + 10);
    }
    smNumCallTicks = 0;
    smNumCallExpectSame(compiled, smNumCallGeneral("smne_ticking(5)"), std::to_string(stopAt));
    EXPECT_EQ(smNumCallTicks, stopAt ? 3 : 5);
  }
}

// Defined anew between runs, the new code runs; defined anew during a run
// (at pass 3), the passes after it run the new code.
TEST_F(SmNumExpand, AFunctionDefinedAnewRunsItsNewCode) {
  const struct {
    std::string body;
    bool expanded;
    float value;
  } versions[] = {
      {"INTEGER x, k, p\nREAL r\np = smne_probe(1)\nk = x * 2\nRETURN k + r", true, 10.5f},
      {"INTEGER x, k, p\nREAL r, h\np = smne_probe(1)\nh = r * 4\nk = x - h\nRETURN k * h", true, 6.0f},
      {"INTEGER x, k, p\nREAL r\nSTRING s[2]\np = smne_probe(1)\nk = x * 3\nRETURN k - r", false, 14.5f},
  };
  for (const auto& v : versions) {
    define(v.body);
    SmNumCallRun compiled;
    EXPECT_EQ(runOnce("smne_f(5, 0.5)", &compiled, v.body), v.expanded) << v.body;
    ASSERT_EQ(compiled.type, SM_TYPE_REAL) << v.body;
    EXPECT_EQ(compiled.r, v.value) << v.body;
  }
  // Passes 1 and 2: k + 2i + 0.5 truncated; passes 3 to 5: k + 100i.
  const std::string first = "INTEGER x, k, p\nREAL r\np = smne_probe(1)\nk = x * 2\nRETURN k + r";
  smNumExpandRedefinition = "FUNCTION smne_f(x, r)\nINTEGER x, k, p\nREAL r\nk = x * 100\nRETURN k\nEND FUNCTION\n";
  define(first);
  const SmNumCallRun compiled = smNumCallRun("smne_loop(5)");
  ASSERT_EQ(compiled.type, SM_TYPE_INTEGER);
  EXPECT_EQ(compiled.i, 2 + 4 + 300 + 400 + 500);
  EXPECT_EQ(compiled.errors, 0);
  define(first);
  smNumCallExpectSame(compiled, smNumCallGeneral("smne_loop(5)"), "defined during the run");
}

// A frame at the depth limit reports the call of smne_f in its first
// statement, and a nearly full stack the statement whose entries do not
// fit, as the general path does.
TEST_F(SmNumExpand, TheDepthLimitAndAFullStackAreReportedWhereTheGeneralPathReportsThem) {
  define("INTEGER x, k\nREAL r\nk = x + r\nRETURN k");
  const struct {
    const char* call;
    int code;
  } cases[] = {{"smne_deep(1)", 7000026}, {"smne_full(1)", 7000114}};
  for (const auto& c : cases) {
    const SmNumCallRun compiled = smNumCallRun(c.call);
    EXPECT_EQ(compiled.lastCode, c.code) << c.call;
    EXPECT_EQ(compiled.type, SM_TYPE_NONE) << c.call;
    smNumCallExpectSame(compiled, smNumCallGeneral(c.call), c.call);
    EXPECT_EQ(SmFuncInUse(SmFuncFind("smne_deep")), 0);
    EXPECT_EQ(SmFuncInUse(SmFuncFind("smne_full")), 0);
  }
  // The depth limit is reported at the call of smne_f, line 3.
  const SmNumCallRun deep = smNumCallRun("smne_deep(1)");
  const auto heading = std::find(deep.lines.begin(), deep.lines.end(), "Call traceback...");
  ASSERT_TRUE(heading != deep.lines.end() && heading + 1 != deep.lines.end());
  EXPECT_NE(heading[1].find("Function SMNE_DEEP, Line Number 3"), std::string::npos) << heading[1];
}

// The functions of bench_sm, worked by hand.
TEST_F(SmNumExpand, TheBenchmarkFunctionsGiveTheValuesWorkedByHand) {
  for (int n : {1, 7, 300}) {
    std::int32_t a[65] = {};
    std::int32_t framed = 0;
    for (int i = 1; i <= n; ++i) {
      const int j = i % 64 + 1;
      a[j] = (a[j] + (i + j)) % 1000;
      framed += a[j];
    }
    std::int32_t k = 0;
    for (int i = 1; i <= n; ++i) {
      const std::int32_t s = i + k, t = s * 3 - i, u = t % 17 + s;
      const float w = static_cast<float>(u) * 0.5f;
      const float value = static_cast<float>(u + t) - w;
      const float sum = static_cast<float>(k) + value;
      const double d = sum;
      k = static_cast<std::int32_t>(static_cast<float>(d - 100000.0 * std::trunc(d / 100000.0)));
    }
    const struct {
      std::string call;
      std::int32_t value;
    } cases[] = {{"smne_calls_framed(" + std::to_string(n) + ")", framed},
                 {"smne_calls_mixed(" + std::to_string(n) + ")", k}};
    for (const auto& c : cases) {
      const SmNumCallRun compiled = smNumCallRun(c.call);
      ASSERT_EQ(compiled.type, SM_TYPE_INTEGER) << c.call;
      EXPECT_EQ(compiled.i, c.value) << c.call;
      EXPECT_EQ(compiled.errors, 0) << c.call;
      smNumCallExpectSame(compiled, smNumCallGeneral(c.call), c.call);
    }
  }
}
