#include "trans/krv7zep/stream/zepcursor.h"

CZepCursor::CZepCursor(const char* deckName, int fieldWidth)
    : CDeckCursorR(deckName), fieldWidth_(fieldWidth), header_{0, 0, 0, 0, 0}, termIndex_(0), declaredTerms_(0) {}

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

void CZepCursor::beginMpcDefinition(int h1, int h2, int h3, int h4, int h5) {
  header_[0] = h1;
  header_[1] = h2;
  header_[2] = h3;
  header_[3] = h4;
  header_[4] = h5;
  termIndex_ = 1;
  // Terms of an earlier definition within the new count stay; storage grows
  // only as terms are added.
  declaredTerms_ = h3 > 0 ? h3 : 0;
  if (terms_.size() > static_cast<size_t>(declaredTerms_)) terms_.resize(static_cast<size_t>(declaredTerms_));
}

void CZepCursor::addMpcTerm(int a, int b, int c) {
  if (termIndex_ < 1 || termIndex_ > numTerms()) return;
  const size_t at = static_cast<size_t>(termIndex_ - 1);
  if (terms_.size() <= at) terms_.resize(at + 1, std::array<int, 3>{0, 0, 0});
  terms_[at] = {a, b, c};
  ++termIndex_;
}

bool CZepCursor::mpcHeader(int& h1, int& h2, int& index, int& h4, int& h5) const {
  if (numTerms() == 0 || termIndex_ > numTerms()) return false;
  h1 = header_[0];
  h2 = header_[1];
  index = termIndex_;
  h4 = header_[3];
  h5 = header_[4];
  return true;
}

void CZepCursor::nextMpcTerm(int& a, int& b, int& c) {
  if (termIndex_ < 1 || termIndex_ > numTerms()) return;
  const size_t at = static_cast<size_t>(termIndex_ - 1);
  const std::array<int, 3> t = at < terms_.size() ? terms_[at] : std::array<int, 3>{0, 0, 0};
  a = t[0];
  b = t[1];
  c = t[2];
  ++termIndex_;
}
