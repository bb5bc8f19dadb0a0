// Result-type table, result index and element positions of the structural-
// solver client's current database, and the result-type block they give.
#include "results/DirectAccess/stvresulttype.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../utilities/isolate.h"
#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/qryutls.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvtrace.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "utilities/memory/mem.h"

namespace {

// Exercises the tables kept for the current database: result types with their data keys, the index
// of where results are stored, and the element positions of each type. The table calls take no
// database argument, so each fixture test first calls rtFresh, which drops all databases, adds one
// and makes it current. Index entries are added first and then sorted by DraStvBuildResultIndex,
// without which key lookups find nothing. The block of a result case finally joins both sides: the
// index says which types exist, and the type records supply their attributes.
int rtFresh(const char* path) {
  DraStvReleaseAllDatabases();
  int id = 0;
  EXPECT_EQ(DraStvAddDatabase(path, &id), 0);
  DraStvSetCurrentDatabase(id);
  return id;
}

// Reads exactly width characters, because names in a block lie in fixed fields one after the
// other. For "Bar Forces" and 70 blanks the last non-blank is at index 9, so 10 characters stay. A
// blank field gives npos, which plus 1 wraps to 0 and yields an empty string.
std::string rtTrimmed(const char* text, int width) {
  std::string s(text, static_cast<size_t>(width));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The databases outlive a single test, so they are released after each one, even when an ASSERT
// ended it early.
class StvResultType : public testing::Test {
 protected:
  void TearDown() override { DraStvReleaseAllDatabases(); }
};

// A record is identified by type id and layer position. The arguments are id, category, layer
// position, data type, associated id, and then the definition row and collector that together make
// one data key.
TEST_F(StvResultType, RecordsPerLayerPositionWithTheirDataKeys) {
  rtFresh("/runs/types.db");
  EXPECT_EQ(DraStvAddResultType(12, 2, 3, 2, 13, 1, 1), 0);
  EXPECT_EQ(DraStvAddResultType(12, 2, 1, 2, 13, 1, 2), 0);
  // Existing record: values kept, a new key in front, a repeated key once.
  EXPECT_EQ(DraStvAddResultType(12, 5, 3, 9, 0, 3, 2), 0);
  EXPECT_EQ(DraStvAddResultType(12, 5, 3, 9, 0, 1, 1), 0);

  int category = -1, dataType = -1, associated = -1;
  ASSERT_EQ(DraStvGetResultTypeInfo(12, 3, &category, &dataType, &associated), 0);
  EXPECT_EQ(std::make_tuple(category, dataType, associated), std::make_tuple(2, 2, 13));
  // Layer position 0: the first record of the id, whatever its position.
  ASSERT_EQ(DraStvGetResultTypeInfo(12, 0, &category, &dataType, &associated), 0);
  EXPECT_EQ(dataType, 2);
  // Only 0 works as "any layer position"; a negative number is looked up like any other and fails.
  EXPECT_EQ(DraStvGetResultTypeInfo(12, -1, &category, &dataType, &associated), 1);
  EXPECT_EQ(DraStvGetResultTypeInfo(12, 7, &category, &dataType, &associated), 1);
  // A miss clears these two outputs. The hits before had left 2 and 13 in them, so the zeros come
  // from the failed calls.
  EXPECT_EQ(std::make_pair(dataType, associated), std::make_pair(0, 0));

  const std::vector<DraStvDataKey>* keys = nullptr;
  ASSERT_EQ(DraStvGetResultTypeDataKeys(12, 3, &keys), 0);
  ASSERT_EQ(keys->size(), 2u);
  EXPECT_EQ((*keys)[0].resDefRow, 3);
  EXPECT_EQ((*keys)[0].collector, 2);
  EXPECT_EQ((*keys)[1].resDefRow, 1);
  int row = -1;
  // Searches the data keys of the record by collector and returns the row: collector 2 was added
  // with row 3. Without a match the row is set to 0 and the status is 1.
  EXPECT_EQ(DraStvFindResultDef(12, 3, 2, &row), 0);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(DraStvFindResultDef(12, 3, 9, &row), 1);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(DraStvFindResultDef(99, 3, 2, &row), 1);
  EXPECT_EQ(DraStvGetResultTypeDataKeys(99, 0, &keys), 1);

  // No current database: additions fail, the info query sets nothing.
  DraStvSetCurrentDatabase(999);
  EXPECT_EQ(DraStvAddResultType(1, 1, 1, 1, 0, 1, 1), 1);
  EXPECT_EQ(DraStvAddResultIndex(1, 0, 1, 1, 1, 1), 1);
  category = -5;
  // Status 0 does not prove that the outputs were filled; without a current database they keep
  // what the caller put in.
  EXPECT_EQ(DraStvGetResultTypeInfo(12, 3, &category, &dataType, &associated), 0);
  EXPECT_EQ(category, -5);
}

// An index key is load case, iteration, type id and layer position. Each key leads to a list of
// locations, a datablock with an ident.
TEST_F(StvResultType, SortedIndexLocationsAndLayerPositions) {
  rtFresh("/runs/index.db");
  // Before the build nothing is found.
  ASSERT_EQ(DraStvAddResultIndex(2, 0, 10001, 1, 4, 1), 0);
  const std::vector<DraStvIndexLocation>* locations = nullptr;
  EXPECT_EQ(DraStvFindResultIndex(2, 0, 10001, 1, &locations), 1);
  EXPECT_EQ(locations, nullptr);
  ASSERT_EQ(DraStvAddResultIndex(2, 0, 10001, 1, 4, 7), 0);  // same datablock: dropped
  ASSERT_EQ(DraStvAddResultIndex(2, 0, 10001, 1, 6, 2), 0);
  // Added out of order on purpose. The list below is 5,3,2,1, which is neither the order of adding
  // nor its reverse, so it must come from sorting.
  for (int lp : {3, 1, 5, 2}) ASSERT_EQ(DraStvAddResultIndex(2, 0, 12, lp, 1, lp), 0);
  // Same type id under another load case, and next under another iteration. Their positions 9 and
  // 8 must not show up in the count or the list for load case 2, iteration 0.
  ASSERT_EQ(DraStvAddResultIndex(1, 0, 12, 9, 1, 1), 0);
  ASSERT_EQ(DraStvAddResultIndex(2, 1, 12, 8, 1, 1), 0);
  DraStvBuildResultIndex();

  ASSERT_EQ(DraStvFindResultIndex(2, 0, 10001, 1, &locations), 0);
  ASSERT_EQ(locations->size(), 2u);
  // The datablock added last comes first. For datablock 4 the ident is still 1, so the first entry
  // won over the later one with 7.
  EXPECT_EQ((*locations)[0].datablock, 6);
  EXPECT_EQ((*locations)[1].datablock, 4);
  EXPECT_EQ((*locations)[1].ident, 1);
  EXPECT_EQ(DraStvHasResultIndex(2, 0, 12, 5), 0);
  EXPECT_EQ(DraStvHasResultIndex(2, 0, 12, 4), 1);
  EXPECT_EQ(DraStvHasResultIndex(2, 1, 12, 9), 1);

  EXPECT_EQ(DraStvCountIndexLayerPositions(2, 0, 12), 4);
  DraListNode* list = nullptr;
  ASSERT_EQ(DraStvListIndexLayerPositions(2, 0, 12, &list), 0);
  EXPECT_EQ(stvfix::TakeIntList(list), (std::vector<int>{5, 3, 2, 1}));
  EXPECT_EQ(DraStvCountIndexLayerPositions(3, 0, 12), 0);

  // Entries added after the build are not in the sorted index.
  ASSERT_EQ(DraStvAddResultIndex(2, 0, 12, 6, 1, 1), 0);
  // Building a second time does not take in the late entry, so everything has to be added before
  // the first build.
  DraStvBuildResultIndex();
  EXPECT_EQ(DraStvHasResultIndex(2, 0, 12, 6), 1);
}

// Counting and listing types work without building the index. Read from the newest entry back,
// load case 1 gives 12, 10011, 12; keeping the first sight of each leaves 12 and 10011. Type 40
// belongs to load case 2.
TEST_F(StvResultType, ResultTypesOfALoadCaseInOrderOfTheMostRecentEntries) {
  rtFresh("/runs/order.db");
  ASSERT_EQ(DraStvAddResultIndex(1, 0, 12, 1, 1, 1), 0);
  ASSERT_EQ(DraStvAddResultIndex(1, 0, 10011, 1, 1, 1), 0);
  ASSERT_EQ(DraStvAddResultIndex(1, 0, 12, 2, 1, 1), 0);
  ASSERT_EQ(DraStvAddResultIndex(2, 0, 40, 1, 1, 1), 0);
  EXPECT_EQ(DraStvCountIndexResultTypes(1, 0), 2);
  // The caller supplies the array, which must have room for the number that the count call
  // returns.
  int ids[2] = {};
  ASSERT_EQ(DraStvListIndexResultTypes(1, 0, ids), 0);
  EXPECT_EQ(ids[0], 12);
  EXPECT_EQ(ids[1], 10011);
}

TEST_F(StvResultType, ElementPositionsOfResultTypesInOrderOfAdding) {
  rtFresh("/runs/rtep.db");
  // The second 4 is dropped and does not move the first one, giving 4, 2, 9.
  for (int ep : {4, 2, 4, 9}) ASSERT_EQ(DraStvAddRtEp(7, ep), 0);
  ASSERT_EQ(DraStvAddRtEp(8, 1), 0);
  EXPECT_EQ(DraStvCountRtEp(7), 3);
  EXPECT_EQ(DraStvCountRtEp(5), 0);
  DraListNode* list = nullptr;
  ASSERT_EQ(DraStvListRtEp(7, &list), 0);
  EXPECT_EQ(stvfix::TakeIntList(list), (std::vector<int>{4, 2, 9}));
  DraStvSetCurrentDatabase(999);
  // Adding without a current database reports 0 here, unlike result types and index entries, which
  // report 1. The count shows that no position is there.
  EXPECT_EQ(DraStvAddRtEp(7, 1), 0);
  EXPECT_EQ(DraStvCountRtEp(7), 0);
}

// The location follows from the id range: below 10000 it is 2, from 10001 to 19999 it is 1, and
// from 20001 it is 4. The bare offsets 10000 and 20000 belong to no row; they fail and leave the
// output at -7.
TEST(StvResultTypeIds, LocationsAndSkips) {
  const int cases[][3] = {{1, 0, 2},     {0, 0, 2},     {9999, 0, 2},   {10001, 0, 1},
                          {19999, 0, 1}, {20001, 0, 4}, {10000, 1, -7}, {20000, 1, -7}};
  for (const auto& c : cases) {
    int location = -7;
    EXPECT_EQ(DraStvResultLocation(c[0], &location), c[1]) << c[0];
    EXPECT_EQ(location, c[2]) << c[0];
  }
  DraJobParams params;
  DraParamsSetValue(&params, 7, "OFF");  // no rotations
  DraParamsSetValue(&params, 8, "OFF");  // no invariants
  DraParamsSetValue(&params, 9, "ON");   // principal directions
  DraStvSetResultOptions(&params);
  // With rotations off, secondary 6 (rotational) is skipped for displacements while secondary 5
  // (translational) stays.
  EXPECT_EQ(DraStvSkipNodalResult(87, 6), 1);
  EXPECT_EQ(DraStvSkipNodalResult(87, 5), 0);
  EXPECT_EQ(DraStvSkipElementResult(12, 0), 1);
  EXPECT_EQ(DraStvSkipElementResult(19, 0), 1);
  EXPECT_EQ(DraStvSkipElementResult(8, 0), 0);
  EXPECT_EQ(DraStvSkipElementResult(6, 0), 0);
  DraJobParams none;
  // The options are kept between calls, as the skip queries take only name codes. Default
  // parameters replace them here so that later tests do not run with these settings.
  DraStvSetResultOptions(&none);

  // 80 characters for a name and one for the terminator. The label call returns names without
  // trailing blanks, while the two Qry calls below pad to the full 80.
  char primary[81], secondary[81];
  DraStvResultTypeLabel(10001, primary, secondary);
  EXPECT_STREQ(primary, "Displacements");
  EXPECT_STREQ(secondary, "Translational");
  DraStvResultTypeLabel(20004, primary, secondary);
  EXPECT_STREQ(primary, "Grid Point Moments");
  EXPECT_STREQ(secondary, "Applied Loads");
  char padded[81];
  QryGetPrimaryResultName(169, padded);
  // A code without a name gives 80 blanks, not an empty string.
  EXPECT_EQ(std::string(padded), std::string(80, ' '));
  QryGetSecondaryResultName(164, padded);
  EXPECT_EQ(std::string(padded), "NonLinear Output" + std::string(64, ' '));
  DraStvResultTypeLabel(10000, primary, secondary);
  EXPECT_STREQ(primary, "");
  EXPECT_STREQ(secondary, "");
}

// The block lists each type of the case's load case and iteration once, newest index entry first,
// with fixed 80-character names and one array per attribute.
TEST_F(StvResultType, BlockOfAResultCase) {
  const int db = rtFresh("/runs/block.db");
  ASSERT_EQ(DraStvAddLoadCase(0, 1, 1, "STATIC", "", ""), 0);
  int rc = 0;
  const int step = 0;
  // Whatever adding the result case prints is captured and thrown away.
  testing::internal::CaptureStdout();
  ASSERT_EQ(DraStvAddResultCase(1, 1, 1, &step, 0, 0, &rc), 0);
  testing::internal::GetCapturedStdout();
  int loadCase = 0, iteration = -1;
  // The index knows load cases and iterations but not result case ids, so the keys behind rc are
  // needed before entries can be added.
  ASSERT_EQ(DraStvGetResultCaseKeys(rc, &loadCase, &iteration), 0);

  // Element bar forces (rotational, real) on two layer positions, one record
  // of category 5, and nodal rotational magnitudes.
  const int bar = DraStvElemResultTypeId(2);
  ASSERT_EQ(DraStvAddResultType(bar, 5, 1, 2, 0, 2, 1), 0);
  ASSERT_EQ(DraStvAddResultType(bar, 5, 2, 2, 0, 2, 1), 0);
  // Id 10006 is nodal row 6. In collector 3 its partner is row 8, hence the associated id 10008.
  ASSERT_EQ(DraStvAddResultType(10006, 1, 1, 2, 10008, 6, 3), 0);
  ASSERT_EQ(DraStvAddResultIndex(loadCase, iteration, bar, 1, 1, 1), 0);
  ASSERT_EQ(DraStvAddResultIndex(loadCase, iteration, bar, 2, 1, 1), 0);
  ASSERT_EQ(DraStvAddResultIndex(loadCase, iteration, 10006, 1, 2, 1), 0);
  DraStvBuildResultIndex();

  DraResultTypeData block;
  block.resultCaseId = rc;
  int status = -1;
  DraStvGetResultTypes(db, &block, &status);
  ASSERT_EQ(status, 0);
  // Three index entries make two types, since the bar forces are entered once for each of two
  // layer positions.
  ASSERT_EQ(block.count, 2);
  EXPECT_EQ(block.ids[0], 10006);
  EXPECT_EQ(block.ids[1], bar);
  EXPECT_EQ(rtTrimmed(block.primaryNames, 80), "Displacements");
  EXPECT_EQ(rtTrimmed(block.secondaryNames, 80), "Rotational");
  // The second name starts at character 80, directly after the first field.
  EXPECT_EQ(rtTrimmed(block.primaryNames + 80, 80), "Bar Forces");
  EXPECT_EQ(block.numericForms[0], 3);
  EXPECT_EQ(block.dataTypes[1], 2);
  EXPECT_EQ(block.entityTypes[0], 1);
  EXPECT_EQ(block.entityTypes[1], 2);  // composite given as element
  EXPECT_EQ(block.associatedTypes[0], 10008);
  EXPECT_EQ(block.cidTypeFlags[0], 1);
  EXPECT_EQ(block.cidTypeFlags[1], 1);
  DraStvFreeResultTypeData(&block);
  // Freeing resets the count and the pointers but keeps the result case id, so the same block can
  // be filled again for that case.
  EXPECT_EQ(block.count, 0);
  EXPECT_EQ(block.ids, nullptr);
  EXPECT_EQ(block.resultCaseId, rc);
  DraStvFreeResultTypeData(&block);  // again: harmless

  // A result type of the index without a record: status 1.
  ASSERT_EQ(DraStvFreeDatabase(db), 0);
  const int db2 = rtFresh("/runs/block2.db");
  ASSERT_EQ(DraStvAddLoadCase(0, 1, 1, "STATIC", "", ""), 0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(DraStvAddResultCase(1, 1, 1, &step, 0, 0, &rc), 0);
  testing::internal::GetCapturedStdout();
  // These keys were read from the first database. They fit because the same calls on a fresh
  // database give the same load case and iteration.
  ASSERT_EQ(DraStvAddResultIndex(loadCase, iteration, 10001, 1, 1, 1), 0);
  DraStvBuildResultIndex();
  DraResultTypeData orphan;
  orphan.resultCaseId = rc;
  DraStvGetResultTypes(db2, &orphan, &status);
  EXPECT_EQ(status, 1);
  // A failed call can still leave a block with entries, so the caller has to free it in this case
  // too.
  EXPECT_EQ(orphan.count, 1);
  DraStvFreeResultTypeData(&orphan);

  // An unknown result case: empty block, status 0.
  DraResultTypeData none;
  none.resultCaseId = 424242;
  DraStvGetResultTypes(db2, &none, &status);
  EXPECT_EQ(status, 0);
  // As status 0 is also the answer for an unknown case, only the count tells whether there is
  // anything to read.
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.ids, nullptr);
}

TEST(StvResultTypeDump, RecordAndBlockDumpsGoToMyProc) {
  const IsolatedRun run = RunIsolated({{"DRASTV_DEBUG", "MY_PROC,stdout"}}, [] {
    DraStvSetDebug("/nonexistent/model.db", 0);
    int id = 0;
    DraStvAddDatabase("/runs/dump.db", &id);
    DraStvSetCurrentDatabase(id);
    int lp = 0;
    // Both calls write to lp, so the record below uses the second position. That is why the dump
    // shows position 2 with the name "Middle".
    DraStvAddLayerPosition(10, 0, &lp);
    DraStvAddLayerPosition(3, 0, &lp);
    DraStvAddResultType(20003, 1, lp, 2, 0, 3, 1);
    DraStvDumpResultTypes();
    DraResultTypeData block;
    // Only the case id is set. The dump of an empty block is its heading, the count 0 and the id.
    block.resultCaseId = 7;
    DraStvDumpResultTypeData(&block);
  });
  EXPECT_EQ(run.out,
            "************** Result Type Table ***********\n"
            "Number of Result Type enbtries = 1\n"
            " Result Type ID = \"20003\"\n"
            " Result Type category = \"1\"\n"
            " Result Type primary name = \"(30)\" \"Grid Point Forces               \"\n"
            " Result Type secondary name = \"(55)\" \"Applied Loads                   \"\n"
            " Layer Position ID = \"2\" ( \"Middle      \" )\n"
            " Associated Result Type ID = \"0\"\n"
            " Result Type Class = \"2\" \n"
            " Data Key attributes\n"
            " ------------------- \n\n"
            " Res Def ID = \"3\"\n"
            " Entry Def ID = \"1\"\n"
            " ****************************************************\n"
            " *                                                  *\n"
            " *           Dumping Result Types                   *\n"
            " *                                                  *\n"
            " ****************************************************\n\n"
            " num of result types : 0\n"
            " resultcase   id     : 7\n"
            "\n");
  // Makes the same kind of record but selects CLNT output, so the empty result shows that the dump
  // depends on the chosen kind and not only on the destination.
  const IsolatedRun off = RunIsolated({{"DRASTV_DEBUG", "CLNT,stdout"}}, [] {
    DraStvSetDebug("/nonexistent/model.db", 0);
    int id = 0;
    DraStvAddDatabase("/runs/dump.db", &id);
    DraStvSetCurrentDatabase(id);
    DraStvAddResultType(20003, 1, 1, 2, 0, 3, 1);
    DraStvDumpResultTypes();
  });
  EXPECT_EQ(off.out, "");
}

}  // namespace
