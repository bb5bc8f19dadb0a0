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

size_t CZepCursor::takeField(size_t& col) {
  const size_t len = currentLine_.length();
  col = static_cast<size_t>(column_);
  size_t n = col < len ? len - col : 0;
  if (fieldWidth_ >= 0 && static_cast<size_t>(fieldWidth_) < n) n = static_cast<size_t>(fieldWidth_);
  column_ += static_cast<int>(n);
  return n;
}

RWCString CZepCursor::readField() {
  size_t col = 0;
  const size_t n = takeField(col);
  if (n != 0)
    lastField_ = currentLine_(col, n);
  else
    lastField_ = RWCString();
  return lastField_;
}

float CZepCursor::nextReal() {
  size_t col = 0;
  const size_t n = takeField(col);
  return n != 0 ? deckFieldReal(currentLine_.data() + col, n) : 0.0f;
}

void CZepCursor::readToken(RWCString& value) {
  size_t col = 0;
  const size_t n = takeField(col);
  value.remove(0).append(currentLine_.data() + col, n);
}
