/*
 * Holds one heap buffer per object, allocated in the constructor and freed in the destructor under
 * the same application number, file and line. A failed allocation leaves the text null, which
 * callers test.
 */
#include "utilities/blt/reftext.h"

#include <cstring>

#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

RefText::RefText(const char* field, int length, const char* file, int line) : file_(file), line_(line) {
  int n = length > 0 ? length : 0;
  const void* nul = n ? std::memchr(field, '\0', static_cast<size_t>(n)) : nullptr;
  if (nul) n = static_cast<int>(static_cast<const char*>(nul) - field);
  // The extra byte holds the terminator, so even an empty field gets a buffer.
  text_ = static_cast<char*>(MemAlloc(MEM_APPL_BLT, static_cast<unsigned>(n) + 1, file, line));
  if (text_) StrFortToC(n, n, field, text_);
}

RefText::RefText(int length, const char* file, int line) : file_(file), line_(line) {
  const unsigned n = length > 0 ? static_cast<unsigned>(length) : 0;
  text_ = static_cast<char*>(MemAlloc(MEM_APPL_BLT, n + 1, file, line));
  // Zeroing every byte keeps the text terminated whatever shorter prefix is written.
  if (text_) std::memset(text_, 0, n + 1);
}

RefText::~RefText() { MemFree(MEM_APPL_BLT, text_, file_, line_); }

void RefText::toField(char* field, int length) const {
  if (length > 0) StrCToFort(length, text_ ? text_ : "", field);
}
