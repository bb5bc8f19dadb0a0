#include "trans/krv7zep/cards/bnloadcard.h"

const char* const CZepBNLOADCard::kKeyword = "BNLOAD  ";

CZepCard* CZepBNLOADCard::clone() const { return new CZepBNLOADCard(*this); }

int CZepBNLOADCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNLOADCard::store(CZepFEM&) { return 0; }

RWCString CZepBNLOADCard::keyword() const { return kKeyword; }

int CZepBNLOADCard::id() const { return fields_.id(); }
