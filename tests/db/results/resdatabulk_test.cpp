// Results values buffered into bulk rows, read back with a filter and sorted
// by entity.
#include "db/results/resaccess/resdatabulk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "tests/db/fa/lc/lctest.h"

namespace {

// Fixture with two result cases and one result type. Added values collect in buffers until
// something writes them as rows, so the tests watch the row count as well as the values read back.
class ResDataBulkTest : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    SumResInfoInsert(0, 0, 0);
    int lc = 0, id2 = 0;
    ASSERT_EQ(DbCreateLoadCase("LC", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
    ASSERT_EQ(DbCreateExternalSubCase(lc, "Static", &rc_, &id2), 0);
    ASSERT_EQ(DbCreateExternalSubCase(lc, "Modes", &rc2_, &id2), 0);
    type_ = makeType("Mag");
    ASSERT_GT(type_, 0);
  }
  // A result type "Disp" with the given secondary name.
  static int makeType(const char* secondary) {
    char p[80], s[80];
    std::memset(p, ' ', 80);
    std::memset(s, ' ', 80);
    std::memcpy(p, "Disp", 4);
    std::memcpy(s, secondary, std::strlen(secondary));
    int dataType = 1, form = 1, unit = 0, id = 0;
    return DbFCreateResTypes(1, p, s, &dataType, &form, "Result_Utilities", &unit, &id) == 0 ? id : 0;
  }
  void TearDown() override {
    // Entries still buffered are written before the base class tears down, so a test that stopped
    // early leaves none behind for the next.
    DbFlushResultsDataBulk();
    LcDbTest::TearDown();
  }
  struct Read {
    int status = 0, found = 0;
    std::vector<int> ids, positions, cids, cidTypes;
    std::vector<float> values;
  };
  Read read(int resultClass, int layer, int capacity, const std::vector<int>* filter = nullptr) {
    return readType(type_, resultClass, layer, capacity, filter);
  }
  // Reads the first result case into arrays of the given capacity. A capacity of -1 asks for the
  // number of matching entries alone.
  Read readType(int type, int resultClass, int layer, int capacity, const std::vector<int>* filter = nullptr) {
    Read out;
    // Room for at least one entry keeps the array pointers valid when the capacity is 0 or -1.
    const int room = capacity > 0 ? capacity : 1;
    out.ids.assign(room, -1);
    out.positions.assign(room, -1);
    out.cids.assign(room, -1);
    out.cidTypes.assign(room, -1);
    // Six floats per entry are reserved, but the values come back packed: a vector class uses
    // three per entry, so entry i starts at 3 * i.
    out.values.assign(static_cast<size_t>(room) * 6, -1.0f);
    ResDataArrays a{out.ids.data(), out.positions.data(), out.cids.data(), out.cidTypes.data(), out.values.data()};
    DbIdArray f{filter ? static_cast<int>(filter->size()) : 0, filter ? const_cast<int*>(filter->data()) : nullptr};
    out.status = DbBulkGetResData(filter ? &f : nullptr, rc_, type, resultClass, layer, capacity, &out.found, &a);
    // found counts the matches and may exceed the capacity, so the smaller number is what was
    // stored: 10 found with capacity 4 leaves 4 ids. With capacity -1 the minimum is negative and
    // is raised to 0. The other arrays keep their full size.
    const int kept = std::min(out.found, capacity);
    out.ids.resize(std::max(kept, 0));
    return out;
  }
  int rc_ = 0, rc2_ = 0, type_ = 0;
};

TEST_F(ResDataBulkTest, AFullBufferIsWrittenWhenTheNextEntryArrives) {
  const int n = RESULTS_BULK_ROW_ENTRIES;
  // Ids go in from n down to 1, with values rising from 0 in steps of 0.5, so stored order and
  // sorted order are opposite.
  for (int i = 0; i < n; ++i) ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc_, 1, n - i, 0.5 * i), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 0);
  // A full buffer stays in memory until an entry that no longer fits arrives. This one writes the
  // full row and then waits alone in the buffer until the call below writes it as the second row.
  ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc_, 1, n + 1, 7.0), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 1);
  EXPECT_EQ(resultsDataBulkIO(), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 2);
  EXPECT_EQ(SumResInfoIsNodalData(rc_, type_), 1);

  // With the capacity of -1 the status for more entries is the normal answer, and found gives the
  // size to allocate for the real read.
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
    // Id i + 1 was added at step n - 1 - i, so it must carry half that number. The last id, n + 1,
    // was added apart with 7.0.
    ASSERT_EQ(all.values[i], i < n ? 0.5f * (n - 1 - i) : 7.0f) << i;
  }
  EXPECT_EQ(read(21, 2, 10).found, 0);
  // A capacity of 0 is an error of its own, unlike -1.
  EXPECT_EQ(read(21, 1, 0).status, DB_STS_RESULTS_NO_ROOM);
}

