// Handle table and handle API: numbering from 101 without reuse, lookups of
// released and foreign handles, hash tables in the same numbering, and many
// handles created and freed in random order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lp/eval/lphandle.h"
#include "lp/eval/lpstore.h"
#include "utilities/hash/hash.h"
#include "utilities/memory/mem.h"

namespace {

// The handle table is shared by the whole process, so each test starts from an empty one. Without
// that the numbers would depend on the tests run before.
class LpHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { LpHandleTableClear(); }
  // Tests that register objects other than evaluation stores clear the
  // table themselves; every slot left here holds a store.
  void TearDown() override {
    // Clears each slot before the table is emptied, since emptying it frees no objects and the
    // stores would be lost. Slots already released are passed over without harm.
    for (int h = LP_HANDLE_FIRST; h < LP_HANDLE_FIRST + LpHandleTableLength(); ++h) LpHandleCleanup(h);
    LpHandleTableClear();
    // One test registers the handle table with the hash tables; this undoes it, so that later
    // tests do not number theirs here.
    HashUniqueSetHandleRegistry(nullptr);
  }
};

TEST_F(LpHandleTest, HandlesCountFrom101AndAreNeverReused) {
  LpListHandle a = -1, b = -1, c = -1;
  ASSERT_EQ(LpEvalToHandle("Node 1:3", 2, &a), 0);
  ASSERT_EQ(LpEvalToHandle("Point 4", 2, &b), 0);
  EXPECT_EQ(a, 101);
  EXPECT_EQ(b, 102);
  EXPECT_EQ(LpHandleCleanup(a), 0);
  EXPECT_EQ(LpHandleCleanup(a), 0);  // names nothing now
  ASSERT_EQ(LpEvalToHandle("Node 1", 2, &c), 0);
  EXPECT_EQ(c, 103);
  EXPECT_EQ(LpHandleTableGet(a), nullptr);
  // Covers numbers below 101 and beyond the last one issued. 104 is the first not yet given out,
  // as three handles have been made.
  for (int h : {100, 0, -7, 104, 1 << 30}) EXPECT_EQ(LpHandleTableGet(h), nullptr) << h;
  EXPECT_EQ(LpHandleTableRelease(100), 1);
  EXPECT_EQ(LpHandleTableRelease(104), 1);
  // Releasing frees nothing: the store of 102 goes with the fixture's clean-up.
  EXPECT_EQ(LpHandleTableGet(102) != nullptr, true);
}

TEST_F(LpHandleTest, FailedEvaluationLeavesZeroAndNoSlot) {
  // Starts at a nonzero value, so the 0 expected below shows that a failure overwrites the handle.
  LpListHandle h = 55;
  EXPECT_EQ(LpEvalToHandle("Surface 1 (V 1)", 2, &h), 14000311);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(LpHandleTableLength(), 0);
  EXPECT_EQ(LpEvalToHandle("Node 1", 99, &h), LP_STS_BAD_MODE);
  // The checked and KVS entries refuse a null text or handle with their own statuses, and the
  // length below shows that no slot was taken.
  EXPECT_EQ(LpEvalToHandleChecked(nullptr, 2, &h), 100);
  EXPECT_EQ(LpEvalToHandleChecked("Node 1", 2, nullptr), 101);
  EXPECT_EQ(LpEvalToHandleKVS(nullptr, 2, &h), 1);
  EXPECT_EQ(LpEvalToHandleKVS("Node 1", 2, nullptr), 2);
  EXPECT_EQ(LpHandleTableLength(), 0);
  EXPECT_EQ(LpEvalToHandleKVS("Node 1", 2, &h), 0);
  // The first success after all the failures still gets 101, so a failed call uses up no number.
  EXPECT_EQ(h, 101);
}

TEST_F(LpHandleTest, FindOrAddReturnsTheFirstSlot) {
  int objects[4] = {};
  for (int& o : objects) LpHandleTableAdd(&o);
  const int length = LpHandleTableLength();
  EXPECT_EQ(LpHandleTableFindOrAdd(&objects[3]), 104);
  EXPECT_EQ(LpHandleTableLength(), length);
  // No slot is empty at this point, so null finds nothing and is not added either. After 102 is
  // released its slot holds null, and the same call then returns 102.
  EXPECT_EQ(LpHandleTableFindOrAdd(nullptr), -1);
  // Add does not look for the object first, so objects[1] now stands under 102 and 105. A search
  // returns the lower number until that one is released.
  EXPECT_EQ(LpHandleTableAdd(&objects[1]), 105);
  EXPECT_EQ(LpHandleTableFindOrAdd(&objects[1]), 102);
  EXPECT_EQ(LpHandleTableRelease(102), 0);
  EXPECT_EQ(LpHandleTableFindOrAdd(&objects[1]), 105);
  EXPECT_EQ(LpHandleTableFindOrAdd(nullptr), 102);
  int extra = 0;
  // A new object goes to the end even though slot 102 is empty, which keeps released numbers from
  // being reused.
  EXPECT_EQ(LpHandleTableFindOrAdd(&extra), 106);
  // The slots hold addresses of local variables, which the fixture would otherwise clean up as
  // stores. Clearing also starts the numbering at 101 again.
  LpHandleTableClear();
  EXPECT_EQ(LpHandleTableAdd(nullptr), 101);
}

