// Sorted vectors: RWTValSortedVector<T> holds copies of T values,
// RWTPtrSortedVector<T> holds T pointers ordered by the values they point to.
// Entries are kept in ascending order of T::operator<; a new entry goes after
// every entry equal to it, so equal entries keep their insertion order.
// Look-ups bisect with operator< and test with operator==.
// Element access is bounds-checked and throws RWBoundsErr.
#pragma once

#include "platform/rw/rwvecbase.h"

namespace rw_detail {

// First position whose entry is not below key (ordering by less).
template <class E, class Less>
size_t sortedLowerBound(const std::vector<E>& v, const E& key, Less less) {
  size_t lo = 0, hi = v.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (less(v[mid], key))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// First position whose entry is above key.
template <class E, class Less>
size_t sortedUpperBound(const std::vector<E>& v, const E& key, Less less) {
  size_t lo = 0, hi = v.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (less(key, v[mid]))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Position of the first entry equal to key among those not ordered apart from it.
template <class E, class Less, class Equal>
size_t sortedIndex(const std::vector<E>& v, const E& key, Less less, Equal equal) {
  for (size_t i = sortedLowerBound(v, key, less); i < v.size() && !less(key, v[i]); ++i)
    if (equal(v[i], key)) return i;
  return RW_NPOS;
}

template <class E, class Less, class Equal>
size_t sortedCount(const std::vector<E>& v, const E& key, Less less, Equal equal) {
  size_t n = 0;
  for (size_t i = sortedLowerBound(v, key, less); i < v.size() && !less(key, v[i]); ++i) n += equal(v[i], key);
  return n;
}

}  // namespace rw_detail

template <class T>
class RWTValSortedVector : public rw_detail::GrowVec<T> {
  using Base = rw_detail::GrowVec<T>;
  using Base::v_;
  static bool less(const T& a, const T& b) { return a < b; }
  static bool equal(const T& a, const T& b) { return a == b; }

 public:
  explicit RWTValSortedVector(size_t capac = RW_DEFAULT_CAPACITY) : Base(capac) {}

  const T& operator[](size_t i) const {
    this->check(i);
    return v_[i];
  }
  const T& operator()(size_t i) const {
    this->check(i);
    return v_[i];
  }
  const T& at(size_t i) const {
    this->check(i);
    return v_[i];
  }
  const T& first() const {
    this->check(0);
    return v_.front();
  }
  const T& last() const {
    this->check(0);
    return v_.back();
  }

  // Inserts a copy of a after every entry equal to it; always true.
  bool insert(const T& a) {
    this->insertRaw(rw_detail::sortedUpperBound(v_, a, less), a);
    return true;
  }

  // Position of the first entry equal to a, or RW_NPOS.
  size_t index(const T& a) const { return rw_detail::sortedIndex(v_, a, less, equal); }
  bool contains(const T& a) const { return index(a) != RW_NPOS; }
  bool find(const T& a, T& out) const {
    size_t i = index(a);
    if (i == RW_NPOS) return false;
    out = v_[i];
    return true;
  }
  size_t occurrencesOf(const T& a) const { return rw_detail::sortedCount(v_, a, less, equal); }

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
    for (size_t i; (i = index(key)) != RW_NPOS; ++n) this->removeRaw(i);
    return n;
  }
  T removeAt(size_t i) { return this->removeRaw(i); }
  T removeFirst() { return this->removeRaw(0); }
  T removeLast() { return this->removeRaw(v_.empty() ? 0 : v_.size() - 1); }

  const T* data() const { return v_.data(); }
};

template <class T>
class RWTPtrSortedVector : public rw_detail::GrowVec<T*> {
  using Base = rw_detail::GrowVec<T*>;
  using Base::v_;
  static bool less(T* const& a, T* const& b) { return *a < *b; }
  static bool equal(T* const& a, T* const& b) { return *a == *b; }

 public:
  explicit RWTPtrSortedVector(size_t capac = RW_DEFAULT_CAPACITY) : Base(capac) {}

  T* operator[](size_t i) const {
    this->check(i);
    return v_[i];
  }
  T* operator()(size_t i) const {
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

  // Inserts a (not null) after every entry whose object equals *a; always true.
  bool insert(T* a) {
    if (!a) throw RWInternalErr("null pointer inserted into a sorted vector");
    this->insertRaw(rw_detail::sortedUpperBound<T*>(v_, a, less), a);
    return true;
  }

  // Position of the first entry whose object equals *a, or RW_NPOS.
  size_t index(const T* a) const {
    if (!a) return RW_NPOS;
    return rw_detail::sortedIndex<T*>(v_, const_cast<T*>(a), less, equal);
  }
  bool contains(const T* a) const { return index(a) != RW_NPOS; }
  T* find(const T* a) const {
    size_t i = index(a);
    return i == RW_NPOS ? nullptr : v_[i];
  }
  size_t occurrencesOf(const T* a) const {
    if (!a) return 0;
    return rw_detail::sortedCount<T*>(v_, const_cast<T*>(a), less, equal);
  }

  // Removes the first entry equal to *a and returns it, or null.
  T* remove(const T* a) {
    size_t i = index(a);
    return i == RW_NPOS ? nullptr : this->removeRaw(i);
  }
  size_t removeAll(const T* a) {
    size_t n = 0;
    for (size_t i; (i = index(a)) != RW_NPOS; ++n) this->removeRaw(i);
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

  T* const* data() const { return v_.data(); }
};
