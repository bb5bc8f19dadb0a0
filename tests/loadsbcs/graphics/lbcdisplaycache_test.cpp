// The display cache: objects built per group and freed, their rows read in
// order into flat arrays with their display definitions, the clamped
// readers, the placeholder of a load/BC without data and the frame readers.
#include <gtest/gtest.h>

#include <vector>

#include "loadsbcs/graphics/LbcDisplayCache.h"
#include "tests/loadsbcs/graphics/lbcdisplaytest.h"

namespace {

class LbcDisplayCacheTest : public lbcdisplaytest::LbcDisplayDb {
 protected:
  void TearDown() override {
    LbcDisplayCacheFree();
    LbcDisplayDb::TearDown();
  }
  // Rows given out of variable order: 3 (hidden), 1 (vector, second
  // component null), 2 (scalar whose second value is null too).
  int loaded(const char* name) {
    const int lbc = makeLbc(name);
    const float null = lbcdisplaytest::nullReal();
    row(lbc, 3, 1, {7, 8, null});
    row(lbc, 1, 1, {1, null, 3});
    row(lbc, 2, 0, {4, null, 0});
    onNodes(lbc, {1, 2, 3});
    return lbc;
  }
};

TEST_F(LbcDisplayCacheTest, BuiltPerGroupFirstObjectKeptAndFreed) {
  const int a = loaded("a"), b = loaded("b");
  ASSERT_EQ(LbcDisplayCacheInit(), 0);
  ASSERT_EQ(LbcDisplayCacheAdd(b, 0), 0);
  ASSERT_EQ(LbcDisplayCacheAdd(a, 1), 0);
  ASSERT_EQ(LbcDisplayCacheAdd(b, 7), 0);
  ASSERT_NE(LbcDisplayCacheFind(b), nullptr);
  EXPECT_EQ(LbcDisplayCacheFind(b)->position(), 0) << "the second add of an id keeps the first object";
  std::vector<int> walked;
  for (LbcDisplayObject* o = LbcDisplayCacheFirst(); o; o = LbcDisplayCacheNext()) walked.push_back(o->lbcId());
  EXPECT_EQ(walked, (std::vector<int>{a, b}));
  LbcDisplayCacheRemove(a);
  EXPECT_EQ(LbcDisplayCacheFind(a), nullptr);
  LbcDisplayCacheFree();
  EXPECT_EQ(LbcDisplayCacheFind(b), nullptr) << "no tree after the group";
  EXPECT_EQ(LbcDisplayCacheFirst(), nullptr);
}

TEST_F(LbcDisplayCacheTest, FailedConstructionIsRecordedInTheStatusSlot) {
  ASSERT_EQ(LbcDisplayCacheInit(), 0);
  const int st = LbcDisplayCacheAdd(4711, 0);
  EXPECT_NE(st, 0);
  EXPECT_EQ(LbcDisplayCacheGetStatus(), st);
  EXPECT_EQ(LbcDisplayCacheTestStatus(), 1);
  EXPECT_EQ(LbcDisplayCacheFind(4711), nullptr);
  ASSERT_EQ(LbcDisplayCacheInit(), 0) << "the next group starts clean";
  EXPECT_EQ(LbcDisplayCacheTestStatus(), 0);
}

TEST_F(LbcDisplayCacheTest, RowsInVariableOrderWithDefinitionsAndNullFlags) {
  const int lbc = loaded("rows");
  LbcDisplayObject o(lbc, 2);
  ASSERT_EQ(o.status(), 0);
  ASSERT_EQ(o.rowCount(), 3);
  EXPECT_EQ(std::vector<int>(o.variableIds(), o.variableIds() + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(o.setup().rowCount, 3);
  EXPECT_EQ(o.setup().regionCount, 1);
  EXPECT_EQ(o.regionId(0), 1);
  EXPECT_EQ(o.regionEntityCount(0), 3);
  EXPECT_EQ(o.regionEntityCount(5), 0);
  // Displayed: variables 1 and 2.
  EXPECT_EQ(std::vector<int>(o.displayVariables(), o.displayVariables() + o.displayVariableCount()),
            (std::vector<int>{1, 2}));
  EXPECT_EQ(o.displayDefn(0)->graphSymbol[0], 2);
  EXPECT_EQ(o.displayDefn(1)->graphSymbol[0], 3);
  EXPECT_EQ(o.displayDefn(0)->colorboxId, 6);
  // The vector's null second component is flagged; the scalar's and the
  // hidden vector's are not.
  EXPECT_EQ(std::vector<int>(o.nullComponentFlags(), o.nullComponentFlags() + 9),
            (std::vector<int>{0, -1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(o.row(0)->anyNull, 1);
  EXPECT_EQ(o.row(1)->anyNull, 0);
  EXPECT_EQ(o.row(2)->appRegionIds[0], 1);
  // Clamped readers.
  EXPECT_EQ(o.variableId(-5), 1);
  EXPECT_EQ(o.variableId(99), 3);
  EXPECT_FLOAT_EQ(o.realValue(-1, -4), 1.0f);
  EXPECT_TRUE(UtlIsNullReal(o.realValue(7, 9))) << "last row, last component";
  int ids[8] = {0};
  EXPECT_EQ(o.copyVariableIds(ids, 8), 3);
  EXPECT_EQ(o.copyVariableIds(ids, 2), 2);
  // A copy is deep and reads the same.
  LbcDisplayObject copy = o;
  EXPECT_EQ(copy.rowCount(), 3);
  EXPECT_NE(copy.variableIds(), o.variableIds());
  EXPECT_EQ(copy.variableId(2), 3);
}

TEST_F(LbcDisplayCacheTest, WithoutInputDataAPlaceholderOfTheFirstVariable) {
  const int lbc = makeLbc("empty");
  onNodes(lbc, {4});
  LbcDisplayObject o(lbc, 0);
  ASSERT_EQ(o.status(), 0);
  EXPECT_EQ(o.rowCount(), 0);
  EXPECT_EQ(o.placeholder(), 1);
  EXPECT_EQ(o.firstVariableId(), 1);
  EXPECT_EQ(o.variableId(3), 0);
  EXPECT_EQ(o.frame(0), -1) << "the load/BC's frame without rows";
}

TEST_F(LbcDisplayCacheTest, FramesOfRegionsAndVariablesAndEffectiveScale) {
  // Category 2: the scalar along the normal shows without a frame.
  variable(lbctest::kTypePressure, 2, 0, 1, 0, 1, 5, 1);
  variable(lbctest::kTypePressure, 2, 0, 2, 1, 1, 2);
  const int lbc = makeLbc("pressure", lbctest::kTypePressure, 2, 4);
  row(lbc, 1, 0, {3, 0, 0});
  row(lbc, 2, 1, {1, 1, 1});
  onNodes(lbc, {5});
  LbcDisplayObject o(lbc, 0);
  ASSERT_EQ(o.status(), 0);
  EXPECT_EQ(o.rowFrame(0, 0), -1);
  EXPECT_EQ(o.rowFrame(1, 0), 4);
  EXPECT_EQ(o.frame(0), -1) << "one row without a frame";
  EXPECT_EQ(o.frame(1), 4);
  const int second[1] = {2}, none[1] = {9};
  EXPECT_EQ(o.frameOfVariables(0, 1, second), 4);
  EXPECT_EQ(o.frameOfVariables(0, 1, none), 4) << "the load/BC's frame when no row matches";
  EXPECT_FLOAT_EQ(o.effectiveScale(2.5f), 1.0f);
  EXPECT_FLOAT_EQ(o.effectiveScale(0.0f), 0.0f);
}

}  // namespace
