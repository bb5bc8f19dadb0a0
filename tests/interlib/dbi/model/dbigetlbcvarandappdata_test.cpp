// The variables and application regions of one LBC for an analysis-code
// interface, with the contact parameters kept as general-field text.
#include "interlib/dbi/model/dbigetlbcvarandappdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomrec.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

// Checks how the text of a general field, written as a count, that many ids and then their values,
// all split at bars, becomes contact records, and how those join the input rows and regions of an
// LBC. The fixture writes text, rows and regions to a test database; the tests then call the
// reading routines and look at the returned tables. Those tables belong to the library and are
// released by its free calls, so a test reads them before freeing. Refused input is judged by
// status, reset outputs and the text printed.
TEST(DbiFindSubStr, TakesTokensUpToEachBarAndLeavesTheLastInPlace) {
  char text[] = "2|79||x";
  char token[16];
  std::vector<std::string> got;
  // Five calls for four tokens: no bar ends "x", so it is not removed and the fifth call returns
  // it again.
  for (int k = 0; k < 5; ++k) {
    findSubStr(text, token);
    got.emplace_back(token);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"2", "79", "", "x", "x"}));
  EXPECT_STREQ(text, "x");
  char empty[] = "";
  findSubStr(empty, token);
  EXPECT_STREQ(token, "");
}

class DbiLbcDataTest : public lbctest::LbcDbTest {
 protected:
  static constexpr int kContactField = 5;

  // The result tables are freed before the base class ends its session. VariablesAndGroupRegions
  // has freed them already by then, so the free routine has to accept a second call.
  void TearDown() override {
    DbiFreeLbcVarAndAppData();
    lbctest::LbcDbTest::TearDown();
  }

  // The assertion sits in a void helper, so a failure here returns from the helper alone and the
  // test body runs on.
  static void setContactText(const std::string& text, int field = kContactField) {
    ASSERT_EQ(DbCreateGeneralField(field, 0, 4, 1, static_cast<int>(text.size()), text.c_str()), 0);
  }

  // Captures cannot be nested in gtest, so run must not start one itself. A fatal assertion inside
  // run leaves just the lambda, and the capture is still closed.
  static std::string capture(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
  }

  // An input row of the LBC: data type, integer, reals, text, field, node.
  static void addRow(int lbc, int variable, int dataType, int intValue, float x, const char* text, int field = 0,
                     int node = 0) {
    // Three different reals let a test tell the components apart: x = 10 is stored as 10, 11, 12,
    // and reals[2] must come back as 12.
    const float reals[3] = {x, x + 1, x + 2};
    const int fields[3] = {field, 0, 0};
    const int dyn[3] = {12, 0, 0};
    const int z[3] = {0, 0, 0};
    ASSERT_EQ(DbCreateLbcInputData(lbc, variable, dataType, 1, 0, 0, intValue, text, reals, fields, dyn, z, node), 0);
  }

  // The first call fills region and the second needs it. The node position given here comes back
  // as word5 of the region entry, and femSet as its set.
  static void addFemRegion(int lbc, int kind, int id, int sub, int femSet, int nodePosition = 0) {
    KdbRef<LbcFemRegion> region;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, kind, id, sub, region), 0);
    ASSERT_EQ(DbLbcFemRegionSetAttributes(region, lbc, 1, 1, nodePosition, 1, 1, femSet), 0);
  }
};

