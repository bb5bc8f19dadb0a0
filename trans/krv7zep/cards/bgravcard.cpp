#include "trans/krv7zep/cards/bgravcard.h"

const char* const CZepBGRAVCard::kKeyword = "BGRAV   ";

CZepCard* CZepBGRAVCard::clone() const { return new CZepBGRAVCard(*this); }

int CZepBGRAVCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBGRAVCard::store(CZepFEM&) { return 0; }

RWCString CZepBGRAVCard::keyword() const { return kKeyword; }

int CZepBGRAVCard::id() const { return fields_.id(); }
