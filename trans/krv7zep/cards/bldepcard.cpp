#include "trans/krv7zep/cards/bldepcard.h"

const char* const CZepBLDEPCard::kKeyword = "BLDEP   ";

CZepCard* CZepBLDEPCard::clone() const { return new CZepBLDEPCard(*this); }

int CZepBLDEPCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBLDEPCard::store(CZepFEM&) { return 0; }

RWCString CZepBLDEPCard::keyword() const { return kKeyword; }

int CZepBLDEPCard::id() const { return fields_.id(); }
