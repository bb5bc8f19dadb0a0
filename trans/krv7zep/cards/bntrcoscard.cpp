#include "trans/krv7zep/cards/bntrcoscard.h"

const char* const CZepBNTRCOSCard::kKeyword = "BNTRCOS ";

CZepCard* CZepBNTRCOSCard::clone() const { return new CZepBNTRCOSCard(*this); }

int CZepBNTRCOSCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNTRCOSCard::store(CZepFEM&) { return 0; }

RWCString CZepBNTRCOSCard::keyword() const { return kKeyword; }

int CZepBNTRCOSCard::id() const { return fields_.id(); }
