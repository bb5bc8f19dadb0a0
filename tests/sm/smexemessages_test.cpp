// Scripts whose statuses and messages come from tracing, compiling into a
// library, directives and the storage of calls, each run as it runs (a call
// on registers where it qualifies) and with every instruction on the general
// path: both write the lines worked out here by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sm/execute/smexe.h"
#include "sm/interface/smexec.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/sm/smrunboth.h"

namespace {

class SmExeMessages : public SmBothTest {
 protected:
  void SetUp() override {
    SmBothTest::SetUp();
    const char* base = std::getenv("KRV_TEST_TMP");
    scratch_ = std::string(base && *base ? base : "/tmp") + "/smexemessages_" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + scratch_ + "'").c_str()), 0);
    ASSERT_NE(::getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(::chdir(scratch_.c_str()), 0);
    traceMask_ = SmTraceMask();
    char status[128];
    SmTraceSet("NOCALLS NOEXITS NOLINES STDOUT NOSTDERR NOTIMESTAMP", status, sizeof status);
  }
  void TearDown() override {
    // The trace settings as they were: where trace lines go included.
    std::string words = "NOCALLS NOEXITS NOLINES NOSTDOUT NOSTDERR NOTIMESTAMP";
    if (traceMask_ & 3) words += " CALLS";
    if (traceMask_ & 24) words += " EXITS";
    if (traceMask_ & 4) words += " LINES";
    if (traceMask_ & 32) words += " STDOUT";
    if (traceMask_ & 128) words += " STDERR";
    if (traceMask_ & 64) words += " TIMESTAMP";
    char status[128];
    SmTraceSet(words.c_str(), status, sizeof status);
    EXPECT_EQ(SmTraceMask(), traceMask_);
    SmExeMemorySetTotal(0);
    EXPECT_EQ(::chdir(cwd_), 0);
    std::system(("rm -rf '" + scratch_ + "'").c_str());
    SmSymbDeleteGlobal("pt_q");
    SmBothTest::TearDown();
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  // The script run as it runs and on the general path, each from the same
  // definitions: both give the lines and the error count expected.
  void expectBoth(const std::string& definitions, const std::string& script, const std::vector<std::string>& lines,
                  int errors) {
    for (const bool general : {false, true}) {
      SmFuncClear(nullptr);
      SmExecString(definitions.c_str(), nullptr);
      const SmBothRun run = general ? smBothGeneral(script) : smBothRun(script);
      EXPECT_EQ(run.lines, lines) << (general ? "general path" : "as it runs");
      EXPECT_EQ(run.errors, errors) << (general ? "general path" : "as it runs");
      EXPECT_EQ(run.depth, -1);
      EXPECT_EQ(SmExeMemoryHeld(), 0);
    }
  }
  std::string scratch_;
  char cwd_[4096] = {};
  int traceMask_ = 0;
};

const char* const kSmTracedDefinitions =
    "FUNCTION pt_m4(n)\n"
    "  INTEGER n\n"
    "  RETURN mod(n, 4) + 1\n"
    "END FUNCTION\n"
    "FUNCTION pt_loop(n)\n"
    "  INTEGER n, i, k = 0\n"
    "  REAL x = 7.5\n"
    "  FOR (i = 1 TO n)\n"
    "    k = k + mod(i, 3) + pt_m4(i) + mod(x, 2.0)\n"
    "  END FOR\n"
    "  RETURN k\n"
    "END FUNCTION\n";

