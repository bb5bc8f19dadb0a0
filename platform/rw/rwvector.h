// Fixed-length vectors: RWTValVector<T> (values) and RWTPtrVector<T> (pointers).
// Element access is bounds-checked and throws RWBoundsErr.
#pragma once

#include <vector>

#include "platform/rw/rwerr.h"

template <class T>
class RWTValVector {
 public:
  // n value-initialised entries, or n copies of init.
  explicit RWTValVector(size_t n = 0) : v_(n) {}
  RWTValVector(size_t n, const T& init) : v_(n, init) {}

  size_t length() const { return v_.size(); }

  T& operator[](size_t i) {
    check(i);
    return v_[i];
  }
  const T& operator[](size_t i) const {
    check(i);
    return v_[i];
  }
  T& operator()(size_t i) {
    check(i);
    return v_[i];
  }
  const T& operator()(size_t i) const {
    check(i);
    return v_[i];
  }

  // New length n: entries up to the smaller length are kept, new ones value-initialised.
  void reshape(size_t n) { v_.resize(n); }
  void resize(size_t n) { v_.resize(n); }

  // Every entry becomes v.
  RWTValVector& operator=(const T& v) {
    for (T& x : v_) x = v;
    return *this;
  }

  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  typename std::vector<T>::iterator begin() { return v_.begin(); }
  typename std::vector<T>::iterator end() { return v_.end(); }
  typename std::vector<T>::const_iterator begin() const { return v_.begin(); }
  typename std::vector<T>::const_iterator end() const { return v_.end(); }

 private:
  void check(size_t i) const {
    if (i >= v_.size()) rw_detail::throwBounds(i, v_.size());
  }
  std::vector<T> v_;
};

template <class T>
class RWTPtrVector {
 public:
  // n null pointers, or n copies of init. The vector never owns what it points to.
  explicit RWTPtrVector(size_t n = 0) : v_(n, nullptr) {}
  RWTPtrVector(size_t n, T* init) : v_(n, init) {}

  size_t length() const { return v_.size(); }

  T*& operator[](size_t i) {
    check(i);
    return v_[i];
  }
  T* operator[](size_t i) const {
    check(i);
    return v_[i];
  }
  T*& operator()(size_t i) {
    check(i);
    return v_[i];
  }
  T* operator()(size_t i) const {
    check(i);
    return v_[i];
  }

  // New length n: entries up to the smaller length are kept, new ones null.
  void reshape(size_t n) { v_.resize(n, nullptr); }
  void resize(size_t n) { v_.resize(n, nullptr); }

  T** data() { return v_.data(); }
  T* const* data() const { return v_.data(); }
  typename std::vector<T*>::iterator begin() { return v_.begin(); }
  typename std::vector<T*>::iterator end() { return v_.end(); }
  typename std::vector<T*>::const_iterator begin() const { return v_.begin(); }
  typename std::vector<T*>::const_iterator end() const { return v_.end(); }

 private:
  void check(size_t i) const {
    if (i >= v_.size()) rw_detail::throwBounds(i, v_.size());
  }
  std::vector<T*> v_;
};
