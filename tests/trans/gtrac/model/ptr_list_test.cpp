// The neutral model's short pointer lists: order, the move from in place to the heap, copies.
#include <gtest/gtest.h>

#include <vector>

#include "trans/gtrac/model/ptr_list.h"

namespace {

using PtrList4 = InlinePtrList<int, 4>;

// Checks a pointer list that holds four entries in place and moves to the heap beyond that.
// Contents are compared through a vector built from the list's iterators, so order and iteration
// are tested together. The items are never read, only their addresses are stored, which is why the
// arrays can stay uninitialised.
std::vector<int*> ptrListContents(const PtrList4& l) { return std::vector<int*>(l.begin(), l.end()); }

TEST(InlinePtrList, KeepsOrderInPlaceAndOnTheHeap) {
  int items[20];
  // Capacity doubles when a push finds the list full: the fifth push gives 8, the ninth 16 and the
  // seventeenth 32.
  struct Case {
    int pushes;
    bool onHeap;
    std::size_t capacity;
  } cases[] = {{0, false, 4}, {1, false, 4}, {4, false, 4}, {5, true, 8}, {9, true, 16}, {20, true, 32}};
  for (const Case& c : cases) {
    PtrList4 l;
    std::vector<int*> want;
    for (int i = 0; i < c.pushes; ++i) {
      l.push_back(&items[i]);
      want.push_back(&items[i]);
    }
    EXPECT_EQ(l.size(), static_cast<std::size_t>(c.pushes)) << c.pushes;
    EXPECT_EQ(l.empty(), c.pushes == 0) << c.pushes;
    EXPECT_EQ(l.onHeap(), c.onHeap) << c.pushes;
    EXPECT_EQ(l.capacity(), c.capacity) << c.pushes;
    EXPECT_EQ(ptrListContents(l), want) << c.pushes;
    for (int i = 0; i < c.pushes; ++i) EXPECT_EQ(l[static_cast<std::size_t>(i)], &items[i]);
  }
}

TEST(InlinePtrList, ReserveTakesExactRoomAndClearGivesItBack) {
  int items[8];
  PtrList4 l;
  l.reserve(3);
  EXPECT_FALSE(l.onHeap());
  // Reserving takes exactly the room asked for, so the eight pushes below cause no further growth.
  l.reserve(8);
  EXPECT_TRUE(l.onHeap());
  EXPECT_EQ(l.capacity(), 8u);
  for (int& i : items) l.push_back(&i);
  EXPECT_EQ(l.capacity(), 8u);
  EXPECT_EQ(l[7], &items[7]);
  l.clear();
  EXPECT_TRUE(l.empty());
  EXPECT_FALSE(l.onHeap());
  l.push_back(&items[2]);
  EXPECT_EQ(ptrListContents(l), std::vector<int*>{&items[2]});
}

// Copies are deep: changing the copy leaves the original as it was, in place or on the heap.
TEST(InlinePtrList, CopiesAndAssignmentsAreIndependent) {
  int items[10];
  // Two entries stay in place and seven are on the heap, so both storage forms are copied.
  for (int n : {2, 7}) {
    PtrList4 a;
    for (int i = 0; i < n; ++i) a.push_back(&items[i]);
    const std::vector<int*> original = ptrListContents(a);
    PtrList4 copy(a);
    copy.push_back(&items[9]);
    EXPECT_EQ(ptrListContents(a), original) << n;
    EXPECT_EQ(copy.size(), static_cast<std::size_t>(n) + 1) << n;

    PtrList4 assigned;
    // Six entries put the target on the heap first; assigning two must bring it back in place.
    for (int i = 0; i < 6; ++i) assigned.push_back(&items[9]);
    assigned = a;
    EXPECT_EQ(ptrListContents(assigned), original) << n;
    EXPECT_EQ(assigned.onHeap(), n > 4) << n;
    const PtrList4& same = assigned;
    // Self-assignment must not release the storage before reading from it.
    assigned = same;
    EXPECT_EQ(ptrListContents(assigned), original) << n;
    assigned.clear();
    EXPECT_EQ(ptrListContents(a), original) << n;
  }
}

}  // namespace
