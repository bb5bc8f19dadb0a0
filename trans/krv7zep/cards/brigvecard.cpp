#include "trans/krv7zep/cards/brigvecard.h"

const char* const CZepBRIGVECard::kKeyword = "BRIGVE  ";

CZepCard* CZepBRIGVECard::clone() const { return new CZepBRIGVECard(*this); }

int CZepBRIGVECard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBRIGVECard::store(CZepFEM&) { return 0; }

RWCString CZepBRIGVECard::keyword() const { return kKeyword; }

int CZepBRIGVECard::id() const { return fields_.id(); }
