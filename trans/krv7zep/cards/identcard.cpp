#include "trans/krv7zep/cards/identcard.h"

#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepIDENTCard::kKeyword = "IDENT   ";

CZepCard* CZepIDENTCard::clone() const { return new CZepIDENTCard(*this); }

int CZepIDENTCard::read(CZepCursor& cursor) {
  zepReadLead(cursor);
  for (float& v : values_) v = zepReadReal(cursor);
  cursor.setWidth(8);
  return 0;
}

int CZepIDENTCard::store(CZepFEM&) { return 0; }

RWCString CZepIDENTCard::keyword() const { return kKeyword; }

int CZepIDENTCard::id() const { return static_cast<int>(values_[0]); }
