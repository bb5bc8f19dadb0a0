#include "trans/krv7zep/cards/guniveccard.h"

const char* const CZepGUNIVECCard::kKeyword = "GUNIVEC ";

CZepCard* CZepGUNIVECCard::clone() const { return new CZepGUNIVECCard(*this); }

int CZepGUNIVECCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGUNIVECCard::store(CZepFEM&) { return 0; }

RWCString CZepGUNIVECCard::keyword() const { return kKeyword; }

int CZepGUNIVECCard::id() const { return fields_.id(); }