TEST_F(LpHandleTest, HashTablesShareTheNumbering) {
  // From here on a new hash table takes its handle from this table, between those of the two
  // evaluations.
  LpRegisterHandleTable();
  LpListHandle first = 0, last = 0;
  ASSERT_EQ(LpEvalToHandle("Node 1", 2, &first), 0);
  HashUnique* table = nullptr;
  ASSERT_EQ(HashUniqueCreate(2, 1, 7, &table), 0);
  ASSERT_EQ(LpEvalToHandle("Node 2", 2, &last), 0);
  EXPECT_EQ(table->handle, first + 1);
  EXPECT_EQ(last, first + 2);
  EXPECT_EQ(LpHandleTableGet(table->handle), table);
  // Copied first, because the table may not be read once it is destroyed.
  const int handle = table->handle;
  EXPECT_EQ(HashUniqueDestroy(table), 0);
  EXPECT_EQ(LpHandleTableGet(handle), nullptr);

  // A table that outlives a clear of the handle table leaves the new
  // holder of its old number alone.
  ASSERT_EQ(HashUniqueCreate(2, 1, 7, &table), 0);
  // Both stores must be freed before the clear, which would drop their handles and leave them out
  // of reach.
  EXPECT_EQ(LpHandleCleanup(first), 0);
  EXPECT_EQ(LpHandleCleanup(last), 0);
  LpHandleTableClear();
  int other = 0;
  // Fills slots up to and including the table's old number. That number is 104 here, as 101 to 103
  // were taken before, so four slots are added.
  for (int i = 0; i <= table->handle - LP_HANDLE_FIRST; ++i) LpHandleTableAdd(&other);
  // Must release its number only if the slot still holds this table; otherwise the check below
  // would find the last slot empty.
  EXPECT_EQ(HashUniqueDestroy(table), 0);
  EXPECT_EQ(LpHandleTableGet(LP_HANDLE_FIRST + LpHandleTableLength() - 1), &other);
  LpHandleTableClear();
}

TEST_F(LpHandleTest, ApiForwardsToTheStore) {
  LpListHandle h = 0;
  ASSERT_EQ(LpEvalToHandle("Node 7 Point 8 Node 9", 2, &h), 0);
  int count = 0, type = 0, id = 0, length = 0;
  // The filter 512 counts the Node sublists, so Point 8 is left out and the count is 2.
  EXPECT_EQ(LpHandleSublistCount(h, 512, &count), 0);
  EXPECT_EQ(count, 2);
  // Reads from the current sublist, which is the first one after an evaluation; Next and Reset
  // move it.
  EXPECT_EQ(LpHandleSublistAttributeGetInt(h, 1, &id), 0);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(LpHandleSublistNext(h), 0);
  EXPECT_EQ(LpHandleSublistType(h, 4, &type), 0);
  EXPECT_EQ(type, 4);
  char text[32];
  EXPECT_EQ(LpHandleSublistAttributeGetString(h, 2, sizeof text, text, &length), 0);
  EXPECT_STREQ(text, "8");
  float r = 0;
  EXPECT_EQ(LpHandleSublistAttributeGetFloat(h, 2, &r), 0);
  EXPECT_EQ(r, 8.0f);
  int ids[2] = {};
  // Sizes are passed in bytes, not in elements.
  EXPECT_EQ(LpHandleSublistAttributeGetIntArray(h, 2, sizeof ids, ids, &length), 0);
  EXPECT_EQ(ids[0], 8);
  float reals[2] = {};
  EXPECT_EQ(LpHandleSublistAttributeGetFloatArray(h, 2, sizeof reals, reals, &length), 0);
  EXPECT_EQ(LpHandleSublistFetch(h, sizeof text, text, &length), 0);
  EXPECT_STREQ(text, "(Point (Label 8))");
  EXPECT_EQ(LpHandleSublistNext(h), 0);
  // The third sublist is the last, so this step is refused with a status of its own.
  EXPECT_EQ(LpHandleSublistNext(h), LP_STS_LAST_SUBLIST);
  EXPECT_EQ(LpHandleSublistReset(h), 0);
  EXPECT_EQ(LpHandleSublistAttributeGetInt(h, 1, &id), 0);
  EXPECT_EQ(id, 7);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LpHandlePrintSublist(h), 0);
  EXPECT_EQ(LpHandlePrintList(h), 0);
  // The first call prints the current sublist and the second the whole list, each ending in a new
  // line.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "(Node (Id 7))\n((Node (Id 7)) (Point (Label 8)) (Node (Id 9)))\n");

  // A handle that names nothing: 0 and outputs untouched.
  const int none = h + 50;
  count = type = id = length = -3;
  EXPECT_EQ(LpHandleSublistCount(none, 512, &count), 0);
  EXPECT_EQ(LpHandleSublistType(none, 512, &type), 0);
  EXPECT_EQ(LpHandleSublistAttributeGetInt(none, 1, &id), 0);
  EXPECT_EQ(LpHandleSublistFetch(none, sizeof text, text, &length), 0);
  EXPECT_EQ(LpHandleSublistNext(none), 0);
  EXPECT_EQ(LpHandlePrintList(none), 0);
  // The four outputs started at -3 each, so an unchanged set adds up to -12.
  EXPECT_EQ(count + type + id + length, -12);
  EXPECT_EQ(LpHandleGet(none), nullptr);
  EXPECT_EQ(LpHandleGet(h), LpHandleTableGet(h));
}

