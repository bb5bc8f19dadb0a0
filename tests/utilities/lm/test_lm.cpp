/*
 * Tests a list manager that hands out numbered types, lists and items, and stores item data in
 * blocks it may compact. A type is registered first, lists are made from it, and items are then
 * inserted, found by position, id or label, and deleted. Each list has a current item and a label
 * cursor that some calls move, so the order of calls matters in these tests. Fixed cases pin down
 * status codes and storage figures, a long random run compares the manager with standard
 * containers, and a child process checks the settings file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <list>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/utilities/isolate.h"
#include "utilities/lm/lm.h"

namespace lm_test {

// Each test gets a fresh manager and removes what it registered.
class ListManager : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(LM_Init(), 0); }
  void TearDown() override {
    // The status is ignored because a test may leave lists or items, which makes it non-zero
    // although the type is removed. Without this step LM_Exit would refuse with LM_USER_LISTS or
    // LM_USER_TYPES.
    for (int t : types) LM_RemoveType(t);
    EXPECT_EQ(LM_Exit(), 0);
  }
  // A negative size registers a variable-size type, as in the -64 cases below. With firstId 0 the
  // item ids start at 1.
  int type(const char* name, int size, int gran, int firstId = 0) {
    int id = 0;
    EXPECT_EQ(LM_RegisterType(name, size, gran, firstId, &id), 0);
    types.push_back(id);
    return id;
  }
  int list(int typeId) {
    int id = 0;
    EXPECT_EQ(LM_NewList(&id, typeId), 0);
    return id;
  }
  // Returns the status instead of checking it, so tests can also use it for inserts that must
  // fail. The new item becomes the current one.
  static int insert(int listId, int size = 8, int* id = nullptr) {
    void* data = nullptr;
    int got = 0;
    const int st = LM_Insert(listId, &data, &got, size);
    if (id) *id = got;
    return st;
  }
  static std::vector<int> ids(int listId) {
    std::vector<int> out;
    void* data;
    int id;
    // LM_MOVE_NONE leaves the current item alone, so this can be called in the middle of a cursor
    // test.
    for (int step = 0; LM_Seek(listId, step, LM_HEAD, LM_MOVE_NONE, &data, &id, nullptr, nullptr) == 0; ++step)
      out.push_back(id);
    return out;
  }
  std::vector<int> types;
};

// A list used as an id set: each id once, ids from 1.
TEST_F(ListManager, RecordsKeepEachPositiveIdOnce) {
  const int l = list(type("ids", 4, 8));
  // Repeated ids are refused, so five calls leave the three items 5, 3 and 9.
  for (int id : {5, 3, 5, 9, 3}) (void)LmGetRecord(l, id);
  int typeId = 0, count = 0, state = 0;
  ASSERT_EQ(LM_QueryList(l, &typeId, &count, &state), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(LmGetRecord(l, 9), LM_ALREADY_LABELLED);
  EXPECT_EQ(LmGetRecord(l, 0), LM_NO_ID);
  EXPECT_EQ(LmGetRecord(l, -4), LM_NO_ID);
  EXPECT_EQ(LmGetRecord(l + 1000, 2), LM_BAD_LIST);
  EXPECT_EQ(LmGetRecord(l, 11), 0);
  void* data = nullptr;
  // The id serves as the item's label as well as its data, which is why a label search finds it.
  ASSERT_EQ(LM_SeekByLabel(l, 11, 0, LM_SEARCH_NTH, LM_MOVE_NONE, &data, nullptr, nullptr), 0);
  int stored = 0;
  std::memcpy(&stored, data, sizeof stored);
  EXPECT_EQ(stored, 11);
}

TEST_F(ListManager, TypeRegistrationStatuses) {
  int id = 0;
  // One bad argument per row. The last name has 35 characters, over the limit of 32.
  struct Case {
    const char* name;
    int size, gran, status;
  } cases[] = {{"zero", 0, 10, LM_ZERO_SIZE},
               {"gran", 8, 0, LM_BAD_GRANULARITY},
               {"", 8, 10, LM_NO_NAME},
               {nullptr, 8, 10, LM_NO_NAME},
               {"a-name-that-is-longer-than-32-chars", 8, 10, LM_NAME_TOO_LONG}};
  for (const Case& c : cases) EXPECT_EQ(LM_RegisterType(c.name, c.size, c.gran, 0, &id), c.status);
  const int t = type("T", 20, 10);
  // Numbers below 4 are not given to callers, and making a list of type 3 is refused below.
  EXPECT_GE(t, 4);
  // The name alone decides: a different item size does not make the type distinct.
  EXPECT_EQ(LM_RegisterType("T", 8, 10, 0, &id), LM_DUPLICATE_NAME);
  int l = 0;
  EXPECT_EQ(LM_NewList(&l, 3), LM_BAD_TYPE);
  EXPECT_EQ(LM_NewList(nullptr, t), LM_NULL_OUTPUT);
}

TEST_F(ListManager, FixedSizeItemsIdsAndCursor) {
  const int t = type("Fixed", 20, 10, 100);
  const int l = list(t);
  void* data;
  int id = 0, size = 0;
  // These queries answer yes with 0, so an empty list gives 0 here and LM_FALSE once it holds an
  // item.
  EXPECT_EQ(LM_IsEmpty(l), 0);
  EXPECT_EQ(LM_IsHead(l), LM_EMPTY);
  // A fixed-size type accepts size 0, whereas a variable-size type rejects it.
  ASSERT_EQ(insert(l, 0, &id), 0);
  EXPECT_EQ(id, 100);
  // A single item is head and tail at once.
  EXPECT_EQ(LM_IsHead(l), 0);
  EXPECT_EQ(LM_IsTail(l), 0);
  EXPECT_EQ(LM_IsEmpty(l), LM_FALSE);
  EXPECT_EQ(insert(l, 30), LM_BAD_SIZE);
  ASSERT_EQ(LM_Seek(l, 0, LM_HEAD, LM_MOVE_NONE, &data, nullptr, nullptr, &size), 0);
  // Sizes are rounded up to a multiple of 8, so the registered 20 bytes become 24; that is also
  // why 30 did not fit.
  EXPECT_EQ(size, 24);
  // Ids keep growing across the lists of a type.
  const int l2 = list(t);
  ASSERT_EQ(insert(l2, 8, &id), 0);
  EXPECT_EQ(id, 101);
  // Deleting the newest item does not give its id back: the next insert gets 102, not 101 again.
  ASSERT_EQ(LM_DeleteById(l2, 101, 0, LM_DELETE_NEXT), 0);
  ASSERT_EQ(insert(l2, 8, &id), 0);
  EXPECT_EQ(id, 102);
  // Inserts go after the current item; NewHead in front.
  ASSERT_EQ(insert(l, 8, &id), 0);  // 103 after 100
  ASSERT_EQ(LM_Seek(l, 0, LM_HEAD, LM_MOVE_CURRENT, &data, nullptr, nullptr, nullptr), 0);
  // The seek put the cursor back on 100, so this item lands between 100 and 103.
  ASSERT_EQ(insert(l, 8, &id), 0);             // 104 after 100
  ASSERT_EQ(LM_NewHead(l, &data, &id, 8), 0);  // 105
  EXPECT_EQ(ids(l), (std::vector<int>{105, 100, 104, 103}));
  int listOf = 0;
  EXPECT_EQ(LM_GetListByItem(data, &listOf), 0);
  EXPECT_EQ(listOf, l);
  int typeOf = 0, count = 0, state = 0;
  EXPECT_EQ(LM_QueryList(l, &typeOf, &count, &state), 0);
  EXPECT_EQ(typeOf, t);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(state, 2);  // current is the head
  EXPECT_EQ(LM_QueryList(l, nullptr, nullptr, nullptr), LM_NULL_OUTPUT);
}

TEST_F(ListManager, SeekStatusesAndDeleteModes) {
  const int l = list(type("Seek", 8, 4));
  void* data;
  int id;
  // On an empty list, a seek from the current item reports LM_INTERNAL, not LM_EMPTY.
  EXPECT_EQ(LM_Seek(l, 0, LM_CURRENT, LM_MOVE_NONE, &data, &id, nullptr, nullptr), LM_INTERNAL);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(insert(l), 0);  // ids 1..5 in order
  // Steps count from the origin, so 4 from the head is the fifth item and -1 from the tail is item
  // 4. The last three rows pass a bad origin, a bad move mode and a label move onto an unlabelled
  // item.
  struct Case {
    int step, origin, move, status, id;
  } cases[] = {{0, LM_HEAD, LM_MOVE_NONE, 0, 1},           {4, LM_HEAD, LM_MOVE_NONE, 0, 5},
               {5, LM_HEAD, LM_MOVE_NONE, LM_OFF_END, 0},  {-1, LM_TAIL, LM_MOVE_NONE, 0, 4},
               {-5, LM_TAIL, LM_MOVE_NONE, LM_OFF_END, 0}, {0, 4, LM_MOVE_NONE, LM_BAD_ORIGIN, 0},
               {0, LM_HEAD, 13, LM_BAD_MODE, 0},           {0, LM_HEAD, LM_MOVE_LABEL, LM_NOT_LABELLED, 0}};
  for (const Case& c : cases) {
    id = 0;
    EXPECT_EQ(LM_Seek(l, c.step, c.origin, c.move, &data, &id, nullptr, nullptr), c.status) << c.step;
    if (c.status == 0) {
      EXPECT_EQ(id, c.id);
    }
  }
  EXPECT_EQ(LM_Seek(l, 0, LM_HEAD, LM_MOVE_NONE, nullptr, &id, nullptr, nullptr), LM_NULL_OUTPUT);
  // The numbers 1 to 3 are refused in the same way as the unknown list 999.
  for (int bad : {1, 2, 3, 999})
    EXPECT_EQ(LM_Seek(bad, 0, LM_HEAD, LM_MOVE_NONE, &data, &id, nullptr, nullptr), LM_BAD_LIST);
  // Current 3; mode 5 moves to the previous item, mode 6 to the next.
  ASSERT_EQ(LM_SeekById(l, 3, 0, LM_MOVE_CURRENT, &data, nullptr, nullptr), 0);
  // Removes 3 from 1 2 3 4 5 and steps back to 2.
  ASSERT_EQ(LM_Delete(l, 0, LM_CURRENT, LM_DELETE_PREV), 0);
  ASSERT_EQ(LM_Seek(l, 0, LM_CURRENT, LM_MOVE_NONE, &data, &id, nullptr, nullptr), 0);
  EXPECT_EQ(id, 2);
  // Removes 2 from 1 2 4 5 and steps on to 4.
  ASSERT_EQ(LM_Delete(l, 0, LM_CURRENT, LM_DELETE_NEXT), 0);
  ASSERT_EQ(LM_Seek(l, 0, LM_CURRENT, LM_MOVE_NONE, &data, &id, nullptr, nullptr), 0);
  EXPECT_EQ(id, 4);
  // The head has no previous item: the cursor goes to the next whatever the mode.
  ASSERT_EQ(LM_Seek(l, 0, LM_HEAD, LM_MOVE_CURRENT, &data, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(LM_Delete(l, 0, LM_CURRENT, LM_DELETE_PREV), 0);
  ASSERT_EQ(LM_Seek(l, 0, LM_CURRENT, LM_MOVE_NONE, &data, &id, nullptr, nullptr), 0);
  EXPECT_EQ(id, 4);
  EXPECT_EQ(LM_Delete(l, 0, LM_HEAD, 7), LM_BAD_MODE);
  EXPECT_EQ(LM_SeekById(l, 3, 0, LM_MOVE_NONE, &data, nullptr, nullptr), LM_NO_ID);
  // Clearing keeps the list itself: the second call finds it empty rather than unknown.
  EXPECT_EQ(LM_ClearList(l), 0);
  EXPECT_EQ(LM_ClearList(l), LM_EMPTY);
  EXPECT_EQ(LM_Delete(l, 0, LM_HEAD, LM_DELETE_NEXT), LM_EMPTY);
}

TEST_F(ListManager, LabelsAndLabelSearches) {
  const int l = list(type("Labels", 8, 4));
  void* data;
  int id = 0;
  for (int i = 1; i <= 10; ++i) {
    ASSERT_EQ(insert(l), 0);
    // The insert made the new item current, so the label goes to item i. Items 3, 5 and 9 share
    // label 7, and item 4 gets -7.
    if (i == 3 || i == 5 || i == 9) {
      ASSERT_EQ(LM_LabelItem(l, 7, LM_LABEL_NEW), 0);
    }
    if (i == 4) {
      ASSERT_EQ(LM_LabelItem(l, -7, LM_LABEL_ANY), 0);
    }
  }
  EXPECT_EQ(LM_LabelItem(l, LM_NO_LABEL_VALUE, LM_LABEL_ANY), LM_RESERVED_LABEL);
  EXPECT_EQ(LM_LabelItem(l, 1, 99), LM_BAD_MODE);
  ASSERT_EQ(LM_SeekById(l, 9, 0, LM_MOVE_CURRENT, &data, nullptr, nullptr), 0);
  // LM_LABEL_NEW refuses an item that has a label, while LM_LABEL_ANY accepts it.
  EXPECT_EQ(LM_LabelItem(l, 8, LM_LABEL_NEW), LM_ALREADY_LABELLED);
  EXPECT_EQ(LM_LabelItem(l, 7, LM_LABEL_ANY), 0);
  // Matches for label 7 run 9, 5, 3. LM_SEARCH_NTH counts from the front, so step 2 gives 3, while
  // LM_SEARCH_LAST counts from the end, so step -1 gives 5. Running off the front, or past the
  // last match with LM_SEARCH_LAST, gives LM_OFF_END; running past the last match with
  // LM_SEARCH_NTH gives LM_NO_LABEL.
  struct Case {
    int label, step, mode, status, id;
  } cases[] = {{7, 0, LM_SEARCH_NTH, 0, 9},           {7, 2, LM_SEARCH_NTH, 0, 3},
               {7, 3, LM_SEARCH_NTH, LM_NO_LABEL, 0}, {7, -1, LM_SEARCH_NTH, LM_OFF_END, 0},
               {7, 0, LM_SEARCH_LAST, 0, 3},          {7, -1, LM_SEARCH_LAST, 0, 5},
               {7, 1, LM_SEARCH_LAST, LM_OFF_END, 0}, {-7, 0, LM_SEARCH_NTH, 0, 4},
               {6, 0, LM_SEARCH_NTH, LM_NO_LABEL, 0}, {7, 0, 99, LM_BAD_MODE, 0}};
  for (const Case& c : cases) {
    id = 0;
    EXPECT_EQ(LM_SeekByLabel(l, c.label, c.step, c.mode, LM_MOVE_NONE, &data, &id, nullptr), c.status)
        << c.label << "/" << c.step << "/" << c.mode;
    if (c.status == 0) {
      EXPECT_EQ(id, c.id) << c.label << "/" << c.step << "/" << c.mode;
    }
  }
  // Relative to the label cursor.
  ASSERT_EQ(LM_SeekByLabel(l, 7, 1, LM_SEARCH_NTH, LM_MOVE_LABEL, &data, &id, nullptr), 0);
  EXPECT_EQ(id, 5);
  // From 5, step 1 reaches 3 and step -1 reaches 9; one step further either way fails, with a
  // different status at each end.
  struct Rel {
    int step, status, id;
  } rel[] = {{0, 0, 5}, {1, 0, 3}, {-1, 0, 9}, {-2, LM_OFF_END, 0}, {2, LM_NO_LABEL, 0}};
  for (const Rel& r : rel) {
    id = 0;
    EXPECT_EQ(LM_SeekByLabel(l, 7, r.step, LM_SEARCH_CURSOR, LM_MOVE_NONE, &data, &id, nullptr), r.status) << r.step;
    if (r.status == 0) {
      EXPECT_EQ(id, r.id);
    }
  }
  // The cursor stands on an item labelled 7, so a cursor search for another label finds nothing
  // even though item 4 carries -7.
  EXPECT_EQ(LM_SeekByLabel(l, -7, 0, LM_SEARCH_CURSOR, LM_MOVE_NONE, &data, &id, nullptr), LM_NO_LABEL);
  // Deleting a labelled item takes it out of the label search.
  ASSERT_EQ(LM_DeleteById(l, 9, 0, LM_DELETE_NEXT), 0);
  ASSERT_EQ(LM_SeekByLabel(l, 7, 0, LM_SEARCH_NTH, LM_MOVE_NONE, &data, &id, nullptr), 0);
  EXPECT_EQ(id, 5);
  int state = 0;
  ASSERT_EQ(LM_QueryList(l, nullptr, nullptr, &state), 0);
  // Masks out the other bits, since this check concerns bit 0 alone.
  EXPECT_EQ(state & 1, 1);
}

TEST_F(ListManager, IdTableGrowsAtThe93rdItem) {
  const int l = list(type("Grow", 8, 50));
  // 92 is four items for each of the 23 table slots. The next insert exceeds that load and the
  // table grows to 2 * 23 + 1 = 47.
  for (int i = 0; i < 92; ++i) ASSERT_EQ(insert(l), 0);
  EXPECT_EQ(LM_IdTableSize(l), 23);
  ASSERT_EQ(insert(l), 0);
  EXPECT_EQ(LM_IdTableSize(l), 47);
}

TEST_F(ListManager, VariableSizeBlocksChunksAndMerges) {
  const int t = type("Var", -64, 10);
  const int l = list(t);
  int blocks = 0;
  long freeBytes = 0, used = 0;
  void* data;
  ASSERT_EQ(insert(l, 2000), 0);  // bigger than a standard block: a block of its own
  ASSERT_EQ(LM_TypeStorage(t, &blocks, &freeBytes, &used), 0);
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(used, 2000);
  EXPECT_EQ(freeBytes, 0);
  // A standard block: (64 + header) x 10 data bytes, one free chunk.
  const long standard = (64 + LM_HEADER_SIZE) * 10;
  int a, b, c;
  // The first block is filled by the large item, so this one opens a standard block. 100 bytes are
  // rounded up to 104.
  ASSERT_EQ(insert(l, 100, &a), 0);
  ASSERT_EQ(insert(l, 30, &b), 0);  // rounded to 32
  ASSERT_EQ(insert(l, 64, &c), 0);
  ASSERT_EQ(LM_TypeStorage(t, &blocks, &freeBytes, &used), 0);
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(used, 2000 + 104 + 32 + 64);
  // Four headers come off the block: one for each of the three items and one for the free chunk
  // that remains.
  EXPECT_EQ(freeBytes, standard - LM_HEADER_SIZE - (104 + 32 + 64) - 3 * LM_HEADER_SIZE);
  int size = 0;
  ASSERT_EQ(LM_SeekById(l, b, 0, LM_MOVE_NONE, &data, nullptr, &size), 0);
  EXPECT_EQ(size, 32);
  // Freeing the three items in any order leaves one chunk of the whole block.
  ASSERT_EQ(LM_DeleteById(l, b, 0, LM_DELETE_NEXT), 0);
  ASSERT_EQ(LM_DeleteById(l, c, 0, LM_DELETE_NEXT), 0);
  ASSERT_EQ(LM_DeleteById(l, a, 0, LM_DELETE_NEXT), 0);
  ASSERT_EQ(LM_TypeStorage(t, &blocks, &freeBytes, &used), 0);
  EXPECT_EQ(used, 2000);
  // A single header is left, which shows that the freed pieces and the tail became one chunk.
  EXPECT_EQ(freeBytes, standard - LM_HEADER_SIZE);
  EXPECT_EQ(insert(l, 0), LM_BAD_SIZE);
}

TEST_F(ListManager, RemoveTypeAndExitStatuses) {
  const int t = type("Gone", 8, 4);
  const int l = list(t);
  ASSERT_EQ(insert(l), 0);
  // Refused while a user list exists, and the manager stays initialised, as the next check shows.
  EXPECT_EQ(LM_Exit(), LM_USER_LISTS);
  EXPECT_EQ(LM_IsInit(), 0);
  // The status is a warning: the type is removed together with its list and item, so the next two
  // calls no longer find them.
  EXPECT_EQ(LM_RemoveType(t), LM_ITEMS_LEFT);
  EXPECT_EQ(LM_RemoveType(t), LM_BAD_TYPE);
  EXPECT_EQ(LM_IsEmpty(l), LM_BAD_LIST);
  const int t2 = type("Lists", 8, 4);
  list(t2);
  EXPECT_EQ(LM_Exit(), LM_USER_LISTS);
  // An empty list is enough to get this status instead of 0.
  EXPECT_EQ(LM_RemoveType(t2), LM_LISTS_LEFT);
  const int t3 = type("Empty", 8, 4);
  // The lists are gone by now, so the leftover type is what blocks the exit.
  EXPECT_EQ(LM_Exit(), LM_USER_TYPES);
  const int l3 = list(t3);
  EXPECT_EQ(LM_KillList(l3), 0);
  EXPECT_EQ(LM_KillList(l3), LM_BAD_LIST);
  EXPECT_EQ(LM_RemoveType(t3), 0);
  // The types are already removed, so TearDown has nothing left to remove before its own LM_Exit.
  types.clear();
}

// Random inserts, deletes, seeks and labels against a reference model; the
// deletes make the blocks collect and move items, which must keep their data.
void RandomRun(int itemSize, int granularity, int operations, unsigned seed) {
  int t = 0, l = 0;
  ASSERT_EQ(LM_RegisterType("Random", itemSize, granularity, 0, &t), 0);
  ASSERT_EQ(LM_NewList(&l, t), 0);
  // Mirrors the manager's list. Iterators of std::list survive inserts and erases elsewhere, so
  // they can be stored in the map below.
  std::list<int> order;
  std::unordered_map<int, std::list<int>::iterator> where;
  std::unordered_map<int, int> labels;
  // end() stands for no current item, which is the case exactly while the model is empty.
  std::list<int>::iterator current = order.end();
  std::mt19937 rng(seed);
  for (int op = 0; op < operations; ++op) {
    // Out of 100 draws about 60 insert, 25 delete, 10 seek and 5 label. An empty list forces an
    // insert, so the other branches can rely on having an item.
    const unsigned r = rng() % 100;
    if (r < 60 || order.empty()) {
      void* data = nullptr;
      int id = 0;
      // At least 4 bytes, because the item's own id is written into its data.
      const int size = itemSize < 0 ? 4 + static_cast<int>(rng() % 200) : 8;
      ASSERT_EQ(LM_Insert(l, &data, &id, size), 0);
      // The stored id lets later seeks detect data that was lost or mixed up when items moved.
      std::memcpy(data, &id, sizeof id);
      // Follows the insert rule: the new item goes after the current one, or first in an empty
      // list, and becomes current.
      current = order.insert(current == order.end() ? order.begin() : std::next(current), id);
      where[id] = current;
    } else if (r < 85) {
      auto it = where.begin();
      // Choosing among at most eight entries keeps the walk through the hash map short.
      std::advance(it, rng() % std::min<size_t>(where.size(), 8));
      const int id = it->first;
      auto pos = it->second;
      const bool isCurrent = pos == current;
      ASSERT_EQ(LM_DeleteById(l, id, 0, LM_DELETE_NEXT), 0);
      // Repeats the manager's rule for LM_DELETE_NEXT: the cursor moves to the next item, or to
      // the previous one at the tail. This must happen before the erase, which invalidates pos.
      if (isCurrent) {
        auto next = std::next(pos);
        if (pos == order.begin())
          current = next;
        else if (next == order.end())
          current = std::prev(pos);
        else
          current = next;
      }
      order.erase(pos);
      where.erase(it);
      // Erasing is harmless for an item without a label.
      labels.erase(id);
      if (order.empty()) current = order.end();
    } else if (r < 95) {
      const int id = std::next(where.begin(), rng() % std::min<size_t>(where.size(), 8))->first;
      void* data = nullptr;
      ASSERT_EQ(LM_SeekById(l, id, 0, LM_MOVE_CURRENT, &data, nullptr, nullptr), 0);
      int stored = 0;
      std::memcpy(&stored, data, sizeof stored);
      ASSERT_EQ(stored, id);
      // LM_MOVE_CURRENT moved the manager's cursor, so the model's must follow or later inserts
      // would land in different places.
      current = where[id];
    } else {
      const int label = static_cast<int>(rng() % 50);
      // Acts on the current item and replaces a label it already has, just as the map assignment
      // does.
      ASSERT_EQ(LM_LabelItem(l, label, LM_LABEL_ANY), 0);
      labels[*current] = label;
    }
  }
  int count = 0;
  ASSERT_EQ(LM_QueryList(l, nullptr, &count, nullptr), 0);
  ASSERT_EQ(count, static_cast<int>(order.size()));
  // Whole-list walk: order and data.
  auto it = order.begin();
  void* data = nullptr;
  int id = 0;
  // The first seek puts the cursor on the head and the following ones step from there, so the walk
  // also tests moving the cursor, until the seek passes the tail.
  for (int st = LM_Seek(l, 0, LM_HEAD, LM_MOVE_CURRENT, &data, &id, nullptr, nullptr); st == 0;
       st = LM_Seek(l, 1, LM_CURRENT, LM_MOVE_CURRENT, &data, &id, nullptr, nullptr), ++it) {
    // Catches a manager list longer than the model before it is dereferenced; the check after the
    // loop catches a shorter one.
    ASSERT_NE(it, order.end());
    ASSERT_EQ(id, *it);
    int stored = 0;
    std::memcpy(&stored, data, sizeof stored);
    ASSERT_EQ(stored, id);
  }
  ASSERT_EQ(it, order.end());
  // Every label is found with its items, highest id first.
  std::map<int, std::vector<int>> byLabel;
  for (const auto& [item, label] : labels) byLabel[label].push_back(item);
  for (auto& [label, items] : byLabel) {
    // Sorting through reverse iterators gives descending order: 3, 9, 5 becomes 9, 5, 3.
    std::sort(items.rbegin(), items.rend());
    for (size_t k = 0; k < items.size(); ++k) {
      ASSERT_EQ(LM_SeekByLabel(l, label, static_cast<int>(k), LM_SEARCH_NTH, LM_MOVE_NONE, &data, &id, nullptr), 0);
      ASSERT_EQ(id, items[k]);
    }
  }
  // Cleans up here because the fixture does not know this type. The second run also registers the
  // same name, which would otherwise be a duplicate.
  ASSERT_EQ(LM_KillList(l), 0);
  ASSERT_EQ(LM_RemoveType(t), 0);
}

TEST_F(ListManager, MillionRandomOperationsAgainstTheStandardLibrary) {
  // Fixed items of 8 bytes first, then variable sizes from 4 to 203 bytes, with fixed seeds so a
  // failure can be repeated.
  RandomRun(8, 101, 1000000, 11);
  RandomRun(-64, 20, 300000, 12);
}

TEST_F(ListManager, FixedSizeCollectionMovesItemsOfTheEmptierBlock) {
  const int t = type("Collect", 8, 10);
  const int l = list(t);
  std::vector<int> all(20);
  // Twenty items at ten to a block fill two blocks exactly, and each item stores its own id for
  // the check after the move.
  for (int& id : all) {
    ASSERT_EQ(insert(l, 8, &id), 0);
    void* data = nullptr;
    ASSERT_EQ(LM_SeekById(l, id, 0, LM_MOVE_NONE, &data, nullptr, nullptr), 0);
    std::memcpy(data, &id, sizeof id);
  }
  int blocks = 0;
  ASSERT_EQ(LM_TypeStorage(t, &blocks, nullptr, nullptr), 0);
  EXPECT_EQ(blocks, 2);
  // Thirteen free slots do not collect; the fourteenth does.
  for (int k = 0; k < 13; ++k) ASSERT_EQ(LM_DeleteById(l, all[k], 0, LM_DELETE_NEXT), 0);
  ASSERT_EQ(LM_TypeStorage(t, &blocks, nullptr, nullptr), 0);
  EXPECT_EQ(blocks, 2);
  // Six items remain for twenty slots, so one block can hold them and the other is released.
  ASSERT_EQ(LM_DeleteById(l, all[13], 0, LM_DELETE_NEXT), 0);
  ASSERT_EQ(LM_TypeStorage(t, &blocks, nullptr, nullptr), 0);
  EXPECT_EQ(blocks, 1);
  for (int k = 14; k < 20; ++k) {
    void* data = nullptr;
    // Ids must still lead to the items after the move, so data pointers from before a collection
    // cannot be relied on.
    ASSERT_EQ(LM_SeekById(l, all[k], 0, LM_MOVE_NONE, &data, nullptr, nullptr), 0);
    int stored = 0;
    std::memcpy(&stored, data, sizeof stored);
    EXPECT_EQ(stored, all[k]);
  }
  EXPECT_EQ(ids(l), std::vector<int>(all.begin() + 14, all.end()));
}

}  // namespace lm_test

namespace lm_rc_test {

// LM_Init reads .lmrc from the current directory; its collection switches stay
// off for the rest of the process, so the run happens in a child process.
TEST(ListManagerRc, SwitchesAndGranularityLines) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/lmrcXXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  {
    // The inner scope closes the stream, so the file is complete before the child reads it.
    std::ofstream rc(dir + "/.lmrc");
    rc << "lm GC HOM 0\n"   // first word must be exactly LM: ignored
          "LM GRAN CB 0\n"  // granularity 0: ignored
          "LM GC\n"         // no number: ignored
          "LM GC HOM 0\n";
  }
  const IsolatedRun r = RunIsolated({}, [&dir] {
    // The child inherits the parent's manager if one is running; it is ended first so that LM_Init
    // starts afresh in the new directory.
    if (LM_IsInit() == 0) LM_Exit();
    // Returning early prints nothing, so the comparison of the output fails in the parent.
    if (chdir(dir.c_str()) != 0 || LM_Init() != 0) return;
    int t = 0, l = 0, blocks = 0;
    void* data;
    LM_RegisterType("NoCollect", 8, 10, 0, &t);
    LM_NewList(&l, t);
    for (int i = 0; i < 20; ++i) LM_Insert(l, &data, nullptr, 8);
    // Nineteen of twenty slots become free, well past the fourteen that trigger a collection in
    // the test above, so both blocks remain only if the switch took effect.
    for (int id = 1; id <= 19; ++id) LM_DeleteById(l, id, 0, LM_DELETE_NEXT);
    LM_TypeStorage(t, &blocks, nullptr, nullptr);
    std::printf("blocks %d\n", blocks);
  });
  EXPECT_EQ(r.out, "blocks 2\n");  // never collected
  // The file has to go first, since rmdir removes only an empty directory.
  std::remove((dir + "/.lmrc").c_str());
  rmdir(dir.c_str());
}

}  // namespace lm_rc_test
