#include "trans/krv7zep/cards/bndofcard.h"

const char* const CZepBNDOFCard::kKeyword = "BNDOF   ";

CZepCard* CZepBNDOFCard::clone() const { return new CZepBNDOFCard(*this); }

int CZepBNDOFCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNDOFCard::store(CZepFEM&) { return 0; }

RWCString CZepBNDOFCard::keyword() const { return kKeyword; }

int CZepBNDOFCard::id() const { return fields_.id(); }
