// Shared storage of the ordered and sorted vectors: a std::vector whose room
// starts at a given capacity (64 by default) and at least doubles when full.
// The room is the vector's stated capacity; memory is taken as entries come,
// so that the many small lists of a large model cost what they hold.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/rw/rwerr.h"

inline constexpr size_t RW_DEFAULT_CAPACITY = 64;
inline constexpr size_t RW_DEFAULT_RESIZE = 64;

namespace rw_detail {

template <class E>
class GrowVec {
 public:
  size_t entries() const { return v_.size(); }
  size_t length() const { return v_.size(); }
  bool isEmpty() const { return v_.empty(); }
  size_t capacity() const { return cap_; }

  // Sets the room to n entries (never below the number held).
  void resize(size_t n) {
    cap_ = n < v_.size() ? v_.size() : n;
    v_.reserve(cap_);
  }

  // Removes every entry; the room goes back to the default capacity.
  void clear() {
    std::vector<E>().swap(v_);
    cap_ = RW_DEFAULT_CAPACITY;
  }

  typename std::vector<E>::const_iterator begin() const { return v_.begin(); }
  typename std::vector<E>::const_iterator end() const { return v_.end(); }

 protected:
  explicit GrowVec(size_t capac) : cap_(capac) {}

  void check(size_t i) const {
    if (i >= v_.size()) throwBounds(i, v_.size());
  }

  void insertRaw(size_t i, const E& e) {
    if (i > v_.size()) throwBounds(i, v_.size());
    E copy(e);  // e may live in v_ itself
    if (v_.size() >= cap_) cap_ = std::max(cap_ * 2, cap_ + RW_DEFAULT_RESIZE);
    v_.insert(v_.begin() + static_cast<std::ptrdiff_t>(i), std::move(copy));
  }

  E removeRaw(size_t i) {
    check(i);
    E e = std::move(v_[i]);
    v_.erase(v_.begin() + static_cast<std::ptrdiff_t>(i));
    return e;
  }

  std::vector<E> v_;
  size_t cap_;
};

// Value equality of two pointed-to objects; null equals null only.
template <class T>
bool ptrEqual(const T* a, const T* b) {
  if (!a || !b) return a == b;
  return *a == *b;
}

// Deletes each distinct non-null pointer of v once.
template <class T>
void deleteDistinct(std::vector<T*> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  for (T* x : v) delete x;
}

}  // namespace rw_detail
