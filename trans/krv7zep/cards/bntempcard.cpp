#include "trans/krv7zep/cards/bntempcard.h"

const char* const CZepBNTEMPCard::kKeyword = "BNTEMP  ";

CZepCard* CZepBNTEMPCard::clone() const { return new CZepBNTEMPCard(*this); }

int CZepBNTEMPCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNTEMPCard::store(CZepFEM&) { return 0; }

RWCString CZepBNTEMPCard::keyword() const { return kKeyword; }

int CZepBNTEMPCard::id() const { return fields_.id(); }
