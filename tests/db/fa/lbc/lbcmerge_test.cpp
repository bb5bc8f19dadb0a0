// Load cases and LBC queries of a merge database, and the answers for absent rows.
#include <string>

#include "db/fa/lbc/lbcmerge.h"
#include "db/fa/lc/dblccombine.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergelc.h"
#include "db/util/dbsession.h"
#include "tests/db/util/imdb/imdbTestUtil.h"
#include "tests/db/merge/mergeTestUtil.h"

namespace {

// Fills a second database with two load cases and a combination of them, then reads them through
// the pdmMerge calls. SetUp has to open that database before creating the cases and calls
// mergeOther last; the ids it keeps are what the tests compare against. The second test asks for
// an LBC that does not exist and checks that the current database stays the same.
class LbcMergeTest : public misctest::MergeSession {
 protected:
  void SetUp() override {
    MergeSession::SetUp();
    openOther("merge_loads.db");
    ASSERT_EQ(DbCreateLoadCase("FIRST", 0, "one", 0, nullptr, "", 0.0f, nullptr, &first_), 0);
    ASSERT_EQ(DbCreateLoadCase("SECOND", 0, "two", 0, nullptr, "", 2.5f, nullptr, &second_), 0);
    const int members[2] = {first_, second_};
    // 1.0 / 3.0 changes when narrowed to float, so the exact comparison of scales[1] later shows
    // that the factor stayed in double precision.
    const double factors[2] = {0.1, 1.0 / 3.0};
    ASSERT_EQ(DbCreateLoadCaseCombineD("BOTH", "sum", 2, members, factors, &combined_), 0);
    mergeOther();
  }
  int first_ = 0, second_ = 0, combined_ = 0;
};

TEST_F(LbcMergeTest, LoadCasesWithTheirCombinationsInDoublePrecision) {
  EXPECT_GE(pdmMergeCountLoadCases(), 3);
  EXPECT_EQ(pdmMergeMaxLoadCaseId(), combined_);
  pdmMergeLoadCaseRecord* lc = nullptr;
  ASSERT_EQ(pdmMergeGetLoadCaseByName("SECOND", &lc), 0);
  EXPECT_EQ(lc->id, second_);
  EXPECT_STREQ(lc->description, "two");
  // 2.5 is exact in binary, so comparing floats for equality is sound here.
  EXPECT_EQ(lc->mapVariable, 2.5f);
  ASSERT_EQ(pdmMergeCountCombinedCases(combined_), 2);
  int ids[2];
  double scales[2];
  ASSERT_EQ(pdmMergeGetCombinedCases(combined_, ids, scales), 2);
  EXPECT_EQ(ids[0], first_);
  EXPECT_EQ(ids[1], second_);
  EXPECT_EQ(scales[1], 1.0 / 3.0);
  EXPECT_EQ(pdmMergeCountCombinedCases(first_), 0);
  // An absent id marks the record and gives its status; a second read overwrites the first.
  ASSERT_EQ(pdmMergeGetLoadCase(first_, &lc), 0);
  pdmMergeLoadCaseRecord* again = nullptr;
  EXPECT_EQ(pdmMergeGetLoadCase(999, &again), PDM_MERGE_STS_NO_LOAD_CASE);
  // Both reads hand out the same record, so lc now shows id -1 although it was filled for first_.
  // Copy what is needed before the next read.
  EXPECT_EQ(again, lc);
  EXPECT_EQ(lc->id, -1);
  EXPECT_EQ(pdmMergeCountAssignedLoadSets(999), 0);
  EXPECT_EQ(pdmMergeCountCombinedCases(999), 0);
}

TEST_F(LbcMergeTest, AbsentLbcsGiveTheirAnswersAndTheOpenDatabaseStaysCurrent) {
  Db* session = Db::getCurrent();
  EXPECT_EQ(pdmMergeCountLbcs(), 0);
  KdbRef<Lbc> lbc;
  EXPECT_EQ(pdmMergeLookupLbc(5, lbc), 1);
  EXPECT_EQ(pdmMergeFirstLbcData(5), 0);
  EXPECT_EQ(pdmMergeNextLbcData(), nullptr);
  DbLbcRecord record{};
  record.id = 77;
  EXPECT_EQ(pdmMergeGetLbc(5, &record), 13000213);
  // The 77 set beforehand is still there, so a failed read leaves the caller's id alone.
  EXPECT_EQ(record.id, 77);
  EXPECT_EQ(Db::getCurrent(), session);
  int flag = -1;
  EXPECT_EQ(pdmMergeLbcAppRegionsUnmixed(5, &flag), 0);
  // An absent LBC has no regions to mix, so the call succeeds and answers 1.
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(Db::getCurrent(), session);
}

}  // namespace
