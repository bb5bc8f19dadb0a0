// Runs of script text compiled and with every instruction on the general
// path (`!!idebug memveropcode`), and the check that both give the same
// value, messages, lines written and counted calls.
#pragma once

#include <gtest/gtest.h>
#include <sys/time.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "sm/execute/smexe.h"
#include "sm/execute/smexepure.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "utilities/message/message.h"

// What one run gives: its value, the messages, the lines written, the calls
// a test counted and the call depth after it.
struct SmBothRun {
  int type = SM_TYPE_NONE;
  std::int32_t i = 0;
  float r = 0.0f;
  int errors = 0;
  int lastCode = 0;
  int runs = 0;
  int depth = 0;
  std::vector<std::string> lines;
};

inline std::vector<std::string>* smBothLines = nullptr;
inline void smBothCapture(const char* text) {
  if (smBothLines) smBothLines->push_back(text ? text : "");
}
inline void smBothCaptureTitled(const char*, const char* text) { smBothCapture(text); }

// Runs text, capturing what it writes; counter (if any) is set to 0 before
// and read into runs after.
inline SmBothRun smBothRun(const std::string& text, int* counter = nullptr) {
  SmBothRun run;
  SmMsgLastClear();
  if (counter) *counter = 0;
  const int errors = SmGetErrCounts(0);
  smBothLines = &run.lines;
  UiTextHook oldMessage = UiSetMessageHook(smBothCapture);
  UiTextHook oldInfo = UiSetInfoHook(smBothCapture);
  UiSetErrorHooks(smBothCaptureTitled, smBothCaptureTitled, nullptr);
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text.c_str(), &cell);
  UiSetMessageHook(oldMessage);
  UiSetInfoHook(oldInfo);
  UiSetErrorHooks(nullptr, nullptr, nullptr);
  smBothLines = nullptr;
  run.type = cell.dataType & SM_TYPE_MASK;
  if (run.type == SM_TYPE_INTEGER) run.i = cell.value.i;
  if (run.type == SM_TYPE_REAL) run.r = cell.value.r;
  SmSymbFree(&cell);
  run.errors = SmGetErrCounts(0) - errors;
  run.lastCode = errors == SmGetErrCounts(0) ? 0 : SmMsgLastCode();
  run.runs = counter ? *counter : 0;
  run.depth = SmExeCallDepth();
  SmMsgFirstClear();
  return run;
}

// The same run with every instruction on the general path.
inline SmBothRun smBothGeneral(const std::string& text, int* counter = nullptr) {
  SmExecString("!!idebug memveropcode\n", nullptr);
  SmBothRun run = smBothRun(text, counter);
  SmExecString("!!idebug off memveropcode\n", nullptr);
  return run;
}

inline void smBothAlarm(int) { SmAddInterrupt(SmInterruptRunThreshold(), 0); }

// The run, compiled or on the general path, with an interrupt arriving 30 ms
// after its start.
inline SmBothRun smBothInterrupted(const std::string& text, bool general) {
  struct sigaction action {};
  action.sa_handler = smBothAlarm;
  struct sigaction old {};
  sigaction(SIGALRM, &action, &old);
  itimerval timer{};
  timer.it_value.tv_usec = 30000;
  setitimer(ITIMER_REAL, &timer, nullptr);
  SmBothRun run = general ? smBothGeneral(text) : smBothRun(text);
  timer = itimerval{};
  setitimer(ITIMER_REAL, &timer, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  return run;
}

inline void smBothExpectSame(const SmBothRun& a, const SmBothRun& b, const std::string& what) {
  EXPECT_EQ(a.type, b.type) << what;
  EXPECT_EQ(a.i, b.i) << what;
  EXPECT_EQ(a.r, b.r) << what;
  EXPECT_EQ(a.errors, b.errors) << what;
  EXPECT_EQ(a.lastCode, b.lastCode) << what;
  EXPECT_EQ(a.runs, b.runs) << what;
  EXPECT_EQ(a.depth, -1) << what;
  EXPECT_EQ(b.depth, -1) << what;
  EXPECT_EQ(a.lines, b.lines) << what;
}

// Runs the statements one after the other, every one from the same fresh
// definitions of script (reset first), as they run and on the general path,
// and expects both alike. Answers how many of the statements failed.
inline int smBothCompare(const std::string& script, const std::vector<std::string>& statements, const std::string& what,
                         void (*reset)()) {
  std::vector<SmBothRun> runs[2];
  for (const bool general : {false, true}) {
    reset();
    SmExecString(script.c_str(), nullptr);
    for (const std::string& s : statements) runs[general ? 1 : 0].push_back(general ? smBothGeneral(s) : smBothRun(s));
  }
  int failed = 0;
  for (size_t i = 0; i < statements.size(); ++i) {
    smBothExpectSame(runs[0][i], runs[1][i], what + "\n" + statements[i]);
    failed += runs[0][i].errors > 0 ? 1 : 0;
  }
  return failed;
}

// The random numbers of the generated programs: the same sequence for a seed
// on every platform.
struct SmBothRandom {
  std::uint32_t state;
  explicit SmBothRandom(std::uint32_t seed) : state(seed) {}
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
};

// A fixture of register-tier tests: an initialised interpreter without
// functions, and the general path left off after each test.
class SmBothTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SmFuncClear(nullptr);
  }
  void TearDown() override {
    SmExecString("!!idebug off memveropcode\n", nullptr);
    SmFuncClear(nullptr);
    SmMsgFirstClear();
  }
  // Whether the function runs on registers.
  static bool qualifies(const char* name) {
    SmFunction* fn = SmFuncFind(name);
    return fn && SmExePureQualifies(fn) == 1;
  }
};
