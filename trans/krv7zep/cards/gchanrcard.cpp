#include "trans/krv7zep/cards/gchanrcard.h"

const char* const CZepGCHANRCard::kKeyword = "GCHANR  ";

CZepCard* CZepGCHANRCard::clone() const { return new CZepGCHANRCard(*this); }

int CZepGCHANRCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGCHANRCard::store(CZepFEM&) { return 0; }

RWCString CZepGCHANRCard::keyword() const { return kKeyword; }

int CZepGCHANRCard::id() const { return fields_.id(); }
