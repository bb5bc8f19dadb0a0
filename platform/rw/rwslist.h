// RWTPtrSlist<T>: a singly linked list of T pointers, found and compared by the
// objects they point to (T::operator==). The list never owns its objects
// unless clearAndDestroy() is called.
#pragma once

#include <forward_list>
#include <iterator>

#include "platform/rw/rwvecbase.h"

template <class T>
class RWTPtrSlistIterator;

template <class T>
class RWTPtrSlist {
  friend class RWTPtrSlistIterator<T>;
  using List = std::forward_list<T*>;
  using It = typename List::iterator;

 public:
  RWTPtrSlist() = default;
  RWTPtrSlist(const RWTPtrSlist& o) { *this = o; }
  RWTPtrSlist& operator=(const RWTPtrSlist& o) {
    if (this != &o) {
      clear();
      for (T* p : o.l_) append(p);
    }
    return *this;
  }

  size_t entries() const { return n_; }
  bool isEmpty() const { return n_ == 0; }

  void append(T* a) { insertAfter(tail_, a); }
  void insert(T* a) { append(a); }
  void prepend(T* a) { insertAfter(l_.before_begin(), a); }
  // Inserts before position i (0 to entries()).
  void insertAt(size_t i, T* a) {
    if (i > n_) rw_detail::throwBounds(i, n_);
    insertAfter(before(i), a);
  }

  T* first() const {
    check(0);
    return l_.front();
  }
  T* last() const {
    check(0);
    return *tail_;
  }
  T*& at(size_t i) {
    check(i);
    return *std::next(before(i));
  }
  T* at(size_t i) const {
    check(i);
    return *std::next(const_cast<RWTPtrSlist*>(this)->before(i));
  }

  // Position of the first entry equal to *a, or RW_NPOS.
  size_t index(const T* a) const {
    size_t i = 0;
    for (T* p : l_) {
      if (rw_detail::ptrEqual<T>(p, a)) return i;
      ++i;
    }
    return RW_NPOS;
  }
  T* find(const T* a) const {
    for (T* p : l_)
      if (rw_detail::ptrEqual<T>(p, a)) return p;
    return nullptr;
  }
  bool contains(const T* a) const { return index(a) != RW_NPOS; }
  size_t occurrencesOf(const T* a) const {
    size_t n = 0;
    for (T* p : l_) n += rw_detail::ptrEqual<T>(p, a);
    return n;
  }

  // Removes the first entry equal to *a and returns it, or null.
  T* remove(const T* a) {
    size_t i = index(a);
    return i == RW_NPOS ? nullptr : removeAt(i);
  }
  size_t removeAll(const T* a) {
    size_t n = 0;
    for (size_t i; (i = index(a)) != RW_NPOS; ++n) removeAt(i);
    return n;
  }
  T* removeAt(size_t i) {
    check(i);
    It b = before(i);
    T* p = *std::next(b);
    if (std::next(b) == tail_) tail_ = b;
    l_.erase_after(b);
    --n_;
    return p;
  }
  T* removeFirst() { return removeAt(0); }
  T* removeLast() { return removeAt(n_ ? n_ - 1 : 0); }
  // Removes and returns the first entry; null when the list is empty.
  T* get() { return n_ ? removeAt(0) : nullptr; }

  void clear() {
    l_.clear();
    tail_ = l_.before_begin();
    n_ = 0;
  }
  void clearAndDestroy() {
    std::vector<T*> v(l_.begin(), l_.end());
    clear();
    rw_detail::deleteDistinct(v);
  }

  typename List::const_iterator begin() const { return l_.begin(); }
  typename List::const_iterator end() const { return l_.end(); }

 private:
  void check(size_t i) const {
    if (i >= n_) rw_detail::throwBounds(i, n_);
  }
  It before(size_t i) {
    It b = l_.before_begin();
    while (i-- > 0) ++b;
    return b;
  }
  void insertAfter(It pos, T* a) {
    It it = l_.insert_after(pos, a);
    if (pos == tail_) tail_ = it;
    ++n_;
  }

  List l_;
  It tail_ = l_.before_begin();
  size_t n_ = 0;
};

template <class T>
class RWTPtrSlistIterator {
 public:
  explicit RWTPtrSlistIterator(RWTPtrSlist<T>& l) : l_(&l) {}
  // Moves to the next entry and returns it; null at the end.
  T* operator()() {
    if (!started_) {
      started_ = true;
      cur_ = l_->l_.begin();
    } else if (cur_ != l_->l_.end()) {
      ++cur_;
    }
    return cur_ == l_->l_.end() ? nullptr : *cur_;
  }
  T* key() const { return !started_ || cur_ == l_->l_.end() ? nullptr : *cur_; }
  void reset() { started_ = false; }
  void reset(RWTPtrSlist<T>& l) {
    l_ = &l;
    started_ = false;
  }

 private:
  RWTPtrSlist<T>* l_;
  typename std::forward_list<T*>::iterator cur_{};
  bool started_ = false;
};
