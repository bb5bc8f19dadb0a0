// The read error a card reports for a field or a declared count it cannot
// take.
#pragma once

#include <cmath>

#include "trans/krv7zep/stream/fieldint.h"

class CZepCursor;

// Status a card's read answers after a read error; it ends the deck read.
constexpr int kZepCardReadError = 3;

// The checks of one card's read. The first failing check writes one line to
// the .err stream naming the card, the deck line and the field; status()
// then answers kZepCardReadError.
class CZepCardCheck {
 public:
  // Made when the cursor stands on the card's first line.
  CZepCardCheck(CZepCursor& cursor, const char* keyword);

  // An integer-valued field just read on the cursor's current line: it must
  // be finite and fit an int. Answers the value.
  float operator()(const char* field, float value) {
    if (!zepFitsInt(value)) failHere(field, kNotAnInteger, value);
    return value;
  }
  // The number of a node or element that the card defines: a whole number
  // that fits an int.
  float number(const char* field, float value) {
    if (!zepIsWholeInt(value)) failHere(field, kNotAWholeNumber, value);
    return value;
  }
  // A model id of the card's first line, checked after later lines were
  // read: as modelId.
  float head(const char* field, float value) {
    if (!zepIsWholeInt(value) || value < -1.0f) fail(firstLine_, field, kNotAnId, value);
    return value;
  }
  // An integer-valued field of the card's line `offset` after its first,
  // checked after later lines were read: as operator().
  float onLine(int offset, const char* field, float value) {
    if (!zepFitsInt(value)) fail(firstLine_ + offset, field, kNotAnInteger, value);
    return value;
  }
  // An id the model stores: a whole number that fits an int, -1 or above.
  float modelId(const char* field, float value) {
    if (!zepIsWholeInt(value) || value < -1.0f) failHere(field, kNotAnId, value);
    return value;
  }
  // A value that fits an int and has no fraction.
  static bool zepIsWholeInt(float value) { return zepFitsInt(value) && std::trunc(value) == value; }
  // The declared count exceeds the entries (records, fields, values) that
  // are present before the next keyword or the end of the deck.
  void missingLines(const char* field, double declared, int present);

  bool failed() const { return status_ != 0; }
  // The cursor's first field since the card began that is not a number or not a finite real
  // (CZepCursor::fieldFault): a read error naming its line, column and text. Answers status().
  int fieldFault();
  int status() const { return status_; }

 private:
  static constexpr const char* kNotAnId = "is not an id from -1 up";
  static constexpr const char* kNotAnInteger = "is not an integer in range";
  static constexpr const char* kNotAWholeNumber = "is not a whole number in range";

  void fail(int line, const char* field, const char* what, double value);
  // fail at the cursor's current line.
  void failHere(const char* field, const char* what, double value);

  CZepCursor& cursor_;
  const char* keyword_;
  int firstLine_;
  int status_ = 0;
};
