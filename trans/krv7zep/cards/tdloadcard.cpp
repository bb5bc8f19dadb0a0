#include "trans/krv7zep/cards/tdloadcard.h"

const char* const CZepTDLOADCard::kKeyword = "TDLOAD  ";

CZepCard* CZepTDLOADCard::clone() const { return new CZepTDLOADCard(*this); }

int CZepTDLOADCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepTDLOADCard::store(CZepFEM&) { return 0; }

RWCString CZepTDLOADCard::keyword() const { return kKeyword; }

int CZepTDLOADCard::id() const { return fields_.id(); }
