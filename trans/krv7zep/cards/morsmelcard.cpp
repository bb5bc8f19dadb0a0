#include "trans/krv7zep/cards/morsmelcard.h"

const char* const CZepMORSMELCard::kKeyword = "MORSMEL ";

CZepCard* CZepMORSMELCard::clone() const { return new CZepMORSMELCard(*this); }

int CZepMORSMELCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMORSMELCard::store(CZepFEM&) { return 0; }

RWCString CZepMORSMELCard::keyword() const { return kKeyword; }

int CZepMORSMELCard::id() const { return fields_.id(); }
