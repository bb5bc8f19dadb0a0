/*
 * Character operations on pointer-and-length strings under Fortran's blank-padding rules: no
 * terminator is read or written, and the shorter side of a comparison counts as filled up with
 * blanks. Positions are 1-based, with 0 for not found. concat builds its result aside, then leaves
 * the padding to copy.
 */
#include "platform/ifort/ifort.h"

#include <cstring>
#include <vector>

namespace ifort {

size_t lenTrim(const char* s, size_t len) {
  while (len > 0 && s[len - 1] == ' ') --len;
  return len;
}

void copy(char* dst, size_t dstLen, const char* src, size_t srcLen) {
  size_t n = srcLen < dstLen ? srcLen : dstLen;
  // memmove, since src may overlap dst.
  if (n > 0) std::memmove(dst, src, n);
  if (dstLen > n) std::memset(dst + n, ' ', dstLen - n);
}

int compare(const char* a, size_t aLen, const char* b, size_t bLen) {
  size_t n = aLen > bLen ? aLen : bLen;
  for (size_t i = 0; i < n; ++i) {
    // Unsigned, so bytes above 127 sort after the padding blank.
    unsigned char ca = i < aLen ? static_cast<unsigned char>(a[i]) : ' ';
    unsigned char cb = i < bLen ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

void concat(char* dst, size_t dstLen, const Chars* parts, size_t count) {
  // Gather first: a part may overlap dst.
  std::vector<char> tmp;
  tmp.reserve(dstLen);
  for (size_t i = 0; i < count && tmp.size() < dstLen; ++i) {
    size_t n = parts[i].n;
    if (n > dstLen - tmp.size()) n = dstLen - tmp.size();
    tmp.insert(tmp.end(), parts[i].p, parts[i].p + n);
  }
  copy(dst, dstLen, tmp.data(), tmp.size());
}

size_t index(const char* s, size_t len, const char* sub, size_t subLen, bool back) {
  if (subLen == 0) return back ? len + 1 : 1;
  if (subLen > len) return 0;
  if (back) {
    // Starts one too high because the test decrements: len 5 and subLen 2 try offsets 3 down to 0.
    for (size_t i = len - subLen + 1; i-- > 0;)
      if (std::memcmp(s + i, sub, subLen) == 0) return i + 1;
  } else {
    for (size_t i = 0; i + subLen <= len; ++i)
      if (std::memcmp(s + i, sub, subLen) == 0) return i + 1;
  }
  return 0;
}

}  // namespace ifort
