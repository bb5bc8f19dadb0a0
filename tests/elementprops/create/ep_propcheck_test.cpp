// Property sets of property regions under the default analysis code, the
// property check and the property-value index.
#include "elementprops/create/EpGetPSetDefFromRegId.h"

#include <gtest/gtest.h>

#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/ep/etypecache.h"
#include "db/fa/ep/selectedetype.h"
#include "db/fa/pp/physprop.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/pp/selpropset.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/util/dbsession.h"
#include "elementprops/EpElemAngles.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// Regions 1 and 2 of element type 20 with options (1, 37, 1, 1) and dof set
// 6 take property set 5 (words 13 and 14) on QUAD4 under code 32; region 3,
// geometric option 2, takes none.
class EpPropCheckTest : public fatest::FaDbTest {
 protected:
  void SetUp() override {
    FaDbTest::SetUp();
    // The depth is noted before this fixture does any work of its own, so TearDown can end exactly
    // the transactions opened since and leave the base class its own.
    depth_ = DbTransactionDepth();
    // These caches live outside the database and would otherwise answer from the regions of an
    // earlier test.
    EpPropCheckFree();
    EpFreePropValueIndex();
    DbClearSelectedEtypeCache();
    DbElemTopCacheReset();
    KdbRef<AnalysisCode> c;
    KdbRef<AnalysisType> t;
    ASSERT_TRUE(AnalysisCode::lookup(c, 32).isOk());
    ASSERT_TRUE(AnalysisType::lookup(t, 1).isOk());
    // Both halves are needed for the default ids: the code record is given analysis type 1, and
    // code 32 is then made the current one by name.
    ASSERT_TRUE(c->set_defaultAnalType(t).isOk());
    ASSERT_TRUE(c.update().isOk());
    char code[32] = "AnalysisCode32";
    ASSERT_EQ(DbFSetAnalysisCode(code), 0);
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    // These options must agree with those of regions 1 and 2 below and with the property set
    // selection, or no set is found. Region 3 departs from them in the geometric option alone.
    const int geo = 1, cond = 37, lam = 1, form = 1, dof = 6, top = 4, dir = 1, lin = 1, cfg = 0;
    ASSERT_EQ(DbCreateSelectedEtypeLists(32, 1, 20, &geo, 1, &cond, 1, &lam, 1, &form, 1, &dof, 1, &top, 1, &dir, 1,
                                         &lin, 1, &cfg, 1),
              0);
    // Word 15 is defined but left out of set 5, which gives the tests a valid property that the
    // set does not hold.
    for (int word : {13, 14, 15}) ASSERT_EQ(DbFCreatePhysPropDefn(word, ("w" + std::to_string(word)).c_str()), 0);
    const int members[2] = {13, 14};
    ASSERT_EQ(DbFCreatePhysPropSetDefn(5, "shell", 2, members), 0);
    ASSERT_EQ(DbFCreateSelectedPropSet(1, 32, 1, 37, 1, 1, 4, 6, 5), 0);
    ASSERT_EQ(DbCreatePhysPropRegion(1, "r1", 20, 1, 37, 1, 1, 6), 0);
    ASSERT_EQ(DbCreatePhysPropRegion(2, "r2", 20, 1, 37, 1, 1, 6), 0);
    ASSERT_EQ(DbCreatePhysPropRegion(3, "r3", 20, 2, 37, 1, 1, 6), 0);
  }
  void TearDown() override {
    // The caches are emptied first, while the database is still there, then the open transactions
    // are ended and the base class closes down last.
    EpPropCheckFree();
    EpFreePropValueIndex();
    DbClearSelectedEtypeCache();
    while (DbTransactionDepth() > depth_) DbTransactionEnd();
    FaDbTest::TearDown();
  }
  // Gives a region one real value for a word; it returns void because ASSERT_EQ requires that.
  static void value(int region, int word) {
    const float reals[3] = {1, 0, 0};
    ASSERT_EQ(DbCreatePhysPropValue(region, word, 0, 1, 0, reals, "", 0, 0, 0), 0);
  }
  int depth_ = 0;
};

TEST_F(EpPropCheckTest, DefaultAnalysisIdsAndElementTypeDimension) {
  int type = 0, code = 0;
  ASSERT_EQ(EpGetDefaultAnalysisIds(&type, &code), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(code, 32);
  // Type 51 is in none of the selected lists, whereas type 20 reaches the two-dimensional QUAD4.
  const int etype = 20, atype = 1, acode = 32, other = 51;
  int dim = 0;
  ASSERT_EQ(EpGetElemTypeDimension(&etype, &atype, &acode, &dim), 0);
  EXPECT_EQ(dim, 2);
  // No topology possible: the dimension stays 3.
  ASSERT_EQ(EpGetElemTypeDimension(&other, &atype, &acode, &dim), 0);
  EXPECT_EQ(dim, 3);
}

TEST_F(EpPropCheckTest, PropertySetOfRegions) {
  struct Case {
    int region, set;
  };
  // The call returns no status: a region without a set and a region that does not exist, 99, both
  // come back as 0. Starting from -1 shows that the 0 was really written.
  for (const Case& c : {Case{1, 5}, Case{2, 5}, Case{3, 0}, Case{99, 0}}) {
    int set = -1;
    EpGetPSetDefFromRegId(c.region, &set);
    EXPECT_EQ(set, c.set) << "region " << c.region;
  }
}

TEST_F(EpPropCheckTest, PropertyChecksAnswerFromTheSetAndTheCache) {
  struct Case {
    int region, prop, flag;
  };
  // Region 1 with word 13 is asked again at the end, after other regions and words, to show that a
  // repeated question keeps its answer.
  for (const Case& c : {Case{1, 13, 1}, Case{1, 15, 0}, Case{2, 14, 1}, Case{3, 13, 0}, Case{1, 13, 1}}) {
    int flag = -1;
    ASSERT_EQ(EpPropCheck(c.region, c.prop, &flag), 0) << c.region << " " << c.prop;
    EXPECT_EQ(flag, c.flag) << c.region << " " << c.prop;
  }
  int flag = -1;
  // An unknown region is an error here, unlike in EpGetPSetDefFromRegId, and the flag is still set
  // to 0.
  EXPECT_NE(EpPropCheck(99, 13, &flag), 0);
  EXPECT_EQ(flag, 0);
  // After a reset the next check must work its answer out anew and reach the same result.
  ASSERT_EQ(EpPropCheckReset(), 0);
  ASSERT_EQ(EpPropCheck(2, 14, &flag), 0);
  EXPECT_EQ(flag, 1);
}

TEST_F(EpPropCheckTest, PropertyValueIndexHoldsTheSetsOfRegionsWithValues) {
  value(3, 15);  // region without a set: adds nothing
  int found = -1;
  ASSERT_EQ(EpPropValueIndexFind(14, &found), 0);
  EXPECT_EQ(found, 0);
  // The lookup above has already built the index, so it is dropped before region 1 gets its value
  // and the next lookup builds it again.
  EpFreePropValueIndex();
  value(1, 13);
  // Only word 13 has a value, yet 14 is found as well, because the whole set of the region is
  // entered.
  for (int prop : {13, 14}) {
    ASSERT_EQ(EpPropValueIndexFind(prop, &found), 0);
    EXPECT_EQ(found, 1) << prop;
  }
  // Word 15 does have a value, in region 3, but belongs to no set in the index and so is not
  // found.
  ASSERT_EQ(EpPropValueIndexFind(15, &found), 0);
  EXPECT_EQ(found, 0);
}

}  // namespace
