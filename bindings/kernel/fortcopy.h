// A blank-filled copy of a terminated text for a by-reference routine, as
// the value shims hand strings on: its length is the text's, at least 1 (an
// empty or null text gives one blank), allocated under application 5 and
// freed with the copy.
#pragma once

#include <cstring>

#include "utilities/blt/reftext.h"

namespace kernelref {

class FortCopy {
 public:
  FortCopy(const char* text, const char* file, int line)
      : length_(text && *text ? static_cast<int>(std::strlen(text)) : 1), copy_(length_, file, line) {
    if (!copy_.text()) return;
    std::memset(copy_.text(), ' ', static_cast<size_t>(length_));
    if (text) std::memcpy(copy_.text(), text, std::strlen(text));
  }
  // Null when the allocation failed.
  const char* text() const { return copy_.text(); }
  int length() const { return length_; }

 private:
  int length_;
  RefText copy_;
};

}  // namespace kernelref

#define KERNELREF_FORT_COPY(text) kernelref::FortCopy((text), __FILE__, __LINE__)
