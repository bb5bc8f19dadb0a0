// Growable integer lists of the reverse direction. CSortedList keeps its
// values in insertion order; CSortedNumberList keeps them ascending and finds
// them by binary search.
#pragma once

#include "platform/rw/rwerr.h"

#include <algorithm>
#include <cstring>

template <class T>
class CSortedList {
 public:
  CSortedList() = default;
  CSortedList(const CSortedList& o) { copyFrom(o); }
  CSortedList& operator=(const CSortedList& o) {
    if (this != &o) {
      delete[] values_;
      values_ = nullptr;
      copyFrom(o);
    }
    return *this;
  }
  virtual ~CSortedList() { delete[] values_; }

  // Slot 0: puts the values in order (nothing in the base).
  virtual void sort() {}
  // Slot 1: the index of the value, -1 when absent (always -1 in the base).
  virtual int find(const T&) const { return -1; }

  int count() const { return count_; }
  int capacity() const { return capacity_; }
  // Bounds-checked (RWBoundsErr).
  const T& at(int i) const {
    if (i < 0 || i >= count_) rw_detail::throwBounds(static_cast<size_t>(i), static_cast<size_t>(count_));
    return values_[i];
  }

  // Appends, growing by 10 slots when full.
  void append(const T& v) {
    if (count_ == capacity_) grow();
    values_[count_++] = v;
  }

  // Binary search over the values: the index of the value, or the
  // complement of the position where it would be inserted.
  int indexOf(const T& v) const {
    int low = 0, high = count_ - 1;
    while (low <= high) {
      const int mid = (low + high) / 2;
      if (values_[mid] == v) return mid;
      if (values_[mid] < v)
        low = mid + 1;
      else
        high = mid - 1;
    }
    return ~low;
  }

  // Adds the value when absent and sorts again: 1 when added, else 0.
  int add(const T& v) {
    if (indexOf(v) >= 0) return 0;
    append(v);
    sort();
    return 1;
  }

  bool contains(const T& v) const { return indexOf(v) >= 0; }

 protected:
  T* values_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;

 private:
  static constexpr int kGrowth = 10;
  void grow() {
    T* bigger = new T[static_cast<size_t>(capacity_ + kGrowth)];
    std::copy(values_, values_ + count_, bigger);
    delete[] values_;
    values_ = bigger;
    capacity_ += kGrowth;
  }
  void copyFrom(const CSortedList& o) {
    count_ = o.count_;
    capacity_ = o.capacity_;
    values_ = capacity_ > 0 ? new T[static_cast<size_t>(capacity_)] : nullptr;
    std::copy(o.values_, o.values_ + o.count_, values_);
  }
};

template <class T>
class CSortedNumberList : public CSortedList<T> {
 public:
  // Ascending sort.
  void sort() override { std::sort(this->values_, this->values_ + this->count_); }
  // Binary search: the index, or -1 when absent.
  int find(const T& v) const override {
    const int i = this->indexOf(v);
    return i >= 0 ? i : -1;
  }
};
