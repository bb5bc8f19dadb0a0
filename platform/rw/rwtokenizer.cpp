#include "platform/rw/rwtokenizer.h"

#include <cstring>

RWCString RWCTokenizer::operator()(const char* delimiters) {
  if (!delimiters) delimiters = "";
  const std::string& s = s_.std();
  // A NUL in the text is never a delimiter (strchr would find the terminator).
  auto isDelim = [delimiters](char c) { return c != '\0' && std::strchr(delimiters, c) != nullptr; };
  while (pos_ < s.size() && isDelim(s[pos_])) ++pos_;
  size_t b = pos_;
  while (pos_ < s.size() && !isDelim(s[pos_])) ++pos_;
  return RWCString(s.substr(b, pos_ - b));
}
