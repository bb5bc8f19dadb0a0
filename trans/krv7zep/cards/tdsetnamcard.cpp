#include "trans/krv7zep/cards/tdsetnamcard.h"

const char* const CZepTDSETNAMCard::kKeyword = "TDSETNAM";

CZepCard* CZepTDSETNAMCard::clone() const { return new CZepTDSETNAMCard(*this); }

int CZepTDSETNAMCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepTDSETNAMCard::store(CZepFEM&) { return 0; }

RWCString CZepTDSETNAMCard::keyword() const { return kKeyword; }

int CZepTDSETNAMCard::id() const { return fields_.id(); }
