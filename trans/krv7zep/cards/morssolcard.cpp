#include "trans/krv7zep/cards/morssolcard.h"

const char* const CZepMORSSOLCard::kKeyword = "MORSSOL ";

CZepCard* CZepMORSSOLCard::clone() const { return new CZepMORSSOLCard(*this); }

int CZepMORSSOLCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMORSSOLCard::store(CZepFEM&) { return 0; }

RWCString CZepMORSSOLCard::keyword() const { return kKeyword; }

int CZepMORSSOLCard::id() const { return fields_.id(); }
