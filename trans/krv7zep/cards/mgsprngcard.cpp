#include "trans/krv7zep/cards/mgsprngcard.h"

const char* const CZepMGSPRNGCard::kKeyword = "MGSPRNG ";

CZepCard* CZepMGSPRNGCard::clone() const { return new CZepMGSPRNGCard(*this); }

int CZepMGSPRNGCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMGSPRNGCard::store(CZepFEM&) { return 0; }

RWCString CZepMGSPRNGCard::keyword() const { return kKeyword; }

int CZepMGSPRNGCard::id() const { return fields_.id(); }