// Built-ins called inside functions write their trace lines wherever the
// call runs: mod by a constant of an INTEGER variable, of a REAL and of a
// register, in a loop and in a RETURN expression of a function that runs on
// registers when nothing is traced.
TEST_F(SmExeMessages, BuiltInsInsideFunctionsAreTracedOnEveryTier) {
  SmExecString(kSmTracedDefinitions, nullptr);
  ASSERT_TRUE(qualifies("pt_loop"));
  // Untraced: k + mod(i, 3) + mod(i, 4) + 1 + mod(7.5, 2.0), truncated:
  // 0 + 1 + 2 + 1.5 gives 4, then 4 + 2 + 3 + 1.5 gives 10.
  expectBoth(kSmTracedDefinitions, "write_line(pt_loop(2))\n", {"10"}, 0);
  std::vector<std::string> traced = {"!! TRACE level mask is CALLS EXITS NOLINES NOTIMESTAMP", "[Call to   pt_loop]"};
  for (int i = 0; i < 2; ++i) {
    for (const char* line : {" [Call to   mod]", " [Exit from mod]", " [Call to   pt_m4]", "  [Call to   mod]",
                             "  [Exit from mod]", " [Exit from pt_m4]", " [Call to   mod]", " [Exit from mod]"})
      traced.push_back(line);
  }
  for (const char* line : {"[Exit from pt_loop]", "[Call to   write_line]", "10", "[Exit from write_line]",
                           "!! TRACE level mask is NOCALLS NOEXITS NOLINES NOTIMESTAMP"})
    traced.push_back(line);
  expectBoth(kSmTracedDefinitions, "!!trace nostdout calls exits\nwrite_line(pt_loop(2))\n!!trace none\n", traced, 0);
}

// A trace switched on by sys_trace inside a running loop traces the
// built-ins of the calls after it.
TEST_F(SmExeMessages, TraceSwitchedOnInsideALoopTracesTheCallsAfterIt) {
  const std::string definitions = std::string(kSmTracedDefinitions) +
                                  "FUNCTION pt_switch(n)\n"
                                  "  INTEGER n, i, k = 0\n"
                                  "  FOR (i = 1 TO n)\n"
                                  "    k = k + pt_m4(i)\n"
                                  "    IF (i == 2) THEN\n"
                                  "      sys_trace(\"nostdout calls exits\")\n"
                                  "    END IF\n"
                                  "  END FOR\n"
                                  "  RETURN k\n"
                                  "END FUNCTION\n";
  // pt_m4 of 1, 2, 3: 2 + 3 + 4; the third call and its mod traced.
  expectBoth(definitions, "write_line(pt_switch(3))\n!!trace none\n",
             {" [Call to   pt_m4]", "  [Call to   mod]", "  [Exit from mod]", " [Exit from pt_m4]",
              "[Exit from pt_switch]", "[Call to   write_line]", "9", "[Exit from write_line]",
              "!! TRACE level mask is NOCALLS NOEXITS NOLINES NOTIMESTAMP"},
             0);
}

// A compilation into a library started after a statement that failed to
// compile reads its file to the end, and the script goes on after it.
TEST_F(SmExeMessages, CompileIntoGoesOnAfterAnEarlierCompileError) {
  write("pt_src.kvs",
        "FUNCTION pt_ci_one()\n"
        "  RETURN 1\n"
        "END FUNCTION\n"
        "write_line(\"not run\")\n");
  const std::string script =
      "INTEGER pt_q = = 3\n"
      "write_line(\"before\")\n"
      "!!compile pt_src into pt_lib\n"
      "write_line(\"after the compilation\")\n"
      "!!library add pt_lib\n"
      "write_line(pt_ci_one())\n"
      "!!library none\n";
  const std::vector<std::string> lines = {"(KVS) The value does not match the type of: PT_Q",
                                          "Line is \"integer pt_q = = 3\"",
                                          "(KVS) End of statement expected.",
                                          "Line is \"integer pt_q = = 3\"",
                                          "Character is \"=\"",
                                          "Compilation aborted",
                                          "before",
                                          "Compiling: pt_ci_one",
                                          "  Compiled: pt_ci_one",
                                          "(KVS) Only class definitions can be compiled into a file.",
                                          "File: pt_src.kvs, Line: 4",
                                          "Line is \"write_line(\"not run\")\"",
                                          "after the compilation",
                                          "1"};
  for (const bool general : {false, true}) {
    std::remove("pt_lib.plb");
    SmFuncClear(nullptr);
    const SmBothRun run = general ? smBothGeneral(script) : smBothRun(script);
    EXPECT_EQ(run.lines, lines) << general;
    EXPECT_EQ(run.errors, 3) << general;
    EXPECT_FALSE(SmCompileIntoActive());
    SmSymbDeleteGlobal("pt_q");
  }
}

