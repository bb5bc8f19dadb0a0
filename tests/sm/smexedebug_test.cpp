// Debugging options of the executor: pickets around variable storage and
// their checks when calls return, memory verification, and the trace of
// temporary blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "sm/execute/smexe.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/parser/smdirective.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

std::vector<std::string>* smDebugLines = nullptr;

void smDebugCapture(const char* text) {
  if (smDebugLines) smDebugLines->push_back(text ? text : "");
}
void smDebugCaptureTitled(const char*, const char* text) { smDebugCapture(text); }

// Runs the text and answers every line it wrote: output, information,
// error lines and traces.
std::vector<std::string> smDebugRun(const std::string& text) {
  SmInit();
  std::vector<std::string> lines;
  smDebugLines = &lines;
  UiTextHook oldMessage = UiSetMessageHook(smDebugCapture);
  UiTextHook oldInfo = UiSetInfoHook(smDebugCapture);
  UiSetErrorHooks(smDebugCaptureTitled, smDebugCaptureTitled, nullptr);
  SmExecString(text.c_str(), nullptr);
  UiSetErrorHooks(nullptr, nullptr, nullptr);
  UiSetInfoHook(oldInfo);
  UiSetMessageHook(oldMessage);
  smDebugLines = nullptr;
  return lines;
}

int smDebugCount(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

// A built-in that writes one byte just past the rounded area of its
// STRING argument, as a faulty host routine would.
void smDebugOverrun(int argc, SmValue* argv, SmValue*) {
  if (argc < 1) return;
  SmValue* v = SmSymbResolve(&argv[0]);
  if (!v || !v->value.p) return;
  const long long rounded = (v->maxLen + 1LL + 3) / 4 * 4;
  static_cast<char*>(v->value.p)[rounded] = 'x';
}

// A built-in that writes within its STRING argument's declared length.
void smDebugFill(int argc, SmValue* argv, SmValue*) {
  if (argc < 1) return;
  SmValue* v = SmSymbResolve(&argv[0]);
  if (!v || !v->value.p) return;
  for (int i = 0; i < v->maxLen; ++i) static_cast<char*>(v->value.p)[i] = 'f';
  static_cast<char*>(v->value.p)[v->maxLen] = '\0';
}

// The block dbg_damage writes past: a block of 8 bytes of the allocator.
char* smDebugBlock = nullptr;

void smDebugDamage(int, SmValue*, SmValue*) {
  if (smDebugBlock) smDebugBlock[8] = 0x5a;  // the first byte of its picket
}

void smDebugRegister() {
  SmBltRegister("dbg_overrun", smDebugOverrun);
  SmBltRegister("dbg_fill", smDebugFill);
  SmBltRegister("dbg_damage", smDebugDamage);
}

class SmExeDebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SmBltAddRegistrar(smDebugRegister);
    SmFuncClear(nullptr);
  }
  void TearDown() override {
    smDebugRun(
        "!!idebug off picketgen picketcheck trace memory memvercall memverline memveropcode\n!!trace stdout none\n");
    SmFuncClear(nullptr);
    SmSymbDeleteGlobal("pk_global");
    SmSymbDeleteGlobal("pk_plain");
  }
};

// A write past a picketed local's area is reported when the built-in that
// wrote it returns, naming the variable; writes inside the area are not.
TEST_F(SmExeDebugTest, PicketCheckNamesTheLocalWrittenPastItsArea) {
  const std::vector<std::string> lines = smDebugRun(
      "!!idebug picketgen picketcheck\n"
      "FUNCTION pk_local()\n"
      "  STRING t[5], u[3]\n"
      "  INTEGER a(4)\n"
      "  dbg_fill(t)\n"
      "  dbg_fill(u)\n"
      "  write_line(t, u)\n"
      "  dbg_overrun(u)\n"
      "END FUNCTION\n"
      "pk_local()\n");
  EXPECT_EQ(smDebugCount(lines, "fffff fff"), 1);
  EXPECT_EQ(smDebugCount(lines, "Storage overwritten in: U"), 1);
  EXPECT_EQ(smDebugCount(lines, "Storage overwritten in"), 1);
}

