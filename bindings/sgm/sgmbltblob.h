// Geometry blobs handed to built-ins in script real arrays.
#pragma once

#include <cstdint>
#include <cstring>

// Severity of a blob the built-in refuses to read.
constexpr int SGM_BLT_SEVERITY_ERROR = 103;

// Words the blob in a script real array of `count` elements says it holds
// (its second word), or -1 when the array cannot hold even that word.
inline int SgmBltBlobLength(const float* words, int count) {
  if (!words || count < 2) return -1;
  int32_t length = 0;
  std::memcpy(&length, &words[1], sizeof length);
  return length;
}

// True when the array holds the whole blob it carries.
inline bool SgmBltBlobWhole(const float* words, int count) {
  const int length = SgmBltBlobLength(words, count);
  return length >= 2 && length <= count;
}
