// The application region of an LBC as one pick-list text, with the list
// processor installed as the list services.
#include <string>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcappregtext.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "lp/eval/lphandle.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/applist.h"

namespace {

// Installs the list services for each test and removes them afterwards. The helpers turn the text
// result into a std::string and create the evaluated regions that the text can include.
class LbcAppRegText : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    LpRegisterAppListServices();
  }
  void TearDown() override {
    // The services are registered globally, so they are taken out before the base fixture closes
    // down and do not reach tests of other fixtures.
    AppSetListServices(nullptr);
    LbcDbTest::TearDown();
  }
  // The text of GetOneLbcAppReg, or "<null>"; the status in *status.
  static std::string text(int lbc, const char* selection, int addAssFem, int* status) {
    // Starting from null lets a call that delivers no text be told from one that delivers an empty
    // text. The caller owns the buffer, so its content is copied before it is freed.
    char* out = nullptr;
    *status = GetOneLbcAppReg(lbc, selection, addAssFem, &out);
    std::string s = out ? std::string(out) : std::string("<null>");
    MemFree(MEM_APPL_APP, out, __FILE__, __LINE__);
    return s;
  }
  // Creates the evaluated FE region of one entity and ties it to application region appRegionId,
  // which decides whether a selection picks it up. The return type is void because the ASSERT
  // macros return from the function.
  static void evaluated(int lbc, int kind, int id, int sub, int appRegionId) {
    KdbRef<LbcFemRegion> region;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, kind, id, sub, region), 0);
    ASSERT_EQ(DbLbcFemRegionSetAttributes(region, lbc, 1, 1, 0, appRegionId, 1, 1), 0);
  }
};

// The digits of the selection name the regions to join. For "12" node 7 is in both regions and is
// written once, while element 5 and its sub-entity 5.2 are different entries and both stay. Ids
// come out in ascending order, so 6, 5 reads "5 6".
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
  // A region without entities and an empty selection both give an empty text with status 0, even
  // with an addAssFem of 5. LBC 0, or an addAssFem of 2 with a region selected, gives -1 and no
  // text.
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
    // 99 is not among the expected statuses, so a status that was never written would show up.
    int status = 99;
    EXPECT_EQ(text(c.lbc, c.selection, c.addAssFem, &status), c.text) << c.selection << " " << c.addAssFem;
    EXPECT_EQ(status, c.status) << c.selection << " " << c.addAssFem;
  }
}

// Node 7 is both an application entity and an evaluated one, and must appear once. Node 8 comes
// only from evaluation. Element 3 belongs to region 2, so it is added for "12" but not for "1",
// although region 2 has no application entities of its own.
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

// The bulk creation accepts kind 77; it is the text that cannot name it. One such entity fails the
// whole region, so the valid node 7 is not returned as a partial text.
TEST_F(LbcAppRegText, KindOutsideTheTableIsRejected) {
  const int lbc = makeLbc("odd");
  const int kinds[2] = {123, 77}, ids[2] = {7, 3}, subs[2] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, kinds, ids, subs), 0);
  int status = 0;
  EXPECT_EQ(text(lbc, "1", 0, &status), "<null>");
  EXPECT_EQ(status, -1);
}

TEST_F(LbcAppRegText, WithoutListServicesTheFailureIsReturned) {
  // Undoes what SetUp installed. Without the services the list status itself is returned, not the
  // -1 used for bad arguments.
  AppSetListServices(nullptr);
  const int lbc = makeLbc("one");
  const int kinds[1] = {123}, ids[1] = {7}, subs[1] = {0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 1, kinds, ids, subs), 0);
  int status = 0;
  EXPECT_EQ(text(lbc, "1", 0, &status), "<null>");
  EXPECT_EQ(status, APP_LIST_STS_ABSENT);
}

// The script form writes into a script value instead of handing out a buffer, so the value must be
// a virtual string with its storage allocated before the call.
TEST_F(LbcAppRegText, ScriptFormStoresTheTextIntoTheValue) {
  SmInit();
  const int lbc = makeLbc("one");
  const int kinds[2] = {123, 124}, ids[2] = {7, 2}, subs[2] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, kinds, ids, subs), 0);
  SmValue cell;
  SmSymbInit(&cell);
  cell.dataType = SM_TYPE_STRING;
  cell.flags = SM_FLAG_VIRTUAL_STRING;
  ASSERT_EQ(SmVirtStrAllocate(&cell, 1), 0);
  EXPECT_EQ(GetOneLbcAppRegKVS(lbc, "1", 0, &cell), 0);
  // The pointer refers to the string held by the cell, so the text is compared before the cell is
  // used again and freed.
  int maxLen = 0, count = 0;
  char* p = nullptr;
  SmSymbGetStrPtr(&cell, 0, &maxLen, &count, &p);
  EXPECT_STREQ(p, "Node 7 Element 2");
  EXPECT_EQ(GetOneLbcAppRegKVS(0, "1", 0, &cell), -1);
  SmVirtStrFree(&cell, 1);
}

// Kind 154 with sub-entity 3 needs the element's topology to be named. On the four-node surface
// element it becomes face 1, edge 3, so the text is "Element 5.1.3"; on the bar the same input
// gives -1 and no text.
TEST_F(LbcAppRegText, ElementEdgesOfSurfaceElementsNameTheirFaceAndEdge) {
  // The topologies have to exist before the elements that refer to them by id, and the nodes
  // before the connectivity that uses them.
  ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            0);
  ASSERT_EQ(DbFCreateElemTopology(24, "BAR2", 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            0);
  int nodeIds[4] = {1, 2, 3, 4}, frames[4] = {};
  const double xyz[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  int dup = 0;
  ASSERT_EQ(DbCreateNodes(4, frames, frames, xyz, 0, nodeIds, &dup), 0);
  int elemIds[2] = {5, 6};
  // The connectivity has four places per element, so the two-node bar fills its row with zeros: 1,
  // 2, 3, 4 for element 5 and 1, 2, 0, 0 for element 6.
  const int tops[2] = {4, 24}, zeros[2] = {}, conn[8] = {1, 2, 3, 4, 1, 2, 0, 0};
  ASSERT_EQ(DbFCreateElems(2, 4, tops, zeros, zeros, conn, 0, elemIds, &dup), 0);
  const int quad = makeLbc("quad"), bar = makeLbc("bar");
  // Both LBCs get the same kind and sub-entity number, so the different results come from the
  // element topology alone.
  const int kinds[1] = {154}, quadIds[1] = {5}, barIds[1] = {6}, subs[1] = {3};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(quad, 1, 1, kinds, quadIds, subs), 0);
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(bar, 1, 1, kinds, barIds, subs), 0);
  int status = 99;
  EXPECT_EQ(text(quad, "1", 0, &status), "Element 5.1.3");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text(bar, "1", 0, &status), "<null>");
  EXPECT_EQ(status, -1);
}

}  // namespace