// Picketed globals: the overrun is found when the script function that
// received the global as its argument returns; a global declared before
// picket generation was on has no pickets and is never reported.
TEST_F(SmExeDebugTest, PicketCheckOfAGlobalWhenAFunctionReturns) {
  const std::vector<std::string> lines = smDebugRun(
      "GLOBAL STRING pk_plain[6]\n"
      "!!idebug picketgen\n"
      "GLOBAL STRING pk_global[6]\n"
      "FUNCTION pk_pass(s)\n"
      "  STRING s[6]\n"
      "  dbg_overrun(s)\n"
      "END FUNCTION\n"
      "!!idebug picketcheck\n"
      "pk_pass(pk_global)\n"
      "!!idebug off picketcheck\n"
      "pk_pass(pk_global)\n");
  // Reported twice with the check on: when dbg_overrun returns and when
  // pk_pass does; not at all with the check off.
  EXPECT_EQ(smDebugCount(lines, "Storage overwritten in: PK_GLOBAL"), 2);
  EXPECT_EQ(smDebugCount(lines, "Storage overwritten in"), 2);
}

// The same for a call made from a loop of another function: the damage is
// reported when dbg_overrun returns and when pk_pass does (7000011, which
// ends the run); with the check off, the loop's calls report nothing.
TEST_F(SmExeDebugTest, PicketCheckAtEveryReturnOfCallsFromALoop) {
  const std::vector<std::string> lines = smDebugRun(
      "!!idebug picketgen\n"
      "GLOBAL STRING pk_global[6]\n"
      "FUNCTION pk_pass(s)\n"
      "  STRING s[6]\n"
      "  dbg_overrun(s)\n"
      "END FUNCTION\n"
      "FUNCTION pk_loop(n)\n"
      "  INTEGER n, i\n"
      "  GLOBAL STRING pk_global[6]\n"
      "  FOR (i = 1 TO n)\n"
      "    pk_pass(pk_global)\n"
      "  END FOR\n"
      "END FUNCTION\n"
      "!!idebug picketcheck\n"
      "pk_loop(3)\n"
      "!!idebug off picketcheck\n"
      "pk_loop(2)\n");
  EXPECT_EQ(smDebugCount(lines, "Storage overwritten in: PK_GLOBAL"), 2);
  EXPECT_EQ(smDebugCount(lines, "Storage overwritten in"), 2);
}

// With the byte-code trace on, each checked variable is named first; an
// intact picket gives no message.
TEST_F(SmExeDebugTest, ByteCodeTraceNamesEachPicketChecked) {
  const std::vector<std::string> lines = smDebugRun(
      "!!trace nostdout\n"
      "!!idebug picketgen picketcheck\n"
      "FUNCTION pk_named()\n"
      "  STRING w[7]\n"
      "  dbg_fill(w)\n"
      "END FUNCTION\n"
      "!!idebug trace\n"
      "pk_named()\n"
      "!!idebug off trace\n");
  EXPECT_EQ(smDebugCount(lines, "--Checking picket on w"), 1);
  EXPECT_EQ(smDebugCount(lines, "Storage overwritten in"), 0);
}

// Picket generation off: nothing is guarded, so nothing is checked.
TEST_F(SmExeDebugTest, NoPicketsWithoutPicketGeneration) {
  const std::vector<std::string> lines = smDebugRun(
      "!!idebug picketcheck\n"
      "FUNCTION pk_bare()\n"
      "  STRING w[7]\n"
      "  dbg_fill(w)\n"
      "  write_line(w)\n"
      "END FUNCTION\n"
      "pk_bare()\n");
  EXPECT_EQ(smDebugCount(lines, "fffffff"), 1);
  EXPECT_EQ(smDebugCount(lines, "Storage overwritten in"), 0);
}

