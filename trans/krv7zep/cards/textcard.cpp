#include "trans/krv7zep/cards/textcard.h"

const char* const CZepTEXTCard::kKeyword = "TEXT    ";

CZepCard* CZepTEXTCard::clone() const { return new CZepTEXTCard(*this); }

int CZepTEXTCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepTEXTCard::store(CZepFEM&) { return 0; }

RWCString CZepTEXTCard::keyword() const { return kKeyword; }

int CZepTEXTCard::id() const { return fields_.id(); }
