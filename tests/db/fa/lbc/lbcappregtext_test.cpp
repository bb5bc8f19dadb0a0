// The application region of an LBC as one pick-list text, with the list
// processor installed as the list services.
#include <string>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcappregtext.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "lp/eval/lphandle.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/applist.h"

namespace {

class LbcAppRegText : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    LpRegisterAppListServices();
  }
  void TearDown() override {
    AppSetListServices(nullptr);
    LbcDbTest::TearDown();
  }
  // The text of GetOneLbcAppReg, or "<null>"; the status in *status.
  static std::string text(int lbc, const char* selection, int addAssFem, int* status) {
    char* out = nullptr;
    *status = GetOneLbcAppReg(lbc, selection, addAssFem, &out);
    std::string s = out ? std::string(out) : std::string("<null>");
    MemFree(MEM_APPL_APP, out, __FILE__, __LINE__);
    return s;
  }
  static void evaluated(int lbc, int kind, int id, int sub, int appRegionId) {
    KdbRef<LbcFemRegion> region;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, kind, id, sub, region), 0);
    ASSERT_EQ(DbLbcFemRegionSetAttributes(region, lbc, 1, 1, 0, appRegionId, 1, 1), 0);
  }
};

TEST_F(LbcAppRegText, SelectedRegionsAsOneTextWithoutDuplicates) {
  const int lbc = makeLbc("pins", lbctest::kTypeTwoRegion);
  const int kinds1[3] = {123, 124, 124}, ids1[3] = {7, 6, 5}, subs1[3] = {0, 0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 3, kinds1, ids1, subs1), 0);
  const int kinds2[3] = {123, 123, 153}, ids2[3] = {7, 9, 5}, subs2[3] = {0, 0, 2};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 2, 3, kinds2, ids2, subs2), 0);
  const int empty = makeLbc("empty");
  struct Case {
    int lbc;
    const char* selection;
    int addAssFem;
    int status;
    const char* text;
  };
  const Case cases[] = {
      {lbc, "1", 0, 0, "Node 7 Element 5 6"},
      {lbc, "2", 0, 0, "Node 7 9 Element 5.2"},
      {lbc, "12", 0, 0, "Node 7 9 Element 5 6 5.2"},
      {lbc, "3", 0, 0, ""},
      {lbc, "", 0, 0, ""},
      {lbc, "", 5, 0, ""},
      {empty, "1", 0, 0, ""},
      {0, "1", 0, -1, "<null>"},
      {lbc, "1", 2, -1, "<null>"},
  };
  for (const Case& c : cases) {
    int status = 99;
    EXPECT_EQ(text(c.lbc, c.selection, c.addAssFem, &status), c.text) << c.selection << " " << c.addAssFem;
    EXPECT_EQ(status, c.status) << c.selection << " " << c.addAssFem;
  }
}

TEST_F(LbcAppRegText, EvaluatedRegionsOfTheSelectedRegionsAreAddedOnce) {
  const int lbc = makeLbc("pins", lbctest::kTypeTwoRegion);
  const int kinds[1] = {123}, ids[1] = {7}, subs[1] = {0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 1, kinds, ids, subs), 0);
  evaluated(lbc, 123, 7, 0, 1);
  evaluated(lbc, 123, 8, 0, 1);
  evaluated(lbc, 124, 3, 0, 2);
  int status = 99;
  EXPECT_EQ(text(lbc, "1", 1, &status), "Node 7 8");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text(lbc, "1", 0, &status), "Node 7");
  EXPECT_EQ(text(lbc, "12", 1, &status), "Node 7 8 Element 3");
  EXPECT_EQ(status, 0);
}

TEST_F(LbcAppRegText, KindOutsideTheTableIsRejected) {
  const int lbc = makeLbc("odd");
  const int kinds[2] = {123, 77}, ids[2] = {7, 3}, subs[2] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, kinds, ids, subs), 0);
  int status = 0;
  EXPECT_EQ(text(lbc, "1", 0, &status), "<null>");
  EXPECT_EQ(status, -1);
}

TEST_F(LbcAppRegText, WithoutListServicesTheFailureIsReturned) {
  AppSetListServices(nullptr);
  const int lbc = makeLbc("one");
  const int kinds[1] = {123}, ids[1] = {7}, subs[1] = {0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 1, kinds, ids, subs), 0);
  int status = 0;
  EXPECT_EQ(text(lbc, "1", 0, &status), "<null>");
  EXPECT_EQ(status, APP_LIST_STS_ABSENT);
}

}  // namespace