TEST_F(ResDataBulkTest, AnotherResultCaseWritesTheBuffersOfTheFirst) {
  const float v[3] = {1, 2, 3};
  ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc_, 1, 4, 1.0), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalVector(type_, rc_, 1, 4, 3, 1, v), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 0);
  // The scalar and the vector sit in separate buffers. An entry for another result case writes
  // both of them, which gives two rows, and is then buffered itself until the flush.
  ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc2_, 1, 4, 1.0), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 2);
  EXPECT_EQ(DbFlushResultsDataBulk(), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 3);
}

TEST_F(ResDataBulkTest, ClassesCarryPositionsAndFramesAsThey) {
  const float v[3] = {1, 2, 3};
  // Element 30 at position 4, with its vector given in frame 7 of type 2. The scalar that follows
  // belongs to the other result case, so the read at the end cannot meet it.
  ASSERT_EQ(ResultsDataBulkAddElemVector(type_, rc_, 1, 4, 30, 7, 2, v), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc2_, 1, 5, 2.0), 0);
  ASSERT_EQ(resultsDataBulkIO(), 0);
  BaseIter it;
  ASSERT_TRUE(Db::m_current->getAll(it, ResultsDataBulk::entity).isOk());
  KdbRef<ResultsDataBulk> row;
  int rows = 0;
  while (it.next(row).isOk()) {
    ++rows;
    // Class 13 is the element vector row and the other one the nodal scalar. The nodal scalar
    // keeps its position and frame arrays empty, so code that reads rows directly must check the
    // sizes before indexing.
    const bool element = row->resultClass() == 13;
    EXPECT_EQ(row->elementPositionIds().getSize(), element ? 1 : 0);
    EXPECT_EQ(row->cids().getSize(), element ? 1 : 0);
    EXPECT_EQ(row->cidTypes().getSize(), element ? 1 : 0);
    EXPECT_EQ(row->values().getSize(), element ? 3 : 1);
  }
  // Without this count the checks in the loop would also pass if no row came back.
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
  // Writing after each step puts the two element scalars into different rows, with the nodal rows
  // of the same type written between them.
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
  // Class 11 has to collect 8 and 9 across the rows in between. Class 26 has no rows, which gives
  // an empty result and not an error.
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
  // Matches come in stored order and not in the order of the filter, and an id stored twice comes
  // back twice: the filter 5, 9 yields 9, 5, 9. Listed ids without data are passed over.
  const Case cases[] = {{{5, 9}, {9, 5, 9}}, {{7}, {7}}, {{1, 2, 6, 8}, {}}, {{5, 7, 9, 11}, {9, 5, 7, 9}}};
  for (const Case& c : cases) {
    const Read r = read(21, 1, 10, &c.filter);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ids, c.expected);
  }
}

