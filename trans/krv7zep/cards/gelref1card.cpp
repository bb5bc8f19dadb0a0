#include "trans/krv7zep/cards/gelref1card.h"

const char* const CZepGELREF1Card::kKeyword = "GELREF1 ";

CZepCard* CZepGELREF1Card::clone() const { return new CZepGELREF1Card(*this); }

int CZepGELREF1Card::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGELREF1Card::store(CZepFEM&) { return 0; }

RWCString CZepGELREF1Card::keyword() const { return kKeyword; }

int CZepGELREF1Card::id() const { return fields_.id(); }
