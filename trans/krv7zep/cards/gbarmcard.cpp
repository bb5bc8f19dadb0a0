#include "trans/krv7zep/cards/gbarmcard.h"

const char* const CZepGBARMCard::kKeyword = "GBARM   ";

CZepCard* CZepGBARMCard::clone() const { return new CZepGBARMCard(*this); }

int CZepGBARMCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGBARMCard::store(CZepFEM&) { return 0; }

RWCString CZepGBARMCard::keyword() const { return kKeyword; }

int CZepGBARMCard::id() const { return fields_.id(); }
