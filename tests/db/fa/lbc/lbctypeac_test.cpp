// LBC types by analysis code.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/lbctypeac.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Extends the LBC fixture with two analysis codes and reads types back through them. Code 50 has
// all three fixture types linked to it, while code 51 starts with none and serves as the empty
// case. A link is a ValidAnalCode row, which also holds the settings a type has under that one
// code, so a test that needs such settings first makes a link with valid() and then fills the
// returned row.
class LbcTypeAcTest : public LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    KdbRef<AnalysisCode> code;
    ASSERT_TRUE(AnalysisCode::insert(code, 50).isOk());
    code->set_name("code50");
    ASSERT_TRUE(AnalysisCode::insert(code, 51).isOk());
    code->set_name("empty");
    // Valid under 50, made in the order 7, 1045, 8.
    for (int type : {lbctest::kTypeForce, lbctest::kTypeTwoRegion, lbctest::kTypePressure}) valid(type, 50);
    KdbRef<LbcType> force;
    ASSERT_TRUE(LbcType::lookup(force, lbctest::kTypeForce).isOk());
    force->set_lbcOptionName("Nodal");
    // The negative class is read back by the lookup by name, which shows that the sign survives.
    force->set_lbcClass(-3);
  }
  // Links a type to a code and hands back the new row for the caller to fill. The checks are
  // EXPECT because ASSERT macros return without a value and cannot be used in a function that
  // returns one; after a failed lookup the helper therefore goes on to the insert.
  static KdbRef<ValidAnalCode> valid(int typeId, int codeId) {
    KdbRef<LbcType> type;
    KdbRef<AnalysisCode> code;
    EXPECT_TRUE(LbcType::lookup(type, typeId).isOk());
    EXPECT_TRUE(AnalysisCode::lookup(code, codeId).isOk());
    KdbRef<ValidAnalCode> row;
    EXPECT_TRUE(ValidAnalCode::insert(row, type, code).isOk());
    return row;
  }
};

TEST_F(LbcTypeAcTest, TypesOfCodeListedByAscendingId) {
  int count = -1;
  ASSERT_EQ(DbCountLbcTypesByAC(50, &count), 0);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(DbCountLbcTypesByAC(51, &count), 0);
  EXPECT_EQ(count, 0);

  char names[5][32], options[5][32];
  char* nameOut[5];
  char* optionOut[5];
  // Five slots for three types leave two spare ones, whose contents show whether the call writes
  // past the rows it found.
  for (int i = 0; i < 5; ++i) {
    std::strcpy(names[i], "keep");
    nameOut[i] = names[i];
    optionOut[i] = options[i];
  }
  int ids[5] = {-1, -1, -1, -1, -1};
  int n = 5;
  ASSERT_EQ(DbGetLbcTypesGivenAC(50, &n, ids, nameOut, optionOut), 0);
  // On success the count keeps the capacity passed in, 5, and does not become the 3 types written.
  // The number of types has to come from DbCountLbcTypesByAC.
  EXPECT_EQ(n, 5);
  EXPECT_EQ(std::vector<int>(ids, ids + 5), (std::vector<int>{7, 8, 1045, -1, -1}));
  EXPECT_STREQ(names[0], "Force");
  EXPECT_STREQ(options[0], "Nodal");
  EXPECT_STREQ(names[3], "keep");

  n = 3;
  // A code without types is an error here, while the count call returns 0 for it. An unknown code
  // gives the same status.
  EXPECT_EQ(DbGetLbcTypesGivenAC(51, &n, ids, nameOut, optionOut), 13000072);
  EXPECT_EQ(n, 0);
  n = 3;
  EXPECT_EQ(DbGetLbcTypesGivenAC(999, &n, ids, nameOut, optionOut), 13000072);
}

TEST_F(LbcTypeAcTest, TypeByNameOnlyWhenValidUnderCode) {
  int id = -1, cls = 0;
  ASSERT_EQ(DbFGetLbcTypeDefnByAC(50, "Force", &id, &cls, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            0);
  EXPECT_EQ(id, lbctest::kTypeForce);
  EXPECT_EQ(cls, -3);
  id = -1;
  // "Force" exists but is not linked to code 51. The call still returns 0 and leaves the id alone,
  // so a caller has to preset the id to recognise a miss.
  EXPECT_EQ(DbFGetLbcTypeDefnByAC(51, "Force", &id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(DbFGetLbcTypeDefnByAC(50, "Nothing", &id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(id, -1);
}

TEST_F(LbcTypeAcTest, PerCodeSettingsAndTargets) {
  KdbRef<ValidAnalCode> row = valid(lbctest::kTypeForce, 51);
  row->lbcCategoryArray().set(0, 1);
  row->lbcCategoryArray().set(1, 3);
  row->set_targetElemDisplay(4);
  row->set_inputDataKvs("in_form");
  row->set_appRegionKvs("region_form");

  int cats[3] = {-1, -1, -1};
  EXPECT_EQ(DbGetCatForAcLbcDefn(51, lbctest::kTypeForce, cats), 0);
  // The third slot was not set and comes back as 0 in place of the -1, so all three slots are
  // written when the link exists.
  EXPECT_EQ(std::vector<int>(cats, cats + 3), (std::vector<int>{1, 3, 0}));
  // Without a link this call returns 0 and leaves the array alone, whereas
  // DbGetLbcClassAndTypeForAC answers the same missing link with 13000101.
  int untouched[3] = {-1, -1, -1};
  EXPECT_EQ(DbGetCatForAcLbcDefn(51, lbctest::kTypePressure, untouched), 0);
  EXPECT_EQ(untouched[0], -1);

  char in[32] = "keep", region[32] = "keep";
  int display = -1;
  EXPECT_EQ(DbGetLbcClassAndTypeForAC(51, lbctest::kTypeForce, in, region, &display), 0);
  EXPECT_STREQ(in, "in_form");
  EXPECT_STREQ(region, "region_form");
  EXPECT_EQ(display, 4);
  std::strcpy(in, "keep");
  EXPECT_EQ(DbGetLbcClassAndTypeForAC(51, lbctest::kTypePressure, in, region, &display), 13000101);
  EXPECT_STREQ(in, "keep");

  KdbRef<LbcType> type;
  ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeForce).isOk());
  KdbRef<ValidLbcTargetElem> target;
  ASSERT_TRUE(ValidLbcTargetElem::insert(target, type, std::int16_t{2}).isOk());
  KdbVarArray<std::int32_t> values = target->validTargetElement();
  // The array is given its size before its slots are filled, and the values go through to the
  // stored row, as the read below shows.
  values.setSize(3);
  for (int i = 0; i < 3; ++i) values.set(i, 10 + i);
  int got[3] = {-1, -1, -1};
  // The third argument limits the copy: of the stored 10, 11, 12 two are returned and the last
  // slot keeps its -1.
  EXPECT_EQ(DbGetValLbcTargetElem(lbctest::kTypeForce, 2, 2, got), 0);
  EXPECT_EQ(std::vector<int>(got, got + 3), (std::vector<int>{10, 11, -1}));

  int count = -1;
  EXPECT_EQ(DbFCountApplGeoRegion(lbctest::kTypeTwoRegion, &count), 0);
  EXPECT_EQ(count, 2);
  addType(720, "NoRegions", {});
  // A type with no regions and a type that does not exist both count as 0 with status 0, so the
  // count cannot tell them apart.
  for (int typeId : {720, 4242}) {
    count = -1;
    EXPECT_EQ(DbFCountApplGeoRegion(typeId, &count), 0);
    EXPECT_EQ(count, 0);
  }
}

}  // namespace
