/*
 * Exercises an intrusive linked list, whose items derive from the link type and are owned by the
 * test. Values turns a list into a plain vector by following next() from first(), so the order can
 * be compared in one step. The first test runs a table of removals over stack-built lists, and the
 * second covers prepending, removal at the head and items on the heap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "utilities/lists/clist.h"

namespace clist_test {

struct Item : ClListItem {
  explicit Item(int v) : value(v) {}
  int value;
};

std::vector<int> Values(const ClList& list) {
  std::vector<int> v;
  for (ClListItem* i = list.first(); i; i = i->next()) v.push_back(static_cast<Item*>(i)->value);
  return v;
}

TEST(ClList, AppendPrependAndRemove) {
  struct Case {
    const char* name;
    std::vector<int> build;  // appended in order
    int remove;              // index into build, or -1 for an item outside the list
    std::vector<int> after;
    int followingValue;  // value of the returned item, 0 for null
  } cases[] = {
      {"middle", {1, 2, 3}, 1, {1, 3}, 3},    {"first", {1, 2, 3}, 0, {2, 3}, 2},
      {"last", {1, 2, 3}, 2, {1, 2}, 0},      {"only", {1}, 0, {}, 0},
      {"not in list", {1, 2}, -1, {1, 2}, 0}, {"not in one-item list", {1}, -1, {1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Item> items;
    // The list keeps pointers into this vector, so it must not reallocate while items are added.
    items.reserve(c.build.size());
    ClList list;
    for (int v : c.build) {
      items.emplace_back(v);
      list.append(&items.back());
    }
    Item outsider(99);
    ClListItem* target = c.remove < 0 ? &outsider : &items[c.remove];
    // Returns the item that followed the removed one: removing 2 from 1, 2, 3 gives 3. Removing
    // the last item, or one outside the list, gives null.
    ClListItem* following = list.remove(target);
    EXPECT_EQ(following ? static_cast<Item*>(following)->value : 0, c.followingValue);
    EXPECT_EQ(Values(list), c.after);
    EXPECT_EQ(list.count(), static_cast<int>(c.after.size()));
    if (c.after.empty()) {
      EXPECT_EQ(list.first(), nullptr);
      EXPECT_EQ(list.last(), nullptr);
    } else {
      EXPECT_EQ(static_cast<Item*>(list.last())->value, c.after.back());
      EXPECT_EQ(list.last()->next(), nullptr);
    }
  }
}

TEST(ClList, PrependRemoveFirstAndHeapItems) {
  ClList* list = new ClList;
  Item* a = new Item(1);
  Item* b = new Item(2);
  list->prepend(a);
  list->prepend(b);
  EXPECT_EQ(Values(*list), (std::vector<int>{2, 1}));
  EXPECT_EQ(list->last(), a);
  list->removeFirst();
  EXPECT_EQ(Values(*list), (std::vector<int>{1}));
  list->removeFirst();
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(list->first(), nullptr);
  list->removeFirst();  // empty: nothing happens
  EXPECT_EQ(list->count(), 0);
  // Removal only unlinked the items, so the test still has to free them.
  delete a;
  delete b;
  delete list;
}

}  // namespace clist_test
