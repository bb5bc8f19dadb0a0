#include <cstdlib>
#include <utility>

#include "trans/krv7zep/cards/zepcard.h"
#include "trans/krv7zep/main/zepcursor.h"

bool CZepCardFields::isNotBlank(const RWCString& text) {
  for (size_t i = 0; i < text.length(); ++i)
    if (text[i] != ' ' && text[i] != '\t') return true;
  return false;
}

void CZepCardFields::readLine(CZepCursor& cursor, RWCString lead) {
  CZepCardLine l;
  l.line = cursor.currentLine();
  l.lead = std::move(lead);
  cursor.setFieldWidth(16);
  for (int i = 0; i < CZepCardLine::kFields; ++i) {
    l.text[i] = cursor.readField();
    l.value[i] = static_cast<float>(std::atof(l.text[i].data()));
  }
  lines_.push_back(std::move(l));
}

int CZepCardFields::read(CZepCursor& cursor) {
  lines_.clear();
  cursor.setFieldWidth(8);
  RWCString lead;
  cursor.readString(lead);
  readLine(cursor, lead);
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

float CZepCardFields::value(int i) const {
  if (i < 0) return 0.0f;
  size_t l = static_cast<size_t>(i / CZepCardLine::kFields);
  if (l >= lines_.size()) return 0.0f;
  return lines_[l].value[i % CZepCardLine::kFields];
}
