#include "trans/krv7zep/cards/gboxcard.h"

const char* const CZepGBOXCard::kKeyword = "GBOX    ";

CZepCard* CZepGBOXCard::clone() const { return new CZepGBOXCard(*this); }

int CZepGBOXCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGBOXCard::store(CZepFEM&) { return 0; }

RWCString CZepGBOXCard::keyword() const { return kKeyword; }

int CZepGBOXCard::id() const { return fields_.id(); }