// The text reads as count 2, ids 79 and 5, then values "abc" and "1.5" in the order of the ids.
// The value of id 79 is also handed out separately as text79.
TEST_F(DbiLbcDataTest, ContactTextGivesRecordsAndTheSpecialString) {
  setContactText("CONTACT(2|79|5|abc|1.5)");
  int count = -1;
  DbiContactParam* records = nullptr;
  char* text79 = nullptr;
  ASSERT_EQ(DbiGetContactData(kContactField, &count, &records, &text79), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(records[0].id, 79);
  // Text without a number gives integer 0, while "1.5" below gives integer 1 and real 1.5; the
  // text itself is kept in both records.
  EXPECT_EQ(records[0].intValue, 0);
  EXPECT_STREQ(records[0].text, "abc");
  EXPECT_EQ(records[1].id, 5);
  EXPECT_EQ(records[1].intValue, 1);
  EXPECT_STREQ(records[1].text, "1.5");
  EXPECT_EQ(records[1].reals[0], 1.5f);
  EXPECT_EQ(records[1].reals[1], 0.0f);
  EXPECT_STREQ(text79, "abc");
  EXPECT_EQ(DbiFreeContactData(), 0);
}

TEST_F(DbiLbcDataTest, SpecialStringsOfTheVariantsAndVectorValues) {
  // Four ids, then four values: 613 takes the vector, 615 and 623 their strings, and 7 the value
  // 9. Id 79 is not listed.
  setContactText("x(4|613|615|623|7|<1 2 3>|s615|s623|9)");
  int count = 0;
  DbiContactParam* records = nullptr;
  char *t79 = nullptr, *t613 = nullptr, *t615 = nullptr, *t623 = nullptr;
  ASSERT_EQ(DbiGetContactData3(kContactField, &count, &records, &t79, &t613, &t615, &t623), 0);
  ASSERT_EQ(count, 4);
  EXPECT_STREQ(t79, "") << "an absent special parameter gives an empty string";
  EXPECT_STREQ(t613, "<1 2 3>");
  EXPECT_STREQ(t615, "s615");
  EXPECT_STREQ(t623, "s623");
  // A value in angle brackets is split into reals, with blanks here and with commas in
  // GeneralFieldVariableValue.
  EXPECT_EQ(records[0].reals[2], 3.0f);
  EXPECT_EQ(records[3].intValue, 9);
}

struct BadContactText {
  const char* text;
  int status;
  int count;
  const char* report;  // expected in standard output, "" for none
};

// The base is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DbiBadContactTest : public DbiLbcDataTest, public testing::WithParamInterface<BadContactText> {};

TEST_P(DbiBadContactTest, GivesItsStatusAndReport) {
  const BadContactText& b = GetParam();
  setContactText(b.text);
  // Neither -1 here nor -99 for the status is an expected result, so the checks prove that the
  // call wrote both, the count even when it fails.
  int count = -1;
  DbiContactParam* records = nullptr;
  char* text79 = nullptr;
  int status = -99;
  const std::string out = capture([&] { status = DbiGetContactData(kContactField, &count, &records, &text79); });
  EXPECT_EQ(status, b.status);
  EXPECT_EQ(count, b.count);
  if (*b.report) {
    EXPECT_NE(out.find(b.report), std::string::npos) << out;
    // A search from the end limited to position 0 is a prefix test: the report must be the first
    // thing printed. What follows the bracket is left open.
    EXPECT_EQ(out.rfind("ERROR : dbigetlbcvarandappdata.cpp [", 0), 0u) << out;
  } else {
    EXPECT_EQ(out, "");
  }
}

// A count of zero or below means no parameters and is no error. A missing closing bracket,
// brackets in reverse order, and a count far beyond the tokens present give -1 with a report. The
// count comes back as 0 in each case.
INSTANTIATE_TEST_SUITE_P(
    Texts, DbiBadContactTest,
    testing::Values(BadContactText{"c(0)", 0, 0, ""},
                    BadContactText{"c(2|79|5", -1, 0, "DbiGetContactData: Error with string size."},
                    BadContactText{"c)2|1|1(", -1, 0, "DbiGetContactData: Error with string size."},
                    BadContactText{"c(-3|1)", 0, 0, ""},
                    BadContactText{"c(999999999|1|2)", -1, 0, "Error with string size."}));

TEST_F(DbiLbcDataTest, GeneralFieldVariableValue) {
  setContactText("c(2|12|44|7|<0, 1, 0>)");
  DbiLbcVariable v;
  // Filling the struct with 0x7f makes the later zero checks of word25 and word26 meaningful, as
  // the routine must have written those zeros itself.
  std::memset(&v, 0x7f, sizeof v);
  DbiGenFieldVarRequest request{kContactField, 44, &v};
  ASSERT_EQ(DbiGetLbcGenFieldVarValue(&request), 0);
  EXPECT_EQ(v.id, 44);
  EXPECT_STREQ(v.text, "<0, 1, 0>");
  EXPECT_EQ(v.reals[1], 1.0f);
  EXPECT_EQ(v.word25, 0);
  EXPECT_EQ(v.word26, 0);
  // A parameter that is not in the text gives status 1, unlike the -1 of malformed text.
  request.paramId = 99;
  EXPECT_EQ(DbiGetLbcGenFieldVarValue(&request), 1);
  request.fieldId = 0;
  EXPECT_EQ(DbiGetLbcGenFieldVarValue(&request), 1);
  // The integer reader of the marker tables: parameter 12 holds 7.
  int value = -1;
  EXPECT_EQ(DbiReadLbcGenFieldVarInt(kContactField, 12, &value), 0);
  EXPECT_EQ(value, 7);
  // Set back to -1 to show that a failed read leaves the caller's value alone.
  value = -1;
  EXPECT_EQ(DbiReadLbcGenFieldVarInt(kContactField, 99, &value), 1);
  EXPECT_EQ(value, -1);
}

// Data rows and contact parameters become variables; the FE regions are
// kept when their node or element lies in the group.
TEST_F(DbiLbcDataTest, VariablesAndGroupRegions) {
  // Ids 12, 79 and 8 take the values "2", "slave" and an empty text. The empty one makes no
  // variable, so three parameters add two variables to those of the rows.
  setContactText("c(3|12|79|8|2|slave|)");
  const int lbc = makeLbc("contact");
  addRow(lbc, 1, 3, 0, 10, "first");
  // The contact parameters enter through the field of this row, and their variables follow those
  // of the two rows.
  addRow(lbc, 2, 10, 0, 0, "", kContactField, 7);
  for (int node : {1, 2, 3}) addFemRegion(lbc, 123, node, 0, 1);
  for (int elem : {10, 11}) addFemRegion(lbc, 124, elem, 2, 1, 3);
  // Node 2 and element 10 are left out of the group, so their regions must drop out of the result.
  const int nodes[] = {1, 3}, elems[] = {11};
  int type = 0, nRegions = 0, nVars = 0;
  DbiLbcRegionEntry* regions = nullptr;
  DbiLbcVariable* vars = nullptr;
  char* text79 = nullptr;
  ASSERT_EQ(DbiGetLbcVarAndAppData(lbc, 2, nodes, 1, elems, &type, &nRegions, &regions, &nVars, &vars, &text79), 0);
  EXPECT_EQ(type, lbctest::kTypeForce);
  ASSERT_EQ(nVars, 4) << "two rows and the two parameters with a value text";
  // The id is the row's data type, 3, not its variable number, 1.
  EXPECT_EQ(vars[0].id, 3);
  EXPECT_STREQ(vars[0].text, "first");
  EXPECT_EQ(vars[0].reals[2], 12.0f);
  EXPECT_EQ(vars[0].word26, 12) << "the row's first dynamic field";
  EXPECT_EQ(vars[1].word25, 7) << "the row's node";
  EXPECT_EQ(vars[2].id, 12);
  EXPECT_EQ(vars[2].intValue, 2);
  EXPECT_EQ(vars[3].id, 79);
  EXPECT_STREQ(text79, "slave");
  ASSERT_EQ(nRegions, 3);
  std::vector<int> kept;
  // Type and id are packed into one number, 123 and 1 giving 12301. This stays unambiguous while
  // the ids are below 100.
  for (int k = 0; k < nRegions; ++k) kept.push_back(regions[k].entityType * 100 + regions[k].entityId);
  EXPECT_EQ(kept, (std::vector<int>{12301, 12303, 12411}));
  EXPECT_EQ(regions[2].subId, 2);
  EXPECT_EQ(regions[2].word5, 3);
  EXPECT_EQ(DbiFreeLbcVarAndAppData(), 0);
}

TEST_F(DbiLbcDataTest, RegionModeSevenGivesSetOneEntitiesThenSetTwoRegions) {
  // Parameter 12 with value 7 selects this way of listing regions; in VariablesAndGroupRegions it
  // holds 2 and the group decides.
  setContactText("c(1|12|7)");
  const int lbc = makeLbc("sets");
  addRow(lbc, 1, 10, 0, 0, "", kContactField);
  const int types[] = {123, 123}, ids[] = {5, 6}, subs[] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, types, ids, subs), 0);
  addFemRegion(lbc, 124, 20, 0, 2, 1);
  addFemRegion(lbc, 124, 21, 0, 1);
  // The group holds none of the entities 5, 6 and 20, yet they are listed, so group membership is
  // not applied here. Element 21 is missing because its FE region belongs to set 1.
  const int nodes[] = {1}, elems[] = {99};
  int type = 0, nRegions = 0, nVars = 0;
  DbiLbcRegionEntry* regions = nullptr;
  DbiLbcVariable* vars = nullptr;
  ASSERT_EQ(DbiGetLbcVarAndAppDataNoText(lbc, 1, nodes, 1, elems, &type, &nRegions, &regions, &nVars, &vars), 0);
  ASSERT_EQ(nRegions, 3);
  EXPECT_EQ(regions[0].set, 1);
  EXPECT_EQ(regions[0].entityId, 5);
  EXPECT_EQ(regions[1].entityId, 6);
  EXPECT_EQ(regions[2].set, 2);
  EXPECT_EQ(regions[2].entityId, 20);
  EXPECT_EQ(regions[2].word5, 1);
}