// The temporary trace pairs every block added with its release.
TEST_F(SmExeDebugTest, TemporaryTraceFreesEveryBlockItAdds) {
  const std::vector<std::string> lines = smDebugRun(
      "!!trace nostdout\n"
      "FUNCTION tm_join(a)\n"
      "  STRING a[8]\n"
      "  RETURN a // \"!\"\n"
      "END FUNCTION\n"
      "!!idebug memory\n"
      "write_line(tm_join(\"x\" // \"y\"))\n"
      "!!idebug off memory\n"
      "write_line(tm_join(\"z\"))\n");
  std::map<std::string, int> live;
  int added = 0;
  for (const std::string& line : lines) {
    char block[40];
    int level = 0, kind = 0;
    if (std::sscanf(line.c_str(), "TempAdd %d %d %39s", &level, &kind, block) == 3) {
      ++added;
      ++live[block];
    } else if (std::sscanf(line.c_str(), "TempFree %d %39s", &kind, block) == 2) {
      --live[block];
    }
  }
  EXPECT_GE(added, 2);
  for (const auto& [block, count] : live) EXPECT_EQ(count, 0) << block;
  EXPECT_EQ(smDebugCount(lines, "xy!"), 1);
  EXPECT_EQ(smDebugCount(lines, "z!"), 1);
}

// Memory verification at each statement finds a damaged block of the
// allocator at the statement after the damage, reports it once with a
// traceback naming the function, and turns itself off.
// With the temporary trace on, virtual strings trace each block they
// allocate and free, with the sizes their lengths need.
TEST_F(SmExeDebugTest, TemporaryTraceFollowsVirtualStringBlocks) {
  const std::vector<std::string> lines = smDebugRun(
      "!!trace nostdout\n"
      "!!idebug memory\n"
      "FUNCTION vs_blocks()\n"
      "  STRING v[VIRTUAL]\n"
      "  sys_allocate_string(v, 10)\n"
      "  sys_reallocate_string(v, 100)\n"
      "  sys_allocate_string(v, 5)\n"
      "  sys_free_string(v)\n"
      "END FUNCTION\n"
      "vs_blocks()\n"
      "!!idebug off memory\n");
  std::vector<std::string> events, blocks;
  for (const std::string& line : lines) {
    char block[40];
    long long size = 0;
    if (std::sscanf(line.c_str(), "VStrAlloc %lld %39s", &size, block) == 2) {
      events.push_back("Alloc " + std::to_string(size));
      blocks.push_back(block);
    } else if (std::sscanf(line.c_str(), "VStrFreeX %39s", block) == 1) {
      events.push_back("FreeX");
      blocks.push_back(block);
    } else if (std::sscanf(line.c_str(), "VStrFree %39s", block) == 1) {
      events.push_back("Free");
      blocks.push_back(block);
    }
  }
  // The empty text the call began with goes first; 10 and 100 characters
  // take blocks of 16 and 128 bytes (powers of two), the reallocation
  // frees the old block after copying, and 5 characters take 8 bytes.
  ASSERT_EQ(events, (std::vector<std::string>{"FreeX", "Alloc 16", "Alloc 128", "FreeX", "FreeX", "Alloc 8", "Free"}));
  EXPECT_EQ(blocks[3], blocks[1]);
  EXPECT_EQ(blocks[4], blocks[2]);
  EXPECT_EQ(blocks[6], blocks[5]);
}

// Runs in a child process: 0 when the verification behaved.
int smDebugVerifyChild() {
  MemSetCheckLevel(1, nullptr);
  SmInit();
  SmBltAddRegistrar(smDebugRegister);
  SmFuncClear(nullptr);
  smDebugBlock = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, 8));
  smDebugRun(
      "!!idebug memverline\n"
      "FUNCTION mv_two()\n"
      "  write_line(1)\n"
      "  dbg_damage()\n"
      "  write_line(2)\n"
      "END FUNCTION\n");
  const bool intactFirst = SmExeVerifyMemory() == 1;
  const std::vector<std::string> lines = smDebugRun("mv_two()\nmv_two()\n");
  int reports = 0;
  int tracebacks = 0;
  int twos = 0;
  for (const std::string& line : lines) {
    if (line == "Memory verification error detected, clearing memcheck") ++reports;
    if (line.find("  Function MV_TWO, Line Number") != std::string::npos) ++tracebacks;
    if (line == "2") ++twos;
  }
  const bool off = (SmDirIdebug().memVerify & 15) == 0;
  std::fprintf(stderr, "intact %d reports %d tracebacks %d twos %d off %d\n", intactFirst, reports, tracebacks, twos,
               off);
  return intactFirst && reports == 1 && tracebacks == 1 && off && twos == 2 ? 0 : 1;
}

