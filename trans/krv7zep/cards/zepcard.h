// Card base of the FEM cards and the generic field list that the cards read
// until each one takes its own fields.
#pragma once

#include <vector>

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/deck/deckcard.h"

class CZepCursor;
class CZepFEM;

using CZepCard = TDeckCard<CZepCursor, CZepFEM>;

// One line of a card: the 8-column leading field and four 16-column fields.
struct CZepCardLine {
  static constexpr int kFields = 4;
  RWCString line;
  RWCString lead;
  RWCString text[kFields];
  float value[kFields] = {0, 0, 0, 0};
};

// The lines of one card as read: the card line and the continuation lines
// after it (leading field blank).
class CZepCardFields {
 public:
  // Reads the card from the cursor's current line; a following line whose
  // leading field is not blank is pushed back for the deck. Answers 0.
  int read(CZepCursor& cursor);

  int numLines() const { return static_cast<int>(lines_.size()); }
  const CZepCardLine& line(int i) const { return lines_.at(static_cast<size_t>(i)); }
  // Numeric field i (0-based) over all lines, 0 when absent.
  float value(int i) const;
  int numValues() const { return numLines() * CZepCardLine::kFields; }
  // The first field truncated, 0 before the card was read.
  int id() const { return static_cast<int>(value(0)); }

  // True when the text holds a character other than blank and tab.
  static bool isNotBlank(const RWCString& text);

 private:
  void readLine(CZepCursor& cursor, RWCString lead);

  std::vector<CZepCardLine> lines_;
};
