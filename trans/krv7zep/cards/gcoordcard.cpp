#include "trans/krv7zep/cards/gcoordcard.h"

const char* const CZepGCOORDCard::kKeyword = "GCOORD  ";

CZepCard* CZepGCOORDCard::clone() const { return new CZepGCOORDCard(*this); }

int CZepGCOORDCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGCOORDCard::store(CZepFEM&) { return 0; }

RWCString CZepGCOORDCard::keyword() const { return kKeyword; }

int CZepGCOORDCard::id() const { return fields_.id(); }
