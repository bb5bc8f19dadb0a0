// A list of object pointers that keeps up to N of them inside itself and more on the heap, for
// many short lists: no heap block for a short list, and no room kept beyond what the list grew
// to.
#pragma once

#include <algorithm>
#include <cstdint>

template <class T, unsigned N>
class InlinePtrList {
  static_assert(N > 0, "room for at least one pointer in place");

 public:
  InlinePtrList() = default;
  InlinePtrList(const InlinePtrList& other) { copyFrom(other); }
  InlinePtrList& operator=(const InlinePtrList& other) {
    if (this != &other) {
      release();
      copyFrom(other);
    }
    return *this;
  }
  ~InlinePtrList() { release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  bool onHeap() const { return capacity_ > N; }

  T* operator[](std::size_t i) const { return data()[i]; }
  T* const* begin() const { return data(); }
  T* const* end() const { return data() + size_; }

  // Room for n pointers in all: a list that must leave its place moves to a block of exactly n.
  void reserve(std::size_t n) {
    if (n > capacity_) moveTo(static_cast<std::uint32_t>(n));
  }
  void push_back(T* p) {
    if (size_ == capacity_) moveTo(capacity_ * 2);
    data()[size_++] = p;
  }
  // Empties the list and gives back its heap block.
  void clear() {
    release();
    size_ = 0;
  }

 private:
  T** data() { return onHeap() ? heap_ : inPlace_; }
  T* const* data() const { return onHeap() ? heap_ : inPlace_; }

  void moveTo(std::uint32_t capacity) {
    T** block = new T*[capacity];
    std::copy(begin(), end(), block);
    if (onHeap()) delete[] heap_;
    heap_ = block;
    capacity_ = capacity;
  }
  void release() {
    if (onHeap()) delete[] heap_;
    capacity_ = N;
  }
  void copyFrom(const InlinePtrList& other) {
    size_ = 0;
    capacity_ = N;
    if (other.size_ > N) {
      heap_ = new T*[other.size_];
      capacity_ = other.size_;
    }
    std::copy(other.begin(), other.end(), data());
    size_ = other.size_;
  }

  union {
    T* inPlace_[N] = {};
    T** heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;
};
