#include "trans/krv7zep/cards/beuvlocard.h"

const char* const CZepBEUVLOCard::kKeyword = "BEUVLO  ";

CZepCard* CZepBEUVLOCard::clone() const { return new CZepBEUVLOCard(*this); }

int CZepBEUVLOCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBEUVLOCard::store(CZepFEM&) { return 0; }

RWCString CZepBEUVLOCard::keyword() const { return kKeyword; }

int CZepBEUVLOCard::id() const { return fields_.id(); }
