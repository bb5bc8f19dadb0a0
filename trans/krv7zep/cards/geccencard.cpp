#include "trans/krv7zep/cards/geccencard.h"

const char* const CZepGECCENCard::kKeyword = "GECCEN  ";

CZepCard* CZepGECCENCard::clone() const { return new CZepGECCENCard(*this); }

int CZepGECCENCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGECCENCard::store(CZepFEM&) { return 0; }

RWCString CZepGECCENCard::keyword() const { return kKeyword; }

int CZepGECCENCard::id() const { return fields_.id(); }
