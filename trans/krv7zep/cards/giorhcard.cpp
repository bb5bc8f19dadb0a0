#include "trans/krv7zep/cards/giorhcard.h"

const char* const CZepGIORHCard::kKeyword = "GIORH   ";

CZepCard* CZepGIORHCard::clone() const { return new CZepGIORHCard(*this); }

int CZepGIORHCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGIORHCard::store(CZepFEM&) { return 0; }

RWCString CZepGIORHCard::keyword() const { return kKeyword; }

int CZepGIORHCard::id() const { return fields_.id(); }
