/*
 * Tests the containers behind region entity lists and the lookup of a surface's edges. A
 * RegnPairedEntityList picks the entities of one type and sorts them; a RegnEntityList is built
 * from it and shares its arrays between copies through a counter; a RegnIntList owns its array,
 * copies it in full and can hand it over to the caller. The last test writes edge entries straight
 * into database storage and reads them back through the region functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "regions/util/RegnIntList.h"
#include "regions/util/RegnRefCount.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "utilities/memory/mem.h"

namespace {

std::vector<int> regnPairsOf(const RegnPairedEntityList& list) {
  // The count is in pairs, so the array holds twice as many integers.
  return std::vector<int>(list.getPairs(), list.getPairs() + 2 * list.getCount());
}

std::vector<int> regnItemsOf(const RegnIntList& list) {
  return std::vector<int>(list.getItems(), list.getItems() + list.getCount());
}

TEST(RegnPairedList, SortedByIdThenSubIdWithDuplicatesKept) {
  const int types[] = {153, 153, 124, 153, 153};
  const int ids[] = {7, 3, 5, 7, 3};
  const int subIds[] = {2, 4, 0, 1, 4};
  // Type 153 selects (7,2), (3,4), (7,1) and (3,4); the entry of type 124 is left out. Sorting by
  // id and then sub-id gives 3 4, 3 4, 7 1, 7 2, with the repeated pair kept.
  RegnPairedEntityList pairs(153, 5, types, ids, subIds);
  EXPECT_EQ(pairs.getType(), 153);
  EXPECT_EQ(regnPairsOf(pairs), (std::vector<int>{3, 4, 3, 4, 7, 1, 7, 2}));
  RegnPairedEntityList none(154, 5, types, ids, subIds);
  EXPECT_EQ(none.getCount(), 0);
  EXPECT_EQ(none.getPairs(), nullptr);
}

TEST(RegnEntityListSharing, CopiesShareArraysUntilTheLastGoes) {
  const int types[] = {153, 153};
  const int ids[] = {9, 8};
  const int subIds[] = {1, 2};
  RegnPairedEntityList pairs(153, 2, types, ids, subIds);
  auto* first = new RegnEntityList(pairs, 0);
  ASSERT_EQ(first->getCount(), 2);
  EXPECT_EQ(first->getTypes()[1], 153);
  // The input ids were 9 and 8, so the pair (8,2) comes first after sorting, and each sub-id has
  // moved with its id.
  EXPECT_EQ(first->getIds()[0], 8);
  EXPECT_EQ(first->getSubIds()[0], 2);
  EXPECT_EQ(first->getFilterMode(), RegnEntityList::kAllEntities);
  auto* second = new RegnEntityList(*first);
  RegnEntityList third;
  third = *second;
  // Copy construction and assignment each add one holder, and equal id pointers prove that no
  // array was copied.
  EXPECT_EQ(first->refCount(), 3);
  EXPECT_EQ(third.getIds(), first->getIds());
  delete first;
  delete second;
  EXPECT_EQ(third.refCount(), 1);
  EXPECT_EQ(third.getIds()[1], 9);  // still intact for the last copy
  const RegnEntityList& same = third;
  third = same;  // self-assignment keeps the one counter
  RegnEntityList fourth(third);
  fourth = third;  // already shares the counter: nothing changes
  EXPECT_EQ(third.refCount(), 2);
}

TEST(RegnEntityListSharing, AssignmentDropsTheOldData) {
  const int types[] = {124};
  const int ids[] = {1};
  const int subIds[] = {0};
  RegnEntityList a(RegnPairedEntityList(124, 1, types, ids, subIds), 0);
  RegnEntityList b;
  EXPECT_EQ(b.getCount(), 0);
  b = a;
  EXPECT_EQ(a.refCount(), 2);
  EXPECT_EQ(b.getIds()[0], 1);
  RegnEntityList empty(RegnPairedEntityList(), 0);
  EXPECT_EQ(empty.getCount(), 0);
  EXPECT_EQ(empty.getTypes(), nullptr);
  // Assigning over a releases its share of the old data, so b is left as the single holder with a
  // count of 1.
  a = empty;
  EXPECT_EQ(b.refCount(), 1);
  EXPECT_EQ(a.getCount(), 0);
}

TEST(RegnIntListOps, AddSortedUniqueAndDistinctReads) {
  RegnIntList list;
  for (int v : {1, 3, 9}) list.add(v);
  // Returns 1 when the value was inserted and 0 when it was already there. The list is in
  // ascending order beforehand, and 4 goes between 3 and 9.
  EXPECT_EQ(list.addSorted(4), 1);
  EXPECT_EQ(regnItemsOf(list), (std::vector<int>{1, 3, 4, 9}));
  EXPECT_EQ(list.addSorted(3), 0);
  EXPECT_EQ(list.getCount(), 4);

  RegnIntList dup;
  for (int v : {5, 1, 5, 3, 1}) dup.add(v);
  // The equal values are not adjacent and the result is ascending, so the call sorts as well as
  // removing duplicates.
  dup.unique();
  EXPECT_EQ(regnItemsOf(dup), (std::vector<int>{1, 3, 5}));

  RegnIntList reads;
  for (int v : {2, 2, 5}) reads.add(v);
  reads.rewind();
  int v = 0;
  ASSERT_EQ(reads.nextDistinct(&v), 1);
  EXPECT_EQ(v, 2);
  ASSERT_EQ(reads.nextDistinct(&v), 1);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(reads.nextDistinct(&v), 0);
  // Reading moves a position inside the list, so it must be reset before a second pass. Plain next
  // returns repeated values too: 2 + 2 + 5 = 9.
  reads.rewind();
  int total = 0;
  while (reads.next(&v)) total += v;
  EXPECT_EQ(total, 9);
}

TEST(RegnIntListOps, RecordSortsAndSearches) {
  RegnIntList three;
  for (int v : {9, 1, 5}) three.add(v);
  three.sortTriples();  // one record: unchanged
  EXPECT_EQ(regnItemsOf(three), (std::vector<int>{9, 1, 5}));
  RegnIntList nine;
  for (int v : {4, 2, 9, 1, 7, 7, 4, 2, 1}) nine.add(v);
  // Whole records move, compared by first, second and then third value: (4,2,9) and (4,2,1) tie on
  // the first two, so the third decides.
  nine.sortTriples();
  EXPECT_EQ(regnItemsOf(nine), (std::vector<int>{1, 7, 7, 4, 2, 1, 4, 2, 9}));
  RegnIntList pairs;
  for (int v : {7, 2, 3, 4, 7, 1, 3, 4, 99}) pairs.add(v);
  pairs.sortPairs();
  // Nine values make four pairs and one left over; the 99 is not part of a pair and stays at the
  // end.
  EXPECT_EQ(regnItemsOf(pairs), (std::vector<int>{3, 4, 3, 4, 7, 1, 7, 2, 99}));
  ASSERT_NE(pairs.findPair(7, 1), nullptr);
  // The returned pointer refers to the first value of the pair: the third pair starts at index 4.
  EXPECT_EQ(pairs.findPair(7, 1) - pairs.getItems(), 4);
  EXPECT_EQ(pairs.findPair(7, 3), nullptr);
  RegnIntList sextets;
  for (int v : {2, 0, 0, 0, 0, 1, 1, 9, 9, 9, 9, 9, 2, 0, 0, 0, 0, 0}) sextets.add(v);
  sextets.sortSextets();
  EXPECT_EQ(sextets.getItems()[0], 1);
  EXPECT_EQ(sextets.getItems()[6], 2);
  // Two records start with 2 and differ just in their sixth value, so a 0 here shows that the
  // comparison reaches the last position.
  EXPECT_EQ(sextets.getItems()[11], 0);
  RegnIntList quads;
  for (int v : {5, 0, 0, 1, 5, 0, 0, 0}) quads.add(v);
  quads.sortQuads();
  EXPECT_EQ(quads.getItems()[3], 0);
  RegnIntList values;
  for (int v : {8, 2, 6}) values.add(v);
  values.sort();
  EXPECT_EQ(*values.find(6), 6);
  EXPECT_EQ(values.find(5), nullptr);
  RegnIntList empty;
  EXPECT_EQ(empty.find(1), nullptr);
  EXPECT_EQ(empty.findPair(1, 1), nullptr);
}

TEST(RegnIntListOps, CopiesAndHandOver) {
  RegnIntList a;
  for (int i = 0; i < 600; ++i) a.add(i);  // grows past two steps of 256
  RegnIntList b(a);
  b.add(-1);
  EXPECT_EQ(a.getCount(), 600);
  EXPECT_EQ(b.getCount(), 601);
  a = b;
  EXPECT_EQ(a.getCount(), 601);
  // Unlike the shared entity lists above, assignment gives each list an array of its own.
  EXPECT_NE(a.getItems(), b.getItems());
  IntList out{};
  // Hands the array and its count to the caller and leaves the list empty, so the caller must
  // release it with MemFree.
  a.detach(&out);
  EXPECT_EQ(a.getCount(), 0);
  EXPECT_EQ(a.getItems(), nullptr);
  EXPECT_EQ(out.count, 601);
  MemFree(MEM_APPL_DB, out.items, __FILE__, __LINE__);
  // Here just the pointer is returned, so the caller has to know the length: 601 values, the last
  // at index 600.
  int* items = b.takeItems();
  EXPECT_EQ(items[600], -1);
  EXPECT_EQ(b.getCount(), 0);
  MemFree(MEM_APPL_DB, items, __FILE__, __LINE__);
}

class RegnSurfaceEdges : public imdbtest::ImdbSession {
 protected:
  void SetUp() override {
    // The test framework calls just this override, so the base session has to be set up
    // explicitly, and here that happens before the geometry methods are installed.
    imdbtest::ImdbSession::SetUp();
    dbInstallGeometryMethods();
  }
};

TEST_F(RegnSurfaceEdges, EntryWordsOfAnEdge) {
  RecordKey surfaceKey{0, 0};
  const int surface = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, 1001, {}, &surfaceKey);
  // Three words per edge: (11,1,0), (12,2,1) and (13,3,5). The surface record is then given the
  // count 3 and the page and offset of the block holding them.
  const std::vector<int32_t> words = {11, 1, 0, 12, 2, 1, 13, 3, 5};
  RecordKey block{0, 0};
  ASSERT_EQ(dbMalloc(0, static_cast<int32_t>(words.size() * 4), &block), 0);
  int32_t* out = nullptr;
  ASSERT_EQ(dbAddressForWrite(block, &out), 0);
  std::memcpy(out, words.data(), words.size() * 4);
  geomtest::setWord(surfaceKey, DB_SURFACE_CURVES_COUNT, 3);
  geomtest::setWord(surfaceKey, DB_SURFACE_CURVES_KEY, block.page);
  geomtest::setWord(surfaceKey, DB_SURFACE_CURVES_KEY + 4, block.offset);

  int curve = 0;
  ASSERT_EQ(RegnGetGeomEntityAttr(surface, 2, &curve), 0);
  EXPECT_EQ(curve, 12);
  int first = 0, third = 0, second = 0;
  // Entries are numbered from 1, and the outputs come in the order first, third, second word, so
  // entry 3 gives 13, 5 and 3.
  ASSERT_EQ(RegnGetGeomEntityItem(surface, 3, &first, &third, &second), 0);
  EXPECT_EQ(first, 13);
  EXPECT_EQ(third, 5);
  EXPECT_EQ(second, 3);
  // Null outputs are skipped. The variable still held 5, so reading 0 shows that the third word of
  // entry 1 was written.
  EXPECT_EQ(RegnGetGeomEntityItem(surface, 1, nullptr, &third, nullptr), 0);
  EXPECT_EQ(third, 0);
  int untouched = -7;
  EXPECT_NE(RegnGetGeomEntityAttr(surface + 1000, 1, &untouched), 0);
  EXPECT_EQ(untouched, -7);
}

}  // namespace
