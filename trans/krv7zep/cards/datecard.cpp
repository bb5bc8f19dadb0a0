#include "trans/krv7zep/cards/datecard.h"

#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepDATECard::kKeyword = "DATE    ";

CZepCard* CZepDATECard::clone() const { return new CZepDATECard(*this); }

int CZepDATECard::read(CZepCursor& cursor) {
  zepReadLead(cursor);
  type_ = zepReadReal(cursor);
  subtype_ = zepReadReal(cursor);
  numRecords_ = zepReadReal(cursor);
  charsPerRecord_ = zepReadReal(cursor);
  records_.clear();
  const int n = static_cast<int>(numRecords_);
  if (static_cast<int>(type_) == 1) {
    for (int i = 0; i < n; ++i) {
      zepNextLine(cursor);
      cursor.setWidth(72);
      records_.push_back(zepReadText(cursor));
    }
  }
  cursor.setWidth(8);
  return 0;
}

int CZepDATECard::store(CZepFEM&) { return 0; }

RWCString CZepDATECard::keyword() const { return kKeyword; }

int CZepDATECard::id() const { return static_cast<int>(type_); }
