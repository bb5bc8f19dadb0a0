#include "trans/krv7zep/cards/bnacclocard.h"

const char* const CZepBNACCLOCard::kKeyword = "BNACCLO ";

CZepCard* CZepBNACCLOCard::clone() const { return new CZepBNACCLOCard(*this); }

int CZepBNACCLOCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNACCLOCard::store(CZepFEM&) { return 0; }

RWCString CZepBNACCLOCard::keyword() const { return kKeyword; }

int CZepBNACCLOCard::id() const { return fields_.id(); }
