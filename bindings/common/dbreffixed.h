// By-reference texts through fixed local buffers of N characters and a
// terminator, for names and suffixes of a known greatest width.
#pragma once

#include <algorithm>
#include <cstring>

#include "bindings/common/dbblt.h"

// Room of the output buffers, in characters.
constexpr int kDbRefFixedRoom = 1024;

// An input text: at most N characters of the caller's text, whatever its
// length, trailing blanks dropped.
template <int N>
class DbRefFixedText {
 public:
  DbRefFixedText(const char* text, int length) {
    int n = text ? std::min(std::max(length, 0), N) : 0;
    while (n > 0 && text[n - 1] == ' ') --n;
    if (n > 0) std::memcpy(buffer_, text, static_cast<std::size_t>(n));
    buffer_[n] = '\0';
  }
  DbRefFixedText(const DbRefFixedText&) = delete;
  DbRefFixedText& operator=(const DbRefFixedText&) = delete;
  char* c_str() { return buffer_; }

 private:
  char buffer_[N + 1] = {};
};

// An output text of at most N characters, copied back blank-padded (or cut)
// to the caller's length when the entry ends. The local buffer has room for
// longer stored texts (as the allocated temporaries have); they are cut to N.
template <int N>
class DbRefFixedOut {
 public:
  DbRefFixedOut(char* text, int length) : text_(text), length_(length) {}
  DbRefFixedOut(const DbRefFixedOut&) = delete;
  DbRefFixedOut& operator=(const DbRefFixedOut&) = delete;
  ~DbRefFixedOut() {
    buffer_[N] = '\0';
    DbRefTextToFort(length_, buffer_, text_);
  }
  char* c_str() { return buffer_; }

 private:
  char* text_;
  int length_;
  char buffer_[(N > kDbRefFixedRoom ? N : kDbRefFixedRoom) + 1] = {};
};
