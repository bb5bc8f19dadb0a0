// LBC type definitions read by id, by name and in walks.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "db/fa/lbc/lbcdefn.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Sets up the definitions the tests count on: Force is valid under analysis codes 40, 41 and 42,
// Pressure only under 41, and two types share the name "Dup" but differ in option. Type ids and
// analysis code ids are separate, so the number 40 is used for both.
class LbcDefnQueryTest : public LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    for (int id : {40, 41, 42}) {
      KdbRef<AnalysisCode> code;
      ASSERT_TRUE(AnalysisCode::insert(code, id).isOk());
      code->set_name(("code" + std::to_string(id)).c_str());
    }
    KdbRef<LbcType> force;
    ASSERT_TRUE(LbcType::lookup(force, lbctest::kTypeForce).isOk());
    force->set_lbcOptionName("Nodal");
    force->set_lbcClass(-2);
    force->set_cidFlag(1);
    force->set_colorboxId(5);
    force->set_numAppRegions(1);
    force->set_inputDataKvs("input_form");
    force->set_appRegionKvs("region_form");
    force->set_equivFlag(1);
    for (int id : {40, 41, 42}) validUnder(lbctest::kTypeForce, id);
    validUnder(lbctest::kTypePressure, 41);
    // Two types named "Dup": id 40 with option A and id 30 with option B.
    addNamed(40, "Dup", "A");
    addNamed(30, "Dup", "B");
  }

  // Makes a type valid under an analysis code by adding a row that links the two. Both must
  // already exist, since the row is built from the records found by their ids.
  static void validUnder(int typeId, int codeId) {
    KdbRef<LbcType> type;
    KdbRef<AnalysisCode> code;
    ASSERT_TRUE(LbcType::lookup(type, typeId).isOk());
    ASSERT_TRUE(AnalysisCode::lookup(code, codeId).isOk());
    KdbRef<ValidAnalCode> row;
    ASSERT_TRUE(ValidAnalCode::insert(row, type, code).isOk());
  }

  // Adds a type with only a name and an option, and no analysis codes, which is why lookups of
  // these types give a code count of 0.
  static void addNamed(int id, const char* name, const char* option) {
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::insert(type, id).isOk());
    type->set_name(name);
    type->set_lbcOptionName(option);
  }
};

// The outputs start with recognisable values, "keep" and -7, so a failed call that touched them
// would be noticed.
TEST_F(LbcDefnQueryTest, SingleGettersReadTypeOrLeaveOutputs) {
  char name[32] = "keep", option[32] = "keep";
  int numRegions = -7;
  EXPECT_EQ(DbGetLbcDefnName(999, name, option), 13000101);
  EXPECT_STREQ(name, "keep");
  EXPECT_EQ(DbGetLbcDefnName(lbctest::kTypeForce, name, option), 0);
  EXPECT_STREQ(name, "Force");
  EXPECT_STREQ(option, "Nodal");

  int cid = 0, box = 0;
  EXPECT_EQ(DbGetLbcTypeDisplayDefn(lbctest::kTypeForce, &cid, &box), 0);
  EXPECT_EQ(cid, 1);
  EXPECT_EQ(box, 5);
  EXPECT_EQ(DbGetLbcTypeDisplayDefn(999, &cid, &box), 13000101);

  // Each entry holds the attribute code, the expected status and the expected value. Code 1 gives
  // the class -2 and code 8 the colorbox id 5. Codes 0 and 15 lie outside the accepted range and
  // fail with the status of a missing type, leaving -7 in place.
  struct Case {
    int code, status, value;
  } cases[] = {{1, 0, -2}, {4, 0, 1}, {8, 0, 5}, {9, 0, 1}, {14, 0, 1}, {0, 13000101, -7}, {15, 13000101, -7}};
  for (const Case& c : cases) {
    int v = -7;
    EXPECT_EQ(DbGetLbcDefnIntAttribs(lbctest::kTypeForce, c.code, &v), c.status) << c.code;
    EXPECT_EQ(v, c.value) << c.code;
  }
  EXPECT_EQ(DbGetLbcDefnIntAttribs(999, 9, &numRegions), 13000101);
  EXPECT_EQ(numRegions, -7);
}

