// Fixed-column cursor over a FEM deck: the keyword is columns 1-8, each
// field is cut at the cursor's column with the current field width. Also
// carries the deck name and one pending MPC definition (TEXT -> BLDEP).
#pragma once

#include <array>
#include <vector>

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

  void setFieldWidth(int width) { fieldWidth_ = width; }
  void setWidth(int width) { setFieldWidth(width); }
  int fieldWidth() const { return fieldWidth_; }
  int column() const { return column_; }

  void setDeckName(const char* name) { deckName_ = name; }
  RWCString deckName() const { return deckName_; }

  // Pending MPC definition: header values h1..h5, h3 the number of terms.
  void beginMpcDefinition(int h1, int h2, int h3, int h4, int h5);
  void addMpcTerm(int a, int b, int c);
  void rewindMpcTerms() { termIndex_ = 1; }
  void restartMpcTerms() { rewindMpcTerms(); }
  // False when there are no terms or all were taken; otherwise h1, h2, the
  // current term index, h4 and h5.
  bool mpcHeader(int& h1, int& h2, int& index, int& h4, int& h5) const;
  void nextMpcTerm(int& a, int& b, int& c);

 private:
  int numTerms() const { return declaredTerms_; }

  int fieldWidth_;
  RWCString deckName_;
  RWCString lastField_;
  int header_[5];
  int termIndex_;
  // Terms are stored as they are added; a declared term not stored reads
  // as zeros.
  int declaredTerms_;
  std::vector<std::array<int, 3>> terms_;
};
