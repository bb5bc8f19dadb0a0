#include "trans/krv7zep/cards/morsselcard.h"

const char* const CZepMORSSELCard::kKeyword = "MORSSEL ";

CZepCard* CZepMORSSELCard::clone() const { return new CZepMORSSELCard(*this); }

int CZepMORSSELCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMORSSELCard::store(CZepFEM&) { return 0; }

RWCString CZepMORSSELCard::keyword() const { return kKeyword; }

int CZepMORSSELCard::id() const { return fields_.id(); }
