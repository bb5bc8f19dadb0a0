// A minimal intrusive singly linked list. Items derive from ClListItem, which
// carries the link; the list counts its items and does not own them.
#pragma once

#include <cstddef>

class ClListItem {
 public:
  ClListItem() = default;
  virtual ~ClListItem() = default;
  ClListItem* next() const { return next_; }

  // Heap items come from the tracked allocator (application 19, "clist").
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

 private:
  friend class ClList;
  ClListItem* next_ = nullptr;
};

class ClList {
 public:
  int count() const { return count_; }
  ClListItem* first() const { return first_; }
  ClListItem* last() const { return last_; }

  // The item becomes the first (and the last of an empty list).
  void prepend(ClListItem* item);
  // The item, whose link must be null, becomes the last.
  void append(ClListItem* item);
  // Unlinks the first item (the item itself is not changed).
  void removeFirst();
  // Unlinks item; returns the item that now follows its place, null at the
  // end or when item is not in the list (which then stays as it was).
  ClListItem* remove(ClListItem* item);

  static void* operator new(std::size_t size);
  static void operator delete(void* block);

 private:
  int count_ = 0;
  ClListItem* first_ = nullptr;
  ClListItem* last_ = nullptr;
};