TEST(SmExeDebugDeathTest, MemoryVerificationReportsDamageOnceAndStops) {
  EXPECT_EXIT(std::exit(smDebugVerifyChild()), ::testing::ExitedWithCode(0), "");
}

// Runs in a child process: 0 when no block the plain loop allocated for a
// function's decoded code, or for a statement's, outlives them.
int smDebugDecodedChild(const std::string& report) {
  MemSetCheckLevel(1, nullptr);
  MemHashInit();
  SmInit();
  SmFuncClear(nullptr);
  smDebugRun(
      "FUNCTION dc_sum(n)\n"
      "INTEGER n, i, s = 0\n"
      "FOR (i = 1 TO n)\n"
      "  s = s + i\n"
      "END FOR\n"
      "write_line(s)\n"
      "RETURN s\n"
      "END FUNCTION\n");
  const std::vector<std::string> lines =
      smDebugRun("dc_sum(4)\ndc_sum(5)\nINTEGER dc_j\nFOR (dc_j = 1 TO 3)\n  write_line(dc_j)\nEND FOR\n");
  SmFuncClear(nullptr);
  MemSetCheckLevel(2, report.c_str());
  MemReportUnfreed();
  std::FILE* f = std::fopen(report.c_str(), "r");
  int plainBlocks = 0;
  if (f) {
    char line[512];
    while (std::fgets(line, sizeof line, f))
      if (std::string(line).find("smexeplain.cpp") != std::string::npos) ++plainBlocks;
    std::fclose(f);
  }
  const bool ran = lines == std::vector<std::string>{"10", "15", "1", "2", "3"};
  std::fprintf(stderr, "ran %d plain blocks %d\n", ran, plainBlocks);
  return ran && plainBlocks == 0 ? 0 : 1;
}

TEST(SmExeDebugDeathTest, DecodedCodeGoesWithItsFunction) {
  const std::string report = ::testing::TempDir() + "sm_decoded_unfreed.txt";
  EXPECT_EXIT(std::exit(smDebugDecodedChild(report)), ::testing::ExitedWithCode(0), "");
  std::remove(report.c_str());
}

// The IDEBUG words set the options the executor acts on.
TEST_F(SmExeDebugTest, IdebugWordsSetTheVerificationMode) {
  struct Case {
    const char* line;
    int mode;
  };
  const Case cases[] = {
      {"!!idebug memvercall\n", 1},
      {"!!idebug memverline\n", 2},
      {"!!idebug memveropcode memverpicket\n", 3 | 64},
      {"!!idebug off memverline on trace\n", 64},
      {"!!idebug memvermalloc off memverpicket\n", 32},
  };
  for (const Case& c : cases) {
    smDebugRun(c.line);
    EXPECT_EQ(SmDirIdebug().memVerify, c.mode) << c.line;
  }
  EXPECT_EQ(SmDirIdebug().trace, 1);
  smDebugRun("!!idebug off memvermalloc trace\n");
  EXPECT_EQ(SmDirIdebug().memVerify, 0);
}

// Lines of a few short items and lines longer than the room write_line
// keeps for its text: the text folds at 80 characters either way.
TEST(SmWriteLine, ShortAndLongLinesFoldAtTheWidth) {
  const std::string a(70, 'a'), b(70, 'b'), c(70, 'c'), d(70, 'd');
  const std::string decl =
      "STRING a[70] = \"" + a + "\", b[70] = \"" + b + "\", c[70] = \"" + c + "\", d[70] = \"" + d + "\"\n";
  const std::string full = a + " " + b + " " + c + " " + d;  // 283 characters
  const struct {
    const char* call;
    std::vector<std::string> lines;
  } cases[] = {
      {"write_line(12, -3.5, \"x\")", {"12 -3.5 x"}},
      {"write_line(a)", {a}},
      {"write_line(a, b)", {a + " " + b.substr(0, 9), b.substr(9)}},
      {"write_line(a, b, c, d)", {full.substr(0, 80), full.substr(80, 80), full.substr(160, 80), full.substr(240)}},
  };
  for (const auto& k : cases) {
    for (int run = 0; run < 2; ++run) {
      const std::vector<std::string> lines = smDebugRun(decl + k.call + "\n");
      EXPECT_EQ(lines, k.lines) << k.call;
    }
  }
}

}  // namespace
