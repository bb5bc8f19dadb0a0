// Results values buffered into bulk rows, read back with a filter and sorted
// by entity.
#include "db/results/resaccess/resdatabulk.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "tests/db/fa/lc/lctest.h"

namespace {

class ResDataBulkTest : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    SumResInfoInsert(0, 0, 0);
    int lc = 0, id2 = 0;
    ASSERT_EQ(DbCreateLoadCase("LC", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
    ASSERT_EQ(DbCreateExternalSubCase(lc, "Static", &rc_, &id2), 0);
    ASSERT_EQ(DbCreateExternalSubCase(lc, "Modes", &rc2_, &id2), 0);
    char p[80], s[80];
    std::memset(p, ' ', 80);
    std::memset(s, ' ', 80);
    std::memcpy(p, "Disp", 4);
    std::memcpy(s, "Mag", 3);
    int dataType = 1, form = 1, unit = 0;
    ASSERT_EQ(DbFCreateResTypes(1, p, s, &dataType, &form, "Result_Utilities", &unit, &type_), 0);
  }
  void TearDown() override {
    DbFlushResultsDataBulk();
    LcDbTest::TearDown();
  }
  struct Read {
    int status = 0, found = 0;
    std::vector<int> ids, positions, cids, cidTypes;
    std::vector<float> values;
  };
  Read read(int resultClass, int layer, int capacity, const std::vector<int>* filter = nullptr) {
    Read out;
    const int room = capacity > 0 ? capacity : 1;
    out.ids.assign(room, -1);
    out.positions.assign(room, -1);
    out.cids.assign(room, -1);
    out.cidTypes.assign(room, -1);
    out.values.assign(static_cast<size_t>(room) * 6, -1.0f);
    ResDataArrays a{out.ids.data(), out.positions.data(), out.cids.data(), out.cidTypes.data(), out.values.data()};
    DbIdArray f{filter ? static_cast<int>(filter->size()) : 0, filter ? const_cast<int*>(filter->data()) : nullptr};
    out.status = DbBulkGetResData(filter ? &f : nullptr, rc_, type_, resultClass, layer, capacity, &out.found, &a);
    const int kept = std::min(out.found, capacity);
    out.ids.resize(std::max(kept, 0));
    return out;
  }
  int rc_ = 0, rc2_ = 0, type_ = 0;
};

TEST_F(ResDataBulkTest, AFullBufferIsWrittenWhenTheNextEntryArrives) {
  const int n = RESULTS_BULK_ROW_ENTRIES;
  for (int i = 0; i < n; ++i) ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc_, 1, n - i, 0.5 * i), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc_, 1, n + 1, 7.0), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 1);
  EXPECT_EQ(resultsDataBulkIO(), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 2);
  EXPECT_EQ(SumResInfoIsNodalData(rc_, type_), 1);

  const Read counted = read(21, 1, -1);
  EXPECT_EQ(counted.status, DB_STS_RESULTS_MORE_ENTRIES);
  EXPECT_EQ(counted.found, n + 1);
  Read all = read(21, 1, n + 1);
  ASSERT_EQ(all.status, 0);
  ASSERT_EQ(all.found, n + 1);
  EXPECT_EQ(all.ids[0], n);
  EXPECT_EQ(all.values[1], 0.5f);
  EXPECT_EQ(all.ids[n], n + 1);
  EXPECT_EQ(all.values[n], 7.0f);
  ResDataArrays a{all.ids.data(), nullptr, nullptr, nullptr, all.values.data()};
  ASSERT_EQ(DbSortResData(&a, n + 1, 1), 0);
  for (int i = 0; i <= n; ++i) {
    ASSERT_EQ(all.ids[i], i + 1);
    ASSERT_EQ(all.values[i], i < n ? 0.5f * (n - 1 - i) : 7.0f) << i;
  }
  EXPECT_EQ(read(21, 2, 10).found, 0);
  EXPECT_EQ(read(21, 1, 0).status, DB_STS_RESULTS_NO_ROOM);
}

TEST_F(ResDataBulkTest, AnotherResultCaseWritesTheBuffersOfTheFirst) {
  const float v[3] = {1, 2, 3};
  ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc_, 1, 4, 1.0), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalVector(type_, rc_, 1, 4, 3, 1, v), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc2_, 1, 4, 1.0), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 2);
  EXPECT_EQ(DbFlushResultsDataBulk(), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 3);
}