TEST_F(ResDataBulkTest, InterleavedTypesAndClassesFillRowsOfTheirOwn) {
  const int other = makeType("X");
  ASSERT_GT(other, 0);
  // Three entries more than a row holds, so each of the three streams fills one row and starts a
  // second.
  const int n = RESULTS_BULK_ROW_ENTRIES + 3;
  for (int i = 0; i < n; ++i) {
    if (i == RESULTS_BULK_ROW_ENTRIES) {
      EXPECT_EQ(ResultsDataBulk::getCount(), 0);
    }
    const float v[3] = {1.0f * i, 2.0f * i, 3.0f * i};
    ASSERT_EQ(ResultsDataBulkAddNodalScalar(type_, rc_, 1, i + 1, 0.5 * i), 0);
    if (i == RESULTS_BULK_ROW_ENTRIES) {
      // The streams are counted one by one: each add that finds its own buffer full writes just
      // that one, so the count goes 1, 2, 3 within this pass.
      EXPECT_EQ(ResultsDataBulk::getCount(), 1);
    }
    ASSERT_EQ(ResultsDataBulkAddNodalScalar(other, rc_, 1, i + 1, -0.5 * i), 0);
    if (i == RESULTS_BULK_ROW_ENTRIES) {
      EXPECT_EQ(ResultsDataBulk::getCount(), 2);
    }
    ASSERT_EQ(ResultsDataBulkAddNodalVector(type_, rc_, 1, i + 1, 4, 1, v), 0);
    if (i == RESULTS_BULK_ROW_ENTRIES) {
      EXPECT_EQ(ResultsDataBulk::getCount(), 3);
    }
  }
  ASSERT_EQ(resultsDataBulkIO(), 0);
  // Three full rows and three with the remaining 3 entries each.
  EXPECT_EQ(ResultsDataBulk::getCount(), 6);
  const Read a = readType(type_, 21, 1, n), b = readType(other, 21, 1, n), c = readType(type_, 23, 1, n);
  for (const Read* r : {&a, &b, &c}) {
    ASSERT_EQ(r->status, 0);
    ASSERT_EQ(r->found, n);
  }
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(a.ids[i], i + 1);
    ASSERT_EQ(a.values[i], 0.5f * i) << i;
    ASSERT_EQ(b.ids[i], i + 1);
    ASSERT_EQ(b.values[i], -0.5f * i) << i;
    ASSERT_EQ(c.ids[i], i + 1);
    ASSERT_EQ(c.cids[i], 4);
    ASSERT_EQ(c.cidTypes[i], 1);
    ASSERT_EQ(c.values[3 * i + 2], 3.0f * i) << i;
  }
  // The second type received scalars alone, so the vectors of the first type must not show up
  // under it.
  EXPECT_EQ(readType(other, 23, 1, 4).found, 0);
}

TEST_F(ResDataBulkTest, OnlyTheLayerAskedForIsRead) {
  // The layer is id % 3 + 1, so ids 1, 4, 7 up to 28 make the ten entries of layer 2. The position
  // is id % 5, and the quarter steps are exact in a float.
  for (int id = 1; id <= 30; ++id)
    ASSERT_EQ(ResultsDataBulkAddElemScalar(type_, rc_, static_cast<std::int16_t>(id % 3 + 1),
                                           static_cast<std::int16_t>(id % 5), id, id * 0.25),
              0);
  ASSERT_EQ(resultsDataBulkIO(), 0);
  const std::vector<int> layer2 = {1, 4, 7, 10, 13, 16, 19, 22, 25, 28};
  struct Case {
    int capacity, status, stored;
  };
  // found is 10 whatever the capacity. With room for 4 the first four are stored and the status
  // says there are more; with exactly 10 the read is complete.
  for (const Case& c : {Case{-1, DB_STS_RESULTS_MORE_ENTRIES, 0}, Case{4, DB_STS_RESULTS_MORE_ENTRIES, 4},
                        Case{10, 0, 10}, Case{12, 0, 10}}) {
    const Read r = read(11, 2, c.capacity);
    EXPECT_EQ(r.status, c.status) << c.capacity;
    EXPECT_EQ(r.found, 10) << c.capacity;
    for (int i = 0; i < c.stored; ++i) {
      ASSERT_EQ(r.ids[i], layer2[i]) << c.capacity;
      ASSERT_EQ(r.positions[i], layer2[i] % 5);
      ASSERT_EQ(r.values[i], layer2[i] * 0.25f);
    }
    if (c.capacity > 0) {
      EXPECT_EQ(r.ids.size(), static_cast<size_t>(c.stored));
    }
  }
  const std::vector<int> filter = {4, 5, 6, 7, 28};
  // Filter and layer both apply: 5 lies on layer 3 and 6 on layer 1, so they drop out although
  // they are listed.
  EXPECT_EQ(read(11, 2, 10, &filter).ids, (std::vector<int>{4, 7, 28}));
  EXPECT_EQ(read(11, 4, 10).found, 0);
}

