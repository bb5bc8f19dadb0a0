// Attaching a solver database through the structural-solver client against
// the stand-in server: a fixture database with two statics subcases,
// displacements and rod forces, its grids and elements, read through the
// whole connection; the database check, the solver command, the server
// memory and the output-file probe, against values worked by hand.
#include "results/DirectAccess/stvconnect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../../utilities/isolate.h"
#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/qryelempos.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvmodel.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"

namespace {

class StvConnect : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(folder.SetUp("stvcon", "bracket"));
    dir = folder.dir, master = folder.master;
  }
  void TearDown() override { folder.TearDown(); }

  StandInDatablock& add(const char* name, int type, int key) { return stvfix::AddDatablock(server, name, type, key); }

  // Displacements and rod forces of statics subcases 1 and 2, grids 1 and
  // 2 and one rod element between them.
  void fixture() {
    add("OUGV1", 12, 7).relations["subindex"] =
        stvfix::RelationWords({stvfix::StaticsIdent(1, 0, 1, 0, 2), stvfix::StaticsIdent(1, 0, 2, 0, 2)});
    add("OEF1", 12, 8).relations["subindex"] =
        stvfix::RelationWords({stvfix::StaticsIdent(4, 1, 1, 0, 1), stvfix::StaticsIdent(4, 1, 2, 0, 1)});
    StandInDatablock& geom1 = add("GEOM1", 5, 9);
    geom1.keyRecord = {1, 1, 2, 1};
    geom1.keyedRecords = {{1, stvfix::GridRecord(1, 0, 0, 0, 0)}, {2, stvfix::GridRecord(2, 1, 0, 0, 3)}};
    StandInDatablock& geom2 = add("GEOM2", 5, 10);
    geom2.keyRecord = {11, 48};
    geom2.keyedRecords = {{11, {8, 48, 0, 0, 101, 1, 1, 2}}};
    for (StandInDatablock& d : server.datablocks) d.identTexts[{"TITLE", 1}] = "TENSION";
  }

  stvfix::SolverFolder folder;
  StvStandIn server;
  std::string dir, master;
};

TEST_F(StvConnect, AFixtureDatabaseIsAttachedWithItsModelAndStateData) {
  fixture();
  // The job asks for rotational results (parameter 7).
  DraJobParams params;
  DraParamsSetValue(&params, 7, "ON");
  int database = 0, status = -1;
  testing::internal::CaptureStdout();
  DraStvConnect(master.c_str(), &params, &database, &status);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0);
  ASSERT_GT(database, 0);
  EXPECT_EQ(DraStvCurrentDatabaseId(), database);
  // The model: grid 2's analysis frame 3, the rod with its two nodes.
  int code = 0, frame = 0;
  DraStvGridFrameInfo(&code, &frame, 2);
  EXPECT_EQ(frame, 3);
  EXPECT_EQ(code, 3);
  DraStvElementRecord rod{};
  ASSERT_EQ(DraStvFindElement(101, &rod), 0);
  EXPECT_EQ(std::vector<int>(rod.nodes, rod.nodes + rod.nodeCount), (std::vector<int>{1, 2}));
  // Load cases 1 and 2, one result case each; the transport's blocks.
  DraLoadCaseData lc;
  int s = -1;
  DraStvGetLoadCases(database, &lc, &s);
  ASSERT_EQ(s, 0);
  ASSERT_EQ(lc.count, 2);
  EXPECT_EQ(std::vector<int>(lc.ids, lc.ids + 2), (std::vector<int>{1, 2}));
  DraStvFreeLoadCaseData(&lc);
  DraResultCaseData rc;
  rc.loadCaseId = 2;
  DraStvGetResultCases(database, &rc, &s);
  ASSERT_EQ(rc.count, 1);
  DraResultTypeData rt;
  rt.resultCaseId = rc.ids[0];
  DraStvGetResultTypes(database, &rt, &s);
  ASSERT_EQ(s, 0);
  // Translations (10001), rotations (10002) and the two rod-force rows.
  std::vector<int> types(rt.ids, rt.ids + rt.count);
  std::sort(types.begin(), types.end());
  std::vector<int> expected = {DraStvElemResultTypeId(1), DraStvElemResultTypeId(2), 10001, 10002};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(types, expected);
  DraStvFreeResultTypeData(&rt);
  DraStvFreeResultCaseData(&rc);
  // Releasing the last database stops the server.
  EXPECT_EQ(DraStvReleaseDatabase(database), 0);
  EXPECT_EQ(DraStvDatabaseCount(), 0);
  EXPECT_EQ(DraStvServerCount(), 0);
}