TEST_F(ResDataBulkTest, ClassesCarryPositionsAndFramesAsThey) {
  const float v[3] = {1, 2, 3};
  ASSERT_EQ(ResultsDataBulkAddElemVector(type_, rc_, 1, 4, 30, 7, 2, v), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc2_, 1, 5, 2.0), 0);
  ASSERT_EQ(resultsDataBulkIO(), 0);
  BaseIter it;
  ASSERT_TRUE(Db::m_current->getAll(it, ResultsDataBulk::entity).isOk());
  KdbRef<ResultsDataBulk> row;
  int rows = 0;
  while (it.next(row).isOk()) {
    ++rows;
    const bool element = row->resultClass() == 13;
    EXPECT_EQ(row->elementPositionIds().getSize(), element ? 1 : 0);
    EXPECT_EQ(row->cids().getSize(), element ? 1 : 0);
    EXPECT_EQ(row->cidTypes().getSize(), element ? 1 : 0);
    EXPECT_EQ(row->values().getSize(), element ? 3 : 1);
  }
  EXPECT_EQ(rows, 2);
  Read r = read(13, 1, 4);
  ASSERT_EQ(r.found, 1);
  EXPECT_EQ(r.ids[0], 30);
  EXPECT_EQ(r.positions[0], 4);
  EXPECT_EQ(r.cids[0], 7);
  EXPECT_EQ(r.cidTypes[0], 2);
  EXPECT_EQ(std::vector<float>(r.values.begin(), r.values.begin() + 3), (std::vector<float>{1, 2, 3}));
}

TEST_F(ResDataBulkTest, RowsOfOtherClassesOfTheTypeArePassedOver) {
  const float v[3] = {1, 2, 3};
  ASSERT_EQ(ResultsDataBulkAddElemScalar(type_, rc_, 1, 0, 8, 4.0), 0);
  ASSERT_EQ(resultsDataBulkIO(), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc_, 1, 5, 2.0), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalVector(type_, rc_, 1, 6, 0, 0, v), 0);
  ASSERT_EQ(resultsDataBulkIO(), 0);
  ASSERT_EQ(ResultsDataBulkAddElemScalar(type_, rc_, 1, 0, 9, 5.0), 0);
  ASSERT_EQ(resultsDataBulkIO(), 0);
  struct Case {
    int resultClass;
    std::vector<int> ids;
  };
  for (const Case& c : {Case{11, {8, 9}}, Case{21, {5}}, Case{23, {6}}, Case{26, {}}}) {
    const Read r = read(c.resultClass, 1, 4);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ids, c.ids) << c.resultClass;
  }
}

TEST_F(ResDataBulkTest, FilterPassesOnlyListedIds) {
  for (int id : {9, 5, 7, 9}) ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc_, 1, id, id), 0);
  ASSERT_EQ(resultsDataBulkIO(), 0);
  struct Case {
    std::vector<int> filter, expected;
  };
  const Case cases[] = {{{5, 9}, {9, 5, 9}}, {{7}, {7}}, {{1, 2, 6, 8}, {}}, {{5, 7, 9, 11}, {9, 5, 7, 9}}};
  for (const Case& c : cases) {
    const Read r = read(21, 1, 10, &c.filter);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ids, c.expected);
  }
}

TEST(ResDataSort, SortsByEntityAndLeavesSortedDataAlone) {
  struct Case {
    std::vector<int> ids, positions;
    std::vector<float> values;
    std::vector<int> sortedIds;
    std::vector<float> sortedValues;
  };
  const Case cases[] = {
      {{3, 1, 2}, {0, 0, 0}, {30, 10, 20}, {1, 2, 3}, {10, 20, 30}},
      {{1, 2, 2}, {5, 9, 1}, {1, 2, 3}, {1, 2, 2}, {1, 2, 3}},  // ascending ids: untouched
      {{2, 1, 2}, {9, 0, 1}, {1, 2, 3}, {1, 2, 2}, {2, 3, 1}},  // equal ids by position
  };
  for (const Case& c : cases) {
    std::vector<int> ids = c.ids, positions = c.positions;
    std::vector<float> values = c.values;
    ResDataArrays a{ids.data(), positions.data(), nullptr, nullptr, values.data()};
    ASSERT_EQ(DbSortResData(&a, 3, 1), 0);
    EXPECT_EQ(ids, c.sortedIds);
    EXPECT_EQ(values, c.sortedValues);
  }
  int permutation[3] = {2, 0, 1};
  char records[3][2] = {{'A', 'a'}, {'B', 'b'}, {'C', 'c'}};
  ASSERT_EQ(SortInPlaceByIndexDestroy(3, permutation, 2, records), 0);
  EXPECT_EQ(std::string(&records[0][0], 6), "CcAaBb");
}

}  // namespace
