/*
 * Reports the read faults of one card and holds the status that its read returns. The first fault
 * wins: once status_ is set, later ones are neither printed nor recorded, so a reader may go on
 * checking and return the status at the end.
 */
#include "trans/krv7zep/cards/cardint.h"

#include <cstdio>
#include <string>

#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

CZepCardCheck::CZepCardCheck(CZepCursor& cursor, const char* keyword)
    : cursor_(cursor), keyword_(keyword), firstLine_(cursor.lineNumber()) {}

void CZepCardCheck::failHere(const char* field, const char* what, double value) {
  fail(cursor_.lineNumber(), field, what, value);
}

// A count of 10 with 6 values read gives "field number of masses = 10 exceeds the 6 present before
// the next card".
void CZepCardCheck::missingLines(const char* field, double declared, int present) {
  char what[96];
  std::snprintf(what, sizeof what, "exceeds the %d present before the next card", present);
  fail(cursor_.lineNumber(), field, what, declared);
}

void CZepCardCheck::fail(int line, const char* field, const char* what, double value) {
  if (status_ != 0) return;
  std::string keyword(keyword_);
  while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
  char text[320];
  std::snprintf(text, sizeof text, "Read error: %s card at line %d: field %s = %.10g %s", keyword.c_str(), line, field,
                value, what);
  errorStream << text << std::endl;
  status_ = kZepCardReadError;
}

// Picks up a fault that the cursor recorded while reading a field, with the line and column kept
// there. Without one it returns the status so far.
int CZepCardCheck::fieldFault() {
  const CZepCursor::FieldFault* f = cursor_.fieldFault();
  if (f == nullptr || status_ != 0) return status_;
  std::string keyword(keyword_);
  while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
  std::string text = "Read error: " + keyword + " card at line " + std::to_string(f->line) + ": field at column " +
                     std::to_string(f->column) + " = " + f->text +
                     (f->notFinite ? " is not a finite single-precision real" : " is not a number");
  errorStream << text << std::endl;
  status_ = kZepCardReadError;
  return status_;
}
