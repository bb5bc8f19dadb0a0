/*
 * Cuts fixed-width fields out of the current deck line as text or floats. The reads share
 * takeField, which advances the column; numbers then pass through realAt, which calls checkReal
 * only for a zero or non-finite result. The first fault stays until clearFieldFault, hiding later
 * ones.
 */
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
  // lastFieldReal converts from currentLine_ at this column, so it must be called before the line
  // changes.
  lastFieldColumn_ = col;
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
  return n != 0 ? realAt(col, n) : 0.0f;
}

namespace {

inline bool zepcursorDigit(char c) { return c >= '0' && c <= '9'; }

// True when the text is blank, or holds a number where its first non-blank character stands: an
// optional sign, then a digit or a point and a digit.
bool zepcursorHoldsNumber(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  if (p == end) return true;
  if (*p == '+' || *p == '-') ++p;
  if (p < end && *p == '.') ++p;
  // "-.5" and "12abc" pass, "abc" and a lone "." do not: nothing after the first digit is looked
  // at.
  return p < end && zepcursorDigit(*p);
}

}  // namespace

void CZepCursor::checkReal(size_t col, size_t n, float value) {
  const char* const text = currentLine_.data() + col;
  const bool notFinite = !std::isfinite(value);
  if (!notFinite && zepcursorHoldsNumber(text, text + n)) return;
  if (hasFieldFault_) return;
  hasFieldFault_ = true;
  fieldFault_.line = lineNumber();
  fieldFault_.column = static_cast<int>(col) + 1;
  fieldFault_.notFinite = notFinite;
  const char* b = text;
  const char* e = text + n;
  while (b < e && (*b == ' ' || *b == '\t')) ++b;
  while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
  fieldFault_.text.assign(b, e);
}

// Unlike readField, leaves lastField_ and readPastEnd_ alone, so lastFieldReal still refers to the
// field readField gave.
void CZepCursor::readToken(RWCString& value) {
  size_t col = 0;
  const size_t n = takeField(col);
  value.remove(0).append(currentLine_.data() + col, n);
}
