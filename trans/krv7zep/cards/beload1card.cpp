#include "trans/krv7zep/cards/beload1card.h"

const char* const CZepBELOAD1Card::kKeyword = "BELOAD1 ";

CZepCard* CZepBELOAD1Card::clone() const { return new CZepBELOAD1Card(*this); }

int CZepBELOAD1Card::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBELOAD1Card::store(CZepFEM&) { return 0; }

RWCString CZepBELOAD1Card::keyword() const { return kKeyword; }

int CZepBELOAD1Card::id() const { return fields_.id(); }
