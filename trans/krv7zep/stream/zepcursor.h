// Fixed-column cursor over a FEM deck: the keyword is columns 1-8, each
// field is cut at the cursor's column with the current field width. Also
// carries the deck name for the message files.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/deck/deckcursor.h"

class CZepCursor : public CDeckCursorR {
 public:
  static constexpr int kKeywordWidth = 8;

  CZepCursor(const char* deckName, int fieldWidth);
  ~CZepCursor() override;

  // Columns 1-8 of the current line; a shorter line is padded with blanks.
  RWCString keyword() override;
  // The eight bytes of keyword() as one number.
  std::uint64_t keywordKey() const { return keywordKey(currentLine_.data(), currentLine_.length()); }
  // The number of a keyword's first eight bytes, padded with blanks.
  static std::uint64_t keywordKey(const char* text, std::size_t length) {
    char bytes[kKeywordWidth];
    const std::size_t n = length < sizeof bytes ? length : sizeof bytes;
    std::memcpy(bytes, text, n);
    std::memset(bytes + n, ' ', sizeof bytes - n);
    std::uint64_t key;
    std::memcpy(&key, bytes, sizeof key);
    return key;
  }
  // The keyword of a keywordKey number.
  static RWCString keywordText(std::uint64_t key) {
    char bytes[kKeywordWidth];
    std::memcpy(bytes, &key, sizeof bytes);
    return RWCString(bytes, sizeof bytes);
  }
  // The fixed-width field reader behind readString/readInt/readReal.
  RWCString nextToken() override { return readField(); }

  // The next field of the current line: at most the field width from the
  // column on, blanks kept; empty once the line is used up.
  RWCString readField();

 protected:
  // The next field converted in place (deckFieldReal), without making its text.
  float nextReal() override;
  // The next field's text into value, reusing its room.
  void readToken(RWCString& value) override;

 public:
  // The next field as readReal reads and counts it, converted in place.
  float readRealField() {
    notePastEnd();
    size_t col = 0;
    const size_t n = takeField(col);
    countToken();
    return n != 0 ? realAt(col, n) : 0.0f;
  }
  // The value of the field readField() gave last, checked as readRealField checks it.
  float lastFieldReal() { return lastField_.length() != 0 ? realAt(lastFieldColumn_, lastField_.length()) : 0.0f; }

  // The first numeric field since clearFieldFault() whose text is not a number or whose value
  // is not a finite single-precision real (nan, inf, 1e39): a field the card cannot take.
  struct FieldFault {
    int line = 0;
    int column = 0;  // 1-based column of the field's first character
    bool notFinite = false;
    std::string text;  // the field's text without surrounding blanks
  };
  const FieldFault* fieldFault() const { return hasFieldFault_ ? &fieldFault_ : nullptr; }
  void clearFieldFault() { hasFieldFault_ = false; }

  // Cards that reported why they cannot be stored and let the read go on: a read with any ends
  // as a read error once the deck is read.
  void refuseCard() { ++refusedCards_; }
  int refusedCards() const { return refusedCards_; }

  void setFieldWidth(int width) { fieldWidth_ = width; }
  void setWidth(int width) { setFieldWidth(width); }
  int fieldWidth() const { return fieldWidth_; }
  int column() const { return column_; }

  void setDeckName(const char* name) { deckName_ = name; }
  RWCString deckName() const { return deckName_; }

  // True once a number was asked for after the end of the deck: a card needed a line the deck
  // does not have. Leads and texts read there are a card's look at what follows and do not count.
  bool readPastEnd() const { return readPastEnd_; }

 private:
  void notePastEnd() {
    if (!good() && !lineTooLong()) readPastEnd_ = true;
  }

  // The field's value; a field that cannot be a real is noted as the card's field fault.
  float realAt(size_t col, size_t n) {
    const float v = deckFieldReal(currentLine_.data() + col, n);
    // Only a zero can come from text that holds no number: the common path costs two compares.
    if (!std::isfinite(v) || v == 0.0f) checkReal(col, n, v);
    return v;
  }
  void checkReal(size_t col, size_t n, float value);

  // Moves past the next field: its length, and its column in col.
  size_t takeField(size_t& col) {
    const size_t len = currentLine_.length();
    col = static_cast<size_t>(column_);
    size_t n = col < len ? len - col : 0;
    if (fieldWidth_ >= 0 && static_cast<size_t>(fieldWidth_) < n) n = static_cast<size_t>(fieldWidth_);
    column_ += static_cast<int>(n);
    return n;
  }

  int fieldWidth_;
  RWCString deckName_;
  RWCString lastField_;
  size_t lastFieldColumn_ = 0;
  bool readPastEnd_ = false;
  bool hasFieldFault_ = false;
  int refusedCards_ = 0;
  FieldFault fieldFault_;
};

static_assert(CZepCursor::kKeywordWidth == sizeof(std::uint64_t), "a keyword's bytes make one 64-bit key");