TEST_F(LbcDefnQueryTest, NameLookupsTakeSmallestIdAndMatchOption) {
  int id = -1, count = -1, ids[4] = {0};
  // Id 40 was inserted before id 30, so getting 30 shows that the smallest id wins and not the
  // first one added. Outputs the caller does not need may be null.
  EXPECT_EQ(DbFGetLbcTypeDefn("Dup", &id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, ids,
                              nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(id, 30);
  EXPECT_EQ(count, 0);

  // With an option the match has to be exact: "A" finds 40 although 30 is smaller, and the unknown
  // "C" fails without falling back to the name alone.
  struct Case {
    const char* option;
    int status, id;
  } cases[] = {{"A", 0, 40}, {"B", 0, 30}, {"C", 13000101, -1}};
  for (const Case& c : cases) {
    int found = -1;
    EXPECT_EQ(DbGetLbcDefnId("Dup", c.option, &found), c.status) << c.option;
    EXPECT_EQ(found, c.id) << c.option;
  }
  // Set back because the first lookup left 30 here; the check below needs a value the failed call
  // could not have produced.
  id = -1;
  EXPECT_EQ(DbFGetLbcTypeDefn("Nothing", &id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                              ids, nullptr, nullptr, nullptr),
            13000101);
  EXPECT_EQ(id, -1);
}

TEST_F(LbcDefnQueryTest, ByIdGivesAnalysisCodes) {
  char name[32] = "";
  int cls = 0, count = -1, ids[4] = {0}, cid = 0;
  EXPECT_EQ(DbFGetLbcTypeDefnById(lbctest::kTypeForce, name, &cls, nullptr, nullptr, &cid, nullptr, nullptr, nullptr,
                                  &count, ids, nullptr, nullptr, nullptr),
            0);
  EXPECT_STREQ(name, "Force");
  EXPECT_EQ(cls, -2);
  EXPECT_EQ(cid, 1);
  ASSERT_EQ(count, 3);
  // The codes are compared as a set because their order in the array is not part of what is
  // tested.
  EXPECT_EQ(std::set<int>(ids, ids + 3), (std::set<int>{40, 41, 42}));
  // A missing id is reported as 13000103 here, while the lookup by name reports a missing type as
  // 13000101.
  EXPECT_EQ(DbFGetLbcTypeDefnById(999, name, &cls, nullptr, nullptr, &cid, nullptr, nullptr, nullptr, &count, ids,
                                  nullptr, nullptr, nullptr),
            13000103);
}

// A walk has to be started before the first request, otherwise 13000085 comes back. The end is
// reported once as 13000117 and also closes the walk, so the request after it gives 13000085
// again.
TEST_F(LbcDefnQueryTest, WalksFollowStartNextEndProtocol) {
  int id = 0, count = 0, ids[4];
  char name[32];
  auto nextDefn = [&] {
    return DbGetNextLbcTypeDefn(&id, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, ids,
                                nullptr, nullptr, nullptr);
  };
  EXPECT_EQ(nextDefn(), 13000085);
  EXPECT_EQ(DbGetAllLbcTypeDefns(), 0);
  std::set<int> seen;
  int st = 0;
  while ((st = nextDefn()) == 0) {
    seen.insert(id);
    if (id == lbctest::kTypeForce) {
      EXPECT_EQ(count, 3);
    }
    if (id == lbctest::kTypePressure) {
      EXPECT_EQ(count, 1);
    }
  }
  EXPECT_EQ(st, 13000117);
  EXPECT_EQ(nextDefn(), 13000085);
  // As many different ids as there are stored types means that the walk left none out.
  EXPECT_EQ(seen.size(), static_cast<size_t>(LbcType::getCount()));

  // Restarting in the middle begins again from the first row.
  EXPECT_EQ(DbFGetNextLbcTypeName(&id, name), 13000085);
  EXPECT_EQ(DbFGetAllLbcTypeNames(), 0);
  ASSERT_EQ(DbFGetNextLbcTypeName(&id, name), 0);
  // The walk is moved one row further before the restart, so getting this id again proves that it
  // began anew and did not just go on.
  const int first = id;
  ASSERT_EQ(DbFGetNextLbcTypeName(&id, name), 0);
  EXPECT_EQ(DbFGetAllLbcTypeNames(), 0);
  ASSERT_EQ(DbFGetNextLbcTypeName(&id, name), 0);
  EXPECT_EQ(id, first);
}

// A walk left in the middle belongs to its database: after the database is closed and one is
// opened, each walk has to be started again.
TEST_F(LbcDefnQueryTest, WalksEndWithTheirDatabase) {
  // Three walks are left open at the close: two only started and one already past its first row.
  // After reopening, each must answer 13000085 and not continue from its old position.
  int id = 0;
  char name[32];
  ASSERT_EQ(DbGetAllLbcTypeDefns(), 0);
  ASSERT_EQ(DbFGetAllLbcTypeNames(), 0);
  ASSERT_EQ(DbFGetNextLbcTypeName(&id, name), 0);
  ASSERT_EQ(DbFGetAllLbcTypesByAC(41), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);
  ASSERT_EQ(open(path_), 0);
  EXPECT_EQ(DbFGetNextLbcTypeName(&id, name), 13000085);
  EXPECT_EQ(DbGetNextLbcTypeDefn(&id, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr),
            13000085);
  EXPECT_EQ(DbFGetNextLbcTypeByAC(&id, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            13000085);
}

// A type can be removed while it is listed under an analysis code. The walk by code 41 must then
// give Force and Pressure and pass over the removed type 40 without stopping.
TEST_F(LbcDefnQueryTest, TypesByAnalysisCodeSkipRowsOfMissingTypes) {
  KdbRef<LbcType> gone;
  ASSERT_TRUE(LbcType::lookup(gone, 40).isOk());
  // The link has to be made while type 40 still exists, because validUnder looks the type up.
  validUnder(40, 41);
  ASSERT_TRUE(gone.remove().isOk());
  int id = 0;
  char name[32];
  auto next = [&] {
    return DbFGetNextLbcTypeByAC(&id, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
  };
  EXPECT_EQ(next(), 13000085);
  EXPECT_EQ(DbFGetAllLbcTypesByAC(41), 0);
  std::set<int> seen;
  int st = 0;
  while ((st = next()) == 0) seen.insert(id);
  EXPECT_EQ(st, 13000117);
  EXPECT_EQ(seen, (std::set<int>{lbctest::kTypeForce, lbctest::kTypePressure}));
  // Code 99 was never created, yet starting the walk succeeds; it simply ends at the first
  // request.
  EXPECT_EQ(DbFGetAllLbcTypesByAC(99), 0);
  EXPECT_EQ(next(), 13000117);
}

}  // namespace
