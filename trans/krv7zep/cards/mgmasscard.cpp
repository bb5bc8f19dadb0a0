#include "trans/krv7zep/cards/mgmasscard.h"

const char* const CZepMGMASSCard::kKeyword = "MGMASS  ";

CZepCard* CZepMGMASSCard::clone() const { return new CZepMGMASSCard(*this); }

int CZepMGMASSCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMGMASSCard::store(CZepFEM&) { return 0; }

RWCString CZepMGMASSCard::keyword() const { return kKeyword; }

int CZepMGMASSCard::id() const { return fields_.id(); }
