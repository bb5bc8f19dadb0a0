#include "trans/krv7zep/cards/bnbcdcard.h"

const char* const CZepBNBCDCard::kKeyword = "BNBCD   ";

CZepCard* CZepBNBCDCard::clone() const { return new CZepBNBCDCard(*this); }

int CZepBNBCDCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNBCDCard::store(CZepFEM&) { return 0; }

RWCString CZepBNBCDCard::keyword() const { return kKeyword; }

int CZepBNBCDCard::id() const { return fields_.id(); }
