// Ordered vectors: RWTValOrderedVector<T> holds copies of T values,
// RWTPtrOrderedVector<T> holds T pointers (found and compared by the values
// they point to, with T::operator==). Entries keep their insertion order.
// Element access is bounds-checked and throws RWBoundsErr.
#pragma once

#include "platform/rw/rwvecbase.h"

template <class T>
class RWTValOrderedVector : public rw_detail::GrowVec<T> {
  using Base = rw_detail::GrowVec<T>;
  using Base::v_;

 public:
  explicit RWTValOrderedVector(size_t capac = RW_DEFAULT_CAPACITY) : Base(capac) {}

  T& operator[](size_t i) {
    this->check(i);
    return v_[i];
  }
  const T& operator[](size_t i) const {
    this->check(i);
    return v_[i];
  }
  T& operator()(size_t i) {
    this->check(i);
    return v_[i];
  }
  const T& operator()(size_t i) const {
    this->check(i);
    return v_[i];
  }
  T& at(size_t i) {
    this->check(i);
    return v_[i];
  }
  const T& at(size_t i) const {
    this->check(i);
    return v_[i];
  }
  T& first() {
    this->check(0);
    return v_.front();
  }
  const T& first() const {
    this->check(0);
    return v_.front();
  }
  T& last() {
    this->check(0);
    return v_.back();
  }
  const T& last() const {
    this->check(0);
    return v_.back();
  }

  void append(const T& a) { this->insertRaw(v_.size(), a); }
  void insert(const T& a) { this->insertRaw(v_.size(), a); }
  void prepend(const T& a) { this->insertRaw(0, a); }
  // Inserts before position i (0 to entries()).
  void insertAt(size_t i, const T& a) { this->insertRaw(i, a); }

  // Position of the first entry equal to a, or RW_NPOS.
  size_t index(const T& a) const {
    for (size_t i = 0; i < v_.size(); ++i)
      if (v_[i] == a) return i;
    return RW_NPOS;
  }
  bool contains(const T& a) const { return index(a) != RW_NPOS; }
  // Copies the first entry equal to a into out.
  bool find(const T& a, T& out) const {
    size_t i = index(a);
    if (i == RW_NPOS) return false;
    out = v_[i];
    return true;
  }
  size_t occurrencesOf(const T& a) const {
    size_t n = 0;
    for (const T& x : v_) n += (x == a);
    return n;
  }

  // Removes the first entry equal to a.
  bool remove(const T& a) {
    size_t i = index(a);
    if (i == RW_NPOS) return false;
    this->removeRaw(i);
    return true;
  }
  size_t removeAll(const T& a) {
    const T key(a);  // a may be one of the entries
    size_t n = 0;
    for (size_t i = v_.size(); i-- > 0;)
      if (v_[i] == key) {
        this->removeRaw(i);
        ++n;
      }
    return n;
  }
  T removeAt(size_t i) { return this->removeRaw(i); }
  T removeFirst() { return this->removeRaw(0); }
  T removeLast() { return this->removeRaw(v_.empty() ? 0 : v_.size() - 1); }

  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
};

template <class T>
class RWTPtrOrderedVector : public rw_detail::GrowVec<T*> {
  using Base = rw_detail::GrowVec<T*>;
  using Base::v_;

 public:
  explicit RWTPtrOrderedVector(size_t capac = RW_DEFAULT_CAPACITY) : Base(capac) {}

  T*& operator[](size_t i) {
    this->check(i);
    return v_[i];
  }
  T* operator[](size_t i) const {
    this->check(i);
    return v_[i];
  }
  T*& operator()(size_t i) {
    this->check(i);
    return v_[i];
  }
  T* operator()(size_t i) const {
    this->check(i);
    return v_[i];
  }
  T*& at(size_t i) {
    this->check(i);
    return v_[i];
  }
  T* at(size_t i) const {
    this->check(i);
    return v_[i];
  }
  T* first() const {
    this->check(0);
    return v_.front();
  }
  T* last() const {
    this->check(0);
    return v_.back();
  }

  void append(T* a) { this->insertRaw(v_.size(), a); }
  void insert(T* a) { this->insertRaw(v_.size(), a); }
  void prepend(T* a) { this->insertRaw(0, a); }
  void insertAt(size_t i, T* a) { this->insertRaw(i, a); }

  // Position of the first entry whose object equals *a, or RW_NPOS.
  size_t index(const T* a) const {
    for (size_t i = 0; i < v_.size(); ++i)
      if (rw_detail::ptrEqual<T>(v_[i], a)) return i;
    return RW_NPOS;
  }
  bool contains(const T* a) const { return index(a) != RW_NPOS; }
  // The first entry whose object equals *a, or null.
  T* find(const T* a) const {
    size_t i = index(a);
    return i == RW_NPOS ? nullptr : v_[i];
  }
  size_t occurrencesOf(const T* a) const {
    size_t n = 0;
    for (T* x : v_) n += rw_detail::ptrEqual<T>(x, a);
    return n;
  }

  // Removes the first entry equal to *a and returns it, or null.
  T* remove(const T* a) {
    size_t i = index(a);
    return i == RW_NPOS ? nullptr : this->removeRaw(i);
  }
  size_t removeAll(const T* a) {
    size_t n = 0;
    for (size_t i = v_.size(); i-- > 0;)
      if (rw_detail::ptrEqual<T>(v_[i], a)) {
        this->removeRaw(i);
        ++n;
      }
    return n;
  }
  T* removeAt(size_t i) { return this->removeRaw(i); }
  T* removeFirst() { return this->removeRaw(0); }
  T* removeLast() { return this->removeRaw(v_.empty() ? 0 : v_.size() - 1); }

  // Deletes every object held (each distinct pointer once), then clears.
  void clearAndDestroy() {
    rw_detail::deleteDistinct(v_);
    this->clear();
  }

  T** data() { return v_.data(); }
  T* const* data() const { return v_.data(); }
};
