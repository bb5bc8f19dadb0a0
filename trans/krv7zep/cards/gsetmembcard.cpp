#include "trans/krv7zep/cards/gsetmembcard.h"

const char* const CZepGSETMEMBCard::kKeyword = "GSETMEMB";

CZepCard* CZepGSETMEMBCard::clone() const { return new CZepGSETMEMBCard(*this); }

int CZepGSETMEMBCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGSETMEMBCard::store(CZepFEM&) { return 0; }

RWCString CZepGSETMEMBCard::keyword() const { return kKeyword; }

int CZepGSETMEMBCard::id() const { return fields_.id(); }
