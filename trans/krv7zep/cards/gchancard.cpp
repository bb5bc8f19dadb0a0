#include "trans/krv7zep/cards/gchancard.h"

const char* const CZepGCHANCard::kKeyword = "GCHAN   ";

CZepCard* CZepGCHANCard::clone() const { return new CZepGCHANCard(*this); }

int CZepGCHANCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGCHANCard::store(CZepFEM&) { return 0; }

RWCString CZepGCHANCard::keyword() const { return kKeyword; }

int CZepGCHANCard::id() const { return fields_.id(); }
