#include "trans/krv7zep/cards/gbeamgcard.h"

const char* const CZepGBEAMGCard::kKeyword = "GBEAMG  ";

CZepCard* CZepGBEAMGCard::clone() const { return new CZepGBEAMGCard(*this); }

int CZepGBEAMGCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGBEAMGCard::store(CZepFEM&) { return 0; }

RWCString CZepGBEAMGCard::keyword() const { return kKeyword; }

int CZepGBEAMGCard::id() const { return fields_.id(); }
