#include "trans/krv7zep/cards/beistecard.h"

const char* const CZepBEISTECard::kKeyword = "BEISTE  ";

CZepCard* CZepBEISTECard::clone() const { return new CZepBEISTECard(*this); }

int CZepBEISTECard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBEISTECard::store(CZepFEM&) { return 0; }

RWCString CZepBEISTECard::keyword() const { return kKeyword; }

int CZepBEISTECard::id() const { return fields_.id(); }
