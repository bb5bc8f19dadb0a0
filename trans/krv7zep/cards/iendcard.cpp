#include "trans/krv7zep/cards/iendcard.h"

const char* const CZepIENDCard::kKeyword = "IEND    ";

CZepCard* CZepIENDCard::clone() const { return new CZepIENDCard(*this); }

int CZepIENDCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepIENDCard::store(CZepFEM&) { return 0; }

RWCString CZepIENDCard::keyword() const { return kKeyword; }

int CZepIENDCard::id() const { return fields_.id(); }
