// Element counts by topology and the largest element count at nodes.
#include <vector>

#include "db/fa/region/regionconsist.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Builds a small mesh and checks element counts per topology, in total and at nodes. SetUp makes
// the topologies and grid nodes before the elements that refer to them. The tests only read, so
// the mesh stays the same throughout.
class ElemCountsTest : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    // Comes before the topologies are created, so that nothing cached earlier answers for them.
    DbElemTopCacheReset();
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(DbFCreateElemTopology(3, "TRI3", 2, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    // Four quads around node 5 and one triangle.
    std::vector<int> ids = {1, 2, 3, 4, 5}, tops = {4, 4, 4, 4, 3}, zero(5, 0);
    // Each element takes four node slots, so the triangle ends with a 0 as filler.
    std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8, 1, 2, 3, 0};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(5, 4, tops.data(), zero.data(), zero.data(), nodes.data(), -1, ids.data(), &conflict), 0);
  }
};

TEST_F(ElemCountsTest, CountsByTopologyAndTotal) {
  int total = -1;
  ASSERT_EQ(DbGetElemTotalCount(&total), 0);
  EXPECT_EQ(total, 5);
  // The answers follow the order of the codes: the unused 8 gives 0, and the repeated 4 is
  // answered both times.
  const int codes[4] = {4, 3, 8, 4};
  int counts[4] = {-1, -1, -1, -1};
  ASSERT_EQ(DbCountElemsByTopology(4, codes, counts), 0);
  EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{4, 1, 0, 4}));
  EXPECT_EQ(DbCountElemsByTopology(0, codes, counts), 0);
}

TEST_F(ElemCountsTest, LargestElementCountAtNodes) {
  struct Case {
    std::vector<int> nodes;
    int max;
  } cases[] = {{{5, 1}, 4}, {{1}, 2}, {{}, 0}, {{77, 78}, 0}, {{9}, 1}};
  // The result is the maximum over the given nodes: 5 lies in four quads and 1 in a quad and the
  // triangle, so {5, 1} gives 4. Unknown nodes and an empty list give 0.
  for (const Case& c : cases) {
    int max = -1;
    EXPECT_EQ(DbFGetMaxElemsPerNode(static_cast<int>(c.nodes.size()), c.nodes.data(), &max), 0);
    EXPECT_EQ(max, c.max);
  }
}

}  // namespace
