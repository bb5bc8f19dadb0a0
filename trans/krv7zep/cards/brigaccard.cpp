#include "trans/krv7zep/cards/brigaccard.h"

const char* const CZepBRIGACCard::kKeyword = "BRIGAC  ";

CZepCard* CZepBRIGACCard::clone() const { return new CZepBRIGACCard(*this); }

int CZepBRIGACCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBRIGACCard::store(CZepFEM&) { return 0; }

RWCString CZepBRIGACCard::keyword() const { return kKeyword; }

int CZepBRIGACCard::id() const { return fields_.id(); }
