#include "trans/krv7zep/cards/gelmnt1card.h"

const char* const CZepGELMNT1Card::kKeyword = "GELMNT1 ";

CZepCard* CZepGELMNT1Card::clone() const { return new CZepGELMNT1Card(*this); }

int CZepGELMNT1Card::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGELMNT1Card::store(CZepFEM&) { return 0; }

RWCString CZepGELMNT1Card::keyword() const { return kKeyword; }

int CZepGELMNT1Card::id() const { return fields_.id(); }
