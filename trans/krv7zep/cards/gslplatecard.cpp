#include "trans/krv7zep/cards/gslplatecard.h"

const char* const CZepGSLPLATECard::kKeyword = "GSLPLATE";

CZepCard* CZepGSLPLATECard::clone() const { return new CZepGSLPLATECard(*this); }

int CZepGSLPLATECard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGSLPLATECard::store(CZepFEM&) { return 0; }

RWCString CZepGSLPLATECard::keyword() const { return kKeyword; }

int CZepGSLPLATECard::id() const { return fields_.id(); }
