// RWCString: a byte string (may hold NULs) with the usual search, case and
// substring operations. Positions are 0-based; "not found" is RW_NPOS.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/rw/rwerr.h"

class RWCRegexp;

class RWCString {
 public:
  enum caseCompare { exact, ignoreCase };
  enum stripType { leading = 0x1, trailing = 0x2, both = 0x3 };

  RWCString() = default;
  RWCString(const char* s);            // null gives the empty string
  RWCString(const char* s, size_t n);  // n bytes, NULs included
  RWCString(const std::string& s) : s_(s) {}
  RWCString(std::string&& s) : s_(std::move(s)) {}
  explicit RWCString(char c) : s_(1, c) {}
  RWCString(char c, size_t n) : s_(n, c) {}

  RWCString& operator=(const char* s);
  RWCString& operator=(const std::string& s) {
    s_ = s;
    return *this;
  }

  // Access.
  const char* data() const { return s_.c_str(); }
  operator const char*() const { return s_.c_str(); }
  size_t length() const { return s_.size(); }
  bool isNull() const { return s_.empty(); }
  size_t capacity() const { return s_.capacity(); }
  const std::string& std() const { return s_; }

  // Checked element access: an index at or past length() throws RWBoundsErr.
  char& operator[](size_t i);
  char operator[](size_t i) const;
  char& operator()(size_t i) { return (*this)[i]; }
  char operator()(size_t i) const { return (*this)[i]; }

  // Substring of len bytes from start; start + len beyond length() throws RWBoundsErr.
  RWCString operator()(size_t start, size_t len) const;
  RWCString subString(size_t start, size_t len) const { return (*this)(start, len); }
  // The first match of the expression at or after start; empty when none.
  RWCString operator()(const RWCRegexp& re, size_t start = 0) const;

  // Searching.
  size_t index(const char* pat, size_t start = 0, caseCompare cmp = exact) const;
  size_t index(const RWCString& pat, size_t start = 0, caseCompare cmp = exact) const;
  size_t index(const RWCRegexp& re, size_t start = 0) const;
  size_t index(const RWCRegexp& re, size_t* len, size_t start) const;
  bool contains(const char* pat, caseCompare cmp = exact) const;
  bool contains(const RWCString& pat, caseCompare cmp = exact) const;
  size_t first(char c) const;
  size_t last(char c) const;
  size_t occurrencesOf(char c) const;

  // Three-way comparison of the bytes (as unsigned); <0, 0 or >0.
  int compareTo(const char* s, caseCompare cmp = exact) const;
  int compareTo(const RWCString& s, caseCompare cmp = exact) const;

  // Editing; each returns *this.
  RWCString& append(const char* s);
  RWCString& append(const char* s, size_t n);
  RWCString& append(const RWCString& s) {
    s_.append(s.s_);
    return *this;
  }
  RWCString& append(char c, size_t n = 1) {
    s_.append(n, c);
    return *this;
  }
  RWCString& prepend(const char* s);
  RWCString& prepend(const RWCString& s) {
    s_.insert(0, s.s_);
    return *this;
  }
  RWCString& insert(size_t pos, const char* s);
  RWCString& insert(size_t pos, const RWCString& s);
  RWCString& remove(size_t pos);  // from pos to the end
  RWCString& remove(size_t pos, size_t n);
  RWCString& replace(size_t pos, size_t n, const char* s);
  RWCString& replace(size_t pos, size_t n, const RWCString& s);
  RWCString& operator+=(const char* s) { return append(s); }
  RWCString& operator+=(const RWCString& s) { return append(s); }
  RWCString& operator+=(char c) {
    s_.push_back(c);
    return *this;
  }

  // Blanks (or c) removed at the chosen end(s); returns a copy.
  RWCString strip(stripType st = trailing, char c = ' ') const;
  // New length n: truncates, or pads with blanks.
  void resize(size_t n) { s_.resize(n, ' '); }
  // ASCII case conversion in place.
  void toLower();
  void toUpper();

  unsigned hash(caseCompare cmp = exact) const;
  static unsigned hash(const RWCString& s) { return s.hash(); }

 private:
  std::string s_;
};

RWCString toLower(const RWCString& s);
RWCString toUpper(const RWCString& s);

RWCString operator+(const RWCString& a, const RWCString& b);
RWCString operator+(const RWCString& a, const char* b);
RWCString operator+(const char* a, const RWCString& b);
RWCString operator+(const RWCString& a, char b);

inline bool operator==(const RWCString& a, const RWCString& b) { return a.std() == b.std(); }
inline bool operator!=(const RWCString& a, const RWCString& b) { return !(a == b); }
inline bool operator<(const RWCString& a, const RWCString& b) { return a.compareTo(b) < 0; }
inline bool operator>(const RWCString& a, const RWCString& b) { return a.compareTo(b) > 0; }
inline bool operator<=(const RWCString& a, const RWCString& b) { return a.compareTo(b) <= 0; }
inline bool operator>=(const RWCString& a, const RWCString& b) { return a.compareTo(b) >= 0; }
bool operator==(const RWCString& a, const char* b);
inline bool operator==(const char* a, const RWCString& b) { return b == a; }
inline bool operator!=(const RWCString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const RWCString& b) { return !(b == a); }
inline bool operator<(const RWCString& a, const char* b) { return a.compareTo(b) < 0; }
inline bool operator<(const char* a, const RWCString& b) { return b.compareTo(a) > 0; }

std::ostream& operator<<(std::ostream& os, const RWCString& s);