// A store made without an evaluation has a handle like any other, but its head is null until
// something is put into it.
TEST_F(LpHandleTest, EmptyStoresUnderHandles) {
  LpListHandle h = 0;
  ASSERT_EQ(LpEvalUtilToHandle(&h), 0);
  EXPECT_EQ(h, 101);
  ASSERT_NE(LpHandleGet(h), nullptr);
  EXPECT_EQ(LpHandleGet(h)->head, nullptr);
  EXPECT_EQ(LpHandleCleanup(h), 0);
}

// Many handles created, then freed in random order: every object is freed
// once (the sanitizers check for leaks) and every handle names nothing after.
TEST_F(LpHandleTest, ManyHandlesFreedInRandomOrder) {
  constexpr int kLpHandleCount = 20000;
  std::vector<LpListHandle> handles;
  handles.reserve(kLpHandleCount);
  for (int i = 0; i < kLpHandleCount; ++i) {
    // The objects come from the heap, so one that is missed or freed twice shows up under the
    // sanitizers.
    auto* object = static_cast<int*>(MEM_ALLOC(MEM_APPL_LP, sizeof(int)));
    ASSERT_NE(object, nullptr);
    *object = i;
    handles.push_back(LpHandleTableAdd(object));
    ASSERT_EQ(handles.back(), LP_HANDLE_FIRST + i);
  }
  std::mt19937 random(29);
  std::shuffle(handles.begin(), handles.end(), random);
  for (LpListHandle h : handles) {
    auto* object = static_cast<int*>(LpHandleTableGet(h));
    ASSERT_NE(object, nullptr);
    // Object i was registered under 101 + i, so its content tells whether the shuffled handle
    // found the right one.
    ASSERT_EQ(*object, h - LP_HANDLE_FIRST);
    EXPECT_EQ(LpHandleTableFindOrAdd(object), h);
    // The test frees the object itself, because a release just empties the slot. The release has
    // to follow at once, as the slot still holds the old address.
    MEM_FREE(MEM_APPL_LP, object);
    ASSERT_EQ(LpHandleTableRelease(h), 0);
  }
  for (LpListHandle h : handles) ASSERT_EQ(LpHandleTableGet(h), nullptr);
  // The length counts every slot given out, including the empty ones.
  EXPECT_EQ(LpHandleTableLength(), kLpHandleCount);

  // Evaluation stores the same way, interleaving creation and clean-up.
  std::vector<LpListHandle> live;
  int made = 0;
  while (made < 1000 || !live.empty()) {
    // Creates a store in about two of three passes and always when none is live. The other branch
    // therefore has at least one to pick, and the remainder by live.size() is never a division by
    // zero.
    if (made < 1000 && (live.empty() || random() % 3 != 0)) {
      LpListHandle h = 0;
      ASSERT_EQ(LpEvalToHandle("Node 1:4", 2, &h), 0);
      // Numbering goes on after the 20000 released slots, so the first store gets 20101 however
      // many were cleaned up in between.
      ASSERT_EQ(h, LP_HANDLE_FIRST + kLpHandleCount + made);
      live.push_back(h);
      ++made;
    } else {
      const size_t at = random() % live.size();
      ASSERT_EQ(LpHandleCleanup(live[at]), 0);
      ASSERT_EQ(LpHandleGet(live[at]), nullptr);
      live.erase(live.begin() + static_cast<long>(at));
    }
  }
}

}  // namespace