// A malformed or unknown directive is an error counted against the limit:
// it aborts nothing, and the script reads on past the end of the next file.
TEST_F(SmExeMessages, AMalformedDirectiveIsCountedAndTheScriptGoesOn) {
  write("pt_sub.kvs", "write_line(\"in sub\")\n");
  const std::string script =
      "!!bogus word\n"
      "write_line(\"after bogus\")\n"
      "!!input pt_sub\n"
      "write_line(\"after sub\")\n"
      "!!size code two\n"
      "!!input pt_sub\n"
      "write_line(\"after size\")\n";
  SmExecString(("!!path add '" + scratch_ + "'\n").c_str(), nullptr);
  expectBoth("", script,
             {"(KVS) Unknown directive: bogus", "Line is \"!!bogus word\"", "after bogus", "in sub", "after sub",
              "(KVS) The value must be above 0: two", "Line is \"!!size code two\"", "in sub", "after size"},
             2);
  SmExecString(("!!path remove '" + scratch_ + "'\n").c_str(), nullptr);
}

// Local storage of 2 GB or more, and storage that would take the running
// calls' local areas past their total, is never allocated: the call
// reports that memory is short and its run ends; the next statement runs.
TEST_F(SmExeMessages, CallsWhoseStorageCannotBeMadeEndTheRun) {
  const std::string definitions =
      "FUNCTION pt_big(n)\n"
      "  INTEGER n, loc(600000000)\n"
      "  loc(n) = 5\n"
      "  RETURN loc(n)\n"
      "END FUNCTION\n"
      "FUNCTION pt_two(n)\n"
      "  INTEGER n\n"
      "  REAL a(300000000), b(300000000)\n"
      "  a(n) = b(n) + 1\n"
      "  RETURN n\n"
      "END FUNCTION\n"
      "FUNCTION pt_deep(n)\n"
      "  INTEGER n\n"
      "  REAL big(250000)\n"
      "  big(1) = n\n"
      "  IF (n >= 30) THEN\n"
      "    RETURN n\n"
      "  END IF\n"
      "  RETURN pt_deep(n + 1) + big(1) * 0\n"
      "END FUNCTION\n"
      "FUNCTION pt_small(n)\n"
      "  INTEGER n\n"
      "  REAL some(1000)\n"
      "  some(n) = n\n"
      "  RETURN some(n) * 2\n"
      "END FUNCTION\n";
  const std::vector<std::string> failed = {"(KVS) Not enough memory.", "Execution aborted"};
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i) lines.insert(lines.end(), failed.begin(), failed.end());
  lines.push_back("next");
  lines.insert(lines.end(), failed.begin(), failed.end());
  lines.push_back("6.");
  // 1,000,000 bytes a call of pt_deep: 10 MB hold 10 calls, the 11th fails.
  SmExeMemorySetTotal(10000000);
  expectBoth(definitions,
             "write_line(pt_big(3))\n"
             "write_line(\"x\" // pt_big(2))\n"
             "write_line(pt_two(1))\n"
             "write_line(pt_big(2) + 1)\n"
             "write_line(\"next\")\n"
             "write_line(pt_deep(1))\n"
             "write_line(pt_small(3))\n",
             lines, 5);
  // With room for all 30 calls the recursion ends at 30.
  SmExeMemorySetTotal(30 * 1000000);
  expectBoth(definitions, "write_line(pt_deep(1))\n", {"30."}, 0);
}

