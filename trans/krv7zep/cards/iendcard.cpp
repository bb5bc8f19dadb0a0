/*
 * Reads past an end card and leaves the model unchanged.
 */
#include "trans/krv7zep/cards/iendcard.h"

#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepIENDCard::kKeyword = "IEND    ";

CZepCard* CZepIENDCard::clone() const { return new CZepIENDCard(*this); }

int CZepIENDCard::read(CZepCursor& cursor) {
  zepReadLead(cursor);
  // Taken as text and dropped, so the fields need not be numbers.
  for (int i = 0; i < 4; ++i) zepReadText(cursor);
  cursor.setWidth(8);
  return 0;
}

int CZepIENDCard::store(CZepFEM&) { return 0; }

RWCString CZepIENDCard::keyword() const { return kKeyword; }

int CZepIENDCard::id() const { return 0; }
