#include "trans/krv7zep/cards/mtrselcard.h"

const char* const CZepMTRSELCard::kKeyword = "MTRSEL  ";

CZepCard* CZepMTRSELCard::clone() const { return new CZepMTRSELCard(*this); }

int CZepMTRSELCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMTRSELCard::store(CZepFEM&) { return 0; }

RWCString CZepMTRSELCard::keyword() const { return kKeyword; }

int CZepMTRSELCard::id() const { return fields_.id(); }
