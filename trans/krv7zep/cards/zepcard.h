// Card base of the FEM cards, the line-by-line field list that cards of
// four-value lines read, and the steps of the fixed-format reading idiom.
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
  // leading field is not blank is pushed back for the deck. Answers 0, or
  // the read error of a first field that does not fit an integer.
  int read(CZepCursor& cursor);
  // Appends lines of four values each (the last line may be shorter).
  void appendValues(const float* values, int count);

  int numLines() const { return static_cast<int>(lines_.size()); }
  const CZepCardLine& line(int i) const { return lines_.at(static_cast<size_t>(i)); }
  // Numeric field i (0-based) over all lines, 0 when absent.
  float value(int i) const;
  int numValues() const { return numLines() * CZepCardLine::kFields; }
  // The first field truncated, 0 before the card was read.
  int id() const;

  // True when the text holds a character other than blank and tab.
  static bool isNotBlank(const RWCString& text);

 private:
  void readLine(CZepCursor& cursor, RWCString lead);

  std::vector<CZepCardLine> lines_;
};

// Steps of the fixed-format reading idiom shared by the card classes.
//
// Reads the 8-column leading field of the current line and sets the width to
// 16 for the data fields.
RWCString zepReadLead(CZepCursor& cursor);
// Moves to the next line and reads its leading field (width 8, then 16).
RWCString zepNextLine(CZepCursor& cursor);
// zepReadLead and zepNextLine for a card that does not look at the leading field.
void zepSkipLead(CZepCursor& cursor);
void zepSkipToNextLine(CZepCursor& cursor);
// Moves to the next line when it continues the card (its leading field
// blank) and reads its leading field; at the end of the deck, or on a line
// led by a keyword, which stays for the deck, answers false.
bool zepNextContinuation(CZepCursor& cursor);
// The next field as a real (atof of its text; blank gives 0).
float zepReadReal(CZepCursor& cursor);
// The next field as text, with its blanks.
RWCString zepReadText(CZepCursor& cursor);
// True when the text holds a character other than blank and tab.
bool zepIsNotBlank(const RWCString& text);
// A card of one line of four reals: the leading field, the four fields in
// order; the width ends at 8.
void zepReadFourReals(CZepCursor& cursor, float& first, float& second, float& third, float& fourth);

// Reads the values of a card that run on four to a line, the first on a new
// line.
class CZepRunReader {
 public:
  explicit CZepRunReader(CZepCursor& cursor, int onLine = 4) : cursor_(cursor), onLine_(onLine) {}
  // The next value; 0 once the card's lines ran out.
  float next();
  // Reads count values (a negative count reads none) into list, keeping up
  // to room of them; answers their mean, 0 for none kept. Stops when the
  // card's lines run out.
  float list(float count, float* list, int room);
  // False once a value was wanted after the card's last line.
  bool complete() const { return complete_; }
  int valuesRead() const { return read_; }

 private:
  CZepCursor& cursor_;
  int onLine_;
  bool complete_ = true;
  int read_ = 0;
};

// Short decimal text of a dimension, at most 31 characters: 1.5, 2, 123.46,
// 1.2345e4, 5e-4.
RWCString compactNumberText(float x);
