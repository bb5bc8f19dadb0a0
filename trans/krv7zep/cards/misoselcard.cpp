#include "trans/krv7zep/cards/misoselcard.h"

const char* const CZepMISOSELCard::kKeyword = "MISOSEL ";

CZepCard* CZepMISOSELCard::clone() const { return new CZepMISOSELCard(*this); }

int CZepMISOSELCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMISOSELCard::store(CZepFEM&) { return 0; }

RWCString CZepMISOSELCard::keyword() const { return kKeyword; }

int CZepMISOSELCard::id() const { return fields_.id(); }
