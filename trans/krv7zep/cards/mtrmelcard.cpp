#include "trans/krv7zep/cards/mtrmelcard.h"

const char* const CZepMTRMELCard::kKeyword = "MTRMEL  ";

CZepCard* CZepMTRMELCard::clone() const { return new CZepMTRMELCard(*this); }

int CZepMTRMELCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMTRMELCard::store(CZepFEM&) { return 0; }

RWCString CZepMTRMELCard::keyword() const { return kKeyword; }

int CZepMTRMELCard::id() const { return fields_.id(); }
