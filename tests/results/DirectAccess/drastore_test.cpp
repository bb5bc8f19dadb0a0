// The results data store: reservation, insertion, views, dropping a file and
// freeing; the bounded copy and the chained list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "results/DirectAccess/drastore.h"

namespace {

class DraStoreTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DraDataStoreFreeAll();
    DraDataStoreSetView(DRA_KIND_LOAD_CASE, 1, nullptr);
    DraDataStoreSetView(DRA_KIND_LOAD_CASE, 2, nullptr);
  }
  // Fills the kind with `n` entity records whose ids are 1..n.
  static void fill(int kind, int n) {
    // Room has to be reserved first, since an insert does not grow the array.
    ASSERT_EQ(DraDataStoreReserve(n, kind), 0);
    for (int i = 1; i <= n; ++i) ASSERT_EQ(DraDataStoreInsert(kind, DraEntityRecordNew(i)), 0);
  }
};

TEST_F(DraStoreTest, FreshStoreIsEmpty) {
  // Makes the result independent of the records an earlier test left. The view checks further down
  // rely on the fixtures' teardown instead, as this call does not touch views.
  DraDataStoreFreeAll();
  for (int kind = 0; kind < DRA_KIND_COUNT; ++kind) {
    EXPECT_EQ(DraDataStoreArray(kind), nullptr) << kind;
    EXPECT_EQ(DraDataStoreSlotCount(kind), 0) << kind;
    EXPECT_EQ(DraDataStoreUsedLength(kind), 0) << kind;
    EXPECT_EQ(DraDataStoreSortedLength(kind), 0) << kind;
  }
  EXPECT_EQ(DraDataStoreGetView(DRA_KIND_LOAD_CASE, 1), nullptr);
  EXPECT_EQ(DraDataStoreGetView(DRA_KIND_LOAD_CASE, 2), nullptr);
}

TEST_F(DraStoreTest, KindsOutsideTheStoreChangeNothing) {
  DraDataStoreFreeAll();
  // The id of the last dropped file survives freeing the store, so it is compared with its value
  // at the start and not with a constant.
  const int dropped = DraDataStoreDropFileId();
  const int count = DRA_KIND_COUNT;
  // One below the valid range, the first value past it and one far beyond.
  for (int kind : {-1, count, count + 1000}) {
    SCOPED_TRACE(kind);
    DraDataStoreAddUsed(kind);
    EXPECT_EQ(DraDataStoreUsedLength(kind), 0);
    EXPECT_EQ(DraDataStoreSortedLength(kind), 0);
    EXPECT_EQ(DraDataStoreSlotCount(kind), 0);
    EXPECT_EQ(DraDataStoreArray(kind), nullptr);
    EXPECT_EQ(DraDataStoreReserve(4, kind), 1);
    EXPECT_EQ(DraDataStoreInsert(kind, nullptr), 1);
  }
  EXPECT_EQ(DraDataStoreGetView(DRA_KIND_LOAD_CASE, 1), nullptr);
  EXPECT_EQ(DraDataStoreGetView(DRA_KIND_LOAD_CASE, 2), nullptr);
  EXPECT_EQ(DraDataStoreDropFileId(), dropped);
  for (int kind = 0; kind < DRA_KIND_COUNT; ++kind) EXPECT_EQ(DraDataStoreUsedLength(kind), 0) << kind;
}

TEST_F(DraStoreTest, ReservationSizes) {
  // A first reservation gives the next multiple of ten above the request: 1 gives 10, 10 gives 20,
  // and 0 still gives 10. Nothing is inserted in between, so the second one counts from slot 0
  // again; after 9, one more fits in the 10 slots.
  struct Case {
    int first, second, slots;
  } cases[] = {{1, 0, 10}, {10, 0, 20}, {9, 1, 10}, {10, 5, 20}, {0, 0, 10}};
  for (const Case& c : cases) {
    DraDataStoreFreeAll();
    DraDataStoreReserve(c.first, DRA_KIND_GLOBAL_VARIABLE);
    if (c.second) DraDataStoreReserve(c.second, DRA_KIND_GLOBAL_VARIABLE);
    EXPECT_EQ(DraDataStoreSlotCount(DRA_KIND_GLOBAL_VARIABLE), c.slots) << c.first << "+" << c.second;
    EXPECT_EQ(DraArrayCount(DraDataStoreArray(DRA_KIND_GLOBAL_VARIABLE)), c.slots);
  }
}

