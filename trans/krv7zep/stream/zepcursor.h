// Fixed-column cursor over a FEM deck: the keyword is columns 1-8, each
// field is cut at the cursor's column with the current field width. Also
// carries the deck name for the message files.
#pragma once

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/deck/deckcursor.h"

class CZepCursor : public CDeckCursorR {
 public:
  static constexpr int kKeywordWidth = 8;

  CZepCursor(const char* deckName, int fieldWidth);
  ~CZepCursor() override;

  // Columns 1-8 of the current line; a shorter line is padded with blanks.
  RWCString keyword() override;
  // The fixed-width field reader behind readString/readInt/readReal.
  RWCString nextToken() override { return readField(); }

  // The next field of the current line: at most the field width from the
  // column on, blanks kept; empty once the line is used up.
  RWCString readField();

 protected:
  // The next field converted in place (deckFieldReal), without making its text.
  float nextReal() override;

 public:
  void setFieldWidth(int width) { fieldWidth_ = width; }
  void setWidth(int width) { setFieldWidth(width); }
  int fieldWidth() const { return fieldWidth_; }
  int column() const { return column_; }

  void setDeckName(const char* name) { deckName_ = name; }
  RWCString deckName() const { return deckName_; }

 private:
  // Moves past the next field: its length, and its column in col.
  size_t takeField(size_t& col);

  int fieldWidth_;
  RWCString deckName_;
  RWCString lastField_;
};
