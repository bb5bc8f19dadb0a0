// Shims, region forwarders and comparators of the group code.
#include "db/fem/group/groupshims.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "db/util/dbhooks.h"

namespace {

// Replaces the region evaluation hooks with small fakes and checks that the group forwarders hand
// over arguments, results and status unchanged. The counting and node fakes note their arguments
// in one shared record, which a test reads after the call, so it describes the latest such call.
// ShimHooksRestore must be created before the hooks are changed, because it saves the tables on
// construction and puts them back on destruction. The sort helpers and comparators are tested on
// fixed arrays and need no hooks.
struct ShimRegionCall {
  int lbc = 0, region = 0, withData = -1;
};
ShimRegionCall shimRegionLast;

// The count is the sum of both arguments, so a swapped or lost region shows in the result or the
// noted call. Region 9 fails with 17 to give the forwarder a status to pass on.
int shimCount(int lbc, int region, int* count) {
  shimRegionLast = {lbc, region, -1};
  *count = lbc + region;
  return region == 9 ? 17 : 0;
}
// Data is written only on request, so an untouched buffer proves that no data was asked for.
int shimNodes(int lbc, int region, int withData, int* nodes, float* data) {
  shimRegionLast = {lbc, region, withData};
  nodes[0] = 100 + region;
  if (withData) data[0] = 1.5f;
  return 0;
}
int shimCached(int* count, int* nodes) {
  *count = 1;
  nodes[0] = 42;
  return 0;
}

// Puts the hook tables registered for the session back when it goes.
struct ShimHooksRestore {
  // Each member copies its current table as the object is built.
  DbGeomRecordHooks records = dbGeomRecordHooks();
  DbGeomServiceHooks services = dbGeomServiceHooks();
  DbAttrHooks attr = dbAttrHooks();
  DbElemPropHooks elemProps = dbElemPropHooks();
  DbLbcEvalHooks lbcEval = dbLbcEvalHooks();
  DbRegionEvalHooks regionEval = dbRegionEvalHooks();
  ~ShimHooksRestore() {
    // The reset comes first, as it would otherwise undo the tables set below it.
    DbResetLayerHooks();
    DbSetGeomRecordHooks(records);
    DbSetGeomServiceHooks(services);
    DbSetAttrHooks(attr);
    DbSetElemPropHooks(elemProps);
    DbSetLbcEvalHooks(lbcEval);
    DbSetRegionEvalHooks(regionEval);
  }
};

TEST(GroupShims, RegionForwardersPassArgumentsAndStatus) {
  const ShimHooksRestore restore;
  int count = -1, nodes[2] = {0, 0};
  float data[2] = {0, 0};
  DbResetLayerHooks();
  EXPECT_EQ(DbGroupRegnCountNodes(3, 1, &count), 13000007);
  // The count started at -1, so the forwarder itself cleared it although no evaluation was
  // registered.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbGroupGetRegionNodes(&count, nodes), 13000007);

  DbRegionEvalHooks hooks{};
  hooks.countNodes = shimCount;
  hooks.getNodes = shimNodes;
  hooks.countNodesIfNodal = shimCount;
  hooks.getCachedRegionNodes = shimCached;
  DbSetRegionEvalHooks(hooks);
  EXPECT_EQ(DbGroupRegnCountNodes(3, 1, &count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(DbGroupRegnCountNodes(3, 9, &count), 17);  // the evaluation's own status
  // The extra argument 99 does not reach the fake: the count is 5 + 2 = 7.
  EXPECT_EQ(DbGroupCountRegionNodes(5, 2, 99, &count), 0);
  EXPECT_EQ(count, 7);
  ASSERT_EQ(DbGroupRegnGetNodes(4, 2, 99, nodes, data), 0);
  EXPECT_EQ(shimRegionLast.withData, 1);
  EXPECT_EQ(nodes[0], 102);
  EXPECT_EQ(data[0], 1.5f);
  data[0] = 0;
  ASSERT_EQ(DbGroupRegnGetNodesNoData(4, 3, 99, nodes, data), 0);
  // The same hook serves both forwarders; they differ in the flag they pass, 1 above and 0 here.
  EXPECT_EQ(shimRegionLast.withData, 0);
  EXPECT_EQ(shimRegionLast.lbc, 4);
  EXPECT_EQ(data[0], 0.0f);
  ASSERT_EQ(DbGroupGetRegionNodes(&count, nodes), 0);
  EXPECT_EQ(nodes[0], 42);
}

TEST(GroupShims, SortsAndComparators) {
  std::vector<int> keys{5, 2, 9, 2}, companion{0, 0, 0, 0};
  // The companion is overwritten with 1-based former positions: 5 was first and 9 third. The
  // places of the two equal 2s are not checked.
  SortIntQuickByValue(keys.data(), companion.data(), 4);
  EXPECT_EQ(keys, (std::vector<int>{2, 2, 5, 9}));
  EXPECT_EQ(companion[2], 1);  // former position of 5
  EXPECT_EQ(companion[3], 3);

  keys = {5, 2, 9};
  companion = {50, 20, 90};
  // Here the companion's own values travel with their keys, so 20 follows 2 to the front.
  SortIntQuickPairedByValue(keys.data(), companion.data(), 3);
  EXPECT_EQ(companion, (std::vector<int>{20, 50, 90}));

  std::vector<float> reals{0.5f, -1.0f, 0.25f};
  SortRealQuickByValue(reals.data(), companion.data(), 3);
  EXPECT_EQ(reals, (std::vector<float>{-1.0f, 0.25f, 0.5f}));
  // -1.0 was second, 0.25 third and 0.5 first; the companion's old contents are gone.
  EXPECT_EQ(companion, (std::vector<int>{2, 3, 1}));

  std::vector<int> values{7, -3, 12, 0};
  std::qsort(values.data(), values.size(), sizeof(int), DbCompareIntDiff);
  EXPECT_EQ(values, (std::vector<int>{-3, 0, 7, 12}));
  const int a = 3, b = 8, big = INT_MAX, small = -1;
  // The difference comparators answer the distance itself, 3 - 8 = -5, while the order comparator
  // answers just -1, 0 or 1.
  EXPECT_EQ(DbCompareIntDiff(&a, &b), -5);
  EXPECT_EQ(DbCompareIntDiff2(&b, &a), 5);
  EXPECT_EQ(DbCompareIntOrder(&a, &b), -1);
  EXPECT_EQ(DbCompareIntOrder(&b, &a), 1);
  EXPECT_EQ(DbCompareIntOrder(&a, &a), 0);
  EXPECT_EQ(DbCompareIntOrder(&small, &big), -1);  // no overflow in the order test
}

}  // namespace
