#include "trans/krv7zep/cards/giorhrcard.h"

const char* const CZepGIORHRCard::kKeyword = "GIORHR  ";

CZepCard* CZepGIORHRCard::clone() const { return new CZepGIORHRCard(*this); }

int CZepGIORHRCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGIORHRCard::store(CZepFEM&) { return 0; }

RWCString CZepGIORHRCard::keyword() const { return kKeyword; }

int CZepGIORHRCard::id() const { return fields_.id(); }
