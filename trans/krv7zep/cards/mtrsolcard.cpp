#include "trans/krv7zep/cards/mtrsolcard.h"

const char* const CZepMTRSOLCard::kKeyword = "MTRSOL  ";

CZepCard* CZepMTRSOLCard::clone() const { return new CZepMTRSOLCard(*this); }

int CZepMTRSOLCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMTRSOLCard::store(CZepFEM&) { return 0; }

RWCString CZepMTRSOLCard::keyword() const { return kKeyword; }

int CZepMTRSOLCard::id() const { return fields_.id(); }
