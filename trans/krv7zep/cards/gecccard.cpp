#include "trans/krv7zep/cards/gecccard.h"

const char* const CZepGECCCard::kKeyword = "GECC    ";

CZepCard* CZepGECCCard::clone() const { return new CZepGECCCard(*this); }

int CZepGECCCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGECCCard::store(CZepFEM&) { return 0; }

RWCString CZepGECCCard::keyword() const { return kKeyword; }

int CZepGECCCard::id() const { return fields_.id(); }