// Virtual arrays and strings sized in a running call count against the
// same total as the calls' local areas: past it the resize warns that
// memory is short and answers what it could not allocate, the variable
// keeps its data and the script goes on; what a call held is given back
// when it ends.
TEST_F(SmExeMessages, ResizedLocalsCountAgainstTheMemoryTotal) {
  const std::string definitions =
      "FUNCTION pt_vdeep(n)\n"
      "  INTEGER n, k\n"
      "  REAL v(VIRTUAL)\n"
      "  k = sys_allocate_array(v, 1, 250000)\n"
      "  IF (k != 0) THEN\n"
      "    RETURN n * 1000 + k / 250000\n"
      "  END IF\n"
      "  v(250000) = n\n"
      "  IF (n >= 40) THEN\n"
      "    RETURN n\n"
      "  END IF\n"
      "  RETURN pt_vdeep(n + 1) + v(250000) * 0\n"
      "END FUNCTION\n"
      "FUNCTION pt_vgrow()\n"
      "  INTEGER m, k\n"
      "  REAL v(VIRTUAL)\n"
      "  sys_allocate_array(v, 1, 250000)\n"
      "  v(1) = 7\n"
      "  FOR (m = 2 TO 20)\n"
      "    k = sys_reallocate_array(v, 1, m * 250000)\n"
      "    IF (k != 0) THEN\n"
      "      RETURN m * 1000000 + sys_array_hbound(v, 1) / 250000 * 1000 + v(1)\n"
      "    END IF\n"
      "    v(m * 250000) = m\n"
      "  END FOR\n"
      "  RETURN 0\n"
      "END FUNCTION\n"
      "FUNCTION pt_vstr()\n"
      "  INTEGER a, b\n"
      "  STRING s[VIRTUAL]\n"
      "  a = sys_allocate_string(s, 3000000)\n"
      "  b = sys_allocate_string(s, 100)\n"
      "  s = \"abc\"\n"
      "  RETURN a * 10 + b + str_length(s) * 100\n"
      "END FUNCTION\n";
  // The warning and its traceback: the built-in, then the calls from the
  // innermost.
  const auto shortOf = [](const char* builtin, const char* function, int line, int calls) {
    std::vector<std::string> lines = {"===(KVS) Not enough memory.", "Call traceback...",
                                      std::string("     Function ") + builtin};
    for (int i = 0; i < calls; ++i)
      lines.push_back(std::string("     Function ") + function + ", Line Number " + std::to_string(line));
    return lines;
  };
  const auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // 1,000,000 bytes a call: the 11th of 10,500,000 fails (from 1 or 3
  // down) and answers its argument and the 250,000 elements it asked for.
  SmExeMemorySetTotal(10500000);
  expectBoth(definitions, "write_line(pt_vdeep(1))\nwrite_line(pt_vdeep(3))\n",
             join({shortOf("SYS_ALLOCATE_ARRAY", "PT_VDEEP", 4, 11),
                   {"11001."},
                   shortOf("SYS_ALLOCATE_ARRAY", "PT_VDEEP", 4, 11),
                   {"13001."}}),
             0);
  // Growing by 1,000,000 bytes holds the old block beside the new one:
  // 5,000,000 bytes grow to 6,000,000 past the total (11,000,000 at once);
  // the array keeps its 1,250,000 elements and its first value.
  const std::vector<std::string> grown = shortOf("SYS_REALLOCATE_ARRAY", "PT_VGROW", 7, 1);
  expectBoth(definitions, "write_line(pt_vgrow())\nwrite_line(pt_vgrow())\n",
             join({grown, {"6005007."}, grown, {"6005007."}}), 0);
  // A text of 3,000,000 characters takes a block of 4,194,304 bytes, past a
  // total of 2,000,000; then 100 characters fit.
  SmExeMemorySetTotal(2000000);
  expectBoth(definitions, "write_line(pt_vstr())\n",
             join({shortOf("SYS_ALLOCATE_STRING", "PT_VSTR", 4, 1), {"41943340"}}), 0);
  // With the default total every call allocates.
  SmExeMemorySetTotal(0);
  expectBoth(definitions, "write_line(pt_vdeep(1))\n", {"40."}, 0);
}

}  // namespace
