#include "trans/krv7zep/cards/belfixcard.h"

const char* const CZepBELFIXCard::kKeyword = "BELFIX  ";

CZepCard* CZepBELFIXCard::clone() const { return new CZepBELFIXCard(*this); }

int CZepBELFIXCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBELFIXCard::store(CZepFEM&) { return 0; }

RWCString CZepBELFIXCard::keyword() const { return kKeyword; }

int CZepBELFIXCard::id() const { return fields_.id(); }
