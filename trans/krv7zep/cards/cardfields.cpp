/*
 * Splits cards into a lead of width 8 and fields of width 16. CZepCardFields keeps a whole card as
 * lines, while the free functions and CZepRunReader serve cards that read value by value. Both
 * find the end of a card by the lead of the next line: blanks continue the card, and other text is
 * pushed back for the next reader. The width is state of the shared cursor, so it has to be
 * switched between lead and fields and set back to 8 at the end.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/zepcard.h"
#include "trans/krv7zep/stream/zepcursor.h"

bool CZepCardFields::isNotBlank(const RWCString& text) {
  for (size_t i = 0; i < text.length(); ++i)
    if (text[i] != ' ' && text[i] != '\t') return true;
  return false;
}

// The caller has read the lead already, so the cursor stands at the first field. lastFieldReal
// refers to the field just read and must directly follow readField.
void CZepCardFields::readLine(CZepCursor& cursor, RWCString lead) {
  CZepCardLine l;
  l.line = cursor.currentLine();
  l.lead = std::move(lead);
  cursor.setFieldWidth(16);
  for (int i = 0; i < CZepCardLine::kFields; ++i) {
    l.text[i] = cursor.readField();
    l.value[i] = cursor.lastFieldReal();
  }
  lines_.push_back(std::move(l));
}

int CZepCardFields::read(CZepCursor& cursor) {
  lines_.clear();
  cursor.setFieldWidth(8);
  RWCString lead;
  cursor.readString(lead);
  readLine(cursor, lead);
  CZepCardCheck check(cursor, lead.data());
  // The first field is the id of what the card defines.
  check.modelId("1", lines_.front().value[0]);
  // A bad id ends the read before the continuation lines are taken.
  if (check.failed()) {
    cursor.setFieldWidth(8);
    return check.status();
  }
  for (;;) {
    cursor.nextCard();
    if (!cursor.good()) break;
    cursor.setFieldWidth(8);
    cursor.readString(lead);
    // An empty line or a new keyword belongs to the deck again.
    if (lead.length() == 0 || isNotBlank(lead)) {
      cursor.pushBack();
      break;
    }
    readLine(cursor, lead);
  }
  cursor.setFieldWidth(8);
  return 0;
}

void CZepCardFields::appendValues(const float* values, int count) {
  // With four fields a line, 5 values make two lines, the second with one value set and the others
  // at their defaults.
  for (int i = 0; i < count; i += CZepCardLine::kFields) {
    CZepCardLine l;
    for (int k = 0; k < CZepCardLine::kFields && i + k < count; ++k) l.value[k] = values[i + k];
    lines_.push_back(std::move(l));
  }
}

float CZepCardFields::value(int i) const {
  if (i < 0) return 0.0f;
  // Fields are counted from 0 across lines: with four a line, field 5 is the second field of the
  // second line. Fields past the last line read as 0.
  size_t l = static_cast<size_t>(i / CZepCardLine::kFields);
  if (l >= lines_.size()) return 0.0f;
  return lines_[l].value[i % CZepCardLine::kFields];
}

int CZepCardFields::id() const { return zepInt(value(0)); }

bool zepIsNotBlank(const RWCString& text) { return CZepCardFields::isNotBlank(text); }

RWCString zepReadLead(CZepCursor& cursor) {
  cursor.setWidth(8);
  RWCString lead;
  cursor.readString(lead);
  cursor.setWidth(16);
  return lead;
}

RWCString zepNextLine(CZepCursor& cursor) {
  cursor.nextCard();
  return zepReadLead(cursor);
}

void zepSkipLead(CZepCursor& cursor) {
  cursor.setWidth(8);
  cursor.skipString();
  cursor.setWidth(16);
}

void zepSkipToNextLine(CZepCursor& cursor) {
  cursor.nextCard();
  zepSkipLead(cursor);
}

bool zepNextContinuation(CZepCursor& cursor) {
  cursor.nextCard();
  if (!cursor.good()) return false;
  // An entirely empty lead counts as a continuation here, while CZepCardFields::read ends the card
  // on it. After the push back the width is still 16, so the caller has to set 8.
  if (zepIsNotBlank(zepReadLead(cursor))) {
    cursor.pushBack();
    return false;
  }
  return true;
}

float zepReadReal(CZepCursor& cursor) { return cursor.readRealField(); }

RWCString zepReadText(CZepCursor& cursor) {
  RWCString text;
  cursor.readString(text);
  return text;
}

void zepReadFourReals(CZepCursor& cursor, float& first, float& second, float& third, float& fourth) {
  zepSkipLead(cursor);
  first = zepReadReal(cursor);
  second = zepReadReal(cursor);
  third = zepReadReal(cursor);
  fourth = zepReadReal(cursor);
  cursor.setWidth(8);
}

// Moves to a continuation line when the four fields of the current one are used up. Once a line is
// missing it returns 0 without touching the cursor; complete_ tells this from a real 0, and read_
// counts just the values taken.
float CZepRunReader::next() {
  if (!complete_) return 0.0f;
  if (onLine_ == 4) {
    if (!zepNextContinuation(cursor_)) {
      complete_ = false;
      return 0.0f;
    }
    onLine_ = 0;
  }
  ++onLine_;
  ++read_;
  return zepReadReal(cursor_);
}

// Returns the mean of the values kept. Values past room are still read, so that the cursor gets
// past them: count 8 with room 6 reads eight, and keeps and averages six.
float CZepRunReader::list(float count, float* list, int room) {
  const int n = zepInt(count);
  double sum = 0.0;
  int kept = 0;
  for (int i = 0; i < n && complete_; ++i) {
    const float v = next();
    if (!complete_) break;
    if (i < room) {
      list[i] = v;
      sum += v;
      ++kept;
    }
  }
  return kept > 0 ? static_cast<float>(sum / kept) : 0.0f;
}

namespace {

// Drops trailing zeros and then a trailing point.
void cardfieldsTrimFixed(std::string& s) {
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
}

}  // namespace

// Picks the decimals by magnitude for about five significant digits, then trims: 12.5 becomes
// 12.500 and then 12.5, and 0.0005 becomes 5.0000e-04 and then 5e-4. Zero takes the exponent form
// too and ends as 0.
RWCString compactNumberText(float x) {
  const double a = std::fabs(static_cast<double>(x));
  const double v = static_cast<double>(x);
  char buf[64];
  const char* format = "%1.4e";
  if (a >= 0.001 && a < 10.0)
    format = "%1.4f";
  else if (a >= 10.0 && a < 100.0)
    format = "%2.3f";
  else if (a >= 100.0 && a < 1000.0)
    format = "%3.2f";
  else if (a >= 1000.0 && a < 10000.0)
    format = "%4.1f";
  std::snprintf(buf, sizeof buf, format, v);
  std::string text(buf);
  const size_t e = text.find('e');
  if (e == std::string::npos) {
    cardfieldsTrimFixed(text);
  } else {
    std::string mantissa = text.substr(0, e);
    // atoi drops the plus sign and leading zeros of the exponent.
    const int exponent = std::atoi(text.c_str() + e + 1);
    cardfieldsTrimFixed(mantissa);
    text = mantissa;
    if (exponent != 0) text += "e" + std::to_string(exponent);
  }
  if (text.size() > 31) text.resize(31);
  return RWCString(text);
}