TEST_F(DraStoreTest, ReserveKeepsArrayWhileRoomRemainsFromFirstFreeSlot) {
  fill(DRA_KIND_RESULT_TYPE, 7);
  DraArray* before = DraDataStoreArray(DRA_KIND_RESULT_TYPE);
  ASSERT_EQ(DraArrayCount(before), 10);
  // Seven slots are used, so three more exactly fill the ten and the array stays the same.
  DraDataStoreReserve(3, DRA_KIND_RESULT_TYPE);
  EXPECT_EQ(DraDataStoreArray(DRA_KIND_RESULT_TYPE), before);
  EXPECT_EQ(DraDataStoreSlotCount(DRA_KIND_RESULT_TYPE), 10);
  // Seven and four make 11, one more than the array holds, so it grows to 20.
  DraDataStoreReserve(4, DRA_KIND_RESULT_TYPE);
  // The array is fetched again because growing may replace it; the earlier pointer is not used
  // from here on.
  DraArray* grown = DraDataStoreArray(DRA_KIND_RESULT_TYPE);
  ASSERT_EQ(DraArrayCount(grown), 20);
  EXPECT_EQ(DraDataStoreSlotCount(DRA_KIND_RESULT_TYPE), 20);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(static_cast<DraEntityRecord*>(grown->slots[i])->id, i + 1);
  for (int i = 7; i < 20; ++i) EXPECT_EQ(grown->slots[i], nullptr);
}

TEST_F(DraStoreTest, InsertReusesDeletedSlotsWithoutRaisingUsedLength) {
  DraDataStoreReserve(2, DRA_KIND_SOURCE_FILE);
  ASSERT_EQ(DraDataStoreInsert(DRA_KIND_SOURCE_FILE, DraSourceFileNew(4, 40, 1, nullptr)), 0);
  ASSERT_EQ(DraDataStoreInsert(DRA_KIND_SOURCE_FILE, DraSourceFileNew(5, 50, 1, nullptr)), 0);
  EXPECT_EQ(DraDataStoreUsedLength(DRA_KIND_SOURCE_FILE), 2);
  DraDataStoreDropFile(4);
  EXPECT_EQ(DraDataStoreArray(DRA_KIND_SOURCE_FILE)->slots[0], DRA_DELETED);
  ASSERT_EQ(DraDataStoreInsert(DRA_KIND_SOURCE_FILE, DraSourceFileNew(6, 60, 1, nullptr)), 0);
  // The used length marks how far the array is filled, including deleted slots. The new record
  // takes slot 0, so the length stays 2.
  EXPECT_EQ(DraDataStoreUsedLength(DRA_KIND_SOURCE_FILE), 2);
  EXPECT_EQ(static_cast<DraSourceFile*>(DraDataStoreArray(DRA_KIND_SOURCE_FILE)->slots[0])->fileId, 6);
}

