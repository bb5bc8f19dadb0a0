#include "trans/krv7zep/cards/gnodecard.h"

const char* const CZepGNODECard::kKeyword = "GNODE   ";

CZepCard* CZepGNODECard::clone() const { return new CZepGNODECard(*this); }

int CZepGNODECard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGNODECard::store(CZepFEM&) { return 0; }

RWCString CZepGNODECard::keyword() const { return kKeyword; }

int CZepGNODECard::id() const { return fields_.id(); }
