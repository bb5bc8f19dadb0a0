// RWCRegexp: a simple regular expression.
//
// Syntax: a character matches itself; '.' any character but newline;
// [set] one character of the set ("a-z" ranges, leading '^' negates, a ']'
// first in the set is literal); postfix '*' (zero or more), '+' (one or more),
// '?' (zero or one) apply to the one-character expression before them;
// '^' at the start anchors at the beginning, '$' at the end at the end.
// A backslash makes a special character literal and introduces escapes:
// \xH or \xHH (at most two hexadecimal digits), \ooo (up to three octal
// digits), \n \t \r \f \v \a \b \e, and \^C for control-C.
// Matching works on bytes, NULs included. A match is the leftmost one, and
// the longest among those starting there.
#pragma once

#include <cstddef>
#include <memory>

class RWCString;

class RWCRegexp {
 public:
  enum statVal { OK, ILLEGAL, NOMEM, TOOLONG };

  RWCRegexp(const char* pattern);
  RWCRegexp(const RWCString& pattern);
  RWCRegexp(const RWCRegexp& other);
  RWCRegexp& operator=(const RWCRegexp& other);
  RWCRegexp& operator=(const RWCString& pattern);
  RWCRegexp& operator=(const char* pattern);
  ~RWCRegexp();

  // OK, or ILLEGAL when the pattern could not be compiled (it then matches nothing).
  statVal status() const;

  // Position of the first match in str at or after start, or RW_NPOS;
  // the match length goes to *len when len is not null.
  size_t index(const RWCString& str, size_t* len = nullptr, size_t start = 0) const;

 private:
  struct Program;
  std::unique_ptr<Program> prog_;
};
