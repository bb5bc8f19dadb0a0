// RWCTokenizer: splits a string into tokens separated by runs of delimiters.
#pragma once

#include "platform/rw/rwcstring.h"

class RWCTokenizer {
 public:
  // Tokenizes a copy of s.
  explicit RWCTokenizer(const RWCString& s) : s_(s) {}

  // The next token, skipping leading delimiters; empty once the text is used up.
  RWCString operator()(const char* delimiters = " \t\n");

 private:
  RWCString s_;
  size_t pos_ = 0;
};
