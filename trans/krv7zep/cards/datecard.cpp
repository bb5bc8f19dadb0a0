#include "trans/krv7zep/cards/datecard.h"

const char* const CZepDATECard::kKeyword = "DATE    ";

CZepCard* CZepDATECard::clone() const { return new CZepDATECard(*this); }

int CZepDATECard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepDATECard::store(CZepFEM&) { return 0; }

RWCString CZepDATECard::keyword() const { return kKeyword; }

int CZepDATECard::id() const { return fields_.id(); }
