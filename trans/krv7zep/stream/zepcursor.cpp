#include "trans/krv7zep/stream/zepcursor.h"

CZepCursor::CZepCursor(const char* deckName, int fieldWidth) : CDeckCursorR(deckName), fieldWidth_(fieldWidth) {}

CZepCursor::~CZepCursor() = default;

RWCString CZepCursor::keyword() {
  const RWCString& line = currentLine_;
  if (line.length() >= static_cast<size_t>(kKeywordWidth)) return line(0, kKeywordWidth);
  RWCString kw(line);
  kw.resize(kKeywordWidth);
  return kw;
}

RWCString CZepCursor::readField() {
  const size_t len = currentLine_.length();
  const size_t col = static_cast<size_t>(column_);
  size_t n = col < len ? len - col : 0;
  if (fieldWidth_ >= 0 && static_cast<size_t>(fieldWidth_) < n) n = static_cast<size_t>(fieldWidth_);
  if (n != 0) {
    lastField_ = currentLine_(col, n);
    column_ += static_cast<int>(n);
  } else {
    lastField_ = RWCString();
  }
  return lastField_;
}
