/*
 * Links and unlinks items of a singly linked list, keeping both end pointers and the count in
 * step, and draws heap items and lists from the tracked allocator. Removal only unlinks, so
 * freeing an item stays with the caller.
 */
#include "utilities/lists/clist.h"

#include <new>

#include "utilities/memory/mem.h"

namespace {
void* clistAlloc(std::size_t size) {
  void* p = MemAlloc(MEM_APPL_UTILS, static_cast<unsigned>(size), "clist", __LINE__);
  // A plain operator new must not return null, so failure becomes an exception.
  if (!p) throw std::bad_alloc();
  return p;
}
void clistFree(void* block) {
  if (block) MemFree(MEM_APPL_UTILS, block, "clist", __LINE__);
}
}  // namespace

void* ClListItem::operator new(std::size_t size) { return clistAlloc(size); }
void ClListItem::operator delete(void* block) { clistFree(block); }
void* ClList::operator new(std::size_t size) { return clistAlloc(size); }
void ClList::operator delete(void* block) { clistFree(block); }

void ClList::prepend(ClListItem* item) {
  item->next_ = first_;
  first_ = item;
  if (!last_) last_ = item;
  ++count_;
}

void ClList::append(ClListItem* item) {
  if (last_)
    last_->next_ = item;
  else
    first_ = item;
  last_ = item;
  ++count_;
}

void ClList::removeFirst() {
  if (!first_) return;
  if (first_ == last_) {
    first_ = last_ = nullptr;
    count_ = 0;
    return;
  }
  first_ = first_->next_;
  --count_;
}

ClListItem* ClList::remove(ClListItem* item) {
  // A lone item is handled here so that both ends are cleared together. Past this point, removing
  // the first item leaves another behind it, and last_ can stay.
  if (count_ == 1) {
    if (item == first_) {
      first_ = last_ = nullptr;
      count_ = 0;
    }
    return nullptr;
  }
  ClListItem* prev = nullptr;
  ClListItem* at = first_;
  while (at && at != item) {
    prev = at;
    at = at->next_;
  }
  if (!at) return nullptr;
  --count_;
  ClListItem* following = at->next_;
  if (!prev) {
    first_ = following;
    return following;
  }
  prev->next_ = following;
  if (at == last_) last_ = prev;
  return following;
}