TEST_F(StvConnect, ADatabaseWithoutLoadCasesLeavesNoEntry) {
  // Only a grid-point stress datablock, which the scan passes over.
  add("OGS1", 12, 7).relations["subindex"] = stvfix::RelationWords({stvfix::StaticsIdent(26, 0, 1, 0, 1)});
  int database = 0, status = -1;
  testing::internal::CaptureStdout();
  DraStvConnect(master.c_str(), nullptr, &database, &status);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, DRA_STV_NO_LOAD_CASE);
  EXPECT_EQ(DraStvDatabaseCount(), 0);
}

TEST_F(StvConnect, DatabaseChecksThatRefuseTheAttachment) {
  fixture();
  struct Case {
    int code, master;
    int status;
  };
  const Case cases[] = {{2, 1, DRA_STV_DBSET_REFUSED}, {0, 0, DRA_STV_DBSET_REFUSED}, {13, 1, DRA_STV_DBSET_REFUSED}};
  for (const Case& c : cases) {
    stvfix::DbsetStatus() = c.code;
    stvfix::DbsetInfo().master = c.master;
    int version[2] = {0, 0}, buffer = -1;
    testing::internal::CaptureStdout();
    const int check = DraStvCheckDbset(master.c_str(), version, &buffer);
    int database = 0, status = -1;
    DraStvConnect(master.c_str(), nullptr, &database, &status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(check, c.master == 1 ? c.code : DRA_STV_NOT_MASTER);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(DraStvDatabaseCount(), 0);
    if (c.master == 0) {
      EXPECT_EQ(buffer, 8193);
      EXPECT_EQ(version[0], 2006);
    }
  }
  // A valid MASTER gives its version and buffer size.
  stvfix::DbsetStatus() = 0;
  stvfix::DbsetInfo().master = 1;
  int version[2] = {0, 0}, buffer = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraStvCheckDbset(master.c_str(), version, &buffer), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(buffer, 8193);
  EXPECT_EQ(version[1], 1);
}

TEST_F(StvConnect, ServerMemoryAndCommand) {
  const struct {
    int buffer;
    const char* memory;
  } sizes[] = {{0, "20MB"}, {8193, "20MB"}, {16384, "20MB"}, {24577, "40MB"}, {32769, "50MB"}};
  for (const auto& s : sizes) {
    char memory[32];
    estimate_memory(memory, s.buffer);
    EXPECT_STREQ(memory, s.memory) << s.buffer;
  }
  setenv("DRASTV_STVR_MEM", "3gb", 1);
  char memory[32];
  estimate_memory(memory, 32769);
  EXPECT_STREQ(memory, "3gb");
  unsetenv("DRASTV_STVR_MEM");
  char command[256];
  SetStavrikCommand("2005", command);
  EXPECT_EQ(std::string(command), dir + "/stavrik");
  setenv("TKVK_STAVRIK_SERVER", "/opt/other", 1);
  SetStavrikCommand("2005", command);
  EXPECT_EQ(std::string(command), dir + "/stavrik");
  unsetenv("DRASTV_POST_STVRCMD");
  SetStavrikCommand(nullptr, command);
  EXPECT_STREQ(command, "/opt/other");
  unsetenv("TKVK_STAVRIK_SERVER");
  testing::internal::CaptureStdout();
  SetStavrikCommand(nullptr, command);
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(command, "");
}

TEST_F(StvConnect, SolverCommandOfTheSettingsFile) {
  const std::string ini = dir + "/KV8_TRANS.INI";
  std::ofstream(ini) << "; solver commands\n"
                        "[Other]\n"
                        "ACommand2005 = /opt/wrong\n"
                        "[ stavrik ]\n"
                        "acommand2005 = \"/opt/stv2005/bin/stavrik\"\n"
                        "ACommand2007=\n"
                        "ACommandStvServer=/opt/stv/bin/stavrik  \n";
  const struct {
    const char* version;
    const char* command;
  } cases[] = {
      {"2005", "/opt/stv2005/bin/stavrik"},  // the version's key, quotes dropped
      {"2007", "/opt/stv/bin/stavrik"},      // an empty value falls back to the server key
      {"2004", "/opt/stv/bin/stavrik"},      // a version without a key
      {"1999", "/opt/stv/bin/stavrik"},      // 2000 or less counts as no version
      {nullptr, "/opt/stv/bin/stavrik"},
  };
  for (const auto& c : cases) {
    char command[256];
    EXPECT_EQ(DraStvSettingsCommand(ini.c_str(), c.version, command), 0);
    EXPECT_STREQ(command, c.command) << (c.version ? c.version : "none");
  }
  char command[256];
  DraStvSettingsCommand((dir + "/missing.ini").c_str(), "2005", command);
  EXPECT_STREQ(command, "");
  // A value longer than the room is cut to it.
  char small[8];
  EXPECT_EQ(DraStvReadSettingsValue(ini.c_str(), "Stavrik", "ACommandStvServer", small, sizeof small), 7);
  EXPECT_STREQ(small, "/opt/st");
  // Without the environment variables the settings file is looked up; in
  // this build the lookup reports and finds none, so the command is empty.
  unsetenv("DRASTV_POST_STVRCMD");
  testing::internal::CaptureStdout();
  SetStavrikCommand("2005", command);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(command, "");
  EXPECT_EQ(out, "!!! UtlWinntGetIniFile stub: we should never come here !!!\n");
}

TEST_F(StvConnect, OutputFileProbeReadsFourRecords) {
  const struct {
    std::vector<std::pair<int, int>> records;
    int op2;
  } cases[] = {
      {{{3, 1}, {0, 3}, {7, 1}, {0, 7}}, 1},
      {{{3, 2}, {0, 3}, {7, 5}, {0, 7}}, 1},  // keys 3 and 7 let other counts
                                              // through
      {{{0, 2}, {0, 3}, {7, 1}, {0, 7}}, 0},
      {{{3, 1}, {0, 3}, {7, 1}, {0, 6}}, 0},
      {{{3, 1}, {0, 3}}, 0},
  };
  int k = 0;
  for (const auto& c : cases) {
    const std::string path = dir + "/run" + std::to_string(k++) + ".op2";
    server.fileRecords[path] = c.records;
    EXPECT_EQ(DraStvIsOp2File(path.c_str()), c.op2) << path;
  }
  EXPECT_EQ(DraStvIsOp2File((dir + "/missing.op2").c_str()), 0);
}

TEST_F(StvConnect, ServerOnlyConnectionGivesTheRunTimeEnvironment) {
  // The server-only connection sends the client's dump to standard output
  // for the rest of the process, so it runs in a process of its own.
  fixture();
  const IsolatedRun run = RunIsolated({}, [this] {
    int database = 0;
    char environment[256];
    const int status = DraStvConServer(master.c_str(), &database, environment);
    DraStvSetCurrentDatabase(database);
    std::printf("\nRESULT %d %d %s %d\n", status, database > 0 ? 1 : 0, environment,
                DraStvCurrentModel() == nullptr ? 1 : 0);
  });
  EXPECT_NE(run.out.find("\nRESULT 0 1 STAVRIK 2006.1 linux64 1\n"), std::string::npos) << run.out;
}

}  // namespace
