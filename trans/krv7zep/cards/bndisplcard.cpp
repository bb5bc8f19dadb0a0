#include "trans/krv7zep/cards/bndisplcard.h"

const char* const CZepBNDISPLCard::kKeyword = "BNDISPL ";

CZepCard* CZepBNDISPLCard::clone() const { return new CZepBNDISPLCard(*this); }

int CZepBNDISPLCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNDISPLCard::store(CZepFEM&) { return 0; }

RWCString CZepBNDISPLCard::keyword() const { return kKeyword; }

int CZepBNDISPLCard::id() const { return fields_.id(); }
