#include "trans/krv7zep/cards/identcard.h"

const char* const CZepIDENTCard::kKeyword = "IDENT   ";

CZepCard* CZepIDENTCard::clone() const { return new CZepIDENTCard(*this); }

int CZepIDENTCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepIDENTCard::store(CZepFEM&) { return 0; }

RWCString CZepIDENTCard::keyword() const { return kKeyword; }

int CZepIDENTCard::id() const { return fields_.id(); }
