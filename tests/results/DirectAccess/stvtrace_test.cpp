// The structural-solver client's dump file, debug levels, trace lines and
// result options. The dump file is opened once per process, so each case
// runs in a child process of its own.
#include "results/DirectAccess/stvtrace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../../utilities/isolate.h"
#include "results/DirectAccess/draparams.h"

namespace {

// The level is the digit after the keyword in a comma-separated list, matched without regard to
// case. A listed keyword is on at level 1 at least, so CLNT, CLNT0 and CLNTx all give 1. A keyword
// that is not listed, an empty value and a null one give 0.
TEST(StvTrace, DebugLevelTable) {
  const struct {
    const char* value;
    const char* keyword;
    int level;
  } cases[] = {
      {"CLNT3,stdout", "CLNT", 3}, {"clnt3,stdout", "CLNT", 3}, {"CLNT3,stdout", "MAP", 0},
      {"CLNT0", "CLNT", 1},        {"CLNT", "CLNT", 1},         {"CLNTx", "CLNT", 1},
      {"MAP,TABLE9", "TABLE", 9},  {"MAP,TABLE9", "MAP", 1},    {"", "CLNT", 0},
      {nullptr, "CLNT", 0},        {"SRVR2", "SRVR", 2},        {"my_proc5", "MY_PROC", 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DraStvDebugLevel(c.value, c.keyword), c.level) << (c.value ? c.value : "null") << " " << c.keyword;
}

// Lower-case clnt3 turns category 8 on at level 3 and leaves the other queried categories at 0.
// STDOUT takes the place of a dump path, so the unusable directory in the attached path does no
// harm.
TEST(StvTrace, StdoutDumpAndLevelsFromTheVariable) {
  const IsolatedRun run = RunIsolated({{"DRASTV_DEBUG", "clnt3,STDOUT"}}, [] {
    DraStvSetDebug("/nonexistent/model.db", 0);
    std::printf("levels %d %d %d %d %d %d %d\n", DraStvDebugFlag(1), DraStvDebugFlag(2), DraStvDebugFlag(3),
                DraStvDebugFlag(4), DraStvDebugFlag(5), DraStvDebugFlag(6), DraStvDebugFlag(8));
    // A category that is off has a null file, which is how callers learn not to write.
    std::printf("same %d %d\n", DraStvDebugFile(8) == stdout ? 1 : 0, DraStvDebugFile(2) == nullptr ? 1 : 0);
    FILE* dump = DraStvTraceBegin("DraStvProbe");
    DraStvTraceStr(dump, "DraStvProbe", "path", "model.db");
    // The end call writes the status right-aligned in ten columns before the END line: 4012370
    // gets three spaces in front of it, and 0 gets nine.
    DraStvTraceEnd(dump, "DraStvProbe", 4012370);
    // Standard output stays set when the dump file is closed.
    DraStvCloseDumpFile();
    std::printf("open %d\n", DraStvDumpOpen() ? 1 : 0);
    std::fflush(stdout);
  });
  EXPECT_EQ(run.out,
            "levels 0 0 0 0 0 0 3\nsame 1 1\n"
            "DraStvProbe: <DEBUG> <BEGIN>\nDraStvProbe: path model.db\nDraStvProbe: error   4012370\n"
            "DraStvProbe: <DEBUG> <END>\nopen 1\n");
  EXPECT_EQ(run.err, "DRASTV_DEBUG=\"stdout\"\n");
}

// Without stdout in the variable, the dump goes to the attached path plus .dump. CLNT has no digit
// and gives 1, TABLE2 gives 2, and category 4 takes its 7 from DRA_DEBUG_OPTION.
TEST(StvTrace, FileDumpBesideTheAttachedPathAndClosing) {
  // The process id keeps runs at the same time from sharing one dump file.
  const std::string base = IsolateTmpDir() + "/stvtrace_" + std::to_string(getpid());
  const IsolatedRun run = RunIsolated({{"DRASTV_DEBUG", "CLNT,TABLE2"}, {"DRA_DEBUG_OPTION", "7"}}, [base] {
    DraStvSetDebug(base.c_str(), 0);
    std::printf("%d %d %d\n", DraStvDebugFlag(8), DraStvDebugFlag(2), DraStvDebugFlag(4));
    FILE* dump = DraStvTraceBegin("DraStvConnect");
    DraStvTraceEnd(dump, "DraStvConnect", 0);
    // A real file is closed and announced on standard error, unlike standard output, which stays
    // open.
    DraStvCloseDumpFile();
    std::printf("open %d\n", DraStvDumpOpen() ? 1 : 0);
    // A category that is off writes nothing.
    DraStvTraceStr(DraStvDebugFile(1), "DraStvConnect", "x", "y");
  });
  EXPECT_EQ(run.out, "1 2 7\nopen 0\n");
  EXPECT_EQ(run.err, "DRASTV_DEBUG=\"" + base + ".dump\"\nClosing the dump file\n");
  EXPECT_EQ(IsolateReadFile(base + ".dump"),
            "DraStvConnect: <DEBUG> <BEGIN>\nDraStvConnect: error         0\nDraStvConnect: <DEBUG> <END>\n");
  // The child leaves the dump on disk, so it is removed here once its text has been compared.
  std::remove((base + ".dump").c_str());
}

TEST(StvTrace, UncreatableDumpFileFallsBackToStandardError) {
  const IsolatedRun run = RunIsolated({{"DRASTV_DEBUG", "CLNT1"}}, [] {
    DraStvSetDebug("/nonexistent-dir/model.db", 0);
    FILE* dump = DraStvTraceBegin("DraStvInitServer");
    std::printf("%d\n", dump == stderr ? 1 : 0);
  });
  EXPECT_EQ(run.out, "1\n");
  // Searched for rather than compared whole, because the trace now shares standard error with
  // other messages.
  EXPECT_NE(run.err.find("DraStvInitServer: <DEBUG> <BEGIN>"), std::string::npos) << run.err;
}

TEST(StvTrace, NoVariableNoDump) {
  const IsolatedRun run = RunIsolated({}, [] {
    // Clears values inherited from the shell that runs the tests. This happens in the child, so
    // the parent's environment is unchanged.
    unsetenv("DRASTV_DEBUG");
    unsetenv("DRA_DEBUG_OPTION");
    DraStvSetDebug("model.db", 0);
    FILE* dump = DraStvTraceBegin("DraStvConnect");
    // Tracing with the null file must write nothing and not crash, since callers pass on what the
    // begin call returned.
    DraStvTraceEnd(dump, "DraStvConnect", 0);
    std::printf("%d %d\n", DraStvDumpOpen() ? 1 : 0, dump == nullptr ? 1 : 0);
  });
  EXPECT_EQ(run.out, "0 1\n");
  EXPECT_EQ(run.err, "");
}

// Indexes 7, 8 and 9 say what to include while the getters say what to skip, so ON gives 0 and OFF
// gives 1. ONLY counts as included.
TEST(StvTrace, ResultOptionsFromJobParameters) {
  DraJobParams params;
  DraParamsSetValue(&params, 7, "ON");
  DraParamsSetValue(&params, 8, "OFF");
  DraParamsSetValue(&params, 9, "ONLY");
  DraParamsSetValue(&params, 10, "Centroidal");
  DraParamsSetValue(&params, 11, "0.25");
  DraParamsSetValue(&params, 12, "1e-3");
  DraParamsSetValue(&params, 40, "ON");
  DraStvSetResultOptions(&params);
  EXPECT_EQ(DraStvSkipRotations(), 0);
  EXPECT_EQ(DraStvSkipInvariants(), 1);
  EXPECT_EQ(DraStvSkipPrincipal(), 0);
  EXPECT_EQ(DraStvNodalPositions(), 0);
  EXPECT_EQ(DraStvCentroidalPositions(), 1);
  EXPECT_FLOAT_EQ(DraStvGetResultOptions().divisionTolerance, 0.25f);
  EXPECT_FLOAT_EQ(DraStvGetResultOptions().numericalTolerance, 1e-3f);
  EXPECT_EQ(DraStvTitleDescription(), 1);
  // A new connection clears what the previous one set.
  DraJobParams other;
  // Index 7 is left unset here, and rotations are then skipped just as with OFF.
  DraParamsSetValue(&other, 10, "Nodal values");
  DraStvSetResultOptions(&other);
  EXPECT_EQ(DraStvNodalPositions(), 1);
  EXPECT_EQ(DraStvCentroidalPositions(), 0);
  EXPECT_EQ(DraStvSkipRotations(), 1);
  EXPECT_EQ(DraStvTitleDescription(), 0);
  EXPECT_EQ(DraStvGetResultOptions().divisionTolerance, 0.0f);
}

// Status 0 is a value found, 1 an index out of range and 2 an index without a readable value. Both
// failures empty the caller's buffer, which is why it is filled with junk first.
TEST(DraParams, GetValueStatuses) {
  DraJobParams params;
  char value[DRA_PARAM_VALUE_ROOM] = "junk";
  EXPECT_EQ(DraParamsGetValue(&params, 44, value), 1);
  EXPECT_STREQ(value, "");
  EXPECT_EQ(DraParamsGetValue(&params, -1, value), 1);
  EXPECT_EQ(DraParamsGetValue(&params, 3, value), 2);  // record without its index
  // 257 characters is the longest value that reads back. One more gives status 2 and an empty
  // text, neither a cut value nor the earlier one.
  DraParamsSetValue(&params, 3, std::string(257, 'v').c_str());
  EXPECT_EQ(DraParamsGetValue(&params, 3, value), 0);
  EXPECT_EQ(std::string(value), std::string(257, 'v'));
  DraParamsSetValue(&params, 3, std::string(258, 'v').c_str());
  std::strcpy(value, "junk");
  EXPECT_EQ(DraParamsGetValue(&params, 3, value), 2);
  EXPECT_STREQ(value, "");
  EXPECT_FALSE(DraParamsSetValue(&params, 44, "x"));
}

}  // namespace
