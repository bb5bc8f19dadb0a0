#include "trans/krv7zep/cards/beuslocard.h"

const char* const CZepBEUSLOCard::kKeyword = "BEUSLO  ";

CZepCard* CZepBEUSLOCard::clone() const { return new CZepBEUSLOCard(*this); }

int CZepBEUSLOCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBEUSLOCard::store(CZepFEM&) { return 0; }

RWCString CZepBEUSLOCard::keyword() const { return kKeyword; }

int CZepBEUSLOCard::id() const { return fields_.id(); }
