// The solver client's database table and its load-case and result-case
// tables, with the blocks handed to the transport.
#include "results/DirectAccess/stvdatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../utilities/isolate.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/qryutls.h"
#include "results/DirectAccess/stvtrace.h"

namespace {

// A fresh database, current.
int stvFresh(const char* path) {
  // The table outlives a single test, so entries left by an earlier one go first. A path still
  // registered would come back with status 2 instead of the 0 expected below.
  DraStvReleaseAllDatabases();
  int id = 0;
  EXPECT_EQ(DraStvAddDatabase(path, &id), 0);
  // The calls that add load cases and result cases take no database id and work on the current
  // database. Without this step they would refuse with status 1.
  DraStvSetCurrentDatabase(id);
  return id;
}

// The text fields are blank-padded to a fixed width, so the caller passes the width and no
// terminator is relied on. A field of blanks alone gives an empty string.
std::string stvText(const char* field, int width) {
  std::string s(field, static_cast<size_t>(width));
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

TEST(StvDatabase, RegistrationIdsAndFlags) {
  DraStvReleaseAllDatabases();
  int a = 0, b = 0, again = 0;
  ASSERT_EQ(DraStvAddDatabase("/runs/a.db", &a), 0);
  ASSERT_EQ(DraStvAddDatabase("/runs/b.db", &b), 0);
  // Only the distance between the ids is checked, because the counter goes on from whatever
  // earlier tests registered.
  EXPECT_EQ(b, a + 1);
  // A path that is already registered gives status 2, but the id is still filled in with that of
  // the existing entry.
  EXPECT_EQ(DraStvAddDatabase("/runs/a.db", &again), 2);
  EXPECT_EQ(again, a);
  // Registering a path and attaching it are separate steps: the flag stays 0 until it is set by
  // path.
  EXPECT_EQ(DraStvIsDatabaseAttached("/runs/a.db"), 0);
  EXPECT_EQ(DraStvSetDatabaseAttached("/runs/a.db"), 0);
  EXPECT_EQ(DraStvIsDatabaseAttached("/runs/a.db"), 1);
  EXPECT_EQ(DraStvSetDatabaseAttached("/runs/none.db"), 1);
  EXPECT_EQ(DraStvSetDatabaseInfo("/runs/b.db", 8193, 2024, 1), 0);
  EXPECT_EQ(DraStvSetDatabaseInfo("/runs/none.db", 1, 1, 1), 1);
  DraStvSetDesignDatabase(b);
  EXPECT_EQ(DraStvIsDesignDatabase(b), 1);
  EXPECT_EQ(DraStvIsDesignDatabase(a), 0);
  EXPECT_EQ(DraStvSetCurrentDatabase(b), 0);
  ASSERT_NE(DraStvCurrentDatabase(), nullptr);
  EXPECT_EQ(DraStvCurrentDatabase()->bufferSize, 8193);
  EXPECT_EQ(DraStvCurrentDatabaseId(), b);
  // An id that is not registered leaves no database current.
  EXPECT_EQ(DraStvSetCurrentDatabase(b + 100), 0);
  EXPECT_EQ(DraStvCurrentDatabase(), nullptr);
  EXPECT_EQ(DraStvCurrentDatabaseId(), 0);
  // With no current database an add reports failure, while the count below just gives 0. A count
  // of 0 therefore does not tell an empty database from none at all.
  EXPECT_EQ(DraStvAddLoadCase(0, 1, 1, "t", "s", "l"), 1);
  EXPECT_EQ(DraStvCountLoadCases(), 0);
  // Ids are never given twice, also after every entry was released.
  DraStvReleaseAllDatabases();
  EXPECT_EQ(DraStvDatabaseCount(), 0);
  int c = 0;
  ASSERT_EQ(DraStvAddDatabase("/runs/a.db", &c), 0);
  // The path is the one that had id a, yet it gets a new id: with a = 1 and b = 2, c is 3. An id
  // kept from before the release cannot match the new entry.
  EXPECT_EQ(c, b + 1);
  DraStvReleaseAllDatabases();
}

TEST(StvDatabase, KeysOfLoadCasesAndResultCases) {
  // The third argument enters the key only when the first is positive: 4 * 10000 + 3 = 40003. For
  // 0 or -1 the key is the plain subcase number 3.
  EXPECT_EQ(DraStvSubcaseKey(0, 3, 4), 3);
  EXPECT_EQ(DraStvSubcaseKey(-1, 3, 4), 3);
  EXPECT_EQ(DraStvSubcaseKey(2, 3, 4), 40003);
  // The first argument counts in steps of 100000 and the second is added to it: 1 * 100000 + 1. A
  // third argument of 2 raises the first by 200, which gives 201 * 100000 + 1 = 20100001.
  EXPECT_EQ(DraStvResultCaseKey(1, 1, 0), 100001);
  EXPECT_EQ(DraStvResultCaseKey(1, 1, 2), 1 + (1 + 100 * 2) * 100000);
  // The second argument may not pass 100000. Otherwise 1 and 100001 would add up to 200001, which
  // is also the key of 2 and 1.
  EXPECT_EQ(DraStvResultCaseKey(1, 100001, 0), DRA_STV_NO_ID);
  EXPECT_EQ(DraStvResultCaseKey(1, 100000, 0), 100000 + 100000);
  EXPECT_EQ(DraStvResultCaseKey(1, 1, -1), DRA_STV_NO_ID);
}

TEST(StvDatabase, LoadCasesComeOutInIdOrder) {
  const int db = stvFresh("/runs/lc.db");
  DraJobParams params;
  // With parameter 40 on, the block's names are taken from the titles. With null options, as in
  // the dump test below, they read "Load Case 9" instead.
  DraParamsSetValue(&params, 40, "ON");
  DraStvSetResultOptions(&params);
  EXPECT_EQ(DraStvAddLoadCase(0, 5, 1, "FIVE", "sub5", "lab5"), 0);
  EXPECT_EQ(DraStvAddLoadCase(0, 1, 2, "ONE", "sub1", "lab1"), 0);
  EXPECT_EQ(DraStvAddLoadCase(0, 3, 1, "THREE", "", ""), 0);
  // Present already: the first texts stay.
  EXPECT_EQ(DraStvAddLoadCase(0, 5, 1, "OTHER", "", ""), 0);
  const std::string longTitle(200, 'T');
  // The first argument is positive, so the key is 4 * 10000 + 7 = 40007. The title of 200
  // characters is cut to the field's 128.
  EXPECT_EQ(DraStvAddLoadCase(1, 7, 4, longTitle.c_str(), "", ""), 0);
  int code = -5;
  DraStvLoadCaseRecord* r = DraStvFindLoadCase(40007, &code);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(std::string(r->title, DRA_STV_TEXT), std::string(128, 'T'));
  EXPECT_EQ(DraStvFindLoadCase(2, &code), nullptr);
  // A miss also writes the code: it becomes 0 and does not keep the 4 of the lookup before.
  EXPECT_EQ(code, 0);

  DraLoadCaseData block;
  int status = -1;
  DraStvGetLoadCases(db, &block, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(block.count, 4);
  EXPECT_EQ((std::vector<int>(block.ids, block.ids + 4)), (std::vector<int>{1, 3, 5, 40007}));
  EXPECT_EQ((std::vector<int>(block.sequence, block.sequence + 4)), (std::vector<int>{1, 2, 3, 4}));
  // The types follow the sorted ids and are not the codes passed to the add: load case 40007 was
  // added with code 4 and has type 1, while load case 1 keeps its 2.
  EXPECT_EQ((std::vector<int>(block.types, block.types + 4)), (std::vector<int>{2, 1, 1, 1}));
  // Index 2 is load case 5, so its name starts at 160 and its description at 512. The description
  // joins title, subtitle and label with line breaks.
  EXPECT_EQ(stvText(block.names + 80 * 2, 80), "FIVE");
  EXPECT_EQ(stvText(block.descriptions + 256 * 2, 256), "FIVE\nsub5\nlab5");
  EXPECT_STREQ(block.analysisCodeName, "TKV.Stavrik");
  DraStvFreeLoadCaseData(&block);
  EXPECT_EQ(block.count, 0);
  EXPECT_EQ(block.ids, nullptr);
  DraStvFreeLoadCaseData(&block);  // a second free is harmless

  // An unknown database gives an empty block and status 0.
  DraStvGetLoadCases(db + 1000, &block, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(block.count, 0);
  EXPECT_EQ(block.names, nullptr);
  DraStvReleaseAllDatabases();
}

TEST(StvDatabase, ResultCasesInInsertionOrderWithTheirRecordsWritten) {
  const int db = stvFresh("/runs/rc.db");
  ASSERT_EQ(DraStvAddLoadCase(0, 1, 4, "MODES", "", ""), 0);
  const float freq = 12.5f;
  const int mode = 3;
  int id = 0;
  testing::internal::CaptureStdout();
  // The value is passed by pointer and the third argument tells its type: 2 reads a float, 1 an
  // int. The two must agree. The id is 1 * 100000 + 2.
  EXPECT_EQ(DraStvAddResultCase(1, 2, 2, &freq, 0, 0, &id), 0);
  EXPECT_EQ(id, 100002);
  EXPECT_EQ(DraStvAddResultCase(1, 1, 1, &mode, 4, 0, &id), 0);
  EXPECT_EQ(id, 100001);
  EXPECT_EQ(DraStvAddResultCase(1, 1, 1, &mode, 4, 0, &id), 0);  // present: written again
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Native RC ID = 100002\nParent SC ID = 1\nSOL400 Step  = 0\nSec ID( float ) = 12.500000\n"
            "Need to dump global_var_table later.\n\n"
            "Native RC ID = 100001\nParent SC ID = 1\nSOL400 Step  = 4\nSec ID( int ) = 3\n"
            "Need to dump global_var_table later.\n\n"
            "Native RC ID = 100001\nParent SC ID = 1\nSOL400 Step  = 4\nSec ID( int ) = 3\n"
            "Need to dump global_var_table later.\n\n");
  EXPECT_EQ(DraStvAddResultCase(1, 100001, 1, &mode, 0, 0, &id), 1);
  EXPECT_EQ(id, DRA_STV_NO_ID);
  EXPECT_EQ(DraStvAddResultCaseGlobalVar(100002, 5, 12.5f), 0);
  EXPECT_EQ(DraStvAddResultCaseGlobalVar(100002, 3, 2.0f), 0);
  // Variables hang on a result case that must exist already; an unknown id is refused with 1.
  EXPECT_EQ(DraStvAddResultCaseGlobalVar(999, 3, 2.0f), 1);
  int lc = 0, iteration = -1;
  EXPECT_EQ(DraStvGetResultCaseKeys(100002, &lc, &iteration), 0);
  EXPECT_EQ(lc, 1);
  EXPECT_EQ(iteration, 0);
  EXPECT_EQ(DraStvGetResultCaseKeys(5, &lc, &iteration), 1);
  int section = 0;
  DraListNode* vars = nullptr;
  EXPECT_EQ(DraStvGetResultCase(100001, &lc, &section, &vars), 0);
  EXPECT_EQ(section, 3);
  int status = 0;
  // Variable 3 was added to 100002 only, so the list of 100001 does not have it. The value is then
  // 0 and only the status, 10002, shows the miss.
  EXPECT_EQ(QryUtlsGetGlobalVarValue(vars, 3, &status), 0.0f);
  EXPECT_EQ(status, 10002);
  char label[80];
  DraStvGetResultCaseLabel(100002, label);
  EXPECT_EQ(stvText(label, 80), "Normal Modes, Mode number = 2, Frequency = 12.5");

  DraResultCaseData block;
  // The load case id is an input of the block and must be set before the call; the rest is filled
  // in.
  block.loadCaseId = 1;
  DraStvGetResultCases(db, &block, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(block.count, 2);
  // Unlike load cases, result cases are not sorted: 100002 was added first and stays first. Adding
  // 100001 twice left one entry, hence the count of 2.
  EXPECT_EQ(block.ids[0], 100002);
  EXPECT_EQ(block.ids[1], 100001);
  EXPECT_EQ(stvText(block.names, 80), "Normal Modes, Mode number = 2, Frequency = 12.5");
  DraStvFreeResultCaseData(&block);
  // The free clears the arrays but keeps the load case id, so the same block can be filled again.
  EXPECT_EQ(block.loadCaseId, 1);
  EXPECT_EQ(block.ids, nullptr);
  block.loadCaseId = 77;  // a load case without result cases
  DraStvGetResultCases(db, &block, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(block.count, 0);
  // Releasing the database frees its tables: no database is current after.
  EXPECT_EQ(DraStvFreeDatabase(db), 0);
  EXPECT_EQ(DraStvCurrentDatabase(), nullptr);
  EXPECT_EQ(DraStvCountResultCases(1), 0);
}

TEST(StvDatabase, BlockDumpsFollowTheMyProcSwitch) {
  // The switch is an environment variable and the dump setting lasts for the process, so the run
  // gets a process of its own.
  const IsolatedRun run = RunIsolated({{"DRASTV_DEBUG", "MY_PROC,stdout"}}, [] {
    DraLoadCaseData empty;
    DraStvDumpLoadCaseData(&empty);  // dump not open yet: nothing
    DraStvSetDebug("x", 0);
    DraStvSetResultOptions(nullptr);  // title description off: short names
    int id = 0;
    DraStvAddDatabase("/runs/dump.db", &id);
    DraStvSetCurrentDatabase(id);
    DraStvAddLoadCase(0, 9, 1, "NINE", "", "");
    DraLoadCaseData block;
    int status = 0;
    DraStvGetLoadCases(id, &block, &status);
    DraStvDumpLoadCaseData(&block);
    DraStvFreeLoadCaseData(&block);
    DraResultCaseData rc;
    rc.loadCaseId = 9;
    // This block was never filled, so the dump shows its initial count of 0 beside the id set
    // above.
    DraStvDumpResultCaseData(&rc);
  });
  const std::string banner =
      " ****************************************************\n"
      " *                                                  *\n";
  // One load-case banner for two dump calls shows that the first wrote nothing. The description is
  // printed 80 characters wide: NINE, two line breaks for the empty subtitle and label, then 74
  // blanks.
  EXPECT_EQ(run.out, banner + " *           Dumping Load Cases                     *\n" +
                         " *                                                  *\n"
                         " ****************************************************\n\n"
                         " num of loadcases : 1\n\n"
                         " loadcase id      : 9\n"
                         " load seq num     : 1\n"
                         " loadcase name    :Load Case 9                     \n"
                         " loadcase dsc     :NINE\n\n" +
                         std::string(74, ' ') +
                         "\n"
                         " anal code name   :TKV.Stavrik\n\n" +
                         banner + " *           Dumping Result Cases                   *\n" +
                         " *                                                  *\n"
                         " ****************************************************\n\n"
                         " num of resultcases :0\n"
                         " loadcase id        : 9\n\n");
}

}  // namespace
