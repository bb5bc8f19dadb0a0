/*
 * Takes an identification card off the cursor and leaves the model alone; its three values are
 * kept for queries.
 */
#include "trans/krv7zep/cards/identcard.h"

#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepIDENTCard::kKeyword = "IDENT   ";

CZepCard* CZepIDENTCard::clone() const { return new CZepIDENTCard(*this); }

int CZepIDENTCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  for (float& v : values_) v = zepReadReal(cursor);
  // This value also serves as the id, so it is the one checked.
  check("1", values_[0]);
  cursor.setWidth(8);
  return check.status();
}

int CZepIDENTCard::store(CZepFEM&) { return 0; }

RWCString CZepIDENTCard::keyword() const { return kKeyword; }

int CZepIDENTCard::id() const { return zepInt(values_[0]); }