TEST(ResDataSort, EqualKeysKeepTheirOrder) {
  // Ids from a small range, so that most keys repeat; three values per entry.
  const int n = 2000;
  std::vector<int> ids(n), positions(n), cids(n), order(n);
  std::vector<float> values(3 * n);
  // The fixed seed gives the same data in every run, and unsigned overflow wraps by definition in
  // C++. With 2000 entries on 50 ids, each id occurs about 40 times.
  unsigned seed = 12345;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    ids[i] = static_cast<int>((seed >> 16) % 50);
    positions[i] = static_cast<int>((seed >> 8) % 3);
    // The frame ids are used as tags holding the original index. After sorting they tell where
    // each entry came from, even among entries with equal keys.
    cids[i] = i;
    for (int k = 0; k < 3; ++k) values[3 * i + k] = static_cast<float>(10 * i + k);
    order[i] = i;
  }
  for (const bool withPositions : {true, false}) {
    // The expected order is an index list sorted by std::stable_sort, by id and then by position
    // when positions are given. Entry i of the result must be entry expected[i] of the input.
    std::vector<int> expected = order;
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      if (ids[a] != ids[b]) return ids[a] < ids[b];
      return withPositions && positions[a] < positions[b];
    });
    // Sorting works in place, so each pass starts from fresh copies.
    std::vector<int> sIds = ids, sPositions = positions, sCids = cids;
    std::vector<float> sValues = values;
    ResDataArrays a{sIds.data(), withPositions ? sPositions.data() : nullptr, sCids.data(), nullptr, sValues.data()};
    ASSERT_EQ(DbSortResData(&a, n, 3), 0);
    for (int i = 0; i < n; ++i) {
      const int from = expected[i];
      ASSERT_EQ(sCids[i], from) << i;
      ASSERT_EQ(sIds[i], ids[from]);
      // Without a position array the sort can neither use nor move the positions, so the copy has
      // to be unchanged.
      ASSERT_EQ(sPositions[i], withPositions ? positions[from] : positions[i]);
      for (int k = 0; k < 3; ++k) ASSERT_EQ(sValues[3 * i + k], values[3 * from + k]);
    }
  }
}

TEST(ResDataSort, SortsByEntityAndLeavesSortedDataAlone) {
  struct Case {
    std::vector<int> ids, positions;
    std::vector<float> values;
    std::vector<int> sortedIds;
    std::vector<float> sortedValues;
  };
  // In the second case the positions 9 and 1 are out of order under the equal id 2 and still stay,
  // because ids that already ascend end the work early. In the third case the ids are out of
  // order, so the full sort runs and position 1 goes before 9, giving the values 2, 3, 1.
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
  // Entry i names the record that moves to place i: 2, 0, 1 brings C to the front, followed by A
  // and B. Each record is 2 bytes wide, and both bytes have to move together.
  int permutation[3] = {2, 0, 1};
  char records[3][2] = {{'A', 'a'}, {'B', 'b'}, {'C', 'c'}};
  ASSERT_EQ(SortInPlaceByIndexDestroy(3, permutation, 2, records), 0);
  EXPECT_EQ(std::string(&records[0][0], 6), "CcAaBb");
}

}  // namespace
