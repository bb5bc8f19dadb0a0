// Selected property sets.
#include <vector>

#include "db/fa/pp/physprop.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/pp/selpropset.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// type, code, geometric, condense, formulation, laminate, topology, dof set
struct SpsConfig {
  // The values stand in the order in which create and get pass them on, so position 6 is the
  // topology and 7 the dof set.
  int v[8];
};
constexpr SpsConfig kBeam{{1, 32, 1, 37, 1, 1, 2, 6}};

// Sets up one property definition and two sets using it, 5 and -3, as targets for the selected
// property sets. The tests then store and look up configurations through create and get, which
// spread the eight values over the long argument lists.
class SelPropSetTest : public fatest::FaDbTest {
 protected:
  void SetUp() override {
    FaDbTest::SetUp();
    // The property has to be defined before the sets that list it as a member.
    ASSERT_EQ(DbFCreatePhysPropDefn(13, "Material"), 0);
    const int members[] = {13};
    ASSERT_EQ(DbFCreatePhysPropSetDefn(5, "beam", 1, members), 0);
    ASSERT_EQ(DbFCreatePhysPropSetDefn(-3, "negative", 1, members), 0);
    // Taken after the definitions, so that TearDown closes just the levels the test itself has
    // added.
    depth_ = DbTransactionDepth();
  }
  void TearDown() override {
    // Creation leaves its transaction levels to the caller: close them.
    while (DbTransactionDepth() > depth_) DbTransactionEnd();
    FaDbTest::TearDown();
  }
  int depth_ = 0;
  static int create(const SpsConfig& c, int set) {
    return DbFCreateSelectedPropSet(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7], set);
  }
  static int get(const SpsConfig& c, int* set) {
    return DbFGetSelectedPropSet(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7], set);
  }
};

TEST_F(SelPropSetTest, StoredAndFound) {
  ASSERT_EQ(create(kBeam, 5), 0);
  int set = -1;
  ASSERT_EQ(get(kBeam, &set), 0);
  EXPECT_EQ(set, 5);
  // The same configuration again: refused, the first row stays.
  EXPECT_EQ(create(kBeam, -3), DB_STS_DUPLICATE);
  ASSERT_EQ(get(kBeam, &set), 0);
  EXPECT_EQ(set, 5);
  // The refused creation must not have added a second row.
  EXPECT_EQ(SelectedPropertySet::getCount(), 1);

  SpsConfig shell{{1, 32, 2, 35, 17, 3, 33, 15}};
  ASSERT_EQ(create(shell, -3), 0);
  ASSERT_EQ(get(shell, &set), 0);
  EXPECT_EQ(set, -3);
}

TEST_F(SelPropSetTest, MissingConfigurationsKeepTheOutput) {
  ASSERT_EQ(create(kBeam, 5), 0);
  // Each configuration differs from the stored kBeam in one value. A known topology without a row
  // and codes unknown to the database give the same status.
  const SpsConfig cases[] = {{{1, 32, 1, 37, 1, 1, 33, 6}},   // no row
                             {{1, 99, 1, 37, 1, 1, 2, 6}},    // unknown analysis code
                             {{1, 32, 1, 37, 1, 1, 2, 99}}};  // unknown dof set
  for (const SpsConfig& c : cases) {
    // Set anew for each case, so that any write to the output on failure is noticed.
    int set = -1;
    EXPECT_EQ(get(c, &set), FA_STS_NO_PROP_SET) << c.v[1] << " " << c.v[6] << " " << c.v[7];
    EXPECT_EQ(set, -1);
  }
}

TEST_F(SelPropSetTest, CreationRefusesUnknownValues) {
  struct Case {
    SpsConfig c;
    int set, status;
  };
  // One value is wrong per case, so each status can come from that value alone. The last case
  // keeps a valid configuration and names an unknown set, 77.
  const Case cases[] = {{{{9, 32, 1, 37, 1, 1, 2, 6}}, 5, FA_STS_ANALYSIS_TYPE_MISSING},
                        {{{1, 99, 1, 37, 1, 1, 2, 6}}, 5, FA_STS_ANALYSIS_CODE_MISSING},
                        {{{1, 32, 9, 37, 1, 1, 2, 6}}, 5, FA_STS_GEOMETRIC_OPTION_MISSING},
                        {{{1, 32, 1, 9, 1, 1, 2, 6}}, 5, FA_STS_CONDENSE_OPTION_MISSING},
                        {{{1, 32, 1, 37, 9, 1, 2, 6}}, 5, FA_STS_FORMULATION_OPTION_MISSING},
                        {{{1, 32, 1, 37, 1, 9, 2, 6}}, 5, FA_STS_LAMINATE_OPTION_MISSING},
                        {{{1, 32, 1, 37, 1, 1, 9, 6}}, 5, FA_STS_TOPOLOGY_MISSING},
                        {{{1, 32, 1, 37, 1, 1, 2, 9}}, 5, FA_STS_DOF_SET_MISSING},
                        {kBeam, 77, FA_STS_PHYS_PROP_MISSING}};
  for (const Case& c : cases) EXPECT_EQ(create(c.c, c.set), c.status) << c.status;
  // None of the refusals may leave a row behind.
  EXPECT_EQ(SelectedPropertySet::getCount(), 0);
}

TEST_F(SelPropSetTest, EveryCreationOpensATransactionLevel) {
  ASSERT_EQ(create(kBeam, 5), 0);
  EXPECT_EQ(DbTransactionDepth(), depth_ + 1);
  EXPECT_EQ(create({{1, 99, 1, 37, 1, 1, 2, 6}}, 5), FA_STS_ANALYSIS_CODE_MISSING);
  // The refused creation opened a level too, so a caller has to close one per call, whatever the
  // status.
  EXPECT_EQ(DbTransactionDepth(), depth_ + 2);
}

}  // namespace
