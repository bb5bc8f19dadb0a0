#include "trans/krv7zep/cards/gslayercard.h"

const char* const CZepGSLAYERCard::kKeyword = "GSLAYER ";

CZepCard* CZepGSLAYERCard::clone() const { return new CZepGSLAYERCard(*this); }

int CZepGSLAYERCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGSLAYERCard::store(CZepFEM&) { return 0; }

RWCString CZepGSLAYERCard::keyword() const { return kKeyword; }

int CZepGSLAYERCard::id() const { return fields_.id(); }
