#include "trans/krv7zep/cards/gelthcard.h"

const char* const CZepGELTHCard::kKeyword = "GELTH   ";

CZepCard* CZepGELTHCard::clone() const { return new CZepGELTHCard(*this); }

int CZepGELTHCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGELTHCard::store(CZepFEM&) { return 0; }

RWCString CZepGELTHCard::keyword() const { return kKeyword; }

int CZepGELTHCard::id() const { return fields_.id(); }