TEST_F(DraStoreTest, InsertIntoFullOrMissingArrayFails) {
  testing::internal::CaptureStderr();
  // The position in the message counts from 1: it is 1 when the kind has no array yet and 11 when
  // all ten slots are taken.
  EXPECT_EQ(DraDataStoreInsert(DRA_KIND_RESULT_CASE, nullptr), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Illegal array position for insert: 1\n");
  DraDataStoreReserve(9, DRA_KIND_RESULT_CASE);
  ASSERT_EQ(DraDataStoreSlotCount(DRA_KIND_RESULT_CASE), 10);
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(DraDataStoreInsert(DRA_KIND_RESULT_CASE, DraEntityRecordNew(i)), 0);
  DraEntityRecord* extra = DraEntityRecordNew(11);
  testing::internal::CaptureStderr();
  EXPECT_EQ(DraDataStoreInsert(DRA_KIND_RESULT_CASE, extra), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Illegal array position for insert: 11\n");
  DraDataStoreReserve(5, DRA_KIND_RESULT_CASE);
  EXPECT_EQ(DraDataStoreSlotCount(DRA_KIND_RESULT_CASE), 20);
  // The refused insert left the record with the caller, so the same pointer can be inserted once
  // there is room. Ten used and five more make 15, hence 20 slots.
  EXPECT_EQ(DraDataStoreInsert(DRA_KIND_RESULT_CASE, extra), 0);
  EXPECT_EQ(DraDataStoreUsedLength(DRA_KIND_RESULT_CASE), 11);
}

TEST_F(DraStoreTest, DropFileRemovesItsPairsAndSourceRecord) {
  DraDataStoreReserve(2, DRA_KIND_SOURCE_FILE);
  DraDataStoreInsert(DRA_KIND_SOURCE_FILE, DraSourceFileNew(1, 11, 2, nullptr));
  DraDataStoreInsert(DRA_KIND_SOURCE_FILE, DraSourceFileNew(2, 22, 2, nullptr));
  fill(DRA_KIND_LOAD_CASE, 2);
  DraArray* lcs = DraDataStoreArray(DRA_KIND_LOAD_CASE);
  for (int i = 0; i < 2; ++i) {
    auto* r = static_cast<DraEntityRecord*>(lcs->slots[i]);
    // The native ids tell the pairs apart: 100 and 101 belong to file 1, 200 and 201 to file 2.
    ASSERT_EQ(DraEntityRecordAddFile(r, 1, 100 + i), 0);
    ASSERT_EQ(DraEntityRecordAddFile(r, 2, 200 + i), 0);
  }
  EXPECT_EQ(DraDataStoreDropFile(1), 0);
  EXPECT_EQ(DraDataStoreDropFileId(), 1);
  for (int i = 0; i < 2; ++i) {
    DraArray* files = static_cast<DraEntityRecord*>(lcs->slots[i])->files;
    // Dropping marks the slot and does not close the gap, so the pair of file 2 is still found in
    // slot 1.
    EXPECT_EQ(files->slots[0], DRA_DELETED);
    auto* kept = static_cast<DraFilePair*>(files->slots[1]);
    EXPECT_EQ(kept->fileId, 2);
    EXPECT_EQ(kept->nativeId, 200 + i);
  }
  DraArray* src = DraDataStoreArray(DRA_KIND_SOURCE_FILE);
  EXPECT_EQ(src->slots[0], DRA_DELETED);
  EXPECT_EQ(static_cast<DraSourceFile*>(src->slots[1])->fileId, 2);
}

TEST_F(DraStoreTest, FreeAllEmptiesKindsAndKeepsViewsAndDropId) {
  fill(DRA_KIND_LOAD_CASE, 3);
  // Twelve records need more than the smallest array of ten slots.
  fill(DRA_KIND_ELEMENT_POSITION, 12);
  DraEntityRecordAddFile(static_cast<DraEntityRecord*>(DraDataStoreArray(DRA_KIND_LOAD_CASE)->slots[0]), 3, 7);
  // This kind gets an array but no records, so freeing also meets one that is wholly empty.
  DraDataStoreReserve(1, 3);
  // No record belongs to file 9, yet its id is remembered and must outlast the freeing below.
  DraDataStoreDropFile(9);
  int marker = 0;
  // The pointer leads to a local int and serves only as an address to compare. Freeing the store
  // must therefore neither follow nor release a view.
  DraDataStoreSetView(DRA_KIND_LOAD_CASE, 2, reinterpret_cast<DraArray*>(&marker));
  EXPECT_EQ(DraDataStoreFreeAll(), 0);
  for (int kind = 0; kind < DRA_KIND_COUNT; ++kind) {
    EXPECT_EQ(DraDataStoreArray(kind), nullptr);
    EXPECT_EQ(DraDataStoreSlotCount(kind), 0);
    EXPECT_EQ(DraDataStoreUsedLength(kind), 0);
  }
  EXPECT_EQ(DraDataStoreGetView(DRA_KIND_LOAD_CASE, 2), reinterpret_cast<DraArray*>(&marker));
  EXPECT_EQ(DraDataStoreDropFileId(), 9);
}

TEST_F(DraStoreTest, SortKeysAndViewsServeKindOneOnly) {
  // Kind 1 has two sort keys whatever the second argument is; the other kinds tried here hand that
  // argument back, as 5 for kind 6 shows.
  EXPECT_EQ(DraDataStoreSortKeyCount(1, 0), 2);
  EXPECT_EQ(DraDataStoreSortKeyCount(2, 0), 0);
  EXPECT_EQ(DraDataStoreSortKeyCount(6, 5), 5);
  // The negative values show that kind 0 leaves the caller's array untouched, while kind 1
  // overwrites it with 1 and 2.
  int keys[2] = {-7, -8};
  DraDataStoreSortKeys(0, keys);
  EXPECT_EQ(keys[0], -7);
  EXPECT_EQ(keys[1], -8);
  EXPECT_EQ(DraDataStoreSortKeys(1, keys), keys);
  EXPECT_EQ(keys[0], 1);
  EXPECT_EQ(keys[1], 2);
  int a = 0, b = 0;
  auto* va = reinterpret_cast<DraArray*>(&a);
  auto* vb = reinterpret_cast<DraArray*>(&b);
  DraDataStoreSetView(1, 1, va);
  DraDataStoreSetView(1, 2, vb);
  // Kind 2 and key 3 have no place for a view, so these two calls are ignored. Checking kind 1
  // afterwards shows that they did not land in its views.
  DraDataStoreSetView(2, 1, vb);
  DraDataStoreSetView(1, 3, va);
  EXPECT_EQ(DraDataStoreGetView(1, 1), va);
  EXPECT_EQ(DraDataStoreGetView(1, 2), vb);
  EXPECT_EQ(DraDataStoreGetView(2, 1), nullptr);
  EXPECT_EQ(DraDataStoreGetView(1, 3), nullptr);
}

TEST(StrCopyBounded, CutsZeroFillsAndTerminates) {
  const std::string longText(300, 'x');
  struct Case {
    std::string source;
    int size;
    std::string expected;
  } cases[] = {{longText, 256, std::string(255, 'x')},
               {"0123456789", 256, "0123456789"},
               {"abc", 1, ""},
               {"abc", 4, "abc"},
               {"abcd", 4, "abc"}};
  for (const Case& c : cases) {
    // Filled with "#" so that bytes the copy leaves alone stand out. The size includes the end
    // mark: "abcd" into 4 gives "abc", and size 1 leaves room for the mark alone. What follows the
    // text must be zero up to the buffer's end.
    std::vector<char> buf(static_cast<size_t>(c.size), '#');
    EXPECT_EQ(StrCopyBounded(buf.data(), c.source.c_str(), c.size), buf.data());
    EXPECT_EQ(std::string(buf.data()), c.expected) << c.size;
    for (size_t i = c.expected.size(); i < buf.size(); ++i) EXPECT_EQ(buf[i], '\0') << i;
  }
}

TEST(DraList, AppendAndPrependOrder) {
  char a = 'a', b = 'b', c = 'c';
  struct Case {
    DraListNode* (*add)(DraListNode*, void*, int*);
    const char* expected;
  } cases[] = {{DraListAppend, "abc"}, {DraListPrepend, "cba"}};
  for (const Case& k : cases) {
    DraListNode* head = nullptr;
    int status = -1;
    for (char* item : {&a, &b, &c}) {
      // The returned head must be kept, since prepending makes the new node the first one.
      head = k.add(head, item, &status);
      EXPECT_EQ(status, 0);
    }
    std::string order;
    for (DraListNode* n = head; n; n = n->next) order += *static_cast<char*>(n->item);
    EXPECT_EQ(order, k.expected);
    // The items are local characters, so only the nodes may be released here.
    DraListFree(head);
  }
}

}  // namespace

namespace {

// The visitor receives nothing but the record, so the ids it sees are gathered in this shared
// list, which the walk clears before each pass.
std::vector<int>& draVisitedIds() {
  static std::vector<int> ids;
  return ids;
}
void draVisitId(void* record) { draVisitedIds().push_back(static_cast<DraEntityRecord*>(record)->id); }

class DraSortedViewTest : public ::testing::Test {
 protected:
  // Leaves the store empty with the sorted length back at 0 and no views.
  void TearDown() override {
    DraDataStoreFreeAll();
    DraDataStoreSortViews(2, DRA_KIND_LOAD_CASE, nullptr);
    for (int key : {1, 2}) {
      // Views made by sorting are real arrays that freeing the store keeps, so they are released
      // here, and the pointer is cleared so that no later test reads freed memory.
      DraArrayFree(DraDataStoreGetView(DRA_KIND_LOAD_CASE, key));
      DraDataStoreSetView(DRA_KIND_LOAD_CASE, key, nullptr);
    }
  }
  // Load cases with the ids given, each tied to file 1 with native id 100 - id.
  static void fill(const std::vector<int>& ids) {
    ASSERT_EQ(DraDataStoreReserve(static_cast<int>(ids.size()), DRA_KIND_LOAD_CASE), 0);
    for (int id : ids) {
      DraEntityRecord* r = DraEntityRecordNew(id);
      // Higher ids get lower native ids, which makes the order by key 2 the reverse of the order
      // by key 1.
      ASSERT_EQ(DraEntityRecordAddFile(r, 1, 100 - id), 0);
      ASSERT_EQ(DraDataStoreInsert(DRA_KIND_LOAD_CASE, r), 0);
    }
  }
  // Returns the ids in the order visited; the count, if asked for, is what the store itself
  // reports, so the two can be compared.
  static std::vector<int> walk(int key, int* count = nullptr) {
    draVisitedIds().clear();
    const int n = DraDataStoreForEachSorted(DRA_KIND_LOAD_CASE, key, draVisitId);
    if (count) *count = n;
    return draVisitedIds();
  }
};

TEST_F(DraSortedViewTest, ViewsFollowTheirKeysAndAreRebuiltWhenRecordsChange) {
  fill({3, 1, 2});
  int n = 0;
  // Nothing has sorted the records before this, so the walk has to build the views by itself.
  EXPECT_EQ(walk(1, &n), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(DraDataStoreSortedLength(DRA_KIND_LOAD_CASE), 3);
  EXPECT_EQ(walk(2), (std::vector<int>{3, 2, 1}));  // native ids 97, 98, 99
  const DraArray* view1 = DraDataStoreGetView(DRA_KIND_LOAD_CASE, 1);
  walk(1);
  EXPECT_EQ(DraDataStoreGetView(DRA_KIND_LOAD_CASE, 1), view1);  // unchanged records: same view

  // Adds to the three records already stored. The used length goes from 3 to 4 and the next walk
  // must include id 0.
  fill({0});
  EXPECT_EQ(walk(1, &n), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(n, 4);
  // Freed and refilled to the same used length: the views are made anew.
  DraDataStoreFreeAll();
  // Again four records, as before the freeing, so comparing lengths alone would keep the old
  // views, which point to freed records.
  fill({9, 8, 7, 6});
  EXPECT_EQ(walk(1), (std::vector<int>{6, 7, 8, 9}));
}

TEST_F(DraSortedViewTest, OtherKindsAndKeysHaveNoViewsAndCompareTableRows) {
  fill({2, 1});
  EXPECT_EQ(walk(3), std::vector<int>{});
  EXPECT_EQ(DraDataStoreForEachSorted(DRA_KIND_RESULT_CASE, 1, draVisitId), 0);
  // Even when handed an array with records, a kind without views reports 0 and stores none.
  EXPECT_EQ(DraDataStoreSortViews(2, DRA_KIND_RESULT_CASE, DraDataStoreArray(DRA_KIND_LOAD_CASE)), 0);
  EXPECT_EQ(DraDataStoreGetView(DRA_KIND_RESULT_CASE, 1), nullptr);
  // These kinds have a comparison for keys 1 and 2 and none for key 3. Kind 2 has one for key 1
  // only, and kind 3 has none for key 1.
  for (int kind : {1, 0, 8, 7, 5, 6}) {
    EXPECT_NE(DraDataStoreCompareFor(kind, 1), nullptr) << kind;
    EXPECT_NE(DraDataStoreCompareFor(kind, 2), nullptr) << kind;
    EXPECT_EQ(DraDataStoreCompareFor(kind, 3), nullptr) << kind;
  }
  EXPECT_NE(DraDataStoreCompareFor(2, 1), nullptr);
  EXPECT_EQ(DraDataStoreCompareFor(2, 2), nullptr);
  EXPECT_EQ(DraDataStoreCompareFor(3, 1), nullptr);
  EXPECT_EQ(DraDataStoreCompareFor(1, 0), nullptr);
}

TEST_F(DraSortedViewTest, DeletedMarkersStayOutOfTheViews) {
  fill({5, 4});
  DraArray* a = DraDataStoreArray(DRA_KIND_LOAD_CASE);
  // Kept so the record can go back into its slot at the end; otherwise nothing would point to it
  // when the store is freed.
  void* removed = a->slots[0];
  a->slots[0] = DRA_DELETED;
  // The slot was overwritten directly, without a call that tells the store, so the views are
  // sorted explicitly. Of ids 5 and 4 only 4 is left to visit.
  EXPECT_EQ(DraDataStoreSortViews(2, DRA_KIND_LOAD_CASE, a), 0);
  EXPECT_EQ(walk(1), (std::vector<int>{4}));
  a->slots[0] = removed;  // released with the others
}

}  // namespace