// No nodes is enough to count as an empty group, although one element is passed. The region count
// is cleared and the status is 0.
TEST_F(DbiLbcDataTest, EmptyGroupReturnsAtOnce) {
  const int lbc = makeLbc("none");
  addRow(lbc, 1, 3, 0, 1, "");
  int type = -1, nRegions = 5, nVars = -1;
  DbiLbcRegionEntry* regions = nullptr;
  DbiLbcVariable* vars = nullptr;
  const int elems[] = {1};
  const std::string out = capture([&] {
    EXPECT_EQ(DbiGetLbcVarAndAppDataNoText(lbc, 0, nullptr, 1, elems, &type, &nRegions, &regions, &nVars, &vars), 0);
  });
  EXPECT_EQ(nRegions, 0);
  EXPECT_EQ(nVars, -1) << "nothing else is touched";
  EXPECT_EQ(out, "");
}

// A slideline reports its curves; a curve node outside the group fails it.
TEST_F(DbiLbcDataTest, SlidelineNodesMustLieInTheGroup) {
  addType(183, "Slideline", {1});
  dbInstallGeometryMethods();
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  const int curve = geomtest::makeCurve(1);
  const float params[3] = {0.5f, 0, 0};
  // Both nodes are tied to the curve, which is how the slideline check finds the nodes that must
  // lie in the group.
  for (int node : {2, 4}) {
    RecordKey key;
    ASSERT_EQ(mDbFindNode(node, &key), 0);
    ASSERT_EQ(mDbSetNodeGeometry(node, 2, curve, params, key), 0);
  }
  const int lbc = makeLbc("slide", 183);
  const int types[] = {2}, ids[] = {curve}, subs[] = {0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 1, types, ids, subs), 0);
  const int elems[] = {1};
  int type = 0, nRegions = 0, nVars = 0;
  DbiLbcRegionEntry* regions = nullptr;
  DbiLbcVariable* vars = nullptr;

  const int inGroup[] = {2, 4};
  ASSERT_EQ(DbiGetLbcVarAndAppDataNoText(lbc, 2, inGroup, 1, elems, &type, &nRegions, &regions, &nVars, &vars), 0);
  EXPECT_EQ(type, 183);
  ASSERT_EQ(nRegions, 1);
  EXPECT_EQ(regions[0].entityType, 2);
  EXPECT_EQ(regions[0].entityId, curve);
  // After this call regions and vars must not be read until the next query fills them again.
  DbiFreeLbcVarAndAppData();

  // Node 4 also lies on the curve but is not in this group. The region count, 1 from the call
  // before, must fall back to 0 on the failure.
  const int partly[] = {2};
  int status = 0;
  const std::string out = capture([&] {
    status = DbiGetLbcVarAndAppDataNoText(lbc, 1, partly, 1, elems, &type, &nRegions, &regions, &nVars, &vars);
  });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(nRegions, 0);
  EXPECT_NE(out.find("Slideline node not in current group"), std::string::npos) << out;
}

}  // namespace
