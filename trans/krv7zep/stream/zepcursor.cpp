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
  notePastEnd();
  size_t col = 0;
  const size_t n = takeField(col);
  if (n != 0)
    lastField_ = currentLine_(col, n);
  else
    lastField_ = RWCString();
  return lastField_;
}

float CZepCursor::nextReal() {
  notePastEnd();
  size_t col = 0;
  const size_t n = takeField(col);
  return n != 0 ? deckFieldReal(currentLine_.data() + col, n) : 0.0f;
}

void CZepCursor::readToken(RWCString& value) {
  size_t col = 0;
  const size_t n = takeField(col);
  value.remove(0).append(currentLine_.data() + col, n);
}
